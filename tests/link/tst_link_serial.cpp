#include "linkharness.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

using namespace linkframes;

// The link over a real pseudo-terminal; the test holds the unit's end, and keeps the PC's end
// open (never reading it) to see when the link has read what the unit wrote.
class TestLinkSerial : public QObject
{
    Q_OBJECT
    LinkHarness *h = nullptr;
    int unitFd = -1;
    int pcFd = -1;
    QString portPath;
    QByteArray got; // read from the unit's end, not yet taken

    // Waits until n bytes the link wrote have come; returns them.
    QByteArray takeUnitSide(int n)
    {
        if (!QTest::qWaitFor(
                [&] {
                    got += readSome();
                    return got.size() >= n;
                },
                10000))
            qWarning("the link wrote %d of %d bytes", int(got.size()), n);
        const QByteArray out = got.left(n);
        got.remove(0, out.size());
        return out;
    }
    // What the link wrote and nothing took yet.
    QByteArray unclaimed()
    {
        got += readSome();
        return std::exchange(got, QByteArray());
    }
    QByteArray readSome()
    {
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = ::read(unitFd, buf, sizeof buf)) > 0;)
            out.append(buf, int(n));
        return out;
    }
    void writeUnitSide(const QByteArray &bytes)
    {
        QCOMPARE(::write(unitFd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Waits until the link has read and parsed everything the unit wrote, and its signals
    // are recorded here.
    bool linkHasRead()
    {
        int unread = 0;
        if (!QTest::qWaitFor([&] { return ::ioctl(pcFd, FIONREAD, &unread) == 0 && unread == 0; },
                             10000))
            return false;
        // The port reads in its notifier and hands the bytes on at once.
        h->passInLink();
        return true;
    }
    // Sends the identity query, which never coalesces, and waits until the unit's end has
    // it: every frame before it was settled or given up.
    QByteArray sentinel()
    {
        const QByteArray frame = h->send(portPath, hex("ff f7"));
        if (!QTest::qWaitFor(
                [&] {
                    got += readSome();
                    return got.contains(frame);
                },
                10000))
            qWarning("the sentinel did not arrive");
        return frame;
    }
    QStringList initStatuses() const
    {
        QStringList out;
        for (const QString &s : h->statuses)
            if (s.startsWith("SERIAL_INIT"))
                out << s;
        return out;
    }

private slots:
    void initTestCase()
    {
        h = new LinkHarness;
        char name[256] = {};
        QCOMPARE(::openpty(&unitFd, &pcFd, name, nullptr, nullptr), 0);
        termios raw{};
        ::tcgetattr(unitFd, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(unitFd, TCSANOW, &raw);
        ::fcntl(unitFd, F_SETFL, ::fcntl(unitFd, F_GETFL) | O_NONBLOCK);
        portPath = QString::fromLocal8Bit(name);
    }

    // A port that cannot be opened: frames to it go nowhere and time out after their
    // resends; the next port tried then opens.
    void failedOpenThenNextPort()
    {
        const QString missing = "/dev/tq-link-test-no-such-port";
        h->inLink([&] { h->link->onDeviceInit(missing, 115200); });
        QTRY_COMPARE(initStatuses(), QStringList{"SERIAL_INIT_ERROR"});
        h->setResends(20);
        const QByteArray frame = h->send(missing, hex("ff f7"));
        QTRY_COMPARE_WITH_TIMEOUT(h->timeouts.size(), 1, 10000);
        QCOMPARE(h->timeouts.first().address, missing);
        QCOMPARE(h->timeouts.first().frame, frame);
        h->setResends(communication::CommunicationExecute::kResendMs);

        h->inLink([&] { h->link->onDeviceInit(portPath, 115200); });
        QTRY_COMPARE(initStatuses(), (QStringList{"SERIAL_INIT_ERROR", "SERIAL_INIT_DONE"}));
        QString current;
        h->inLink([&] { current = h->link->currentPortName(); });
        QCOMPARE(current, portPath);
        // Nothing was written to the wrong port: the first bytes on this one are a new frame.
        const QByteArray query = h->send(portPath, hex("ff f7"));
        QCOMPARE(takeUnitSide(query.size()), query);
        writeUnitSide(bareAck(h->lastSeq()));
    }

    void unitFramesSplitAtEveryByte()
    {
        const int size = request(0, hex("f2 f5 01 02 03 04")).size();
        for (int cut = 1; cut < size; ++cut) {
            // A report of its own each time: a repeated number would be a repeat.
            const quint8 seq = quint8(4 + cut);
            const QByteArray frame = request(seq, hex("f2 f5 01 02 03 04"));
            h->payloads.clear();
            writeUnitSide(hex("00 11") + frame.left(cut));
            QVERIFY(linkHasRead());
            QVERIFY2(h->payloads.isEmpty(), qPrintable(QString("cut %1").arg(cut)));
            writeUnitSide(frame.mid(cut));
            QTRY_COMPARE(h->payloads.size(), 1);
            QCOMPARE(h->payloads.first().payload, hex("f2 f5 01 02 03 04"));
            QCOMPARE(h->payloads.first().address, portPath);
            // Acknowledged once, before anything else the link writes.
            QCOMPARE(takeUnitSide(4), hex("fd 32 e2") + char(seq));
            QCOMPARE(h->payloads.size(), 1);
        }
        const QByteArray last = sentinel();
        QCOMPARE(unclaimed(), last);
        writeUnitSide(bareAck(h->lastSeq()));
    }

    // An answer cut anywhere settles the frame in flight exactly once.
    void answersSplitAtEveryByte()
    {
        h->payloads.clear();
        for (int cut = 1; cut < 10; ++cut) {
            const QByteArray frame = h->send(portPath, hex("ff d0"));
            QCOMPARE(takeUnitSide(frame.size()), frame);
            const QByteArray answer = reply(h->lastSeq(), hex("d0 7f"));
            writeUnitSide(answer.left(cut));
            QVERIFY(linkHasRead());
            writeUnitSide(answer.mid(cut));
            QTRY_COMPARE(h->payloads.size(), cut);
            QCOMPARE(h->payloads.last().payload, hex("d0 7f"));
        }
        // Every answer settled its frame: nothing was re-sent before the sentinel.
        const QByteArray last = sentinel();
        QCOMPARE(unclaimed(), last);
        writeUnitSide(bareAck(h->lastSeq()));
        h->passInLink();
        QVERIFY(h->timeouts.size() <= 1); // only the one of the missing port above
    }

    void closeStopsTheResends()
    {
        h->setResends(20, 1000000);
        const QByteArray frame = h->send(portPath, hex("01 01 00 10"));
        QCOMPARE(takeUnitSide(frame.size()), frame);
        h->inLink([this] { h->link->Close(); });
        // Resends before the close were of this frame only; none when the next was due.
        h->passInLink(3 * 20);
        const QByteArray rest = unclaimed();
        QCOMPARE(rest.size() % frame.size(), 0);
        for (int at = 0; at < rest.size(); at += frame.size())
            QCOMPARE(rest.mid(at, frame.size()), frame);
        h->passInLink(3 * 20);
        QCOMPARE(unclaimed(), QByteArray());
        QString current;
        h->inLink([&] { current = h->link->currentPortName(); });
        QVERIFY(current.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinkSerial)
#include "tst_link_serial.moc"
