// The real window against a unit that loses its power while linked: one that comes back with
// its power-on state and its meters off is read again with no user action; one that stays
// away ends in one time-out box. Over UDP (a new unit on the same address) and over a serial
// line that stays while the unit behind it restarts, as a USB adapter powered by the PC does.
// A unit that is busy (an update) and says nothing meanwhile is not taken for one that stopped,
// nor is a pause of its meters shorter than the silence, nor a report it repeats because our
// acknowledgement was lost.
#include "shellrig.h"

#include "SHOW/homewindow.h"
#include "communication/serialportlist.h"
#include "sim/simdevice.h"
#include "tests/faults/statefields.h"
#include "tests/home/stripcheck.h"

#include <QtTest>

#include <memory>

class TestUnitRestart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restartedUnitIsReadAgain_data();
    void restartedUnitIsReadAgain();
    void goneUnitTimesOutOnce_data();
    void goneUnitTimesOutOnce();
    void lostAcknowledgementLeavesTheMetersOn();
    void busyUnitIsNotLost_data();
    void busyUnitIsNotLost();
    void meterPausesUnderTheSilence();
};

namespace {

using communication::CommunicationExecute;

// The silence that makes the window read the unit again: ten meter periods of its unit.
constexpr int SilenceMs = 500;
constexpr int MeterHz = 20;
constexpr int ResendMs = 100;
// Resends no test outlasts: a read sent while the unit has no power waits until it is back.
constexpr int Patient = 100000;

enum class Line
{
    Network,
    Serial,
};

SimOptions unitOn(Line line)
{
    SimOptions o = unitOptions();
    o.meterRateHz = MeterHz;
    o.udp = line == Line::Network;
    o.serial = line == Line::Serial;
    return o;
}

// The link's timings for one test; the link lives on in the process.
struct LinkTimings
{
    explicit LinkTimings(int maxResends)
    {
        CommunicationExecute *link = CommunicationExecute::getInstance();
        link->setResendIntervalMs(ResendMs);
        link->setMaxResends(maxResends);
        link->setUnitSilenceMs(SilenceMs);
        // A report equal to an earlier one is never a repeat merely for coming late.
        link->setReportRepeatWindowMs(3600 * 1000);
    }
    ~LinkTimings()
    {
        CommunicationExecute *link = CommunicationExecute::getInstance();
        link->setResendIntervalMs(CommunicationExecute::kResendMs);
        link->setMaxResends(CommunicationExecute::kMaxResends);
        link->setUnitSilenceMs(CommunicationExecute::UnitSilenceMs);
        link->setReportRepeatWindowMs(CommunicationExecute::ReportRepeatWindowMs);
    }
};

// Linked to the shell's unit over line, its meters moving, edits made and taken by the unit.
bool linkAndEdit(Shell &shell, Line line)
{
    QSignalSpy meters(&shell.window.spine().dispatcher(), &ReplyDispatcher::sigUpdateMeters);
    if (line == Line::Serial) {
        SerialPortList::setTestPorts({shell.unit.serialPath()});
        shell.sequence().setTarget(QString());
    }
    shell.unit.setState(seededState());
    if (!shell.connect())
        return false;
    shell.editFader(230);
    AllData::AllChData[1].Mute = 127;
    MessageCtl mute;
    mute.type = MT_MUTE;
    mute.chType = CH_INPUT;
    mute.chIndex = 1;
    shell.window.onMessageHandle(mute);
    if (meters.isEmpty() && !meters.wait(10000))
        return false;
    return QTest::qWaitFor(
        [&] {
            const DeviceState now = shell.unit.snapshot();
            return now.AllChData[0].Vol == 230 && now.AllChData[1].Mute == 127;
        },
        10000);
}

// The fields of the page's model that differ from the unit, those no state read carries left
// out ("CH1.Vol: 230 / 190", page / unit).
QStringList pageAgainst(const DeviceState &unit)
{
    const QSet<QString> unseen = statefields::notInFullState(unit);
    QStringList out;
    for (const QString &d : statefields::differences(AllData::modelState(), unit))
        if (!unseen.contains(d.section(QLatin1Char(':'), 0, 0)))
            out << d;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Line)

void TestUnitRestart::init()
{
    AllData::CurrentAddress.clear();
    AllData::NetAddress.clear();
}

void TestUnitRestart::cleanup()
{
    SerialPortList::clearTestPorts();
}

void TestUnitRestart::restartedUnitIsReadAgain_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<bool>("backLate");
    // Back before its silence was noticed, or only after the read went out into nothing.
    QTest::newRow("network, back at once") << Line::Network << false;
    QTest::newRow("network, back late") << Line::Network << true;
    QTest::newRow("serial, back at once") << Line::Serial << false;
    QTest::newRow("serial, back late") << Line::Serial << true;
}

// Linked, edits made; the unit loses its power and comes back with its power-on state, its
// meters off, its reports numbered from the start: the page is read from it again and shows
// it field by field, its meters move again, and its first report is news though the old unit
// sent the same one under the same number.
void TestUnitRestart::restartedUnitIsReadAgain()
{
    QFETCH(Line, line);
    QFETCH(bool, backLate);
    Shell shell(unitOn(line));
    const LinkTimings timings(Patient);
    QVERIFY(linkAndEdit(shell, line));
    const QString address = AllData::CurrentAddress;
    // The old unit's first report, and the state read it asks for, which ends with the
    // meters switched on.
    const int reported = shell.payloads.count();
    shell.unit.sendDeviceStatus(0x00, 0x7F);
    QVERIFY(shell.payloads.waitFor(hex("FF F2 00"), 10000, reported));
    QVERIFY(shell.payloads.waitFor(hex("F5 7F"), 10000, reported));
    QTRY_VERIFY(shell.linkIdle());

    QSignalSpy silent(&shell.window.spine(), &Spine::sigUnitSilent);
    QSignalSpy meters(&shell.window.spine().dispatcher(), &ReplyDispatcher::sigUpdateMeters);
    // The unit that comes back: a new one at the same address, or the same one behind the
    // line that stayed. The page then shows values this unit does not hold.
    std::unique_ptr<SimUnit> fresh;
    PayloadRecorder freshPayloads;
    SimUnit *unit = &shell.unit;
    PayloadRecorder *taken = &shell.payloads;
    if (line == Line::Network) {
        shell.unit.stop();
        fresh = std::make_unique<SimUnit>(unitOn(line));
        freshPayloads.attach(*fresh);
        unit = fresh.get();
        taken = &freshPayloads;
    } else {
        shell.unit.powerOff();
        shell.payloads.clear();
    }
    if (backLate) {
        // The window has noticed the silence and asked; nobody hears it yet.
        QVERIFY(silent.wait(30000));
    }
    if (line == Line::Network) {
        QString error;
        QVERIFY2(fresh->start(&error), qPrintable(error));
    } else {
        shell.unit.powerOn();
    }

    // Read again as the connect reads it, and its meters switched on after the state.
    QVERIFY(taken->waitFor(hex("FF F2 00"), 30000));
    QVERIFY(taken->waitFor(hex("F5 7F"), 30000));
    QCOMPARE(AllData::CurrentAddress, address);
    const QList<QByteArray> asked = taken->payloads();
    QVERIFY(asked.indexOf(hex("F0 7F")) >= 0);
    QVERIFY(asked.indexOf(hex("F0 7F")) < asked.indexOf(hex("FF F2 00")));
    const QStringList differ = pageAgainst(unit->snapshot());
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    QCOMPARE(unit->snapshot().AllChData[0].Vol, SimDevice::factoryState().AllChData[0].Vol);
    auto *home = shell.window.findChild<HomeWindow *>();
    stripcheck::page(*home);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(unit->metersOn());
    meters.clear();
    QVERIFY(meters.wait(10000));
    QCOMPARE(shell.action("connectAction")->text(), QString("&断开"));
    QVERIFY(shell.boxes.seen().isEmpty());

    // Its first report has the number and bytes of the old unit's first: news all the same.
    QTRY_VERIFY(shell.linkIdle());
    const int from = taken->count();
    unit->sendDeviceStatus(0x00, 0x7F);
    QVERIFY(taken->waitFor(hex("FF F2 00"), 10000, from));
    QVERIFY(shell.boxes.seen().isEmpty());
}

void TestUnitRestart::goneUnitTimesOutOnce_data()
{
    QTest::addColumn<Line>("line");
    QTest::newRow("network") << Line::Network;
    QTest::newRow("serial") << Line::Serial;
}

// The unit loses its power and stays away: its silence asks for its state, which is never
// answered; the user gets the time-out box once, and the entry reads "&连接" again. With the
// unit back, "连接" links it and the page shows it.
void TestUnitRestart::goneUnitTimesOutOnce()
{
    QFETCH(Line, line);
    Shell shell(unitOn(line));
    const LinkTimings timings(CommunicationExecute::kMaxResends);
    QVERIFY(linkAndEdit(shell, line));
    QAction *entry = shell.action("connectAction");

    if (line == Line::Network)
        shell.unit.stop();
    else
        shell.unit.powerOff();
    QTRY_VERIFY_WITH_TIMEOUT(entry->isEnabled() && entry->text() == "&连接", 30000);
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QTRY_COMPARE(shell.boxes.texts(), QStringList{"通信超时!"});
    QCOMPARE(shell.boxes.seen().first().title, QString("通信"));
    QVERIFY(!shell.busy()->isVisible());

    if (line == Line::Network) {
        QString error;
        QVERIFY2(shell.unit.start(&error), qPrintable(error));
    } else {
        shell.unit.powerOn();
    }
    QVERIFY(shell.connect());
    const QStringList differ = pageAgainst(shell.unit.snapshot());
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    QCOMPARE(shell.boxes.texts(), QStringList{"通信超时!"});
}

// A user mode recalled, and our acknowledgement of the unit's "DSP update in progress" lost:
// the unit repeats it after the state read its "done" brought. A repeat is no news, whatever
// was read between: the meters go on after the state read, and the silence watch still finds
// the unit's restart afterwards.
void TestUnitRestart::lostAcknowledgementLeavesTheMetersOn()
{
    SimOptions options = unitOn(Line::Network);
    options.reportResendMs = Patient; // the repeat comes when the test lets it
    Shell shell(options);
    const LinkTimings timings(CommunicationExecute::kMaxResends);
    QVERIFY(linkAndEdit(shell, Line::Network));
    ReplyDispatcher &dispatcher = shell.window.spine().dispatcher();
    // The repeat comes between the state read and the meters switched on.
    dispatcher.setMetersOnDelayMs(1000);
    QSignalSpy shown(&dispatcher, &ReplyDispatcher::sigRefreshAll);
    SimFaults lost;
    lost.loseAcks = 1;
    shell.unit.setFaults(lost);
    const int from = shell.payloads.count();

    shell.action("modeActions1")->trigger(); // user mode 2
    QVERIFY(shell.payloads.waitFor(hex("FF F2 00"), 10000, from));
    QTRY_COMPARE(shown.count(), 1);
    QTRY_COMPARE(shell.unit.reportsOutstanding(), 1); // "in progress", unacknowledged
    shell.unit.resendReports();
    QTRY_COMPARE(shell.unit.reportsOutstanding(), 0);
    QVERIFY(shell.payloads.waitFor(hex("F5 7F"), 10000, from));
    // The DCA strips send their levels again when the state moves their faders (they report
    // every change); nothing else went but the state read and the meters on.
    QList<QByteArray> taken = shell.payloads.payloads().mid(from);
    taken.erase(std::remove_if(taken.begin(), taken.end(),
                               [](const QByteArray &p) { return p.startsWith(hex("01 0B")); }),
                taken.end());
    QCOMPARE(taken,
             (QList<QByteArray>{hex("F5 00"), hex("F3 01 02"), hex("FF F2 00"), hex("F5 7F")}));
    QVERIFY(!shell.window.isDspUpdating());
    QSignalSpy meters(&dispatcher, &ReplyDispatcher::sigUpdateMeters);
    QVERIFY(meters.wait(10000));

    // The unit restarts behind the same address: found by its silence, read again.
    QTRY_VERIFY(shell.linkIdle());
    shell.unit.powerOff();
    shell.payloads.clear();
    shell.unit.powerOn();
    QVERIFY(shell.payloads.waitFor(hex("F0 7F"), 30000));
    QVERIFY(shell.payloads.waitFor(hex("FF F2 00"), 30000));
    QVERIFY(shell.payloads.waitFor(hex("F5 7F"), 30000));
    const QStringList differ = pageAgainst(shell.unit.snapshot());
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    QVERIFY(shell.boxes.seen().isEmpty());
}

void TestUnitRestart::busyUnitIsNotLost_data()
{
    QTest::addColumn<quint8>("update"); // the report's first byte: 00 DSP, F2 data
    QTest::addColumn<int>("quietMs");   // how long the busy unit says nothing
    QTest::addColumn<bool>("ends");     // it says "done" after that
    // The link's times are a fifth of the real ones and the silence a quarter: 750 ms stand
    // for 3 s (past the silence, inside a frame's resends), 1500 ms for 6 s (past both).
    QTest::newRow("DSP update, silent 3 s") << quint8(0x00) << 750 << true;
    QTest::newRow("DSP update, silent 6 s") << quint8(0x00) << 1500 << true;
    QTest::newRow("data update, silent 3 s") << quint8(0xF2) << 750 << true;
    QTest::newRow("data update, silent 6 s") << quint8(0xF2) << 1500 << true;
    // A 2 s wait for the update: a unit silent past it is read again, and ends in the box.
    QTest::newRow("data update that never ends") << quint8(0xF2) << -1 << false;
}

// The unit reports an update and then says nothing, not even its meters, for a while: it is
// asked nothing meanwhile, no box comes, the link stays, and its "done" reads its state and
// switches the meters on as ever. Only a unit silent past the update's wait is asked again.
void TestUnitRestart::busyUnitIsNotLost()
{
    QFETCH(quint8, update);
    QFETCH(int, quietMs);
    QFETCH(bool, ends);
    Shell shell(unitOn(Line::Network));
    const LinkTimings timings(CommunicationExecute::kMaxResends);
    if (!ends)
        shell.window.spine().dispatcher().setUpdateWaitsMs(2000, 2000);
    QVERIFY(linkAndEdit(shell, Line::Network));
    const QString address = AllData::CurrentAddress;
    QSignalSpy silent(&shell.window.spine(), &Spine::sigUnitSilent);
    QSignalSpy shown(&shell.window.spine().dispatcher(), &ReplyDispatcher::sigShowBusy);
    shell.unit.sendDeviceStatus(update, 0x7E);
    QVERIFY(shown.wait(10000));
    QTRY_VERIFY(shell.linkIdle());
    const int before = shell.payloads.count();
    SimFaults quiet;
    quiet.silent = true;
    shell.unit.setFaults(quiet);

    if (!ends) {
        QTRY_VERIFY_WITH_TIMEOUT(AllData::CurrentAddress.isEmpty(), 30000);
        QTRY_COMPARE(shell.boxes.texts(), QStringList{"通信超时!"});
        QCOMPARE(silent.count(), 1);
        QCOMPARE(shell.payloads.payloads().mid(before).value(0), hex("F0 7F"));
        return;
    }
    QTest::qWait(quietMs);
    shell.unit.setFaults(SimFaults());
    shell.unit.sendDeviceStatus(update, 0x7F);
    QVERIFY(shell.payloads.waitFor(hex("F5 7F"), 10000, before));
    QCOMPARE(shell.payloads.payloads().mid(before),
             (QList<QByteArray>{hex("FF F2 00"), hex("F5 7F")}));
    QCOMPARE(silent.count(), 0);
    QVERIFY(shell.boxes.seen().isEmpty());
    QCOMPARE(AllData::CurrentAddress, address);
    QCOMPARE(shell.action("connectAction")->text(), QString("&断开"));
    QVERIFY(!shell.window.isDspUpdating());
}

// The unit's meters pause for just under the silence, again and again: the silence is
// measured, never a timer's guess, so the unit is never read again for it. Each pause starts
// where a coarse timer of the silence runs out 40 ms early (it rounds to the monotonic clock's
// half second within 5 %). A pause counts where the window took the block after it within the
// silence of sending the block before, so the link's own gap was shorter still (a busy machine
// makes some pauses count for nothing). A pause past the silence is told.
void TestUnitRestart::meterPausesUnderTheSilence()
{
    constexpr int Silence = 1000;
    constexpr int Pause = Silence * 97 / 100;
    constexpr int Pauses = 8;
    SimOptions options = unitOn(Line::Network);
    options.meterRateHz = 0; // each block when the test sends it
    Shell shell(options);
    const LinkTimings timings(CommunicationExecute::kMaxResends);
    CommunicationExecute::getInstance()->setUnitSilenceMs(Silence);
    QVERIFY(shell.connect());
    QTRY_VERIFY(shell.linkIdle());
    QSignalSpy silent(&shell.window.spine(), &Spine::sigUnitSilent);
    ReplyDispatcher &dispatcher = shell.window.spine().dispatcher();
    QElapsedTimer clock;
    clock.start();
    int blocks = 0;
    qint64 sentAt = 0, seenAt = 0;
    QObject context;
    connect(&dispatcher, &ReplyDispatcher::sigUpdateMeters, &context, [&] {
        ++blocks;
        seenAt = clock.elapsed();
    });
    // A block sent after ms on a precise timer; true once the window took it.
    auto blockAfter = [&](qint64 ms) {
        const int n = blocks;
        QEventLoop loop;
        QTimer::singleShot(int(qMax<qint64>(0, ms)), Qt::PreciseTimer, &loop, [&] {
            sentAt = clock.elapsed();
            shell.unit.sendMeterBlock();
        });
        connect(&dispatcher, &ReplyDispatcher::sigUpdateMeters, &loop, [&] {
            if (blocks > n)
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return blocks > n;
    };
    int counted = 0, toldInCounted = 0;
    for (int i = 0; i < Pauses; ++i) {
        const qint64 phase = (clock.msecsSinceReference() + clock.elapsed()) % 500;
        QVERIFY(blockAfter((539 - phase) % 500));
        const qint64 from = sentAt;
        const int told = silent.count();
        QVERIFY(blockAfter(from + Pause - clock.elapsed()));
        if (seenAt - from < Silence) {
            ++counted;
            toldInCounted += silent.count() - told;
        }
    }
    qInfo("%d of %d pauses of %d ms counted, %d told", counted, Pauses, Pause, toldInCounted);
    QCOMPARE(toldInCounted, 0);

    const int from = shell.payloads.count();
    QVERIFY(silent.wait(10000));
    QVERIFY(shell.payloads.waitFor(hex("F0 7F"), 10000, from));
}

QTEST_MAIN(TestUnitRestart)
#include "tst_unitrestart.moc"
