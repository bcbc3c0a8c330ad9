// The simulated unit across its real boundaries: UDP on loopback and its pseudo-terminal.
#include "share/alldata.h"
#include "sim/simconsole.h"
#include "sim/simunit.h"
#include "simtestpc.h"

#include <QSerialPort>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(SimFaults)

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

SimOptions loopbackOptions(bool serial = false)
{
    SimOptions o;
    o.address = QHostAddress(QStringLiteral("127.0.0.2"));
    o.port = 0; // any free port: these tests need not hold 8080
    o.serial = serial;
    o.updateDelayMs = 50;
    return o;
}

bool isMeterFrame(const QByteArray &f)
{
    return f.startsWith(hex("AD21560022 00F2F5"));
}

// A request behind whatever the PC sent before: once its answer is in, the unit has taken all
// of it, and what it answered before has come (its answers leave in order). Returns the index
// of the answer, -1 if none came.
int requestSentinel(SimTestPc &pc, quint8 seq)
{
    pc.send(seq, hex("FFF7"));
    return pc.waitFor(replyFrame(seq, hex("F70000")));
}

// A report of the unit's own, left unacknowledged until it has come again: a resend of an
// earlier report that was due no later has come before it. Acknowledged then.
bool reportSentinel(SimUnit &unit, SimTestPc &pc)
{
    const bool autoAck = pc.autoAck;
    pc.autoAck = false;
    const int from = pc.frames.size();
    unit.sendDeviceStatus(0xAB, 0xCD);
    // The report comes again when it is not acknowledged: seen twice, it is the one.
    QByteArray report;
    pc.waitUntil([&] {
        const QList<QByteArray> since = pc.frames.mid(from);
        for (const QByteArray &f : since)
            if (payloadOf(f) == hex("F1ABCD") && since.count(f) >= 2)
                report = f;
        return !report.isEmpty();
    });
    pc.autoAck = autoAck;
    if (report.isEmpty())
        return false;
    pc.sendRaw(hex("FD32E2") + report.at(3));
    return true;
}

int countOf(const QList<QByteArray> &frames, const QByteArray &payload)
{
    int n = 0;
    for (const QByteArray &f : frames)
        n += payloadOf(f) == payload ? 1 : 0;
    return n;
}
} // namespace

class TestSimUnit : public QObject
{
    Q_OBJECT
private slots:
    void identityAndFullState();
    void changeShowsInSnapshotAndNextFullState();
    void setStateAndPayloadHook();
    void metersStartAndStop();
    void reportsFollowTheirAnswer();
    void reportsComeAgainUntilAcknowledged();
    void faults_data();
    void faults();
    void consoleCommands();
    void powerLossAndReturn();
    void refusesNonLoopback();
    void serialLine();
    void serialTakeover();
};

void TestSimUnit::identityAndFullState()
{
    SimUnit unit(loopbackOptions());
    QString error;
    QVERIFY2(unit.start(&error), qPrintable(error));
    SimTestPc pc(unit.address(), unit.port());

    pc.send(1, hex("FFF7"));
    QVERIFY(pc.waitFrames(1));
    QCOMPARE(pc.frames[0], hex("FD32E2 01 0300 F70000 F7"));

    pc.clear();
    pc.send(2, hex("FFF200"));
    QVERIFY(pc.waitFrames(1));
    const QByteArray reply = pc.frames[0];
    QCOMPARE(reply.size(), 3397 + 2 + 7);
    QCOMPARE(reply.left(6), hex("FD32E2 02 470D"));
    QCOMPARE(payloadOf(reply), hex("F200") + AllData::fullState(unit.snapshot()));
    // Like the PC's, the unit's datagrams carry at most 1000 bytes.
    QCOMPARE(pc.datagrams.size(), 4);
    QCOMPARE(pc.datagrams[3].size(), 406);

    const SimUnit::Counters c = unit.counters();
    QCOMPARE(c.received, quint64(2));
    QCOMPARE(c.answered, quint64(2));
}

// A test can give the unit a state and see each payload it takes, once, after applying it.
void TestSimUnit::setStateAndPayloadHook()
{
    QMutex mutex;                       // outlives the unit, whose thread fills seen
    QList<QPair<QByteArray, int>> seen; // payload, CH1 fader when it was handed over
    SimUnit unit(loopbackOptions());
    QVERIFY(unit.start());
    DeviceState s = unit.snapshot();
    s.AllChData[3].Gain = 0x42;
    s.CurrentMode = 7;
    unit.setState(s);
    unit.setPayloadHook([&](const QByteArray &p) {
        const int vol = unit.snapshot().AllChData[0].Vol;
        QMutexLocker lock(&mutex);
        seen.append({p, vol});
    });
    SimTestPc pc(unit.address(), unit.port());
    pc.send(1, hex("FFF200"));
    QVERIFY(pc.waitFrames(1));
    QCOMPARE(payloadOf(pc.frames[0]), hex("F200") + AllData::fullState(s));
    pc.send(2, hex("01010040"));
    pc.send(2, hex("01010040"));       // a resend: answered again, not handed over again
    pc.sendRaw(hex("FD32E2 05 0000")); // an acknowledgement is no payload
    QVERIFY(pc.waitFrames(3));
    // The hook has seen a request before the unit answers it.
    QVERIFY(requestSentinel(pc, 6) >= 0);
    QMutexLocker lock(&mutex);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].first, hex("FFF200"));
    QCOMPARE(seen[1], qMakePair(hex("01010040"), 0x40));
    QCOMPARE(seen[2].first, hex("FFF7"));
}

void TestSimUnit::changeShowsInSnapshotAndNextFullState()
{
    SimUnit unit(loopbackOptions());
    QVERIFY(unit.start());
    SimTestPc pc(unit.address(), unit.port());
    QStringList log;
    QMutex logMutex;
    unit.setLogHook([&](const QString &line) {
        QMutexLocker lock(&logMutex);
        log << line;
    });

    // CH3 fader to 0x55 and the delay of A2 to 4800 samples.
    pc.send(9, hex("01010255"));
    pc.send(10, hex("07000501C012"));
    QVERIFY(pc.waitFrames(2));
    QCOMPARE(pc.frames[0], hex("FD32E2090000"));
    QCOMPARE(pc.frames[1], hex("FD32E20A0000"));
    const DeviceState now = unit.snapshot();
    QCOMPARE(now.AllChData[2].Vol, quint8(0x55));
    QCOMPARE(int(now.AllChData[21].Delay), 4800);

    pc.clear();
    pc.send(11, hex("FFF200"));
    QVERIFY(pc.waitFrames(1));
    DeviceState reported;
    QVERIFY(AllData::parseFullState(reported, payloadOf(pc.frames[0]).mid(2)));
    QCOMPARE(reported.AllChData[2].Vol, quint8(0x55));
    QCOMPARE(int(reported.AllChData[21].Delay), 4800);

    // A resend (same sequence, same bytes) is answered again and applied once.
    pc.clear();
    pc.send(11, hex("FFF200"));
    QVERIFY(pc.waitFrames(1));
    QCOMPARE(unit.counters().repeated, quint64(1));

    QMutexLocker lock(&logMutex);
    QVERIFY(log.filter(QStringLiteral("AD 21 56 09 04 00 01 01 02 55 59")).size() == 1);
}

void TestSimUnit::metersStartAndStop()
{
    SimOptions o = loopbackOptions();
    o.meterRateHz = 50;
    SimUnit unit(o);
    QVERIFY(unit.start());
    SimTestPc pc(unit.address(), unit.port());
    SimTestPc other(unit.address(), unit.port());

    pc.send(1, hex("F57F"));
    other.send(1, hex("FFF7"));
    QVERIFY(pc.waitFrames(1 + 5));
    QCOMPARE(pc.frames.value(0), hex("FD32E2010000"));
    QVERIFY(unit.metersOn());
    QList<QByteArray> meters;
    for (const QByteArray &f : pc.frames)
        if (isMeterFrame(f))
            meters << f;
    QCOMPARE(meters.size(), pc.frames.size() - 1);
    QCOMPARE(payloadOf(meters[0]).size(), 2 + 32);
    QVERIFY(meters.first() != meters.last());
    // Only the PC that asked gets them: the other has its answers and nothing between.
    QVERIFY(requestSentinel(other, 2) >= 0);
    QCOMPARE(other.frames,
             (QList<QByteArray>{replyFrame(1, hex("F70000")), replyFrame(2, hex("F70000"))}));

    pc.send(2, hex("F500"));
    const int stopped = pc.waitFor(hex("FD32E2020000"));
    QVERIFY(stopped >= 0);
    QTRY_VERIFY(!unit.metersOn());
    // While the other PC's meters run, the stopped one gets none.
    other.clear();
    other.send(3, hex("F57F"));
    QVERIFY(other.waitFrames(1 + 2));
    pc.takeWaiting();
    QCOMPARE(pc.frames.size(), stopped + 1);
}

void TestSimUnit::reportsFollowTheirAnswer()
{
    SimUnit unit(loopbackOptions());
    QVERIFY(unit.start());
    SimTestPc pc(unit.address(), unit.port());

    pc.send(3, hex("F30105")); // recall user mode 5
    QVERIFY(pc.waitFrames(3));
    QCOMPARE(pc.frames[0], hex("FD32E2030000"));
    QCOMPARE(payloadOf(pc.frames[1]), hex("F1007E"));
    QCOMPARE(payloadOf(pc.frames[2]), hex("F1007F"));
    QCOMPARE(unit.snapshot().CurrentMode, 5);
    // Reports are requests of the unit's own, numbered from 1, for the PC to acknowledge.
    QCOMPARE(pc.frames[1].left(4), hex("AD215601"));
    QCOMPARE(pc.frames[2].left(4), hex("AD215602"));
    QTRY_COMPARE(unit.counters().acks, quint64(2));
    QCOMPARE(unit.counters().reports, quint64(2));

    // A recall sent again (its answer lost, say) is answered again but not carried out twice.
    // A third recall follows: its "done" report comes after any the second would have made.
    pc.clear();
    pc.send(7, hex("F30103"));
    pc.send(7, hex("F30103"));
    pc.send(8, hex("F30104"));
    pc.waitUntil([&] { return countOf(pc.frames, hex("F1007F")) >= 2; });
    pc.takeWaiting();
    QCOMPARE(pc.frames.count(hex("FD32E2070000")), 2);
    QCOMPARE(pc.frames.count(hex("FD32E2080000")), 1);
    QCOMPARE(countOf(pc.frames, hex("F1007E")), 2);
    QCOMPARE(countOf(pc.frames, hex("F1007F")), 2);
    QCOMPARE(pc.frames.size(), 3 + 4);
    QCOMPARE(unit.snapshot().CurrentMode, 4);
}

// Unacknowledged reports go again, five times at most; an acknowledged one never again.
void TestSimUnit::reportsComeAgainUntilAcknowledged()
{
    SimOptions o = loopbackOptions();
    o.reportResendMs = 20;
    SimUnit unit(o);
    QVERIFY(unit.start());
    SimTestPc pc(unit.address(), unit.port());
    pc.autoAck = false;
    QVERIFY(requestSentinel(pc, 1) >= 0); // the unit reports to the PC that wrote last

    // Two reports; the second is acknowledged, the first never.
    unit.sendDeviceStatus(0xF2, 0x7E);
    unit.sendDeviceStatus(0xF2, 0x7F);
    QVERIFY(pc.waitFor(requestFrame(2, hex("F1F27F"))) >= 0);
    pc.sendRaw(hex("FD32E202"));
    const int acked = requestSentinel(pc, 2);
    QVERIFY(acked >= 0);
    // The first: sent once and five times more, then given up.
    pc.waitUntil([&] { return countOf(pc.frames, hex("F1F27E")) >= 6; });
    QVERIFY(reportSentinel(unit, pc));
    QCOMPARE(countOf(pc.frames, hex("F1F27E")), 6);
    for (const QByteArray &f : pc.frames)
        if (payloadOf(f) == hex("F1F27E"))
            QCOMPARE(f, requestFrame(1, hex("F1F27E")));
    // The second never after its acknowledgement was taken.
    QCOMPARE(countOf(pc.frames.mid(acked), hex("F1F27F")), 0);

    // Acknowledged at once, as the PC does: never again once that was taken.
    pc.autoAck = true;
    pc.clear();
    unit.sendEffectBlock(1);
    QVERIFY(pc.waitFrames(1));
    QCOMPARE(payloadOf(pc.frames[0]).left(4), hex("F2BF0401"));
    QCOMPARE(payloadOf(pc.frames[0]).size(), 4 + 47);
    const int taken = requestSentinel(pc, 3);
    QVERIFY(taken >= 0);
    QVERIFY(reportSentinel(unit, pc));
    for (const QByteArray &f : pc.frames.mid(taken))
        QVERIFY(!payloadOf(f).startsWith(hex("F2BF")));
}

void TestSimUnit::faults_data()
{
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("answers");      // frames that arrive
    QTest::addColumn<QByteArray>("reply"); // payload of each of them, if its sum is right
    QTest::addColumn<bool>("sumsGood");
    QTest::addColumn<int>("minPieces"); // datagrams they come in, at least
    QTest::addColumn<int>("minDelayMs");
    QTest::addColumn<bool>("applied"); // the fader command reached the state

    const QByteArray identity = hex("FFF7"), fader = hex("01010061");
    SimFaults f;
    QTest::newRow("none") << f << fader << 1 << QByteArray() << true << 1 << 0 << true;
    f = {};
    f.dropAnswers = 1;
    QTest::newRow("answers dropped") << f << fader << 0 << QByteArray() << true << 0 << 0 << true;
    f = {};
    f.dropIncoming = 1;
    QTest::newRow("frames dropped") << f << fader << 0 << QByteArray() << true << 0 << 0 << false;
    f = {};
    f.corruptSums = 1;
    QTest::newRow("sums corrupt") << f << identity << 1 << QByteArray() << false << 1 << 0 << false;
    f = {};
    f.duplicateAnswers = 1;
    QTest::newRow("duplicated") << f << identity << 2 << hex("F70000") << true << 2 << 0 << false;
    f = {};
    f.delayMs = 250;
    QTest::newRow("delayed") << f << identity << 1 << hex("F70000") << true << 1 << 240 << false;
    f = {};
    f.splitWrites = 1;
    QTest::newRow("split") << f << identity << 1 << hex("F70000") << true << 2 << 0 << false;
    f = {};
    f.rejectIdentity = true;
    QTest::newRow("identity refused")
        << f << identity << 1 << hex("F70100") << true << 1 << 0 << false;
    f = {};
    f.silent = true;
    QTest::newRow("silent") << f << fader << 0 << QByteArray() << true << 0 << 0 << true;
}

void TestSimUnit::faults()
{
    QFETCH(SimFaults, faults);
    QFETCH(QByteArray, payload);
    QFETCH(int, answers);
    QFETCH(QByteArray, reply);
    QFETCH(bool, sumsGood);
    QFETCH(int, minPieces);
    QFETCH(int, minDelayMs);
    QFETCH(bool, applied);

    SimUnit unit(loopbackOptions());
    QVERIFY(unit.start());
    unit.setFaults(faults);
    SimTestPc pc(unit.address(), unit.port());
    QElapsedTimer t;
    t.start();
    pc.send(4, payload);
    if (answers > 0)
        QVERIFY(pc.waitFrames(answers));
    const qint64 elapsed = t.elapsed();
    QVERIFY(pc.datagrams.size() >= minPieces);
    // The unit holds a delayed answer until its own clock says so, so this cannot fail on a
    // slow machine.
    QVERIFY2(elapsed >= minDelayMs, qPrintable(QString::number(elapsed)));
    // Taken under the faults (answered, withheld or dropped) before they are switched off.
    QTRY_VERIFY(answers > 0 || unit.counters().lostAnswers + unit.counters().dropped > 0);

    // Switched off again, the unit answers normally; whatever the faults let through came
    // before that answer.
    unit.setFaults(SimFaults());
    const int normal = requestSentinel(pc, 5);
    QVERIFY(normal >= 0);
    QCOMPARE(pc.frames[normal], hex("FD32E205 0300 F70000 F7"));
    QCOMPARE(normal, answers);
    for (const QByteArray &frame : pc.frames.mid(0, answers)) {
        QCOMPARE(frame.left(4), hex("FD32E204"));
        if (sumsGood)
            QCOMPARE(payloadOf(frame), reply);
        else
            QVERIFY(payloadOf(frame).isEmpty() && frame.size() == 10);
    }
    if (payload.startsWith('\x01'))
        QCOMPARE(unit.snapshot().AllChData[0].Vol == 0x61, applied);
}

void TestSimUnit::consoleCommands()
{
    SimUnit unit(loopbackOptions());
    QVERIFY(unit.start());
    SimConsole console(unit);
    SimTestPc pc(unit.address(), unit.port());
    pc.send(1, hex("FFF7")); // the unit reports to the PC that wrote last
    QVERIFY(pc.waitFrames(1));

    QCOMPARE(console.execute(QStringLiteral("status 00 7e")), QStringLiteral("sent F1 00 7E"));
    console.execute(QStringLiteral("fx 2"));
    QVERIFY(pc.waitFrames(3));
    QCOMPARE(payloadOf(pc.frames[1]), hex("F1007E"));
    QCOMPARE(payloadOf(pc.frames[2]).left(4), hex("F2BF0401"));
    // A garbled length as the PC sees it: one lone header, nothing behind it.
    pc.clear();
    QCOMPARE(console.execute(QStringLiteral("corrupt-header 0xffff")),
             QStringLiteral("sent a request header announcing 65535 bytes"));
    QVERIFY(pc.waitDatagram(hex("AD2156 00 FFFF")));
    pc.send(3, hex("FFF7"));
    QVERIFY(pc.waitDatagram(replyFrame(3, hex("F70000"))));
    QCOMPARE(pc.datagrams,
             (QList<QByteArray>{hex("AD2156 00 FFFF"), replyFrame(3, hex("F70000"))}));
    pc.clear();

    const QString set = console.execute(QStringLiteral("faults drop-out=100 delay=20"));
    QVERIFY2(set.contains(QStringLiteral("drop-out=100")) &&
                 set.contains(QStringLiteral("delay=20")),
             qPrintable(set));
    QCOMPARE(unit.faults().dropAnswers, 1.0);
    pc.clear();
    pc.send(2, hex("FFF7"));
    QTRY_COMPARE(unit.counters().lostAnswers, quint64(1));
    console.execute(QStringLiteral("faults drop-out=0"));
    QCOMPARE(unit.faults().delayMs, 20); // the others stay
    // The withheld answer never comes: the next one is the first.
    QCOMPARE(requestSentinel(pc, 4), 0);

    // Refused commands change nothing and say why.
    for (const char *bad :
         {"status 00", "status 100 00", "fx 3", "faults drop-in=101", "faults silent=maybe",
          "faults nosuch=1", "meters -1", "corrupt-header 65536", "corrupt-header", "frobnicate"}) {
        const QString answer = console.execute(QString::fromLatin1(bad));
        QVERIFY2(!answer.startsWith(QStringLiteral("sent")) &&
                     !answer.startsWith(QStringLiteral("faults ")) &&
                     !answer.startsWith(QStringLiteral("meter rate")),
                 bad);
    }
    QVERIFY(!unit.faults().silent);
    QVERIFY(console.execute(QStringLiteral("faults nosuch=1")).contains(QStringLiteral("drop-in")));
    QCOMPARE(unit.faults().dropIncoming, 0.0);
    // Four requests and the acknowledgements of the two reports.
    QVERIFY(console.execute(QStringLiteral("info")).contains(QStringLiteral("received 6")));
}

// The unit's power goes and comes back behind its transports: meanwhile it says nothing; it
// comes back with its power-on state (its address settings kept), its meters off and its
// reports numbered from the start. The console's restart does the same.
void TestSimUnit::powerLossAndReturn()
{
    SimOptions o = loopbackOptions();
    o.meterRateHz = 50;
    SimUnit unit(o);
    QVERIFY(unit.start());
    SimTestPc pc(unit.address(), unit.port());
    DeviceState s = unit.snapshot();
    s.AllChData[0].Vol = 230;
    s.DeviceIp = QStringLiteral("127.9.8.7");
    unit.setState(s);
    pc.send(1, hex("F57F"));
    QVERIFY(pc.waitFor(hex("FD32E2010000")) >= 0);
    unit.sendDeviceStatus(0x00, 0x7F);
    const QByteArray firstReport = requestFrame(1, hex("F1007F"));
    QVERIFY(pc.waitFor(firstReport) >= 0);

    unit.powerOff();
    QVERIFY(unit.isPoweredOff());
    QTRY_VERIFY(!unit.metersOn());
    unit.sendDeviceStatus(0xAB, 0xCD); // to nobody: the unit knows no PC any more
    unit.powerOn();
    QTRY_VERIFY(!unit.isPoweredOff());
    pc.clear();
    QCOMPARE(requestSentinel(pc, 2), 0);
    QCOMPARE(pc.frames.size(), 1); // no meters, no report
    QCOMPARE(unit.snapshot().AllChData[0].Vol, SimDevice::factoryState().AllChData[0].Vol);
    QCOMPARE(unit.snapshot().DeviceIp, QString("127.9.8.7"));
    QVERIFY(!unit.metersOn());
    unit.sendDeviceStatus(0x00, 0x7F);
    QVERIFY(pc.waitFor(firstReport) >= 0); // number 1 again

    SimConsole console(unit);
    QCOMPARE(console.execute(QStringLiteral("restart 0")), QString("power off for 0 ms"));
    QTRY_VERIFY(!unit.isPoweredOff());
    QVERIFY(!console.execute(QStringLiteral("restart -1")).startsWith(QStringLiteral("power")));
}

void TestSimUnit::refusesNonLoopback()
{
    for (const char *address : {"10.1.2.3", "0.0.0.0", "::1"}) {
        SimOptions o = loopbackOptions();
        o.address = QHostAddress(QString::fromLatin1(address));
        SimUnit unit(o);
        QString error;
        QVERIFY(!unit.start(&error));
        QVERIFY2(error.contains(QStringLiteral("loopback")), qPrintable(error));
        QVERIFY(!unit.isRunning());
    }
    // One unit per address and port; it can be stopped and started again there.
    SimUnit unit(loopbackOptions());
    QVERIFY(unit.start());
    const quint16 port = unit.port();
    SimOptions again = loopbackOptions();
    again.port = port;
    SimUnit second(again);
    QString error;
    QVERIFY(!second.start(&error));
    QVERIFY2(error.contains(QStringLiteral("already listens")), qPrintable(error));
    unit.stop();
    QVERIFY(second.start());
    SimTestPc pc(second.address(), port);
    pc.send(1, hex("FFF7"));
    QVERIFY(pc.waitFrames(1));
}

namespace {
QByteArray readSerial(QSerialPort &port, int size, int ms = 2000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < size && t.elapsed() < ms) {
        if (port.bytesAvailable() == 0)
            port.waitForReadyRead(50);
        got += port.readAll();
    }
    return got;
}
} // namespace

void TestSimUnit::serialLine()
{
    SimUnit unit(loopbackOptions(true));
    QVERIFY(unit.start());
    QVERIFY(unit.serialPath().startsWith(QStringLiteral("/dev/pts/")));

    // Opened, used, closed and opened again: the line survives the PC's close.
    for (int round = 0; round < 2; ++round) {
        QSerialPort port(unit.serialPath());
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        port.setBaudRate(115200);
        // The identity query, one byte per write.
        const QByteArray query = requestFrame(quint8(1 + round), hex("FFF7"));
        for (char c : query) {
            port.write(&c, 1);
            port.waitForBytesWritten(100);
        }
        const QByteArray answer = replyFrame(quint8(1 + round), hex("F70000"));
        QCOMPARE(readSerial(port, answer.size()), answer);

        port.write(requestFrame(9, hex("FFF200")));
        const QByteArray state = readSerial(port, 3406);
        QCOMPARE(state.size(), 3406);
        QCOMPARE(payloadOf(state).left(2), hex("F200"));
        port.close();
    }
    QCOMPARE(unit.counters().received, quint64(4));
}

void TestSimUnit::serialTakeover()
{
    SimUnit unit(loopbackOptions(true));
    QVERIFY(unit.start());
    QByteArray seen;
    QMutex seenMutex;
    unit.setSerialInterceptor([&](const QByteArray &chunk) {
        {
            QMutexLocker lock(&seenMutex);
            seen += chunk;
        }
        unit.writeSerialRaw(QByteArray(1, '\x06'));
        return true;
    });
    QSerialPort port(unit.serialPath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    port.write(requestFrame(1, hex("FFF7")));
    QCOMPARE(readSerial(port, 1).left(1), QByteArray(1, '\x06'));
    {
        QMutexLocker lock(&seenMutex);
        QVERIFY(seen.startsWith(hex("AD2156")));
    }
    QCOMPARE(unit.counters().received, quint64(0));

    unit.setSerialInterceptor({});
    port.readAll();
    port.write(requestFrame(2, hex("FFF7")));
    QCOMPARE(readSerial(port, 10), replyFrame(2, hex("F70000")));
}

QTEST_GUILESS_MAIN(TestSimUnit)
#include "tst_sim_unit.moc"
