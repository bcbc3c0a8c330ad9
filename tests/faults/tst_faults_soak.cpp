// A seeded soak through the change path and the reply dispatch, over real UDP or the unit's
// pseudo-terminal to a simulated unit that loses, repeats, splits, corrupts or delays frames, or
// spoils the first copy of every effect block it sends and repeats it half a second later:
// edits of every kind on every kind of channel (stereo-linked pairs whose partners differ among
// them), effect-mode recalls, and the unit's own update reports and effect blocks. At the end
// the model and the unit's state are compared field by field: no report of the unit may have
// rolled back an edit.
#include "tests/codec/codecfixture.h"

#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "share/channelkinds.h"
#include "share/fxsections.h"
#include "share/messagetype.h"
#include "spinerig.h"
#include "statefields.h"
#include "testmessage.h"

#include <QtTest>
#include <functional>

using communication::CommunicationExecute;

namespace {

// Stereo-linked pairs of the seeded state; their partners' records differ everywhere.
constexpr int kLinkedPairs[][2] = {{0, 1}, {4, 5}, {10, 11}};

DeviceState seededState(quint32 seed)
{
    DeviceState s = fixture::seededUnitState(seed);
    for (const auto &pair : kLinkedPairs) {
        s.Link[pair[0]] = pair[1];
        s.Link[pair[1]] = pair[0];
    }
    return s;
}

struct Channel
{
    int type = 0, index = 0, record = -1;
    const ChannelKind *kind = nullptr;
};

// What a user and the unit do, drawn from a seeded generator: each edit writes the model the
// way its view does and emits the view's message through the change path.
class Actor
{
public:
    // With a line, the unit's faults: now and then the unit hears nothing until a frame of
    // ours is given up and the unit has repeated what it owes, then has those faults again.
    Actor(SpineRig &rig, quint32 seed, const SimFaults *line = nullptr)
        : rig_(rig), rng_(seed), line_(line)
    {
        build();
    }

    void act()
    {
        // A user works on a few channels at a time, then moves on.
        if (acted_++ % 40 == 0) {
            focus_.clear();
            for (int i = 0; i < 3; ++i)
                focus_.insert(rnd(AllData::ChannelCount));
        }
        int pick = rnd(totalWeight_);
        for (const Action &a : actions_) {
            if (pick < a.weight) {
                a.run();
                ++counts_[a.name];
                return;
            }
            pick -= a.weight;
        }
    }
    int rnd(int n) { return int(rng_.bounded(n)); }

    // Each effect return recalled and edited at once: the blocks the recalls bring show the
    // returns before the edits.
    void recallAndEditEachReturn()
    {
        const ChannelKind *fx = channelKind(CH_FX);
        for (int i = 0; i < fx->count; ++i) {
            const Channel c{CH_FX, i, fx->firstRecord + i, fx};
            recall(c);
            editSection(c);
        }
    }

    // The unit hears nothing of ours for a while (a Wi-Fi drop, a noisy line): an edit made
    // meanwhile is given up, and the unit repeats what it sent, our acknowledgements lost,
    // until after the soak has connected again.
    void deafStretch()
    {
        SimFaults deaf = *line_;
        deaf.dropIncoming = 1;
        rig_.unit().setFaults(deaf);
        const int timeouts = rig_.writeTimeouts();
        const quint64 resends = rig_.unit().counters().reportResends;
        const Channel c = channel({CH_INPUT});
        rec(c).Vol = byte(250);
        send(message(MT_VOL, c.type, c.index));
        // Deaf until our frame is given up and the unit, hearing none of our acknowledgements,
        // has repeated a report it owes (or owes none any more).
        const bool given = QTest::qWaitFor(
            [&] {
                return rig_.writeTimeouts() != timeouts &&
                       (rig_.unit().counters().reportResends != resends ||
                        rig_.unit().reportsOutstanding() == 0);
            },
            30000);
        rig_.unit().setFaults(*line_);
        QVERIFY2(given, "a unit that hears nothing answered");
    }
    const QMap<QString, int> &counts() const { return counts_; }

private:
    struct Action
    {
        const char *name;
        int weight;
        std::function<void()> run;
    };

    quint8 byte(int max = 255) { return quint8(rnd(max + 1)); }
    quint8 onOff() { return rnd(2) ? 127 : 0; }
    ChData &rec(const Channel &c) { return AllData::AllChData[c.record]; }
    void send(const MessageCtl &m) { rig_.changePath().onMessageHandle(m); }

    // A channel of one of the kinds, each channel equally likely; pred narrows them.
    Channel channel(std::initializer_list<int> kinds,
                    const std::function<bool(const ChannelKind &, int)> &pred = {})
    {
        QList<Channel> all, focused;
        for (int type : kinds) {
            const ChannelKind *k = channelKind(type);
            for (int i = 0; i < k->count; ++i)
                if (!pred || pred(*k, i)) {
                    all.append({type, i, k->firstRecord + i, k});
                    if (focus_.contains(k->firstRecord + i))
                        focused.append(all.last());
                }
        }
        if (!focused.isEmpty() && rnd(4) != 0)
            return focused.at(rnd(focused.size()));
        return all.at(rnd(all.size()));
    }

    void editSection(const Channel &c)
    {
        const int section = FX_WAHWAH + rnd(5);
        quint8 *bytes = fxSectionBytes(rec(c).FxParam, section);
        for (int i = 0; i < fxSectionSize(section); ++i)
            if (rnd(3) == 0)
                bytes[i] = byte(127);
        send(message(MT_FX_BLOCK, c.type, c.index, section));
    }
    void recall(const Channel &c)
    {
        static const int modes[] = {1, 2, 7, 12, 20, 41, 42, 21, 25, 33, 40};
        rec(c).FxParam.Preset = quint8(modes[rnd(int(std::size(modes)))]);
        send(message(MT_FX_RECALL, c.type, c.index, 1));
    }

    void add(const char *name, int weight, std::function<void()> run)
    {
        actions_.append({name, weight, std::move(run)});
        totalWeight_ += weight;
    }

    void build()
    {
        add("fader", 20, [this] {
            if (rnd(8) == 0) {
                const int g = rnd(AllData::DcaCount);
                AllData::DCA[g].Vol = byte(250);
                send(message(MT_VOL, CH_DCA, g));
                return;
            }
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX, CH_AUX, CH_MAIN});
            rec(c).Vol = byte(250);
            send(message(MT_VOL, c.type, c.index));
        });
        add("mute", 8, [this] {
            if (rnd(8) == 0) {
                const int g = rnd(AllData::DcaCount);
                AllData::DCA[g].Mute = onOff();
                send(message(MT_MUTE, CH_DCA, g));
                return;
            }
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX, CH_AUX, CH_MAIN});
            rec(c).Mute = onOff();
            send(message(MT_MUTE, c.type, c.index));
        });
        add("pan", 6, [this] {
            if (rnd(5) == 0) {
                AllData::AllChData[26].Balance = byte(200);
                send(message(MT_BALANCE, CH_MAIN, 0));
                return;
            }
            const Channel c = channel({CH_INPUT, CH_DIGITAL});
            rec(c).Pan = byte(200);
            send(message(MT_PAN, c.type, c.index));
        });
        add("input", 6, [this] {
            const Channel in = channel({CH_INPUT});
            switch (rnd(4)) {
            case 0:
                rec(in).Gain = byte();
                send(message(MT_GAIN, in.type, in.index));
                break;
            case 1:
                rec(in).Phantom48V = onOff();
                send(message(MT_PHANTOM, in.type, in.index));
                break;
            case 2:
                rec(in).MF = byte(3);
                send(message(MT_FEEDBACK, in.type, in.index));
                break;
            default: {
                const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX, CH_AUX, CH_MAIN});
                rec(c).Phase = onOff();
                send(message(MT_PHASE, c.type, c.index));
            }
            }
        });
        add("EQ band", 12, [this] {
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX, CH_AUX, CH_MAIN});
            const int band = rnd(c.kind->eqBands);
            rec(c).EqGain[band] = quint16(rnd(361));
            rec(c).EqQ[band] = byte(100);
            rec(c).EqFreq[band] = 20 + rnd(19981);
            send(message(MT_EQ, c.type, c.index, band));
        });
        add("EQ switches", 4, [this] {
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_AUX, CH_MAIN});
            if (rnd(2)) {
                const int band = rnd(c.kind->eqBands);
                rec(c).EqType[band] = byte(2);
                send(message(MT_EQ_TYPE, c.type, c.index, band));
            } else {
                rec(c).EqOn = onOff();
                send(message(MT_EQ_ON, c.type, c.index));
            }
        });
        add("cut", 4, [this] {
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX, CH_AUX, CH_MAIN});
            switch (rnd(4)) {
            case 0:
                rec(c).LowCutFreq = 20 + rnd(1000);
                send(message(MT_LOW_CUT_FREQ, c.type, c.index));
                break;
            case 1:
                rec(c).HighCutFreq = 1000 + rnd(19001);
                send(message(MT_HIGH_CUT_FREQ, c.type, c.index));
                break;
            case 2:
                rec(c).LowCutType = byte(6);
                send(message(MT_LOW_CUT_TYPE, c.type, c.index));
                break;
            default:
                rec(c).HighCutType = byte(6);
                send(message(MT_HIGH_CUT_TYPE, c.type, c.index));
            }
        });
        add("gate", 5, [this] {
            const Channel c = channel({CH_INPUT, CH_DIGITAL});
            const int sub = 1 + rnd(5);
            quint8 *fields[] = {&rec(c).GateOn, &rec(c).GateThreshold, &rec(c).GateAttack,
                                &rec(c).GateHold, &rec(c).GateRelease};
            *fields[sub - 1] = sub == 1 ? onOff() : byte(100);
            send(sub == 1 ? message(MT_GATE_ON, c.type, c.index)
                          : message(MT_GATE, c.type, c.index, sub));
        });
        add("compressor", 6, [this] {
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_AUX, CH_MAIN});
            const int sub = 1 + rnd(7);
            quint8 *fields[] = {&rec(c).CompOn,     &rec(c).CompThreshold, &rec(c).CompRatio,
                                &rec(c).CompAttack, &rec(c).CompRelease,   &rec(c).CompParam6,
                                &rec(c).CompParam7};
            *fields[sub - 1] = sub == 1 ? onOff() : byte(127);
            send(sub == 1 ? message(MT_COMP_ON, c.type, c.index)
                          : message(MT_COMP, c.type, c.index, sub));
        });
        add("dynamic bass", 4, [this] {
            const Channel c = channel({CH_INPUT, CH_AUX, CH_MAIN}, [](const ChannelKind &k, int i) {
                return i < k.bassChannels;
            });
            const int sub = 1 + rnd(3);
            if (sub == 1)
                rec(c).BassOn = onOff();
            else
                rec(c).BassParam[sub - 2] = byte(100);
            send(message(MT_DYN_BASS, c.type, c.index, sub));
        });
        add("send", 12, [this] {
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX});
            switch (rnd(5)) {
            case 0:
            case 1: {
                const int d = rnd(6);
                rec(c).AuxSend[d] = byte(250);
                send(message(MT_SEND_37, c.type, c.index, -1, CH_AUX, d));
                break;
            }
            case 2: {
                const int d = rnd(6);
                rec(c).AuxSendPre[d] = onOff();
                send(message(MT_SEND_PRE_SET, c.type, c.index, -1, CH_AUX, d));
                break;
            }
            case 3:
                rec(c).ToL = byte(250);
                rec(c).ToR = byte(250);
                send(message(MT_SEND_LR, c.type, c.index, -1, CH_MAIN, 0));
                break;
            default:
                if (c.type == CH_INPUT && rnd(2)) {
                    const int d = rnd(2);
                    rec(c).FxSend[d] = byte(250);
                    send(message(MT_SEND_38, c.type, c.index, -1, CH_FX, d));
                } else {
                    rec(c).OtgSend = byte(250);
                    send(message(MT_SEND, c.type, c.index, -1, CH_OTG, 0));
                }
            }
        });
        add("DCA member", 3, [this] {
            const int g = rnd(AllData::DcaCount);
            const Channel c = channel({CH_INPUT, CH_DIGITAL, CH_FX, CH_AUX, CH_MAIN});
            AllData::DCA[g].Group[c.record] = onOff();
            send(message(MT_DCA_ASSIGN, CH_DCA, g, -1, c.type, c.index));
        });
        add("delay", 3, [this] {
            const Channel c = channel({CH_AUX, CH_MAIN});
            const int side = rnd(c.kind->delays);
            (side ? rec(c).DelayR : rec(c).Delay) = quint16(rnd(4801));
            send(message(MT_DELAY, c.type, c.index, side));
        });
        add("maximum level", 2, [this] {
            const Channel c = channel({CH_AUX, CH_MAIN});
            AllData::MaxVol[c.record] = rnd(251);
            send(message(MT_MAX_VOL, c.type, c.index));
        });
        add("effect section", 8, [this] { editSection(channel({CH_FX})); });
        add("effect type", 3, [this] {
            const Channel c = channel({CH_FX});
            const int selector = rnd(2) ? FxReverbSelector : FxModSelector;
            const int type = rnd(selector == FxReverbSelector ? ReverbTypeCount : ModeFxTypeCount);
            rec(c).FxParam.Mode[selector] = quint8(type);
            loadFxTypeDefaults(rec(c).FxParam, selector, type);
            send(message(MT_FX_MODE, c.type, c.index, selector));
        });
        add("effect recall", 3, [this] { recall(channel({CH_FX})); });
        add("unit: data update", 2, [this] {
            rig_.unit().sendDeviceStatus(0xF2, 0x7E);
            rig_.unit().sendDeviceStatus(0xF2, 0x7F);
        });
        add("unit: DSP update", 1, [this] {
            rig_.unit().sendDeviceStatus(0x00, 0x7E);
            rig_.unit().sendDeviceStatus(0x00, 0x7F);
        });
        add("unit: effect block", 1, [this] { rig_.unit().sendEffectBlock(rnd(2)); });
        if (!line_)
            return;
        add("line: deaf", 1, [this] { deafStretch(); });
    }

    SpineRig &rig_;
    QRandomGenerator rng_;
    QList<Action> actions_;
    int totalWeight_ = 0;
    const SimFaults *line_;
    int acted_ = 0;
    QSet<int> focus_;
    QMap<QString, int> counts_;
};

enum class Quiet
{
    Settled,
    TimedOut,
    Stuck
};

// Until nothing is queued or in flight, the unit owes no report and a last round found nothing
// new: everything either side started has ended. A write time-out on the way ends the wait:
// the unit is unlinked and must be connected again first.
Quiet quiesce(SpineRig &rig)
{
    const QString unit = rig.address();
    const int timeouts = rig.writeTimeouts();
    for (int round = 0; round < 20; ++round) {
        const int before = rig.payloads().count();
        if (!rig.drain(60000)) {
            if (rig.writeTimeouts() != timeouts)
                return Quiet::TimedOut;
            qWarning("drain failed: queued %d", VrSendDatahandle::unsettledFrames(unit));
            return Quiet::Stuck;
        }
        if (!QTest::qWaitFor(
                [&] {
                    return rig.unit().reportsOutstanding() == 0 &&
                           VrSendDatahandle::unsettledFrames(unit) == 0;
                },
                20000)) {
            qWarning("reports outstanding %d", rig.unit().reportsOutstanding());
            return Quiet::Stuck;
        }
        QCoreApplication::processEvents();
        if (rig.writeTimeouts() != timeouts)
            return Quiet::TimedOut;
        if (rig.payloads().count() == before && VrSendDatahandle::unsettledFrames(unit) == 0)
            return Quiet::Settled;
    }
    return Quiet::Stuck;
}

} // namespace

class TestFaultSoak : public QObject
{
    Q_OBJECT
private slots:
    void soak_data();
    void soak();
};

// "spoiled N": the lossy profile over the pseudo-terminal, every effect block's first copy
// spoiled and repeated after the unit's own half second, for seed N: at a quick user's pace the
// repeat meets recalls, edits and state reads of the same return. "deaf N": the same, and now
// and then the unit hears nothing until a frame of ours is given up and the unit has repeated
// a report, so that the soak connects again while the unit still repeats what it sent before
// (on any machine, not only on a busy one).
void TestFaultSoak::soak_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<double>("drop");
    QTest::addColumn<double>("duplicate");
    QTest::addColumn<double>("split");
    QTest::addColumn<double>("corrupt");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("spoil");
    QTest::addColumn<int>("reportResendMs");
    QTest::addColumn<int>("actions");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("deaf"); // the line goes deaf now and then
    QTest::newRow("lossy") << false << 0.1 << 0.1 << 0.2 << 0.0 << 0 << false << 50 << 3000
                           << 20260101u << false;
    QTest::newRow("slow") << false << 0.0 << 0.0 << 0.0 << 0.05 << 30 << false << 50 << 800
                          << 20260102u << false;
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("spoiled %u", seed)
            << true << 0.1 << 0.1 << 0.2 << 0.0 << 0 << true << 500 << 1500 << seed << false;
    for (quint32 seed = 1; seed <= 4; ++seed)
        QTest::addRow("deaf %u", seed)
            << true << 0.1 << 0.1 << 0.2 << 0.0 << 0 << true << 500 << 1500 << seed << true;
}

void TestFaultSoak::soak()
{
    QFETCH(bool, serial);
    QFETCH(double, drop);
    QFETCH(double, duplicate);
    QFETCH(double, split);
    QFETCH(double, corrupt);
    QFETCH(int, delay);
    QFETCH(bool, spoil);
    QFETCH(int, reportResendMs);
    QFETCH(int, actions);
    QFETCH(quint32, seed);
    QFETCH(bool, deaf);

    SimOptions options = serial ? SpineRig::serialOptions() : SpineRig::unitOptions();
    options.meterRateHz = 20;
    options.seed = seed;
    // Lost frames and acknowledgements are resent soon: the soak is about what arrives, not
    // when (the pauses stay well above the unit's answer time).
    options.reportResendMs = reportResendMs;
    options.spoilFirstStateReports = spoil;
    SpineRig rig(options);
    CommunicationExecute *link = CommunicationExecute::getInstance();
    link->setResendIntervalMs(delay > 0 ? 4 * delay : 25);
    const auto restoreResend =
        qScopeGuard([link] { link->setResendIntervalMs(CommunicationExecute::kResendMs); });
    const DeviceState seeded = seededState(seed);
    rig.unit().setState(seeded);
    fixture::restore(seeded);
    QVERIFY(rig.link());

    SimFaults faults;
    faults.dropIncoming = drop;
    faults.dropAnswers = drop;
    faults.duplicateAnswers = duplicate;
    faults.splitWrites = split;
    faults.corruptSums = corrupt;
    faults.delayMs = delay;
    rig.unit().setFaults(faults);

    QElapsedTimer clock;
    clock.start();
    Actor actor(rig, seed, deaf ? &faults : nullptr);
    int timeouts = 0, relinks = 0;
    // A frame given up unlinks the unit, as the main window does; the user connects again, and
    // again when a frame of that connect is given up too.
    auto relinkAfterTimeOut = [&] {
        for (int attempt = 0; rig.writeTimeouts() != timeouts; ++attempt) {
            if (attempt == 10)
                return false;
            timeouts = rig.writeTimeouts();
            ++relinks;
            AllData::CurrentAddress.clear();
            if (!rig.link(30000) && rig.writeTimeouts() == timeouts)
                return false;
        }
        return true;
    };
    for (int i = 0; i < actions; ++i) {
        actor.act();
        // A quick user's pace: the link keeps up now and then, so that the unit's answers meet
        // edits queued behind them.
        if (actor.rnd(3) == 0)
            QCoreApplication::processEvents();
        else // the user's pace between actions; nothing is asserted on it
            QTest::qWait(1 + actor.rnd(6));
        QVERIFY(relinkAfterTimeOut());
    }
    // Until everything either side started has ended, connected again as often as a time-out
    // comes between.
    auto settle = [&] {
        for (;;) {
            const Quiet quiet = quiesce(rig);
            if (quiet == Quiet::Stuck)
                return false;
            if (quiet == Quiet::Settled && rig.writeTimeouts() == timeouts)
                return true;
            if (!relinkAfterTimeOut())
                return false;
        }
    };
    // The show ends with the returns recalled and edited, and the line going deaf while the
    // unit repeats their blocks, and nothing else: no state read the unit's updates bring
    // comes after it.
    if (deaf) {
        QVERIFY(settle());
        actor.recallAndEditEachReturn();
        QVERIFY(rig.drain(60000) || relinkAfterTimeOut());
        actor.deafStretch();
        QVERIFY(relinkAfterTimeOut());
    }
    const qint64 actingMs = clock.elapsed();
    QVERIFY(settle());

    QStringList diffs = statefields::differences(fixture::snapshot(), rig.unit().snapshot());
    // A time-out drops what was queued, and connecting again reads the unit's state; but the
    // state block leaves some fields out (the compressor's last two bytes, for one),
    // so an edit of those dropped at the time-out stays in the window alone. Once connected
    // again, only what a read can show is compared.
    int unreadable = 0;
    if (relinks > 0) {
        const QSet<QString> notRead = statefields::notInFullState(rig.unit().snapshot());
        for (int i = diffs.size() - 1; i >= 0; --i)
            if (notRead.contains(diffs.at(i).section(QLatin1Char(':'), 0, 0))) {
                diffs.removeAt(i);
                ++unreadable;
            }
    }
    const SimUnit::Counters c = rig.unit().counters();
    QStringList kinds;
    for (auto it = actor.counts().begin(); it != actor.counts().end(); ++it)
        kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo("%d actions in %lld ms, settled after %lld ms: %s", actions, actingMs, clock.elapsed(),
          qPrintable(kinds.join(", ")));
    qInfo("unit took %d frames (%d state reads), dropped %llu, repeats answered %llu, reports %llu "
          "(resent %llu), bad sums %llu; time-outs %d (connected again %d times); fields "
          "differing: %d (and %d the state block does not carry)",
          rig.payloads().count(),
          int(rig.payloads().startingWith(QByteArray::fromHex("fff200")).size()), c.dropped,
          c.repeated, c.reports, c.reportResends, c.badSums, timeouts, relinks, int(diffs.size()),
          unreadable);
    QVERIFY2(diffs.isEmpty(), qPrintable(QStringLiteral("PC / unit: ") +
                                         diffs.mid(0, 40).join(QStringLiteral("; "))));
}

QTEST_MAIN(TestFaultSoak)
#include "tst_faults_soak.moc"
