#include "linkharness.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace linkframes;

// The link over a real pseudo-terminal; the test holds the unit's end.
class TestLinkSerial : public QObject
{
    Q_OBJECT
    LinkHarness *h = nullptr;
    int unitFd = -1;
    int pcFd = -1;
    QString portPath;

    QByteArray readUnitSide(int waitMs = 50)
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            char buf[4096];
            const ssize_t n = ::read(unitFd, buf, sizeof buf);
            if (n > 0)
                out.append(buf, int(n));
            else
                QTest::qWait(5);
        }
        return out;
    }
    void writeUnitSide(const QByteArray &bytes)
    {
        QCOMPARE(::write(unitFd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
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

    // A port that cannot be opened: frames to it go nowhere and time out after 3 s; the
    // next port tried then opens.
    void failedOpenThenNextPort()
    {
        const QString missing = "/dev/tq-link-test-no-such-port";
        h->inLink([&] { h->link->onDeviceInit(missing, 115200); });
        QTRY_COMPARE(initStatuses(), QStringList{"SERIAL_INIT_ERROR"});
        const qint64 t0 = h->clock.elapsed();
        const QByteArray frame = h->send(missing, hex("ff f7"));
        QTRY_COMPARE_WITH_TIMEOUT(h->timeouts.size(), 1, 5000);
        QCOMPARE(h->timeouts.first().address, missing);
        QCOMPARE(h->timeouts.first().frame, frame);
        QVERIFY(qAbs(h->timeouts.first().at - t0 - 3000) <= 100);

        h->inLink([&] { h->link->onDeviceInit(portPath, 115200); });
        QTRY_COMPARE(initStatuses(), (QStringList{"SERIAL_INIT_ERROR", "SERIAL_INIT_DONE"}));
        QString current;
        h->inLink([&] { current = h->link->currentPortName(); });
        QCOMPARE(current, portPath);
        QVERIFY(readUnitSide(100).isEmpty()); // nothing was written to the wrong port
    }

    void unitFramesSplitAtEveryByte()
    {
        const int size = request(0, hex("f2 f5 01 02 03 04")).size();
        for (int cut = 1; cut < size; ++cut) {
            // A report of its own each time: a repeated number would be a repeat, not delivered.
            const quint8 seq = quint8(4 + cut);
            const QByteArray frame = request(seq, hex("f2 f5 01 02 03 04"));
            h->payloads.clear();
            writeUnitSide(hex("00 11") + frame.left(cut));
            QTest::qWait(25);
            QVERIFY2(h->payloads.isEmpty(), qPrintable(QString("cut %1").arg(cut)));
            writeUnitSide(frame.mid(cut));
            QTRY_COMPARE(h->payloads.size(), 1);
            QCOMPARE(h->payloads.first().payload, hex("f2 f5 01 02 03 04"));
            QCOMPARE(h->payloads.first().address, portPath);
            QCOMPARE(readUnitSide(30), hex("fd 32 e2") + char(seq));
            QCOMPARE(h->payloads.size(), 1);
        }
    }

    // An answer cut anywhere settles the frame in flight exactly once.
    void answersSplitAtEveryByte()
    {
        h->payloads.clear();
        for (int cut = 1; cut < 10; ++cut) {
            const QByteArray frame = h->send(portPath, hex("ff d0"));
            QCOMPARE(readUnitSide(50), frame);
            const QByteArray answer = reply(h->lastSeq(), hex("d0 7f"));
            writeUnitSide(answer.left(cut));
            QTest::qWait(20);
            writeUnitSide(answer.mid(cut));
            QTRY_COMPARE(h->payloads.size(), cut);
            QCOMPARE(h->payloads.last().payload, hex("d0 7f"));
        }
        // Every answer settled its frame: nothing is re-sent.
        QVERIFY(readUnitSide(700).isEmpty());
        QVERIFY(h->timeouts.size() <= 1); // only the one of the missing port above
    }

    void closeStopsTheResends()
    {
        const QByteArray frame = h->send(portPath, hex("01 01 00 10"));
        QCOMPARE(readUnitSide(50), frame);
        h->inLink([this] { h->link->Close(); });
        QVERIFY(readUnitSide(1200).isEmpty());
        QString current;
        h->inLink([&] { current = h->link->currentPortName(); });
        QVERIFY(current.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLinkSerial)
#include "tst_link_serial.moc"
