#include "communication/updateprotocol.h"
#include "communication/updatethread.h"
#include "sim/simupdatemode.h"
#include "updaterig.h"

#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using Kind = SimUpdateMode::Kind;

namespace {

// The worker in its thread, the simulated update mode on a pty pair, and what the worker
// reported, gathered in the test's thread.
class WorkerRig : public QObject
{
public:
    WorkerRig()
    {
        ptyOpen = sim.openPty();
        worker = new UpdateThread;
        connect(worker, &UpdateThread::progress, this, [this](int p) { progress.append(p); });
        connect(worker, &UpdateThread::error, this, [this](int code) {
            errors.append(code);
            errorAt.append(sim.elapsedMs());
        });
    }
    ~WorkerRig() override
    {
        QPointer<QThread> thread = worker->thread();
        worker->deleteLater();
        if (!QTest::qWaitFor([&] { return thread.isNull(); }, 5000))
            qWarning("the worker's thread did not end");
    }
    void start(const QString &file) { startOn(file, sim.slavePath()); }
    void startOn(const QString &file, const QString &port)
    {
        UpdateThread *w = worker;
        QMetaObject::invokeMethod(w, [w, file, port] { w->init(file, port, 115200); });
    }
    QList<SimUpdateMode::Received> of(Kind kind) const
    {
        QList<SimUpdateMode::Received> out;
        for (const auto &r : sim.received()) {
            if (r.kind == kind)
                out.append(r);
        }
        return out;
    }

    SimUpdateMode sim;
    UpdateThread *worker = nullptr;
    bool ptyOpen = false;
    QList<int> progress;
    QList<int> errors;
    QList<qint64> errorAt;
};

QList<int> expectedSequences(int fileSize)
{
    const int frames = (fileSize + 127) / 128 + 1; // data frames and the end frame
    QList<int> seqs;
    int seq = 1;
    for (int i = 0; i < frames; ++i) {
        seqs.append(seq);
        seq = UpdateDataFrame::nextSequence(seq);
    }
    return seqs;
}

// Keeps even root from opening the file for writing.
bool makeImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// The unit's end of a pty pair, held by the test to say what the simulated unit never says.
class RawLine
{
public:
    RawLine()
    {
        char name[256] = {};
        if (::openpty(&unitFd, &pcFd, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        ::tcgetattr(unitFd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(unitFd, TCSANOW, &raw);
        ::fcntl(unitFd, F_SETFL, ::fcntl(unitFd, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
        life.start();
    }
    ~RawLine()
    {
        if (unitFd >= 0) {
            ::close(unitFd);
            ::close(pcFd);
        }
    }
    bool isOpen() const { return unitFd >= 0; }
    QString pcPath() const { return path; }

    // Waits for exactly the bytes of one frame; returns the ms since the last answer, or -1.
    qint64 awaitFrame(const QByteArray &frame, int timeoutMs)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs && got.size() < frame.size())
            got += readSome();
        return got == frame ? now() - answeredAt : -1;
    }
    // Everything the worker writes within ms.
    QByteArray readFor(int ms)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            got += readSome();
        return got;
    }
    void answer(const QByteArray &bytes)
    {
        QCOMPARE(::write(unitFd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        answeredAt = now();
    }
    qint64 now() const { return life.elapsed(); }
    qint64 lastReadAt() const { return lastRead; }

private:
    QByteArray readSome()
    {
        char buf[512];
        const ssize_t n = ::read(unitFd, buf, sizeof buf);
        if (n <= 0) {
            QTest::qWait(2);
            return {};
        }
        lastRead = now();
        return QByteArray(buf, int(n));
    }

    int unitFd = -1;
    int pcFd = -1;
    QString path;
    QElapsedTimer life;
    qint64 answeredAt = 0;
    qint64 lastRead = 0;
};

constexpr int IntervalLow = 250;
constexpr int IntervalHigh = 500; // room for a loaded machine

} // namespace

class TestUpdateThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void uploadsByteForByte_data();
    void uploadsByteForByte();
    void wrongCheckIsRepeatedAfterInterval();
    void splitAnswersAreGathered();
    void wrongAnswerIsRepeatedAtOnce();
    void readyPauseDiscardsInput();
    void closeDuringReadyPause();
    void continueTwiceSendsConfirmingTwice();
    void silentUnit_data();
    void silentUnit();
    void unopenablePort_data();
    void unopenablePort();
    void fileWithNothingToSend_data();
    void fileWithNothingToSend();
    void readOnlyFileUploads();
    void restartAfterError();
    void lostLineIsOneDeviceError();
    void simProgramTakesUpload();

private:
    QTemporaryDir dir;
};

void TestUpdateThread::init()
{
    QVERIFY(dir.isValid());
}

void TestUpdateThread::uploadsByteForByte_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("progress"); // empty: rising from 0 to 100, one per frame
    QTest::newRow("1") << 1 << QList<int>{0, 100};
    QTest::newRow("128") << 128 << QList<int>{0, 100};
    QTest::newRow("300") << 300 << QList<int>{0, 42, 85, 100};
    QTest::newRow("1000") << 1000 << QList<int>{0, 12, 25, 38, 51, 64, 76, 89, 100};
    QTest::newRow("200000, sequence wraps") << 200000 << QList<int>();
}

void TestUpdateThread::uploadsByteForByte()
{
    QFETCH(int, size);
    QFETCH(QList<int>, progress);
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(size);
    const QString file = writeFirmware(dir, QStringLiteral("fw%1.bin").arg(size), content);
    const QString imageOut = dir.filePath(QStringLiteral("received%1.bin").arg(size));
    rig.sim.setImageFile(imageOut);
    rig.start(file);

    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.complete(), 60000);
    QTRY_VERIFY(!rig.progress.isEmpty() && rig.progress.last() == 100);
    QVERIFY(rig.errors.isEmpty());

    QCOMPARE(rig.sim.image(), content);
    QFile out(imageOut);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), content);

    // Each frame went exactly once, numbered 1..255 and then from 1 again.
    const QList<int> seqs = expectedSequences(size);
    QCOMPARE(rig.sim.dataSequences(), seqs);
    QVERIFY(rig.sim.endByteMatched());
    const auto data = rig.of(Kind::Data);
    for (int i = 0; i < data.size(); ++i) {
        const int length = qMin(128, size - i * 128);
        QCOMPARE(int(static_cast<unsigned char>(data[i].bytes.at(3))), length);
    }

    if (!progress.isEmpty()) {
        QCOMPARE(rig.progress, progress);
    } else {
        QCOMPARE(rig.progress.size(), seqs.size());
        QCOMPARE(rig.progress.first(), 0);
        QVERIFY(std::is_sorted(rig.progress.begin(), rig.progress.end()));
    }

    // The unit is given a second to get ready before the first data frame.
    const auto confirming = rig.of(Kind::Confirming);
    QCOMPARE(confirming.size(), 1);
    QVERIFY(data.first().atMs - confirming.first().atMs >= 950);
}

void TestUpdateThread::wrongCheckIsRepeatedAfterInterval()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(300);
    rig.sim.setBadCheckCount(1);
    rig.start(writeFirmware(dir, "fw.bin", content));

    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.complete(), 10000);
    QTRY_COMPARE(rig.progress, (QList<int>{0, 42, 85, 100}));
    QCOMPARE(rig.sim.dataSequences(), (QList<int>{1, 1, 2, 3, 4}));
    const auto data = rig.of(Kind::Data);
    const qint64 gap = data[1].atMs - data[0].atMs;
    QVERIFY2(gap >= IntervalLow && gap <= IntervalHigh, qPrintable(QString::number(gap)));
    QCOMPARE(rig.sim.image(), content);
    QVERIFY(rig.errors.isEmpty());
}

void TestUpdateThread::splitAnswersAreGathered()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(300);
    rig.sim.setSplitAnswers(true);
    rig.start(writeFirmware(dir, "fw.bin", content));

    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.complete(), 10000);
    QTRY_COMPARE(rig.progress, (QList<int>{0, 42, 85, 100}));
    // Not one frame was sent again for an answer that came in two pieces.
    QCOMPARE(rig.of(Kind::Opening).size(), 1);
    QCOMPARE(rig.of(Kind::Confirming).size(), 1);
    QCOMPARE(rig.sim.dataSequences(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(rig.sim.image(), content);
}

// The unit's end held by the test itself, to answer what the simulated unit never says.
void TestUpdateThread::wrongAnswerIsRepeatedAtOnce()
{
    RawLine line;
    QVERIFY(line.isOpen());
    WorkerRig rig;
    const QByteArray content = firmwareBytes(300);
    rig.startOn(writeFirmware(dir, "fw.bin", content), line.pcPath());
    const QByteArray opening = UpdateHandshakeFrame::opening();
    QVERIFY(line.awaitFrame(opening, 1000) >= 0);
    // Neither the handshake prefix nor a known status: the request goes again at once.
    for (const QByteArray &wrong :
         {QByteArray::fromHex("aabbccdd"), UpdateHandshakeReply::build(0x09)}) {
        line.answer(wrong);
        const qint64 at = line.awaitFrame(opening, 1000);
        QVERIFY2(at >= 0 && at < IntervalLow, qPrintable(QString::number(at)));
    }
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
    const QByteArray first = UpdateDataFrame::build(content, 1);
    QVERIFY(line.awaitFrame(first, 2000) >= 0);
    // An acknowledgement of another frame is a wrong answer too.
    line.answer(UpdateDataAck::build(2, 0, UpdateDataAck::expectedCheck(2, 0)));
    const qint64 at = line.awaitFrame(first, 1000);
    QVERIFY2(at >= 0 && at < IntervalLow, qPrintable(QString::number(at)));
    QVERIFY(rig.progress.isEmpty());
    QVERIFY(rig.errors.isEmpty());
}

// After "ready" the unit is given a second. What it says meanwhile is no answer, and the
// worker's thread stays free for a close.
void TestUpdateThread::readyPauseDiscardsInput()
{
    RawLine line;
    QVERIFY(line.isOpen());
    WorkerRig rig;
    const QByteArray content = firmwareBytes(300);
    rig.startOn(writeFirmware(dir, "fw.bin", content), line.pcPath());
    QVERIFY(line.awaitFrame(UpdateHandshakeFrame::opening(), 1000) >= 0);
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
    const qint64 readyAt = line.now();
    QTest::qWait(200);
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ContinueStatus) +
                QByteArray::fromHex("0101 01 00 fd"));
    const QByteArray first = UpdateDataFrame::build(content, 1);
    // Nothing until the first data frame, a second after "ready".
    QCOMPARE(line.readFor(650).toHex(' '), QByteArray());
    QVERIFY(line.awaitFrame(first, 600) >= 0);
    const qint64 pause = line.lastReadAt() - readyAt;
    QVERIFY2(pause >= 950 && pause < 1300, qPrintable(QString::number(pause)));
    line.answer(UpdateDataAck::build(1, 0, UpdateDataAck::expectedCheck(1, 0)));
    const qint64 at = line.awaitFrame(UpdateDataFrame::build(content.mid(128), 2), 1000);
    QVERIFY2(at >= 0 && at < IntervalLow, qPrintable(QString::number(at)));
    QTRY_COMPARE(rig.progress, QList<int>{0});
}

void TestUpdateThread::closeDuringReadyPause()
{
    RawLine line;
    QVERIFY(line.isOpen());
    WorkerRig rig;
    rig.startOn(writeFirmware(dir, "fw.bin", firmwareBytes(300)), line.pcPath());
    QVERIFY(line.awaitFrame(UpdateHandshakeFrame::opening(), 1000) >= 0);
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    UpdateThread *w = rig.worker;
    QMetaObject::invokeMethod(
        w, [w] { w->closeSerial(); }, Qt::BlockingQueuedConnection);
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(line.readFor(1300).isEmpty());
    QVERIFY(rig.errors.isEmpty());
}

void TestUpdateThread::continueTwiceSendsConfirmingTwice()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(128);
    rig.sim.setExtraContinues(1);
    rig.start(writeFirmware(dir, "fw.bin", content));

    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.complete(), 10000);
    QCOMPARE(rig.of(Kind::Opening).size(), 1);
    QCOMPARE(rig.of(Kind::Confirming).size(), 2);
    QCOMPARE(rig.sim.image(), content);
}

void TestUpdateThread::silentUnit_data()
{
    QTest::addColumn<int>("silentAfterFrames"); // -1: silent from the start
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("seq");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("entry phase") << -1 << int(Kind::Opening) << 0 << QList<int>();
    QTest::newRow("first data frame") << 0 << int(Kind::Data) << 1 << QList<int>();
    QTest::newRow("after three frames") << 3 << int(Kind::Data) << 4 << QList<int>{0, 12, 25};
}

void TestUpdateThread::silentUnit()
{
    QFETCH(int, silentAfterFrames);
    QFETCH(int, kind);
    QFETCH(int, seq);
    QFETCH(QList<int>, progress);
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    if (silentAfterFrames < 0)
        rig.sim.setSilent(true);
    else
        rig.sim.setSilentAfterFrames(silentAfterFrames);
    rig.start(writeFirmware(dir, "fw.bin", firmwareBytes(1000)));

    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 10000);
    // Nothing more after giving up: no further send, no second report.
    QTest::qWait(800);
    QCOMPARE(rig.errors, QList<int>{UpdateNoResponse});
    QCOMPARE(rig.progress, progress);

    QList<SimUpdateMode::Received> sends;
    for (const auto &r : rig.of(Kind(kind))) {
        if (r.seq == seq)
            sends.append(r);
    }
    QCOMPARE(sends.size(), UpdateThread::MaxSends);
    QCOMPARE(rig.sim.received().last().bytes, sends.last().bytes);
    for (int i = 1; i < sends.size(); ++i) {
        const qint64 gap = sends[i].atMs - sends[i - 1].atMs;
        QVERIFY2(gap >= IntervalLow && gap <= IntervalHigh, qPrintable(QString::number(gap)));
    }
    const qint64 last = rig.errorAt.first() - sends.last().atMs;
    QVERIFY2(last >= IntervalLow && last <= IntervalHigh, qPrintable(QString::number(last)));
}

void TestUpdateThread::unopenablePort_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("no such device") << QStringLiteral("/dev/tq40-no-such-port");
    QTest::newRow("no port found") << QString();
}

void TestUpdateThread::unopenablePort()
{
    QFETCH(QString, port);
    WorkerRig rig;
    QElapsedTimer clock;
    clock.start();
    rig.startOn(writeFirmware(dir, "fw.bin", firmwareBytes(300)), port);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 2000);
    QVERIFY(clock.elapsed() < 200);
    QTest::qWait(400);
    // The failed open is reported once, as a silent unit, not also as a device error.
    QCOMPARE(rig.errors, QList<int>{UpdateNoResponse});
    QVERIFY(rig.progress.isEmpty());
}

void TestUpdateThread::fileWithNothingToSend_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::newRow("empty file") << QStringLiteral("empty.bin") << true;
    QTest::newRow("missing file") << QStringLiteral("missing.bin") << false;
    QTest::newRow("a directory") << QString() << false;
}

void TestUpdateThread::fileWithNothingToSend()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QString path = create ? writeFirmware(dir, name, QByteArray()) : dir.filePath(name);
    rig.start(path);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 2000);
    QTest::qWait(500);
    QCOMPARE(rig.errors, QList<int>{UpdateHeaderError});
    QVERIFY(rig.progress.isEmpty());
    QVERIFY(rig.sim.received().isEmpty());
}

void TestUpdateThread::readOnlyFileUploads()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(300);
    const QString path = writeFirmware(dir, "readonly.bin", content);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    if (::geteuid() == 0 && !makeImmutable(path, true))
        QSKIP("root ignores permissions and this file system has no immutable flag");
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadWrite));

    rig.start(path);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.complete(), 10000);
    makeImmutable(path, false);
    QCOMPARE(rig.sim.image(), content);
    QVERIFY(rig.errors.isEmpty());
}

void TestUpdateThread::restartAfterError()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(1000);
    const QString path = writeFirmware(dir, "fw.bin", content);
    rig.sim.setSilentAfterFrames(3);
    rig.start(path);
    QTRY_COMPARE_WITH_TIMEOUT(rig.errors, QList<int>{UpdateNoResponse}, 10000);

    // A new start runs from the entry requests and sends the whole file again.
    rig.sim.setSilentAfterFrames(-1);
    rig.progress.clear();
    rig.start(path);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sim.complete(), 10000);
    QTRY_COMPARE(rig.progress, (QList<int>{0, 12, 25, 38, 51, 64, 76, 89, 100}));
    QCOMPARE(rig.of(Kind::Opening).size(), 2);
    QCOMPARE(rig.sim.image(), content);
    QCOMPARE(rig.errors.size(), 1);
}

void TestUpdateThread::lostLineIsOneDeviceError()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    rig.sim.setSilentAfterFrames(3);
    rig.start(writeFirmware(dir, "fw.bin", firmwareBytes(1000)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.progress, (QList<int>{0, 12, 25}), 5000);
    // The unit's end of the line goes away, as when the adapter is pulled.
    rig.sim.closePty();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 2000);
    // Reported once, and the upload ends there: no flood, no later "no response".
    QTest::qWait(4000);
    QCOMPARE(rig.errors, QList<int>{UpdateDeviceError});
}

void TestUpdateThread::simProgramTakesUpload()
{
    const QString bin = qEnvironmentVariable("TQ_SIM_BIN");
    if (bin.isEmpty() || !QFile::exists(bin))
        QSKIP("tq40-sim is not built");
    const QByteArray content = firmwareBytes(1000);
    const QString path = writeFirmware(dir, "fw.bin", content);
    const QString imageOut = dir.filePath("sim-image.bin");
    QProcess sim;
    sim.start(bin, {"--no-udp", "--quiet", "--meter-rate", "0", "--update-split",
                    "--update-bad-check", "1", "--update-image", imageOut});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(5000));
    const QString ready = QString::fromLocal8Bit(sim.readLine()).trimmed();
    const int at = ready.indexOf("serial=");
    QVERIFY2(at > 0, qPrintable(ready));

    UpdateThread *worker = new UpdateThread;
    QList<int> progress;
    connect(worker, &UpdateThread::progress, this, [&](int p) { progress.append(p); });
    const QString port = ready.mid(at + 7);
    QMetaObject::invokeMethod(worker, [worker, path, port] { worker->init(path, port, 115200); });
    QTRY_COMPARE_WITH_TIMEOUT(progress, (QList<int>{0, 12, 25, 38, 51, 64, 76, 89, 100}), 10000);
    QByteArray said;
    QTRY_VERIFY((said += sim.readAll()).contains("update image complete: 1000 bytes"));

    QPointer<QThread> thread = worker->thread();
    worker->deleteLater();
    QTRY_VERIFY(thread.isNull());
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QFile out(imageOut);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), content);
}

QTEST_GUILESS_MAIN(TestUpdateThread)
#include "tst_updatethread.moc"
