// The link and the reply dispatch against a unit that answers late, twice or not at all, and
// repeats its reports: over real UDP to the simulated unit, through the application's spine.
#include "tests/codec/codecfixture.h"

#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "share/channelcopy.h"
#include "share/fxsections.h"
#include "share/messagetype.h"
#include "signallog.h"
#include "sim/simdevice.h"
#include "sim/simframes.h"
#include "spinerig.h"
#include "statefields.h"
#include "testbytes.h"
#include "testmessage.h"

#include <QtTest>

using communication::CommunicationExecute;

namespace {

// The link's resend pause for one test; the link lives on in the process.
struct ResendInterval
{
    explicit ResendInterval(int ms)
    {
        CommunicationExecute::getInstance()->setResendIntervalMs(ms);
    }
    ~ResendInterval()
    {
        CommunicationExecute::getInstance()->setResendIntervalMs(CommunicationExecute::kResendMs);
    }
};

// How long a report that comes again counts as a repeat, for one test.
struct ReportRepeatWindow
{
    explicit ReportRepeatWindow(int ms)
    {
        CommunicationExecute::getInstance()->setReportRepeatWindowMs(ms);
    }
    ~ReportRepeatWindow()
    {
        CommunicationExecute::getInstance()->setReportRepeatWindowMs(
            CommunicationExecute::ReportRepeatWindowMs);
    }
};

QStringList modelAgainstUnit(SpineRig &rig)
{
    return statefields::differences(fixture::snapshot(), rig.unit().snapshot());
}

// Model and unit agree field by field; the fields that differ are named (PC / unit).
#define VERIFY_AGREE(rig)                                                                          \
    do {                                                                                           \
        const QStringList differ = modelAgainstUnit(rig);                                          \
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));                 \
    } while (false)

// Unit and model start alike in every field, those no state block carries included.
void seedBoth(SpineRig &rig, quint32 seed)
{
    const DeviceState s = fixture::seededUnitState(seed);
    rig.unit().setState(s);
    fixture::restore(s);
}

int count(const QList<QByteArray> &payloads, const QByteArray &p)
{
    return int(payloads.count(p));
}

} // namespace

class TestFaultsLink : public QObject
{
    Q_OBJECT
private slots:
    void echoOfAResendIsNotAppliedAgain();
    void onlyAnswersAlreadySettledAreDropped();
    void silentUnitGetsNothingAfterTheTimeOut();
    void repeatedReportIsDeliveredOnce();
    void sameReportLaterIsNoRepeat_data();
    void sameReportLaterIsNoRepeat();
    void stateReadKeepsLaterEdits_data();
    void stateReadKeepsLaterEdits();
    void stateReadKeepsEditsSettledMeanwhile();
    void effectBlockKeepsLaterEdits();
    void blocksAnswerTheirOwnRequests_data();
    void blocksAnswerTheirOwnRequests();
};

// A unit answering after 700 ms answers the resent state query twice: the state is applied
// once, the meters are switched on once, and an edit made between the two answers stays.
void TestFaultsLink::echoOfAResendIsNotAppliedAgain()
{
    SpineRig rig;
    seedBoth(rig, 326);
    rig.dispatcher().setMetersOnDelayMs(50);
    QVERIFY(rig.link());
    // Resends well before the answer, the time-out well after it.
    const ResendInterval resend(300);
    SimFaults slow;
    slow.delayMs = 700;
    rig.unit().setFaults(slow);
    SignalLog log(&rig.dispatcher());
    rig.payloads().clear();
    const quint64 repeated = rig.unit().counters().repeated;

    rig.unit().sendDeviceStatus(0xF2, 0x7F); // "data update done": the state is read again
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigRefreshAll") == 1; }, 10000));
    AllData::AllChData[19].FxParam.WahWah[1] = 0x65;
    rig.changePath().onMessageHandle(message(MT_FX_BLOCK, CH_FX, 1, FX_WAHWAH));
    // The second drain starts after the echo arrived and whatever it caused was queued.
    QVERIFY(rig.drain());
    QVERIFY(rig.drain());

    QVERIFY(rig.unit().counters().repeated > repeated); // the resend was answered again
    QCOMPARE(log.count("sigRefreshAll"), 1);
    QCOMPARE(count(rig.payloads().payloads(), hex("FF F2 00")), 1);
    QCOMPARE(count(rig.payloads().payloads(), hex("F5 7F")), 1);
    QCOMPARE(int(AllData::AllChData[19].FxParam.WahWah[1]), 0x65);
    VERIFY_AGREE(rig);
    QCOMPARE(rig.writeTimeouts(), 0);
}

// Only an answer whose frame was settled already is held back: a late answer to a frame that
// never was settled, and the unit's own reports (the same report twice included), still come.
void TestFaultsLink::onlyAnswersAlreadySettledAreDropped()
{
    SpineRig rig;
    QVERIFY(rig.link());
    rig.payloads().clear();
    QUdpSocket unit;
    QVERIFY(unit.bind(QHostAddress(SpineRig::UnitAddress), 0));
    auto fromUnit = [&](const QByteArray &frame) {
        unit.writeDatagram(frame, QHostAddress(QStringLiteral("127.0.0.1")), 8080);
    };
    // The last frame of the connect (the meters on) was settled by its answer.
    const quint8 settled = quint8(rig.queued().last().data.at(3));
    const quint8 never = quint8(settled + 100);
    QVERIFY(rig.drain()); // the meters-on frame is settled for sure
    const int first = rig.delivered().size();

    fromUnit(SimFrames::reply(settled, hex("D0 7F")));
    fromUnit(SimFrames::reply(never, hex("D0 00")));
    fromUnit(SimFrames::request(0, hex("D0 7F")));
    fromUnit(SimFrames::request(0, hex("D0 7F")));
    QVERIFY(QTest::qWaitFor([&] { return rig.delivered().size() >= first + 3; }, 2000));
    QVERIFY(rig.drain());
    QList<QByteArray> got;
    for (int i = first; i < rig.delivered().size(); ++i)
        got << rig.delivered().at(i).payload;
    got.removeAll(hex("F7 00 00")); // the drain's own answer
    QCOMPARE(got, (QList<QByteArray>{hex("D0 00"), hex("D0 7F"), hex("D0 7F")}));
}

// Five edits in five sections go to a unit that has fallen silent: the first is given up after
// its resends, and none of the other four ever reaches the unit.
void TestFaultsLink::silentUnitGetsNothingAfterTheTimeOut()
{
    SpineRig rig;
    QVERIFY(rig.link());
    const ResendInterval resend(20);
    SimFaults silent;
    silent.silent = true;
    rig.unit().setFaults(silent);
    rig.payloads().clear();

    AllData::AllChData[0].Vol = 100;
    rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, 0));
    AllData::AllChData[1].EqOn = 0;
    rig.changePath().onMessageHandle(message(MT_EQ_ON, CH_INPUT, 1));
    AllData::AllChData[2].GateAttack = 7;
    rig.changePath().onMessageHandle(message(MT_GATE, CH_INPUT, 2, 3));
    AllData::AllChData[20].CompRatio = 9;
    rig.changePath().onMessageHandle(message(MT_COMP, CH_AUX, 0, 3));
    AllData::AllChData[18].FxParam.WahWah[2] = 11;
    rig.changePath().onMessageHandle(message(MT_FX_BLOCK, CH_FX, 0, FX_WAHWAH));
    QVERIFY(QTest::qWaitFor([&] { return rig.writeTimeouts() == 1; }, 10000));
    // The unit still takes what comes (it only says nothing): the drain's query is the next
    // frame it gets.
    QVERIFY(rig.drain());
    QCOMPARE(rig.payloads().payloads(), QList<QByteArray>{hex("01 01 00 64")});
}

// The unit repeats a report whose acknowledgement it did not get: every repeat is acknowledged
// again, the report is delivered once. The same report made anew later is delivered again.
void TestFaultsLink::repeatedReportIsDeliveredOnce()
{
    SimOptions options = SpineRig::unitOptions();
    options.reportResendMs = 50;
    SpineRig rig(options);
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    SimFaults deaf;
    deaf.dropIncoming = 1; // the PC's acknowledgements get lost
    rig.unit().setFaults(deaf);
    const SimUnit::Counters before = rig.unit().counters();

    rig.unit().sendDeviceStatus(0xF2, 0x7E);
    QVERIFY(QTest::qWaitFor([&] { return !log.isEmpty(); }, 2000));
    QVERIFY(QTest::qWaitFor([&] { return rig.unit().reportsOutstanding() == 0; }, 10000));
    const SimUnit::Counters after = rig.unit().counters();
    QCOMPARE(after.reportResends - before.reportResends, quint64(SimUnit::ReportResends));
    // One acknowledgement for the report and for each repeat, and nothing else.
    QCOMPARE(after.received - before.received, quint64(1 + SimUnit::ReportResends));
    QCOMPARE(after.dropped - before.dropped, quint64(1 + SimUnit::ReportResends));
    QCOMPARE(log.names(), QByteArrayList{"sigShowBusy"});

    rig.unit().setFaults(SimFaults());
    rig.unit().sendDeviceStatus(0xF2, 0x7E);
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigShowBusy") == 2; }, 2000));
    QVERIFY(QTest::qWaitFor([&] { return rig.unit().reportsOutstanding() == 0; }, 2000));
    QCOMPARE(log.count("sigShowBusy"), 2);
}

// A unit that gives its reports one number sends the same bytes under the same number
// whenever the same thing happens anew ("DSP update done" after each user mode recalled on its
// panel), and a unit that restarted numbers its reports from the start again. Within the repeat
// window the second can be a repeat of the first (our acknowledgement lost), whatever was read
// between: it is taken for one. After the window it is news, and so it is from a unit linked
// anew between the two. An hour holds the second report inside the window, none puts it after
// it; "done" has its state read between the two, "in progress" none.
void TestFaultsLink::sameReportLaterIsNoRepeat_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<bool>("relink");
    QTest::addColumn<int>("delivered");
    const int hour = 3600 * 1000;
    QTest::newRow("done, inside the window") << hex("F1 00 7F") << hour << false << 1;
    QTest::newRow("done, after the window") << hex("F1 00 7F") << 0 << false << 2;
    QTest::newRow("done, linked anew between") << hex("F1 00 7F") << hour << true << 2;
    QTest::newRow("in progress, inside the window") << hex("F1 F2 7E") << hour << false << 1;
    QTest::newRow("in progress, after the window") << hex("F1 F2 7E") << 0 << false << 2;
}

void TestFaultsLink::sameReportLaterIsNoRepeat()
{
    QFETCH(QByteArray, report);
    QFETCH(int, windowMs);
    QFETCH(bool, relink);
    QFETCH(int, delivered);
    const ReportRepeatWindow window(windowMs);
    const bool done = report == hex("F1 00 7F");
    SimOptions options = SpineRig::unitOptions();
    options.reportSeq = 9;
    SpineRig rig(options);
    seedBoth(rig, 404);
    QVERIFY(rig.link());
    rig.payloads().clear();
    const int from = rig.delivered().size();
    const quint8 was[2] = {AllData::AllChData[0].Vol, AllData::AllChData[1].Vol};

    for (int n = 0; n < 2; ++n) {
        if (n == 1 && relink)
            QVERIFY(rig.link());
        // What the recall on the panel changed, then the unit's word that its data changed.
        DeviceState s = rig.unit().snapshot();
        s.AllChData[n].Vol = quint8(was[n] + 1);
        rig.unit().setState(s);
        const quint64 acks = rig.unit().counters().acks;
        rig.unit().sendDeviceStatus(quint8(report.at(1)), quint8(report.at(2)));
        QVERIFY(QTest::qWaitFor([&] { return rig.unit().counters().acks == acks + 1; }, 10000));
        // The link took the report before this word of the unit's (sequence 0) reached it:
        // once the word is delivered, the report was delivered or dropped.
        QVERIFY(rig.sendFromUnit(hex("F1 55 55")));
        QVERIFY(rig.drain());
    }

    int seen = 0;
    for (int i = from; i < rig.delivered().size(); ++i)
        seen += rig.delivered().at(i).payload == report ? 1 : 0;
    QCOMPARE(seen, delivered);
    QCOMPARE(count(rig.payloads().payloads(), hex("FF F2 00")),
             (done ? delivered : 0) + (relink ? 1 : 0));
    QCOMPARE(rig.unit().counters().reportResends, quint64(0));
    // Each change is shown once a state read came after it.
    QCOMPARE(int(AllData::AllChData[0].Vol), was[0] + (done || relink ? 1 : 0));
    QCOMPARE(int(AllData::AllChData[1].Vol), was[1] + (done && delivered == 2 ? 1 : 0));
    QCOMPARE(rig.writeTimeouts(), 0);
}

// "Update done" queues a state read behind a long queue; an edit made after it must not be
// undone by the state, which the unit made before the edit reached it: whatever the edit sends
// (a parameter, a DCA group deleted, a copy, a stereo link with its channel block, an EQ reset,
// an effect type or mode, a level limit), laid over the state it gives what the unit holds.
void TestFaultsLink::stateReadKeepsLaterEdits_data()
{
    QTest::addColumn<QString>("edit");
    for (const char *edit : {"mute", "delete DCA", "copy", "link", "reset EQ", "effect type",
                             "effect recall", "level limit"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

void TestFaultsLink::stateReadKeepsLaterEdits()
{
    QFETCH(QString, edit);
    SpineRig rig;
    DeviceState seeded = fixture::seededUnitState(969);
    // DCA 1 holds every channel but the main output; CH4 differs from CH3 only in what the
    // channel block that links them carries.
    std::fill(std::begin(seeded.DCA[0].Group), std::end(seeded.DCA[0].Group), quint8(127));
    seeded.DCA[0].Group[26] = 0;
    seeded.AllChData[3] = seeded.AllChData[2];
    seeded.AllChData[3].Gain = quint8(seeded.AllChData[2].Gain ^ 0x15);
    seeded.AllChData[3].EqOn = seeded.AllChData[2].EqOn ? 0 : 127;
    rig.unit().setState(seeded);
    fixture::restore(seeded);
    QVERIFY(rig.link());
    SimFaults slow;
    slow.delayMs = 30;
    rig.unit().setFaults(slow);
    for (int n = 0; n < 12; ++n) {
        AllData::AllChData[n].Vol = quint8(10 + n);
        rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, n));
    }
    const int reads = rig.queued().size();
    rig.unit().sendDeviceStatus(0xF2, 0x7F);
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (int i = reads; i < rig.queued().size(); ++i)
                if (rig.queued().at(i).data.mid(6, 3) == hex("FF F2 00"))
                    return true;
            return false;
        },
        5000));

    ChangePath &path = rig.changePath();
    if (edit == QLatin1String("mute")) {
        AllData::AllChData[3].Mute = AllData::AllChData[3].Mute ? 0 : 127;
        path.onMessageHandle(message(MT_MUTE, CH_INPUT, 3));
    } else if (edit == QLatin1String("delete DCA")) {
        // As the DCA strip's delete button does it.
        std::fill(std::begin(AllData::DCA[0].Group), std::end(AllData::DCA[0].Group), quint8(0));
        path.onMessageHandle(message(MT_CHANNEL_RESET, CH_DCA, 0));
    } else if (edit == QLatin1String("copy")) {
        AllData::CopyTargets = {4, 5};
        path.onMessageHandle(message(MT_COPY, CH_INPUT, 0));
    } else if (edit == QLatin1String("link")) {
        // As the mixer page's link button does it.
        AllData::Link[2] = 3;
        AllData::Link[3] = 2;
        takeLinkedSettings(AllData::AllChData[2], AllData::AllChData[3]);
        path.onMessageHandle(message(MT_LINK, CH_INPUT, 3));
        path.onMessageHandle(message(MT_STATE, CH_INPUT, 3, 51));
        for (int sub = 1; sub <= 3; ++sub)
            path.onMessageHandle(message(MT_DYN_BASS, CH_INPUT, 3, sub));
    } else if (edit == QLatin1String("reset EQ")) {
        ChData &ch = AllData::AllChData[21];
        for (int k = 0; k < 15; ++k) {
            ch.EqGain[k] = 180;
            ch.EqQ[k] = 3;
        }
        ch.EqOn = 0;
        path.onMessageHandle(message(MT_STATE, CH_AUX, 1, 15));
    } else if (edit == QLatin1String("effect type")) {
        FxParamData &fx = AllData::AllChData[19].FxParam;
        const quint8 type = quint8((fx.Mode[FxModSelector] + 1) % ModeFxTypeCount);
        fx.Mode[FxModSelector] = type;
        QVERIFY(loadFxTypeDefaults(fx, FxModSelector, type));
        path.onMessageHandle(message(MT_FX_MODE, CH_FX, 1, FxModSelector));
    } else if (edit == QLatin1String("effect recall")) {
        AllData::AllChData[18].FxParam.Preset = 12;
        path.onMessageHandle(message(MT_FX_RECALL, CH_FX, 0, 1));
    } else if (edit == QLatin1String("level limit")) {
        AllData::MaxVol[22] = 77;
        path.onMessageHandle(message(MT_MAX_VOL, CH_AUX, 2));
    }
    const DeviceState edited = fixture::snapshot();
    QVERIFY(rig.drain());
    // The effect recall's block comes as a report after its answer.
    QVERIFY(QTest::qWaitFor([&] { return rig.unit().reportsOutstanding() == 0; }, 10000));
    QVERIFY(rig.drain());
    if (edit != QLatin1String("effect recall")) {
        const QStringList rolledBack = statefields::differences(fixture::snapshot(), edited);
        QVERIFY2(rolledBack.isEmpty(), qPrintable(rolledBack.join(QStringLiteral("; "))));
    }
    VERIFY_AGREE(rig);
}

// The same when the PC is busy while the state arrives: by the time the state is applied the
// mute behind it has reached the unit and was answered, and must stay all the same.
void TestFaultsLink::stateReadKeepsEditsSettledMeanwhile()
{
    SpineRig rig;
    seedBoth(rig, 539);
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    rig.changePath().sendCommand(MT_QUERY, 0xF2, 0x00);
    AllData::AllChData[7].Mute = AllData::AllChData[7].Mute ? 0 : 127;
    const quint8 mute = AllData::AllChData[7].Mute;
    rig.changePath().onMessageHandle(message(MT_MUTE, CH_INPUT, 7));
    // No event is handled here: the state waits in the queue of this thread while the link
    // goes on with the mute.
    QMetaObject::invokeMethod(
        VrSendDatahandle::getInstance(), [] {}, Qt::BlockingQueuedConnection);
    // Polled without running this thread's events (a wait that ran them would apply the
    // state); the deadline only bounds a hang.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && (rig.unit().snapshot().AllChData[7].Mute != mute ||
                                      VrSendDatahandle::unsettledFrames(SpineRig::UnitAddress)))
        QThread::msleep(5);
    QCOMPARE(VrSendDatahandle::unsettledFrames(SpineRig::UnitAddress), 0);
    QCOMPARE(log.count("sigRefreshAll"), 0);
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigRefreshAll") == 1; }, 2000));
    QCOMPARE(int(AllData::AllChData[7].Mute), int(mute));
    QVERIFY(rig.drain());
    VERIFY_AGREE(rig);
}

// An effect mode recalled into FX1 and its type changed right after: the unit's block of the
// recalled mode, made before the type change reached it, leaves the type change in place.
void TestFaultsLink::effectBlockKeepsLaterEdits()
{
    SpineRig rig;
    seedBoth(rig, 490);
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    FxParamData &fx = AllData::AllChData[18].FxParam;
    fx.Preset = 7;
    rig.changePath().onMessageHandle(message(MT_FX_RECALL, CH_FX, 0, 1));
    const quint8 type =
        quint8((SimDevice::factoryEffect(7).Mode[FxReverbSelector] + 5) % ReverbTypeCount);
    fx.Mode[FxReverbSelector] = type;
    QVERIFY(loadFxTypeDefaults(fx, FxReverbSelector, type));
    const FxParamData edited = fx;
    rig.changePath().onMessageHandle(message(MT_FX_MODE, CH_FX, 0, FxReverbSelector));
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigHomeMessage") == 1; }, 2000));
    QVERIFY(rig.drain());
    QCOMPARE(int(fx.Preset), 7);
    QCOMPARE(int(fx.Mode[FxReverbSelector]), int(type));
    // The type's parameters (byte 0, the section's switch, is the recalled mode's).
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fx.ReverbDelay) + 1, 11),
             QByteArray(reinterpret_cast<const char *>(edited.ReverbDelay) + 1, 11));
    VERIFY_AGREE(rig);
}

// On a noisy line the first copy of every effect block the unit sends is spoiled, and its link
// resends the block as it sent it, under its own number, whatever it got meanwhile; here the
// repeats come when the test lets them, last unless a step says. Each block answers the request
// it was made for: the unit answers in order, so a later recall of a return never takes an
// earlier one's block, and a block a later request replaced (another recall, a user mode) is
// dropped when it comes. A block that can no longer come (the unit gave up its repeats) is
// asked for again, and leaves nothing for the unit's own blocks to take; after a new link, or
// a write time-out and a new link, the block still on its way is the old link's and changes
// nothing. Over UDP and over the serial line, the model ends equal to the unit field by field
// (after a new link: every field a state read shows). Steps: "recall FXn MODE", "edit FXn"
// (its wah and modulation sections and CH1's fader), "faders N" (all 16 input faders moved, N
// times, each round answered), "store MODE" (the unit's state into user mode MODE), "user
// MODE" (recalled, and the state read it brings taken), "dsp" (the unit's DSP update, and
// the state read its end brings), "lost" (the unit gives up the blocks it still repeats; the
// page asks for the unit's state once the block can no longer come), "panel FXn MODE" (the
// unit's own panel recalls MODE into FXn, with a wah of its own, and reports the block),
// "relink" (linked anew), "timeout" (a frame the unit never hears given up, then linked anew),
// "resend" (the unit's repeats go now), "repeat" (the same, but our acknowledgement of the
// block is lost: the unit keeps repeating it, and its copy comes after the steps that
// follow), "reports N" (N reports of the unit's own that change nothing).
void TestFaultsLink::blocksAnswerTheirOwnRequests_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("taken"); // effect blocks the model takes
    QTest::addColumn<bool>("relinked");
    const struct
    {
        const char *name;
        const char *steps;
        int taken;
        bool relinked;
    } rows[] = {
        {"one recall", "recall FX1 7, edit FX1", 1, false},
        {"the same mode twice", "recall FX1 7, edit FX1, recall FX1 7, edit FX1", 1, false},
        {"A, B, A", "recall FX1 7, edit FX1, recall FX1 9, edit FX1, recall FX1 7, edit FX1", 1,
         false},
        {"two recalls of one return", "recall FX1 7, edit FX1, recall FX1 9, edit FX1", 1, false},
        {"both returns", "recall FX1 7, recall FX2 9, edit FX2, edit FX1", 2, false},
        // The unit's state stored first: what the recall brings back is what the model holds.
        {"an effect mode, then a user mode", "store 2, recall FX1 7, edit FX1, user 2, edit FX1", 0,
         false},
        // 17 rounds of 16 faders and a drain each: 289 frames after the edit.
        {"a burst after the edit", "recall FX1 7, edit FX1, faders 17", 1, false},
        {"a state read before the repeat", "recall FX1 7, edit FX1, dsp, edit FX1", 1, false},
        {"the unit's own block after one given up", "recall FX1 7, edit FX1, lost, panel FX1 7", 1,
         false},
        {"the same with a state read between", "recall FX1 7, edit FX1, lost, dsp, panel FX1 7", 1,
         false},
        {"the unit's own block, an edit before its repeat", "panel FX1 7, edit FX1", 1, false},
        {"a new link while the block is owed", "recall FX1 7, edit FX1, relink, edit FX1", 0, true},
        {"a write time-out while the block is owed", "recall FX1 7, edit FX1, timeout, edit FX1", 0,
         true},
        // The block taken, its copy still to come: it shows the unit before the new link.
        {"a new link while the block is repeated",
         "recall FX1 7, edit FX1, repeat, relink, edit FX1", 1, true},
        {"a write time-out while the block is repeated",
         "recall FX1 7, edit FX1, repeat, timeout, edit FX1", 1, true},
        {"the unit's own block repeated over a write time-out",
         "panel FX1 7, repeat, timeout, edit FX1", 1, true},
        // The unit's own block of a return and mode a recall awaits, its first copy spoiled as
        // the recall's was: each is known by its own copy.
        {"the unit's own block beside a recall's", "recall FX1 7, panel FX1 7, edit FX1", 2, false},
        {"the same over a write time-out", "recall FX1 7, panel FX1 7, edit FX1, timeout, edit FX1",
         0, true},
        // More reports than a short memory keeps come before the copy.
        {"many reports before the repeat", "recall FX1 7, edit FX1, repeat, reports 40, edit FX1",
         1, false},
    };
    for (const bool serial : {false, true})
        for (const auto &r : rows)
            QTest::addRow("%s, %s", serial ? "serial" : "UDP", r.name)
                << serial << QString::fromLatin1(r.steps) << r.taken << r.relinked;
}

void TestFaultsLink::blocksAnswerTheirOwnRequests()
{
    QFETCH(bool, serial);
    QFETCH(QString, steps);
    QFETCH(int, taken);
    QFETCH(bool, relinked);
    const bool gives = steps.contains(QLatin1String("lost"));
    // A block never comes again for want of time, unless the unit gives it up: then the page
    // waits for it no longer than a unit repeats a report.
    const ReportRepeatWindow window(gives ? 500 : 3600 * 1000);
    // Nothing comes again unless the test lets it.
    SimOptions options = serial ? SpineRig::serialOptions() : SpineRig::unitOptions();
    options.reportResendMs = 3600 * 1000;
    options.spoilFirstStateReports = true;
    SpineRig rig(options);
    seedBoth(rig, 612);
    rig.dispatcher().setMetersOnDelayMs(0);
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    const ResendInterval resend(50);

    int edits = 0;
    int recalled = 0; // the unit's payloads when the last recall was sent
    for (const QString &step : steps.split(QStringLiteral(", "))) {
        const QStringList words = step.split(QLatin1Char(' '));
        const int fx =
            words.value(1).startsWith(QLatin1String("FX")) ? words.at(1).mid(2).toInt() - 1 : -1;
        const QString what = words.at(0);
        if (what == QLatin1String("recall")) {
            recalled = rig.payloads().count();
            AllData::AllChData[18 + fx].FxParam.Preset = quint8(words.at(2).toInt());
            rig.changePath().onMessageHandle(message(MT_FX_RECALL, CH_FX, fx, 1));
        } else if (what == QLatin1String("edit")) {
            ++edits;
            FxParamData &p = AllData::AllChData[18 + fx].FxParam;
            for (int i = 1; i < 5; ++i)
                p.WahWah[i] = quint8(10 * edits + i);
            rig.changePath().onMessageHandle(message(MT_FX_BLOCK, CH_FX, fx, FX_WAHWAH));
            for (int i = 1; i < 9; ++i)
                p.ModeFx[i] = quint8(20 * edits + i);
            rig.changePath().onMessageHandle(message(MT_FX_BLOCK, CH_FX, fx, FX_MODEFX));
            AllData::AllChData[0].Vol = quint8(100 + edits);
            rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, 0));
        } else if (what == QLatin1String("faders")) {
            for (int round = 0; round < words.at(1).toInt(); ++round) {
                for (int n = 0; n < 16; ++n) {
                    AllData::AllChData[n].Vol = quint8(30 + (round * 16 + n) % 200);
                    rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, n));
                }
                QVERIFY(rig.drain());
            }
        } else if (what == QLatin1String("store")) {
            rig.changePath().sendCommand(MT_USER_MODE, 0, words.at(1).toInt());
        } else if (what == QLatin1String("user")) {
            const int reads = log.count("sigRefreshAll");
            rig.changePath().sendCommand(MT_USER_MODE, 1, words.at(1).toInt());
            QVERIFY(
                QTest::qWaitFor([&] { return log.count("sigRefreshAll") == reads + 1; }, 10000));
        } else if (what == QLatin1String("dsp")) {
            const int reads = log.count("sigRefreshAll");
            rig.unit().sendDeviceStatus(0x00, 0x7E);
            rig.unit().sendDeviceStatus(0x00, 0x7F);
            QVERIFY(
                QTest::qWaitFor([&] { return log.count("sigRefreshAll") == reads + 1; }, 10000));
        } else if (what == QLatin1String("lost")) {
            rig.unit().giveUpReports();
            QVERIFY(QTest::qWaitFor([&] { return rig.unit().reportsOutstanding() == 0; }, 10000));
            // The page asks for what the block would have shown once it can no longer come.
            QVERIFY(rig.payloads().waitFor(hex("FF F2 00"), 10000, recalled));
            QVERIFY(rig.drain());
        } else if (what == QLatin1String("panel")) {
            DeviceState s = rig.unit().snapshot();
            FxParamData &p = s.AllChData[18 + fx].FxParam;
            p = SimDevice::factoryEffect(words.at(2).toInt());
            p.WahWah[1] = 99;
            rig.unit().setState(s);
            rig.unit().sendEffectBlock(fx);
        } else if (what == QLatin1String("relink")) {
            QVERIFY(rig.link());
        } else if (what == QLatin1String("timeout")) {
            SimFaults deaf;
            deaf.dropIncoming = 1;
            rig.unit().setFaults(deaf);
            const int timeouts = rig.writeTimeouts();
            AllData::AllChData[1].Vol = quint8(AllData::AllChData[1].Vol ^ 0x40);
            rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, 1));
            QVERIFY(QTest::qWaitFor([&] { return rig.writeTimeouts() == timeouts + 1; }, 10000));
            rig.unit().setFaults(SimFaults());
            AllData::CurrentAddress.clear();
            QVERIFY(rig.link());
        } else if (what == QLatin1String("resend")) {
            rig.unit().resendReports();
            QVERIFY(QTest::qWaitFor([&] { return rig.unit().reportsOutstanding() == 0; }, 10000));
        } else if (what == QLatin1String("repeat")) {
            SimFaults lossy;
            lossy.loseAcks = 1;
            rig.unit().setFaults(lossy);
            const quint64 dropped = rig.unit().counters().dropped;
            rig.unit().resendReports();
            QVERIFY(QTest::qWaitFor([&] { return rig.unit().counters().dropped == dropped + 1; },
                                    10000));
            rig.unit().setFaults(SimFaults());
            QCOMPARE(rig.unit().reportsOutstanding(), 1);
        } else if (what == QLatin1String("reports")) {
            const quint64 acks = rig.unit().counters().acks;
            const int n = words.at(1).toInt();
            for (int i = 0; i < n; ++i)
                rig.unit().sendDeviceStatus(0x55, quint8(i));
            QVERIFY(QTest::qWaitFor([&] { return rig.unit().counters().acks == acks + quint64(n); },
                                    10000));
        } else {
            QFAIL(qPrintable(step));
        }
        // Answered before the next step goes.
        QVERIFY(rig.drain());
    }
    // Every block's first copy was spoiled: only a repeat let go is taken meanwhile.
    if (!steps.contains(QLatin1String("repeat")))
        QCOMPARE(log.count("sigHomeMessage"), 0);

    rig.unit().resendReports();
    QVERIFY(QTest::qWaitFor([&] { return rig.unit().reportsOutstanding() == 0; }, 10000));
    // The link took the repeats before the drain's query left.
    QVERIFY(rig.drain());
    QStringList differ = modelAgainstUnit(rig);
    if (relinked) {
        const QSet<QString> unread = statefields::notInFullState(rig.unit().snapshot());
        differ.erase(std::remove_if(differ.begin(), differ.end(),
                                    [&](const QString &d) {
                                        return unread.contains(d.section(QLatin1Char(':'), 0, 0));
                                    }),
                     differ.end());
    }
    qInfo("fields differing: %d; effect blocks taken: %d", int(differ.size()),
          log.count("sigHomeMessage"));
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    QCOMPARE(log.count("sigHomeMessage"), taken);
    QCOMPARE(rig.writeTimeouts(), relinked && steps.contains(QLatin1String("timeout")) ? 1 : 0);
}

QTEST_MAIN(TestFaultsLink)
#include "tst_faults_link.moc"
