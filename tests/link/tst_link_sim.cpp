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
    // Sends the identity query, which never coalesces, and waits for its answer: with one
    // frame in flight, every frame queued before it was settled or given up by then.
    void sentinel(const QString &address)
    {
        const int before = int(payloadsFrom(address).count(hex("f7 00 00")));
        h->send(address, hex("ff f7"));
        if (!QTest::qWaitFor([&] { return payloadsFrom(address).count(hex("f7 00 00")) > before; },
                             10000))
            qWarning("the sentinel was not answered");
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
        // In flight: the rest queues behind it.
        QTRY_COMPARE(unit->counters().received, before + 1);
        h->send("127.0.0.2", hex("01 01 00 0a"));
        h->send("127.0.0.2", hex("07 00 05 00 c0 12"));
        h->send("127.0.0.2", hex("01 01 00 14"));
        h->send("127.0.0.2", hex("07 00 05 01 e8 03"));
        h->send("127.0.0.2", hex("01 01 00 1e"));
        sentinel("127.0.0.2");
        const DeviceState s = unit->snapshot();
        QCOMPARE(int(s.AllChData[0].Mute), 0x7f);
        QCOMPARE(int(s.AllChData[0].Vol), 0x1e);
        QCOMPARE(int(s.AllChData[20].Delay), 0x12c0);
        QCOMPARE(int(s.AllChData[21].Delay), 0x03e8);
        // Mute, fader, two delays and the sentinel.
        QCOMPARE(unit->counters().received - before, quint64(5));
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
    // not one block is lost, and none waits for more than the one block after it.
    void corruptLengthDoesNotSilenceTheUnit_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("held"); // blocks behind the header that wait for the next one
        for (bool serial : {false, true}) {
            const char *via = serial ? "pty" : "udp";
            QTest::addRow("%s, length FFFF", via) << serial << 0xFFFF << 0;
            QTest::addRow("%s, just above the largest payload", via)
                << serial << framing::MaxPayload + 1 << 0;
            // Plausible: the header waits until the block after the next proves it broken.
            QTest::addRow("%s, the largest payload", via) << serial << framing::MaxPayload << 1;
        }
    }
    void corruptLengthDoesNotSilenceTheUnit()
    {
        QFETCH(bool, serial);
        QFETCH(int, length);
        QFETCH(int, held);
        SimOptions o;
        o.udp = !serial;
        o.serial = serial;
        o.meterRateHz = 0; // the test sends each block itself
        SimUnit unit(o);
        QVERIFY(unit.start());
        const QString address = serial ? unit.serialPath() : unit.address().toString();
        if (serial) {
            h->inLink([&] { h->link->onDeviceInit(address, 115200); });
            QTRY_VERIFY(h->statuses.contains("SERIAL_INIT_DONE"));
        }
        auto blocks = [&] {
            int n = 0;
            for (const QByteArray &p : payloadsFrom(address))
                n += p.startsWith(hex("f2 f5")) ? 1 : 0;
            return n;
        };
        // The unit is listened to once the link has talked to it.
        sentinel(address);
        unit.sendMeterBlock();
        QTRY_COMPARE(blocks(), 1);

        unit.sendCorruptHeader(quint16(length));
        constexpr int Behind = 5;
        for (int k = 1; k <= Behind; ++k) {
            unit.sendMeterBlock();
            if (k > held)
                QTRY_COMPARE(blocks(), 1 + k);
        }
        // Nothing doubled, nothing came late.
        sentinel(address);
        QCOMPARE(blocks(), 1 + Behind);
        QVERIFY(h->timeouts.isEmpty());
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
        QMutex lock; // outlive the unit, whose thread fills received
        QStringList received;
        SimFaults quiet;
        quiet.silent = true;
        auto unit = startUnit("127.0.0.2", quiet);
        unit->setLogHook([&](const QString &line) {
            QMutexLocker l(&lock);
            if (line.startsWith("rx "))
                received << line;
        });
        h->setResends(20);
        const QByteArray frame = h->send("127.0.0.2", hex("ff f7"));
        QTRY_COMPARE_WITH_TIMEOUT(h->timeouts.size(), 1, 10000);
        QCOMPARE(h->timeouts.first().frame, frame);
        // The next frame goes once the first was given up; the unit has every send before it.
        const QByteArray next = h->send("127.0.0.2", hex("ff f2 d1"));
        auto count = [&](const QByteArray &f) {
            QMutexLocker l(&lock);
            return int(received.filter(SimFrames::hex(f)).size());
        };
        QTRY_VERIFY(count(next) > 0);
        unit->setLogHook({});
        QCOMPARE(count(frame), 6);
    }
};

QTEST_GUILESS_MAIN(TestLinkSim)
#include "tst_link_sim.moc"
