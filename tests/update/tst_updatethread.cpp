#include "communication/updateprotocol.h"
#include "communication/updatethread.h"
#include "sim/simupdatemode.h"
#include "testline.h"
#include "updaterig.h"

#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <utility>

using Kind = SimUpdateMode::Kind;

namespace {

// A repetition period no test outlasts: whatever the worker sends again within a test, it
// sends for an answer, not for its timer.
constexpr int QuietMs = 600000;
// A period short enough to count ten sends of an unanswered frame quickly, long enough for
// the simulated unit to answer in between on a loaded machine.
constexpr int RepeatMs = 40;

// Lets ms pass in the worker's thread, then comes back to the test's: a timer the worker
// started before with a period no longer than ms has fired by then, what it wrote is on the
// line (the worker flushes every frame) and what it reported has arrived here.
void passInWorker(QObject *here, UpdateThread *worker, int ms)
{
    auto passed = std::make_shared<bool>(false);
    QPointer<QObject> back = here;
    QMetaObject::invokeMethod(worker, [worker, ms, passed, back] {
        QTimer::singleShot(ms, Qt::PreciseTimer, worker, [passed, back] {
            if (back)
                QMetaObject::invokeMethod(back, [passed] { *passed = true; });
        });
    });
    if (!QTest::qWaitFor([&] { return *passed; }, ms + 30000))
        qWarning("the worker's thread did not come back");
}

// The worker in its thread, the simulated update mode on a pty pair, and what the worker
// reported, gathered in the test's thread.
class WorkerRig : public QObject
{
public:
    explicit WorkerRig(int repeatMs = QuietMs, int readyPauseMs = 0)
    {
        ptyOpen = sim.openPty();
        worker = new UpdateThread;
        worker->setTimings(repeatMs, readyPauseMs);
        connect(worker, &UpdateThread::progress, this, [this](int p) { progress.append(p); });
        connect(worker, &UpdateThread::error, this, [this](int code) { errors.append(code); });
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
    // Waits in an event loop, which takes every answer as soon as it comes, until the unit
    // holds the whole image.
    bool awaitComplete(int timeoutMs = 60000)
    {
        if (sim.complete())
            return true;
        QSignalSpy done(&sim, &SimUpdateMode::imageComplete);
        return done.wait(timeoutMs) || sim.complete();
    }
    // After ms in the worker's thread, everything it sent is taken in by the unit.
    void settle(int ms = 0)
    {
        passInWorker(this, worker, ms);
        sim.readWaiting();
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
// The test also keeps the PC's end open (never reading it), to see when the worker has read
// everything the unit wrote.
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

    // Waits for the next bytes the worker writes to be exactly this frame.
    bool awaitFrame(const QByteArray &frame, int timeoutMs = 10000)
    {
        const bool whole = QTest::qWaitFor(
            [&] {
                got += readSome();
                return got.size() >= frame.size();
            },
            timeoutMs);
        const QByteArray head = got.left(frame.size());
        got.remove(0, head.size());
        return whole && head == frame;
    }
    // Whatever the worker wrote and no frame took yet.
    QByteArray unclaimed()
    {
        got += readSome();
        return std::exchange(got, QByteArray());
    }
    void answer(const QByteArray &bytes)
    {
        QCOMPARE(::write(unitFd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Bytes the unit wrote that no one on the PC's end has read yet.
    int unreadByPc() const
    {
        int n = 0;
        return ::ioctl(pcFd, FIONREAD, &n) == 0 ? n : -1;
    }
    // Bytes the worker wrote that the unit has not read yet; callable from any thread.
    int unreadByUnit() const
    {
        int n = 0;
        return ::ioctl(unitFd, FIONREAD, &n) == 0 ? n : -1;
    }
    // Waits until the worker has read and judged everything the unit wrote.
    bool takenBy(QObject *here, UpdateThread *worker)
    {
        if (!QTest::qWaitFor([&] { return unreadByPc() == 0; }, 10000))
            return false;
        // The port reads in its notifier and hands the bytes on at once; a turn of the
        // worker's loop after that has judged them.
        passInWorker(here, worker, 0);
        return true;
    }

private:
    QByteArray readSome()
    {
        char buf[512];
        const ssize_t n = ::read(unitFd, buf, sizeof buf);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }

    int unitFd = -1;
    int pcFd = -1;
    QString path;
    QByteArray got;
};

} // namespace

class TestUpdateThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void uploadsByteForByte_data();
    void uploadsByteForByte();
    void wrongCheckIsRepeatedByTheTimer();
    void splitAnswersAreGathered();
    void answersRepeatedAtOnceOrLeftToTheTimer();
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
    void newStartWhileThePortIsOpen();
    void lostLineIsOneDeviceError();
    void givingUpLetsThePortGo();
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

    QVERIFY(rig.awaitComplete());
    QTRY_VERIFY(!rig.progress.isEmpty() && rig.progress.last() == 100);
    QVERIFY(rig.errors.isEmpty());

    QCOMPARE(rig.sim.image(), content);
    QFile out(imageOut);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), content);

    // One opening, one confirming request, then each frame exactly once, numbered 1..255
    // and then from 1 again.
    const auto received = rig.sim.received();
    QCOMPARE(received.at(0).kind, Kind::Opening);
    QCOMPARE(received.at(1).kind, Kind::Confirming);
    const QList<int> seqs = expectedSequences(size);
    QCOMPARE(received.size(), 2 + seqs.size());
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
}

// An acknowledgement with a wrong check byte is left to the timer, which sends the frame
// again; the upload then goes on.
void TestUpdateThread::wrongCheckIsRepeatedByTheTimer()
{
    WorkerRig rig(RepeatMs);
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(300);
    rig.sim.setBadCheckCount(1);
    rig.start(writeFirmware(dir, "fw.bin", content));

    QVERIFY(rig.awaitComplete());
    QTRY_COMPARE(rig.progress, (QList<int>{0, 42, 85, 100}));
    // Frame 1 twice, then the others in order (a loaded machine may repeat one more).
    const QList<int> seqs = rig.sim.dataSequences();
    QCOMPARE(seqs.mid(0, 2), (QList<int>{1, 1}));
    QVERIFY(std::is_sorted(seqs.begin(), seqs.end()));
    QCOMPARE(QSet<int>(seqs.begin(), seqs.end()), (QSet<int>{1, 2, 3, 4}));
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

    QVERIFY(rig.awaitComplete());
    QTRY_COMPARE(rig.progress, (QList<int>{0, 42, 85, 100}));
    // Not one frame was sent again for an answer that came in two pieces.
    QCOMPARE(rig.of(Kind::Opening).size(), 1);
    QCOMPARE(rig.of(Kind::Confirming).size(), 1);
    QCOMPARE(rig.sim.dataSequences(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(rig.sim.image(), content);
}

// The unit's end held by the test itself, to answer what the simulated unit never says. The
// timer never fires here, so every frame that comes again comes for the answer.
void TestUpdateThread::answersRepeatedAtOnceOrLeftToTheTimer()
{
    RawLine line;
    QVERIFY(line.isOpen());
    WorkerRig rig;
    const QByteArray content = firmwareBytes(300);
    rig.startOn(writeFirmware(dir, "fw.bin", content), line.pcPath());
    const QByteArray opening = UpdateHandshakeFrame::opening();
    QVERIFY(line.awaitFrame(opening));
    // Neither the handshake prefix nor a known status: the request goes again at once.
    for (const QByteArray &wrong :
         {QByteArray::fromHex("aabbccdd"), UpdateHandshakeReply::build(0x09)}) {
        line.answer(wrong);
        QVERIFY(line.awaitFrame(opening));
    }
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
    const QByteArray first = UpdateDataFrame::build(content, 1);
    QVERIFY(line.awaitFrame(first));
    // An acknowledgement of this frame with a wrong check byte: nothing at once.
    line.answer(UpdateDataAck::build(1, 0, quint8(UpdateDataAck::expectedCheck(1, 0) + 1)));
    QVERIFY(line.takenBy(this, rig.worker));
    QCOMPARE(line.unclaimed().toHex(' '), QByteArray());
    // An acknowledgement of another frame is a wrong answer: the frame goes again at once.
    line.answer(UpdateDataAck::build(2, 0, UpdateDataAck::expectedCheck(2, 0)));
    QVERIFY(line.awaitFrame(first));
    QVERIFY(rig.progress.isEmpty());
    QVERIFY(rig.errors.isEmpty());
}

// After "ready" the unit is given a pause. What it says meanwhile is no answer, and the
// worker's thread stays free for a close.
void TestUpdateThread::readyPauseDiscardsInput()
{
    RawLine line;
    QVERIFY(line.isOpen());
    WorkerRig rig(QuietMs, QuietMs);
    rig.startOn(writeFirmware(dir, "fw.bin", firmwareBytes(300)), line.pcPath());
    QVERIFY(line.awaitFrame(UpdateHandshakeFrame::opening()));
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
    QVERIFY(line.takenBy(this, rig.worker));
    // A continue status and an acknowledgement of the first frame: neither is taken.
    line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ContinueStatus) +
                QByteArray::fromHex("0101 01 00 fd"));
    QVERIFY(line.takenBy(this, rig.worker));
    QCOMPARE(line.unclaimed().toHex(' '), QByteArray());
    UpdateThread *w = rig.worker;
    QMetaObject::invokeMethod(
        w, [w] { w->closeSerial(); }, Qt::BlockingQueuedConnection);
    QVERIFY(rig.progress.isEmpty());
    QVERIFY(rig.errors.isEmpty());
}

// A close during the pause ends it: the first data frame never leaves.
void TestUpdateThread::closeDuringReadyPause()
{
    // The close must come while the pause still runs; on a slow turn, again with a longer one.
    bool closedInPause = false;
    for (int pauseMs = 100; pauseMs <= 6400 && !closedInPause; pauseMs *= 4) {
        RawLine line;
        QVERIFY(line.isOpen());
        WorkerRig rig(QuietMs, pauseMs);
        rig.startOn(writeFirmware(dir, "fw.bin", firmwareBytes(300)), line.pcPath());
        QVERIFY(line.awaitFrame(UpdateHandshakeFrame::opening()));
        line.answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
        QVERIFY(line.takenBy(this, rig.worker));
        UpdateThread *w = rig.worker;
        QMetaObject::invokeMethod(
            w,
            [w, &line, &closedInPause] {
                // The first data frame would be on the line if the pause had ended.
                closedInPause = line.unreadByUnit() == 0;
                w->closeSerial();
            },
            Qt::BlockingQueuedConnection);
        if (!closedInPause)
            continue;
        // A pause that still ran would have ended by now.
        rig.settle(pauseMs);
        QCOMPARE(line.unclaimed().toHex(' '), QByteArray());
        QVERIFY(rig.errors.isEmpty());
    }
    QVERIFY(closedInPause);
}

void TestUpdateThread::continueTwiceSendsConfirmingTwice()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(128);
    rig.sim.setExtraContinues(1);
    rig.start(writeFirmware(dir, "fw.bin", content));

    QVERIFY(rig.awaitComplete());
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
    WorkerRig rig(RepeatMs);
    QVERIFY(rig.ptyOpen);
    if (silentAfterFrames < 0)
        rig.sim.setSilent(true);
    else
        rig.sim.setSilentAfterFrames(silentAfterFrames);
    rig.start(writeFirmware(dir, "fw.bin", firmwareBytes(1000)));

    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 20000);
    // Nothing more after giving up: no further send when the next repetition was due, no
    // second report.
    rig.settle(2 * RepeatMs);
    QCOMPARE(rig.errors, QList<int>{UpdateNoResponse});
    QCOMPARE(rig.progress, progress);

    QList<SimUpdateMode::Received> sends;
    for (const auto &r : rig.of(Kind(kind))) {
        if (r.seq == seq)
            sends.append(r);
    }
    QCOMPARE(sends.size(), UpdateThread::MaxSends);
    QCOMPARE(rig.sim.received().last().bytes, sends.last().bytes);
}

void TestUpdateThread::unopenablePort_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("no such device") << QStringLiteral("/dev/tq40-no-such-port");
    QTest::newRow("no port found") << QString();
}

// Reported at once (the repetition timer never fires here), once, and not also as a device
// error: a port that was found as the port that refused, with the system's reason; none found
// as a silent unit.
void TestUpdateThread::unopenablePort()
{
    QFETCH(QString, port);
    WorkerRig rig;
    QSignalSpy refused(rig.worker, &UpdateThread::portRefused);
    rig.startOn(writeFirmware(dir, "fw.bin", firmwareBytes(300)), port);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty() || !refused.isEmpty(), 10000);
    rig.settle();
    QVERIFY(rig.progress.isEmpty());
    if (port.isEmpty()) {
        QCOMPARE(rig.errors, QList<int>{UpdateNoResponse});
        QVERIFY(refused.isEmpty());
        return;
    }
    QVERIFY(rig.errors.isEmpty());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0][0].toString(), port);
    QCOMPARE(refused[0][1].toString(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    QCOMPARE(refused[0][2].toBool(), false);
}

// Nothing that can be uploaded: the worker is handed the path directly, as when the file
// changed after the dialog looked at it. A pipe or a device must not block or feed it.
void TestUpdateThread::fileWithNothingToSend_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind :
         {"empty file", "missing file", "directory", "named pipe", "device", "over the size bound"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestUpdateThread::fileWithNothingToSend()
{
    QFETCH(QString, kind);
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    QString path = dir.filePath(kind);
    if (kind == "empty file") {
        path = writeFirmware(dir, "empty.bin", QByteArray());
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "named pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        path = QStringLiteral("/dev/zero");
    } else if (kind == "over the size bound") {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(UpdateThread::MaxFileSize + 1));
    }
    rig.start(path);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 10000);
    rig.settle();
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
    QVERIFY(rig.awaitComplete());
    makeImmutable(path, false);
    QCOMPARE(rig.sim.image(), content);
    QVERIFY(rig.errors.isEmpty());
}

void TestUpdateThread::restartAfterError()
{
    WorkerRig rig(RepeatMs);
    QVERIFY(rig.ptyOpen);
    const QByteArray content = firmwareBytes(1000);
    const QString path = writeFirmware(dir, "fw.bin", content);
    rig.sim.setSilentAfterFrames(3);
    rig.start(path);
    QTRY_COMPARE_WITH_TIMEOUT(rig.errors, QList<int>{UpdateNoResponse}, 20000);
    rig.settle();
    const int before = rig.sim.received().size();

    // A new start runs from the entry requests and sends the whole file again.
    rig.sim.setSilentAfterFrames(-1);
    rig.progress.clear();
    rig.start(path);
    QVERIFY(rig.awaitComplete());
    QTRY_COMPARE(rig.progress, (QList<int>{0, 12, 25, 38, 51, 64, 76, 89, 100}));
    QCOMPARE(rig.sim.received().at(before).kind, Kind::Opening);
    QCOMPARE(rig.sim.image(), content);
    QCOMPARE(rig.errors.size(), 1);
}

// A start while the last one still holds the device open (the unit stopped answering, the
// worker waits on): the old port lets the device go before the new one opens it, and the
// new start uploads the whole file.
void TestUpdateThread::newStartWhileThePortIsOpen()
{
    WorkerRig rig;
    QVERIFY(rig.ptyOpen);
    const QString line = rig.sim.slavePath();
    const QByteArray content = firmwareBytes(1000);
    const QString path = writeFirmware(dir, "fw.bin", content);
    rig.sim.setSilentAfterFrames(3);
    rig.start(path);
    QTRY_COMPARE_WITH_TIMEOUT(rig.progress, (QList<int>{0, 12, 25}), 20000);
    rig.settle();
    QCOMPARE(rig.of(Kind::Data).size(), 4); // the fourth waits for its answer
    QCOMPARE(openDescriptorsOf(line), 2);   // the worker's port, and the unit's own end

    rig.sim.setSilentAfterFrames(-1);
    rig.progress.clear();
    const int before = rig.sim.received().size();
    rig.start(path);
    QVERIFY(rig.awaitComplete());
    QTRY_COMPARE(rig.progress, (QList<int>{0, 12, 25, 38, 51, 64, 76, 89, 100}));
    QCOMPARE(rig.sim.received().at(before).kind, Kind::Opening);
    QCOMPARE(rig.sim.image(), content);
    QVERIFY(rig.errors.isEmpty());
    QCOMPARE(openDescriptorsOf(line), 2); // one port of the worker's, not two
}

void TestUpdateThread::lostLineIsOneDeviceError()
{
    // Room for the unit to close its end before ten unanswered sends are over.
    constexpr int repeatMs = 100;
    WorkerRig rig(repeatMs);
    QVERIFY(rig.ptyOpen);
    rig.sim.setSilentAfterFrames(3);
    // The unit's end of the line goes away as the fourth frame arrives, as when the adapter
    // is pulled.
    connect(&rig.sim, &SimUpdateMode::frameReceived, &rig, [&rig](int kind, int seq) {
        if (Kind(kind) == Kind::Data && seq == 4)
            QMetaObject::invokeMethod(
                &rig.sim, [&rig] { rig.sim.closePty(); }, Qt::QueuedConnection);
    });
    rig.start(writeFirmware(dir, "fw.bin", firmwareBytes(1000)));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.errors.isEmpty(), 20000);
    QCOMPARE(rig.progress, (QList<int>{0, 12, 25}));
    // Reported once, and the upload ends there: no flood, and no "no response" when the
    // repetitions would have run out.
    rig.settle((UpdateThread::MaxSends + 2) * repeatMs);
    QCOMPARE(rig.errors, QList<int>{UpdateDeviceError});
}

// A unit that never answers: the worker gives up and lets its port go at once, so that an
// adapter pulled afterwards leaves nothing behind reading a line that is gone; with the line
// back, a new start completes.
void TestUpdateThread::givingUpLetsThePortGo()
{
    WorkerRig rig(RepeatMs);
    QVERIFY(rig.ptyOpen);
    const QString line = rig.sim.slavePath();
    const QByteArray content = firmwareBytes(300);
    const QString path = writeFirmware(dir, "fw.bin", content);
    rig.sim.setSilent(true);
    rig.start(path);
    QTRY_COMPARE(openDescriptorsOf(line), 2); // the worker's port, and the unit's own end
    QTRY_COMPARE_WITH_TIMEOUT(rig.errors, QList<int>{UpdateNoResponse}, 20000);
    rig.settle();
    QCOMPARE(openDescriptorsOf(line), 1);

    rig.sim.closePty();
    rig.settle(UpdateThread::MaxSends * RepeatMs);
    QCOMPARE(rig.errors, QList<int>{UpdateNoResponse});

    rig.sim.setSilent(false);
    QVERIFY(rig.sim.openPty());
    rig.start(path);
    QVERIFY(rig.awaitComplete());
    QCOMPARE(rig.sim.image(), content);
    QCOMPARE(rig.errors, QList<int>{UpdateNoResponse});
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
    QVERIFY(sim.waitForReadyRead(10000));
    const QString ready = QString::fromLocal8Bit(sim.readLine()).trimmed();
    const int at = ready.indexOf("serial=");
    QVERIFY2(at > 0, qPrintable(ready));

    UpdateThread *worker = new UpdateThread;
    // The bad check byte is repeated by the timer; split answers must fit in its period.
    worker->setTimings(100, 0);
    QList<int> progress;
    connect(worker, &UpdateThread::progress, this, [&](int p) { progress.append(p); });
    const QString port = ready.mid(at + 7);
    QMetaObject::invokeMethod(worker, [worker, path, port] { worker->init(path, port, 115200); });
    QTRY_COMPARE_WITH_TIMEOUT(progress, (QList<int>{0, 12, 25, 38, 51, 64, 76, 89, 100}), 20000);
    QByteArray said;
    QTRY_VERIFY((said += sim.readAll()).contains("update image complete: 1000 bytes"));

    QPointer<QThread> thread = worker->thread();
    worker->deleteLater();
    QTRY_VERIFY(thread.isNull());
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QFile out(imageOut);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), content);
}

QTEST_GUILESS_MAIN(TestUpdateThread)
#include "tst_updatethread.moc"
