#include "linkharness.h"
#include "share/alldata.h"
#include "share/framing.h"
#include "sim/simframes.h"
#include "sim/simunit.h"

#include <QMutex>
#include <memory>

using namespace linkframes;

// The link against the simulated unit, over UDP loopback and over its pty.
class TestLinkSim : public QObject
{
    Q_OBJECT
    LinkHarness *h = nullptr;
    static constexpr int MeterPeriodMs = 100;
    // Loopback delivery and a busy machine.
    static constexpr int SlackMs = 60;

    static std::unique_ptr<SimUnit> startUnit(const QString &address, const SimFaults &faults = {})
    {
        SimOptions o;
        o.address = QHostAddress(address);
        o.meterRateHz = 20;
        o.faults = faults;
        auto unit = std::make_unique<SimUnit>(o);
        QString error;
        if (!unit->start(&error))
            qWarning() << "simulated unit did not start:" << error;
        return unit;
    }
    QList<QByteArray> payloadsFrom(const QString &address) const
    {
        QList<QByteArray> out;
        for (const LinkHarness::Payload &p : h->payloads)
            if (p.address == address)
                out << p.payload;
        return out;
    }

private slots:
    void initTestCase()
    {
        h = new LinkHarness;
        h->inLink([this] { h->link->onDeviceInit(); });
        QTRY_COMPARE(h->statuses, QStringList{"SOCKET_INIT_DONE"});
    }
    void cleanup() { h->reset(); }

    void identityAndFullStateOverUdp()
    {
        auto unit = startUnit("127.0.0.2");
        QVERIFY(unit->isRunning());
        h->send("127.0.0.2", hex("ff f7"));
        h->send("127.0.0.2", hex("ff f2 00"));
        QTRY_COMPARE(h->payloads.size(), 2);
        QCOMPARE(h->payloads.at(0).payload, hex("f7 00 00"));
        // The full state leaves the unit as several datagrams and is put together again.
        const QByteArray state = h->payloads.at(1).payload;
        QCOMPARE(state.left(2), hex("f2 00"));
        QCOMPARE(state.size(), 2 + AllData::FullStateSize);
        QCOMPARE(state.mid(2), AllData::fullState(unit->snapshot()));
        QVERIFY(h->timeouts.isEmpty());
    }

    // A unit answering after 150 ms: the fader moves collapse, both delays arrive.
    void slowUnitKeepsEveryParameter()
    {
        SimFaults slow;
        slow.delayMs = 150;
        auto unit = startUnit("127.0.0.2", slow);
        const quint64 before = unit->counters().received;
        h->send("127.0.0.2", hex("02 01 00 7f"));
        QTest::qWait(30);
        h->send("127.0.0.2", hex("01 01 00 0a"));
        h->send("127.0.0.2", hex("07 00 05 00 c0 12"));
        h->send("127.0.0.2", hex("01 01 00 14"));
        h->send("127.0.0.2", hex("07 00 05 01 e8 03"));
        h->send("127.0.0.2", hex("01 01 00 1e"));
        QTRY_VERIFY_WITH_TIMEOUT(unit->counters().answered >= before + 4, 3000);
        QTest::qWait(400);
        const DeviceState s = unit->snapshot();
        QCOMPARE(int(s.AllChData[0].Mute), 0x7f);
        QCOMPARE(int(s.AllChData[0].Vol), 0x1e);
        QCOMPARE(int(s.AllChData[20].Delay), 0x12c0);
        QCOMPARE(int(s.AllChData[21].Delay), 0x03e8);
        QCOMPARE(unit->counters().received - before, quint64(4)); // mute, fader, two delays
        QVERIFY(h->timeouts.isEmpty());
    }

    void twoUnitsAnswerUnderTheirOwnAddress()
    {
        auto a = startUnit("127.0.0.2");
        auto b = startUnit("127.0.0.3");
        h->send("127.0.0.2", hex("ff f2 d1"));
        h->send("127.0.0.3", hex("ff f2 d1"));
        h->send("127.0.0.2", hex("f5 7f")); // meter reports from A only
        QTRY_VERIFY_WITH_TIMEOUT(payloadsFrom("127.0.0.2").size() >= 6, 3000);
        QCOMPARE(payloadsFrom("127.0.0.3").size(), 1);
        QCOMPARE(payloadsFrom("127.0.0.3").first().left(1), hex("d1"));
        for (const QByteArray &p : payloadsFrom("127.0.0.2").mid(1)) {
            QCOMPARE(p.left(2), hex("f2 f5"));
            QCOMPARE(p.size(), 2 + AllData::MeterBlockSize);
        }
        // A status report of the unit's own is delivered and acknowledged.
        a->sendDeviceStatus(0x00, 0x7f);
        QTRY_VERIFY(payloadsFrom("127.0.0.2").contains(hex("f1 00 7f")));
        QTRY_COMPARE(a->counters().acks, quint64(1));
        QCOMPARE(b->counters().acks, quint64(0));
        h->send("127.0.0.2", hex("f5 00"));
        QTRY_VERIFY(!a->metersOn());
    }

    // Over the unit's pty, with every frame of the unit cut at random points.
    void serialWithSplitWrites()
    {
        SimFaults split;
        split.splitWrites = 1.0;
        SimOptions o;
        o.udp = false;
        o.faults = split;
        SimUnit unit(o);
        QVERIFY(unit.start());
        const QString port = unit.serialPath();
        QVERIFY(!port.isEmpty());
        h->inLink([&] { h->link->onDeviceInit(port, 115200); });
        QTRY_VERIFY(h->statuses.contains("SERIAL_INIT_DONE"));
        for (int i = 0; i < 20; ++i)
            h->send(port, hex("ff f7"));
        h->send(port, hex("ff f2 00"));
        QTRY_COMPARE_WITH_TIMEOUT(payloadsFrom(port).size(), 21, 5000);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(payloadsFrom(port).at(i), hex("f7 00 00"));
        QCOMPARE(payloadsFrom(port).last().size(), 2 + AllData::FullStateSize);
        QVERIFY(h->timeouts.isEmpty());
    }

    // A header with a garbled length between the unit's meter blocks, over UDP and the pty:
    // not one block is lost, and none waits longer than one meter period for it.
    void corruptLengthDoesNotSilenceTheUnit_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("mayHoldMs"); // how long a block behind it may wait
        for (bool serial : {false, true}) {
            const char *via = serial ? "pty" : "udp";
            QTest::addRow("%s, length FFFF", via) << serial << 0xFFFF << 0;
            QTest::addRow("%s, just above the largest payload", via)
                << serial << framing::MaxPayload + 1 << 0;
            // Plausible: the header waits until the frame after the next proves it broken.
            QTest::addRow("%s, the largest payload", via)
                << serial << framing::MaxPayload << MeterPeriodMs;
        }
    }
    void corruptLengthDoesNotSilenceTheUnit()
    {
        QFETCH(bool, serial);
        QFETCH(int, length);
        QFETCH(int, mayHoldMs);
        SimOptions o;
        o.udp = !serial;
        o.serial = serial;
        o.meterRateHz = 1000 / MeterPeriodMs;
        o.logSent = true;
        SimUnit unit(o);
        QMutex lock;
        QList<qint64> written, delivered;
        qint64 headerAt = -1;
        const QString meterHex = SimFrames::hex(SimFrames::request(0, hex("f2 f5")).left(4));
        const QString headerHex = SimFrames::hex(framing::requestMarker() + char(0) +
                                                 char(length & 0xFF) + char(length >> 8));
        unit.setLogHook([&](const QString &line) {
            const qint64 now = h->clock.elapsed();
            QMutexLocker l(&lock);
            if (line.endsWith(headerHex))
                headerAt = now;
            else if (line.contains(meterHex + " 22 00 F2 F5"))
                written << now;
        });
        QVERIFY(unit.start());
        const QString address = serial ? unit.serialPath() : unit.address().toString();
        if (serial) {
            h->inLink([&] { h->link->onDeviceInit(address, 115200); });
            QTRY_VERIFY(h->statuses.contains("SERIAL_INIT_DONE"));
        }
        auto c = connect(
            h->link, &communication::CommunicationExecute::sigReadyRead, h->link,
            [&](const QString &, const QByteArray &payload) {
                if (payload.startsWith(hex("f2 f5"))) {
                    QMutexLocker l(&lock);
                    delivered << h->clock.elapsed();
                }
            },
            Qt::DirectConnection);
        auto count = [&] {
            QMutexLocker l(&lock);
            return delivered.size();
        };

        h->send(address, hex("f5 7f"));
        QTRY_VERIFY_WITH_TIMEOUT(count() >= 3, 3000);
        unit.sendCorruptHeader(quint16(length));
        QTest::qWait(6 * MeterPeriodMs);
        h->send(address, hex("f5 00"));
        QTRY_VERIFY(!unit.metersOn());
        QTest::qWait(2 * MeterPeriodMs);
        disconnect(c);
        h->inLink([] {});

        QMutexLocker l(&lock);
        QVERIFY(headerAt >= 0);
        QCOMPARE(delivered.size(), written.size());
        int behind = 0;
        for (int i = 0; i < written.size(); ++i) {
            const qint64 waited = delivered.at(i) - written.at(i);
            const qint64 allowed = (written.at(i) > headerAt ? mayHoldMs : 0) + SlackMs;
            behind += written.at(i) > headerAt ? 1 : 0;
            QVERIFY2(
                waited <= allowed,
                qPrintable(
                    QString("block %1 of %2 waited %3 ms").arg(i).arg(written.size()).arg(waited)));
        }
        QVERIFY2(behind >= 4, qPrintable(QString::number(behind)));
    }

    // A store takes the unit's values as they are when it arrives: an edit made after pressing
    // store must not overtake it, though the queue is backed up behind a slow unit.
    void storeKeepsItsPlaceInTheQueue()
    {
        SimFaults slow;
        slow.delayMs = 150;
        auto unit = startUnit("127.0.0.2", slow);
        h->send("127.0.0.2", hex("02 01 00 7f")); // in flight while the rest queues
        h->send("127.0.0.2", hex("01 01 00 10")); // fader A
        h->send("127.0.0.2", hex("f3 00 05"));    // store user mode 5
        h->send("127.0.0.2", hex("01 01 00 20")); // fader B
        QTRY_VERIFY_WITH_TIMEOUT(unit->counters().answered >= 4, 3000);
        QCOMPARE(int(unit->snapshot().AllChData[0].Vol), 0x20);
        QByteArray image = unit->userMode(5);
        DeviceState stored;
        QVERIFY(AllData::loadUserMode(stored, 5, image));
        QCOMPARE(int(stored.AllChData[0].Vol), 0x10);
        QCOMPARE(int(stored.AllChData[0].Mute), 0x7f);
        QVERIFY(h->timeouts.isEmpty());
    }

    void silentUnitTimesOut()
    {
        SimFaults quiet;
        quiet.silent = true;
        auto unit = startUnit("127.0.0.2", quiet);
        const QByteArray frame = h->send("127.0.0.2", hex("ff f7"));
        QTRY_COMPARE_WITH_TIMEOUT(h->timeouts.size(), 1, 4000);
        QCOMPARE(h->timeouts.first().frame, frame);
        QCOMPARE(unit->counters().received, quint64(6));
    }
};

QTEST_GUILESS_MAIN(TestLinkSim)
#include "tst_link_sim.moc"
