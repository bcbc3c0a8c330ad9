// The change path against the simulated unit: every message a view can emit, over real UDP,
// compared with what the unit received and what it made of it.
#include "tests/codec/codecfixture.h"

#include "messageboxanswerer.h"
#include "share/fxsections.h"
#include "share/messagetype.h"
#include "signallog.h"
#include "sim/simdevice.h"
#include "spinerig.h"
#include "testbytes.h"
#include "testmessage.h"

#include <QtTest>
#include <cstddef>
#include <functional>

using Spans = QList<QPair<std::size_t, int>>;

namespace {

ChData &rec(int n)
{
    return AllData::AllChData[n];
}

DeviceState seededState(quint32 seed)
{
    return fixture::seededUnitState(seed);
}

bool unitEqualsModel(SpineRig &rig)
{
    return fixture::sameState(rig.unit().snapshot(), fixture::snapshot());
}

// The home-view messages of a log, as (kind, index) pairs.
QList<QPair<int, int>> homeChannels(const SignalLog &log)
{
    QList<QPair<int, int>> out;
    for (const SignalLog::Entry &e : log.entries())
        if (e.name == "sigHomeMessage") {
            const MessageCtl m = e.args.at(0).value<MessageCtl>();
            out.append({m.chType, m.chIndex});
        }
    return out;
}

// A record with one side's bytes in the given spans and the other's everywhere else.
QByteArray withSpans(const ChData &base, const ChData &from, const Spans &spans)
{
    QByteArray out(reinterpret_cast<const char *>(&base), int(sizeof base));
    const auto *src = reinterpret_cast<const char *>(&from);
    for (const auto &s : spans)
        out.replace(int(s.first), s.second, src + s.first, s.second);
    return out;
}

QByteArray bytesOf(const ChData &ch)
{
    return QByteArray(reinterpret_cast<const char *>(&ch), int(sizeof ch));
}

} // namespace

class TestChangePath : public QObject
{
    Q_OBJECT
private slots:
    void init() { AllData::CopyTargets.clear(); }

    void everyMessageReachesTheUnit();
    void linkedInputMirrors();
    void mirrorTable_data();
    void mirrorTable();
    void mirroredEditsAgreeWithTheUnit();
    void junkLinkTableMirrorsNothing();
    void copies();
    void copyListsThatCannotBeSent_data();
    void copyListsThatCannotBeSent();
    void nothingLeavesWithoutAUnit();
    void linkMessageAsksTheCopyEditor();
};

// One message for every row of the message-to-command table: the payload the unit took, and
// afterwards the unit's whole state equal to the model's.
void TestChangePath::everyMessageReachesTheUnit()
{
    SpineRig rig;
    const DeviceState seeded = seededState(8);
    rig.unit().setState(seeded);
    fixture::restore(seeded);
    QVERIFY(rig.link());
    QVERIFY(unitEqualsModel(rig));

    struct Row
    {
        const char *name;
        MessageCtl msg;
        std::function<void()> edit;
        std::function<QByteArray()> expected;
    };
    auto bytes = [](const char *h) { return [h] { return hex(h); }; };
    const QList<Row> rows = {
        {"state: EQ block", message(MT_STATE, CH_AUX, 1, 15),
         [] {
             rec(21).EqOn = 0x7F;
             rec(21).EqGain[2] = 0x0155;
         },
         [] { return hex("F2 04 05 01") + AllData::eqBlock(CH_AUX, 1); }},
        {"state: channel block", message(MT_STATE, CH_INPUT, 2, 51),
         [] {
             rec(2).Gain = 0x33;
             rec(2).Pan = 0x44;
         },
         [] { return hex("F2 FB 01 02") + AllData::channelBlock(2); }},
        {"dynamic bass", message(MT_DYN_BASS, CH_INPUT, 3, 2), [] { rec(3).BassParam[0] = 0x5A; },
         bytes("30 02 01 03 5A")},
        {"gate", message(MT_GATE, CH_INPUT, 4, 3), [] { rec(4).GateAttack = 0x21; },
         bytes("06 03 01 04 21")},
        {"compressor", message(MT_COMP, CH_AUX, 2, 5), [] { rec(22).CompRelease = 0x31; },
         bytes("05 05 05 02 31")},
        {"delay right", message(MT_DELAY, CH_MAIN, 0, 1), [] { rec(26).DelayR = 0x1234; },
         bytes("07 01 0A 00 34 12")},
        {"send to OTG", message(MT_SEND, CH_INPUT, 5, -1, CH_OTG, 0), [] { rec(5).OtgSend = 0x41; },
         bytes("21 01 05 0F 00 41")},
        {"aux send", message(MT_SEND_37, CH_INPUT, 6, -1, CH_AUX, 4),
         [] { rec(6).AuxSend[4] = 0x42; }, bytes("21 01 06 05 04 42")},
        {"effect send", message(MT_SEND_38, CH_INPUT, 7, -1, CH_FX, 1),
         [] { rec(7).FxSend[1] = 0x43; }, bytes("21 01 07 04 01 43")},
        {"effect return to main", message(MT_SEND_LR, CH_FX, 0, -1, CH_MAIN, 0),
         [] {
             rec(18).ToL = 0x44;
             rec(18).ToR = 0x45;
         },
         bytes("21 04 00 0A 00 44 45")},
        {"DCA member", message(MT_DCA_ASSIGN, CH_DCA, 2, -1, CH_INPUT, 9),
         [] { AllData::DCA[2].Group[9] = 0x7E; }, bytes("21 0B 02 01 09 7E")},
        {"aux send pre", message(MT_SEND_PRE_SET, CH_INPUT, 8, -1, CH_AUX, 5),
         [] { rec(8).AuxSendPre[5] = 0x7D; }, bytes("22 01 08 05 05 7D")},
        {"EQ band", message(MT_EQ, CH_INPUT, 10, 4),
         [] {
             rec(10).EqGain[4] = 0x00C8;
             rec(10).EqQ[4] = 0x0A;
             rec(10).EqFreq[4] = 1000;
         },
         bytes("04 07 04 01 0A C8 00 0A E8 03")},
        {"EQ band type", message(MT_EQ_TYPE, CH_AUX, 3, 6), [] { rec(23).EqType[6] = 0x02; },
         bytes("04 06 06 05 03 02")},
        {"EQ on", message(MT_EQ_ON, CH_DIGITAL, 0), [] { rec(16).EqOn = 0x7C; },
         bytes("04 01 02 00 7C")},
        {"low cut type", message(MT_LOW_CUT_TYPE, CH_INPUT, 11), [] { rec(11).LowCutType = 3; },
         bytes("04 02 01 0B 03")},
        {"high cut type", message(MT_HIGH_CUT_TYPE, CH_FX, 1), [] { rec(19).HighCutType = 2; },
         bytes("04 03 04 01 02")},
        {"low cut", message(MT_LOW_CUT_FREQ, CH_AUX, 0), [] { rec(20).LowCutFreq = 0x0150; },
         bytes("04 04 05 00 50 01")},
        {"high cut", message(MT_HIGH_CUT_FREQ, CH_MAIN, 0), [] { rec(26).HighCutFreq = 18000; },
         bytes("04 05 0A 00 50 46")},
        {"gate on", message(MT_GATE_ON, CH_INPUT, 12), [] { rec(12).GateOn = 0x7B; },
         bytes("06 01 01 0C 7B")},
        {"compressor on", message(MT_COMP_ON, CH_INPUT, 13, 1), [] { rec(13).CompOn = 0x7A; },
         bytes("05 01 01 0D 7A")},
        {"effect section (31)", message(MT_FX_BLOCK2, CH_FX, 0, 4),
         [] {
             for (int i = 0; i < 9; ++i)
                 rec(18).FxParam.Distortion[i] = quint8(i + 1);
         },
         bytes("BF 04 04 00 01 02 03 04 05 06 07 08 09")},
        {"effect section (45)", message(MT_FX_BLOCK, CH_FX, 1, 6),
         [] {
             for (int i = 0; i < 12; ++i)
                 rec(19).FxParam.ReverbDelay[i] = quint8(0x10 + i);
         },
         bytes("BF 06 04 01 10 11 12 13 14 15 16 17 18 19 1A 1B")},
        // The unit loads the type's default set, as the effects editor does in the model.
        {"effect type", message(MT_FX_MODE, CH_FX, 0, 3),
         [] {
             rec(18).FxParam.Mode[3] = 2;
             loadFxTypeDefaults(rec(18).FxParam, FxReverbSelector, 2);
         },
         bytes("BF 02 03 04 00 02")},
        // The unit loads the mode and reports it back; the model takes the report.
        {"effect mode recall", message(MT_FX_RECALL, CH_FX, 1, 1),
         [] { rec(19).FxParam.Preset = 7; }, bytes("BF 01 01 04 01 07")},
        {"effect mode store", message(MT_FX_SAVE, CH_FX, 0, 0), [] { AllData::FxSaveSlot = 25; },
         bytes("BF 01 00 04 00 19")},
        {"fader", message(MT_VOL, CH_INPUT, 15), [] { rec(15).Vol = 0xBE; }, bytes("01 01 0F BE")},
        {"DCA mute", message(MT_MUTE, CH_DCA, 3), [] { AllData::DCA[3].Mute = 0x7F; },
         bytes("02 0B 03 7F")},
        {"gain", message(MT_GAIN, CH_INPUT, 0), [] { rec(0).Gain = 0x2A; }, bytes("09 01 00 2A")},
        {"phase", message(MT_PHASE, CH_AUX, 5), [] { rec(25).Phase = 0x79; }, bytes("08 05 05 79")},
        {"pan", message(MT_PAN, CH_DIGITAL, 1), [] { rec(17).Pan = 0x30; }, bytes("20 02 01 30")},
        {"phantom", message(MT_PHANTOM, CH_INPUT, 1), [] { rec(1).Phantom48V = 0x78; },
         bytes("0B 01 01 78")},
        {"feedback", message(MT_FEEDBACK, CH_INPUT, 2), [] { rec(2).MF = 3; },
         bytes("0A 01 02 03")},
        {"balance", message(MT_BALANCE, CH_MAIN, 0), [] { rec(26).Balance = 0x50; },
         bytes("20 0A 00 50")},
        {"maximum level", message(MT_MAX_VOL, CH_AUX, 4), [] { AllData::MaxVol[24] = 200; },
         bytes("D2 05 04 C8")},
        {"charging", message(MT_CHARGE, CH_INPUT, 0), [] { AllData::ChargeState = 0; },
         bytes("D0 00")},
        {"stereo links", message(MT_LINK, CH_INPUT, 0),
         [] {
             AllData::Link[0] = 1;
             AllData::Link[1] = 0;
         },
         bytes("F9 01 00 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8 C8")},
    };

    const int start = rig.payloads().count();
    for (const Row &row : rows) {
        const int before = rig.payloads().count();
        row.edit();
        rig.changePath().onMessageHandle(row.msg);
        QVERIFY2(rig.payloads().waitForCount(before + 1), row.name);
        QCOMPARE(rig.payloads().payloads().mid(before).size(), 1);
        QVERIFY2(rig.payloads().payloads().at(before) == row.expected(),
                 qPrintable(QString("%1: %2").arg(
                     row.name, QString(rig.payloads().payloads().at(before).toHex(' ')))));
        QVERIFY2(QTest::qWaitFor([&] { return unitEqualsModel(rig); }, 2000), row.name);
    }
    // One frame per edit, none late.
    QVERIFY(rig.nothingSentSince(start + int(rows.size())));
    // The stored effect mode holds the return's effect under its own number.
    FxParamData stored = rec(18).FxParam;
    stored.Preset = 25;
    const FxParamData inUnit = rig.unit().fxUserMode(25);
    QVERIFY(memcmp(&inUnit, &stored, sizeof stored) == 0);

    // A channel reset is the unit's business: it takes its factory record.
    rig.changePath().onMessageHandle(message(MT_CHANNEL_RESET, CH_INPUT, 14));
    QVERIFY(rig.payloads().waitFor(hex("F4 FB 01 0E")));
    const ChData factory = SimDevice::factoryState().AllChData[14];
    QVERIFY(rig.waitUnit(
        [&](const DeviceState &s) { return bytesOf(s.AllChData[14]) == bytesOf(factory); }));
    QCOMPARE(rig.writeTimeouts(), 0);
}

// Fader, pan and the switches on a linked input: the partner follows, each side's command
// goes out, the channel's own first.
void TestChangePath::linkedInputMirrors()
{
    SpineRig rig;
    QVERIFY(rig.link());
    AllData::Link[2] = 3;
    AllData::Link[3] = 2;
    SignalLog log(&rig.changePath());
    rig.clearRecords();
    rig.payloads().clear();

    rec(2).Vol = 123;
    rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, 2));
    QCOMPARE(int(rec(3).Vol), 123);
    QVERIFY(rig.payloads().waitForCount(2));
    QCOMPARE(rig.payloads().payloads(),
             (QList<QByteArray>{hex("01 01 02 7B"), hex("01 01 03 7B")}));
    // The partner's strip is told, then the channel's own.
    QCOMPARE(homeChannels(log), (QList<QPair<int, int>>{{CH_INPUT, 3}, {CH_INPUT, 2}}));

    // Pan is not mirrored: the partner sends its own.
    rig.payloads().clear();
    rec(2).Pan = 30;
    rec(3).Pan = 170;
    rig.changePath().onMessageHandle(message(MT_PAN, CH_INPUT, 2));
    QVERIFY(rig.payloads().waitForCount(2));
    QCOMPARE(rig.payloads().payloads(),
             (QList<QByteArray>{hex("20 01 02 1E"), hex("20 01 03 AA")}));
    QCOMPARE(int(rec(3).Pan), 170);

    // The partner's phase differs in the unit: a mirrored copy would carry it to CH6.
    rec(3).Phase = 0x7F;
    rig.changePath().onMessageHandle(message(MT_PHASE, CH_INPUT, 3));
    QVERIFY(rig.waitUnit([](const DeviceState &s) { return s.AllChData[3].Phase == 0x7F; }));
    // The partner's own frame follows; let it land before the next count starts.
    QVERIFY(rig.payloads().waitForCount(4));

    // Aux, main, DCA, an unlinked input, the link table and a copy: one frame each.
    rig.payloads().clear();
    AllData::CopyTargets = {5};
    const QList<MessageCtl> single = {
        message(MT_VOL, CH_AUX, 0),   message(MT_VOL, CH_MAIN, 0),   message(MT_VOL, CH_DCA, 1),
        message(MT_VOL, CH_INPUT, 4), message(MT_LINK, CH_INPUT, 2), message(MT_COPY, CH_INPUT, 2),
    };
    for (const MessageCtl &m : single)
        rig.changePath().onMessageHandle(m);
    QVERIFY(rig.nothingSentSince(int(single.size())));
    const QList<QByteArray> got = rig.payloads().payloads();
    QCOMPARE(got.size(), single.size());
    QCOMPARE(got.at(4).left(1), hex("F9"));
    QCOMPARE(got.at(5), hex("F6 01 02 02 05"));
    QCOMPARE(int(rec(5).Phase), 0);
    QVERIFY(rig.waitUnit([](const DeviceState &s) {
        return s.AllChData[5].Pan == 30 && s.AllChData[5].Phase == 0;
    }));
}

// What each message type copies to the partner; everything else of the partner stays.
namespace {

// sendable: the message names a field the unit has (no band 15, no unknown sub-code).
struct MirrorRow
{
    QByteArray name;
    int type;
    int value;
    Spans spans;
    bool sendable = true;
};

QList<MirrorRow> mirrorRows()
{
    const auto at = [](std::size_t offset, int size) { return qMakePair(offset, size); };
    QList<MirrorRow> rows;
    // Exactly what the partner's own command carries.
    rows.append({"bass switch", MT_DYN_BASS, 1, {at(offsetof(ChData, BassOn), 1)}});
    rows.append({"bass 1", MT_DYN_BASS, 2, {at(offsetof(ChData, BassParam), 1)}});
    rows.append({"bass 2", MT_DYN_BASS, 3, {at(offsetof(ChData, BassParam) + 1, 1)}});
    rows.append({"bass other", MT_DYN_BASS, 4, {}, false});
    rows.append({"mute", MT_MUTE, -1, {at(offsetof(ChData, Mute), 1)}});
    rows.append({"gain", MT_GAIN, -1, {at(offsetof(ChData, Gain), 1)}});
    for (int type : {15, 16, 17, 18})
        rows.append({"EQ band (" + QByteArray::number(type) + ")",
                     type,
                     14,
                     {at(offsetof(ChData, EqFreq) + 4 * 14, 4),
                      at(offsetof(ChData, EqGain) + 2 * 14, 2), at(offsetof(ChData, EqQ) + 14, 1)},
                     type == MT_EQ});
    rows.append({"EQ band 15", MT_EQ, 15, {}, false});
    rows.append({"EQ band -1", MT_EQ, -1, {}, false});
    rows.append({"EQ on", MT_EQ_ON, 1, {at(offsetof(ChData, EqOn), 1)}});
    const std::size_t gate[] = {offsetof(ChData, GateOn), offsetof(ChData, GateThreshold),
                                offsetof(ChData, GateAttack), offsetof(ChData, GateHold),
                                offsetof(ChData, GateRelease)};
    for (int sub = 1; sub <= 5; ++sub)
        rows.append({"gate " + QByteArray::number(sub), MT_GATE, sub, {at(gate[sub - 1], 1)}});
    rows.append({"gate other", MT_GATE, 6, {}, false});
    rows.append({"gate on", MT_GATE_ON, -1, {at(offsetof(ChData, GateOn), 1)}});
    const std::size_t comp[] = {offsetof(ChData, CompOn),      offsetof(ChData, CompThreshold),
                                offsetof(ChData, CompRatio),   offsetof(ChData, CompAttack),
                                offsetof(ChData, CompRelease), offsetof(ChData, CompParam6),
                                offsetof(ChData, CompParam7)};
    for (int sub = 1; sub <= 7; ++sub)
        rows.append({"comp " + QByteArray::number(sub), MT_COMP, sub, {at(comp[sub - 1], 1)}});
    rows.append({"comp other", MT_COMP, 0, {}, false});
    rows.append({"comp on", MT_COMP_ON, 1, {at(offsetof(ChData, CompOn), 1)}});
    rows.append({"low cut", MT_LOW_CUT_FREQ, -1, {at(offsetof(ChData, LowCutFreq), 4)}});
    rows.append({"high cut", MT_HIGH_CUT_FREQ, -1, {at(offsetof(ChData, HighCutFreq), 4)}});
    rows.append({"low cut type", MT_LOW_CUT_TYPE, -1, {at(offsetof(ChData, LowCutType), 1)}});
    rows.append({"high cut type", MT_HIGH_CUT_TYPE, -1, {at(offsetof(ChData, HighCutType), 1)}});
    rows.append({"phantom", MT_PHANTOM, -1, {at(offsetof(ChData, Phantom48V), 1)}});
    rows.append({"EQ type", MT_EQ_TYPE, 0, {at(offsetof(ChData, EqType), 1)}});
    rows.append({"feedback", MT_FEEDBACK, -1, {at(offsetof(ChData, MF), 1)}});
    rows.append({"fader", MT_VOL, -1, {at(offsetof(ChData, Vol), 1)}});
    for (int type : {int(MT_PHASE), int(MT_PAN), int(MT_SEND), int(MT_STATE), int(MT_DELAY)})
        rows.append({"not copied (" + QByteArray::number(type) + ")",
                     type,
                     1,
                     {},
                     type == MT_PHASE || type == MT_PAN});
    return rows;
}

} // namespace

void TestChangePath::mirrorTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<QPair<std::size_t, int>>>("spans");
    for (const MirrorRow &row : mirrorRows())
        QTest::newRow(row.name.constData()) << row.type << row.value << row.spans;
}

void TestChangePath::mirrorTable()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(Spans, spans);
    DeviceState s = seededState(type * 31 + value);
    fixture::restore(s);
    AllData::CurrentAddress.clear();
    AllData::Link[8] = 9;
    AllData::Link[9] = 8;
    const QByteArray expected = withSpans(rec(9), rec(8), spans);
    const QByteArray source = bytesOf(rec(8));

    ChangePath path;
    SignalLog log(&path);
    path.onMessageHandle(message(type, CH_INPUT, 8, value));
    QCOMPARE(bytesOf(rec(9)).toHex(' '), expected.toHex(' '));
    QCOMPARE(bytesOf(rec(8)), source);
    QCOMPARE(homeChannels(log), (QList<QPair<int, int>>{{CH_INPUT, 9}, {CH_INPUT, 8}}));
}

// A linked pair whose partners differ in every byte, over the real link: after each mirrored
// edit the model's partner is what the unit holds, the unit's partner having taken only what
// its own command carried.
void TestChangePath::mirroredEditsAgreeWithTheUnit()
{
    SpineRig rig;
    DeviceState seeded = seededState(99);
    seeded.Link[8] = 9;
    seeded.Link[9] = 8;
    rig.unit().setState(seeded);
    fixture::restore(seeded);
    QVERIFY(rig.link());
    QRandomGenerator rng(17);
    for (const MirrorRow &row : mirrorRows()) {
        if (!row.sendable)
            continue;
        for (const auto &span : row.spans) {
            auto *bytes = reinterpret_cast<quint8 *>(&rec(8)) + span.first;
            for (int i = 0; i < span.second; ++i)
                bytes[i] = quint8(rng.bounded(256));
            if (span.second == 4) // frequencies travel as 16 bits
                bytes[2] = bytes[3] = 0;
        }
        rig.changePath().onMessageHandle(message(row.type, CH_INPUT, 8, row.value));
        QVERIFY2(rig.drain(), row.name.constData());
        QVERIFY2(unitEqualsModel(rig), row.name.constData());
    }
    QCOMPARE(rig.writeTimeouts(), 0);
}

// Stereo-link entries from a unit or a file can hold any byte: only an exact neighbour links.
void TestChangePath::junkLinkTableMirrorsNothing()
{
    fixture::restore(seededState(3));
    AllData::CurrentAddress.clear();
    const int junk[] = {57, 26, 255, -1, 200, 0, 13, 16};
    for (int i = 0; i < AllData::LinkCount; ++i)
        AllData::Link[i] = junk[i % 8];
    const DeviceState before = fixture::snapshot();
    ChangePath path;
    SignalLog log(&path);
    for (int ch = 0; ch < AllData::LinkCount; ++ch)
        for (int type : {int(MT_VOL), int(MT_EQ), int(MT_MUTE), int(MT_EQ_TYPE)})
            path.onMessageHandle(message(type, CH_INPUT, ch, 3));
    QVERIFY(fixture::sameState(fixture::snapshot(), before));
    QCOMPARE(log.count("sigHomeMessage"), AllData::LinkCount * 4);
    // An input index past the inputs, with every pair linked: nothing either.
    for (int i = 0; i < AllData::LinkCount; ++i)
        AllData::Link[i] = i ^ 1;
    for (int index : {16, 17, 200, 255})
        path.onMessageHandle(message(MT_VOL, CH_INPUT, index));
    QCOMPARE(memcmp(AllData::AllChData, before.AllChData, sizeof before.AllChData), 0);
}

// Input and aux copies end to end: the box before the command, the targets' own faders and
// mutes kept, the same command on every OK, the unit's targets equal to the model's.
void TestChangePath::copies()
{
    SpineRig rig;
    const DeviceState seeded = seededState(21);
    rig.unit().setState(seeded);
    fixture::restore(seeded);
    QVERIFY(rig.link());
    SignalLog log(&rig.changePath());
    MessageBoxAnswerer answerer;
    int queuedAtBox = -1;
    rig.changePath().setCopyDoneNotice([&] {
        queuedAtBox = rig.queued().size();
        QMessageBox::information(nullptr, "通道复制", "复制成功");
    });

    // CH1 to CH5 and CH6.
    rig.clearRecords();
    rig.payloads().clear();
    const ChData ch5 = rec(4), ch6 = rec(5);
    AllData::CopyTargets = {4, 5};
    rig.changePath().onMessageHandle(message(MT_COPY, CH_INPUT, 0));
    QCOMPARE(queuedAtBox, 0);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QString("通道复制"));
    QCOMPARE(answerer.seen().first().text, QString("复制成功"));
    for (const auto &target : {qMakePair(4, ch5), qMakePair(5, ch6)}) {
        ChData expected = rec(0);
        expected.Vol = target.second.Vol;
        expected.Mute = target.second.Mute;
        QCOMPARE(bytesOf(rec(target.first)), bytesOf(expected));
    }
    QCOMPARE(homeChannels(log),
             (QList<QPair<int, int>>{{CH_INPUT, 4}, {CH_INPUT, 5}, {CH_INPUT, 0}}));
    QCOMPARE(log.count("sigRefreshOpenEditors"), 1);
    QVERIFY(rig.payloads().waitFor(hex("F6 01 03 00 04 05")));
    QVERIFY(QTest::qWaitFor([&] { return unitEqualsModel(rig); }, 2000));

    // A1 to A3 and A4, twice: the list stays flat, both commands alike, no input touched.
    rig.payloads().clear();
    const QByteArray inputs =
        QByteArray(reinterpret_cast<const char *>(AllData::AllChData), 16 * int(sizeof(ChData)));
    AllData::CopyTargets = {22, 23};
    rig.changePath().onMessageHandle(message(MT_COPY, CH_AUX, 0));
    QCOMPARE(AllData::CopyTargets, (QList<int>{22, 23}));
    rec(20).Phase = 0x7F; // a change in between: the second copy carries it
    rig.changePath().onMessageHandle(message(MT_PHASE, CH_AUX, 0));
    rig.changePath().onMessageHandle(message(MT_COPY, CH_AUX, 0));
    QCOMPARE(int(rec(23).Phase), 0x7F);
    QVERIFY(rig.payloads().waitForCount(3));
    QCOMPARE(rig.payloads().payloads(),
             (QList<QByteArray>{hex("F6 05 03 00 02 03"), hex("08 05 00 7F"),
                                hex("F6 05 03 00 02 03")}));
    QVERIFY(QTest::qWaitFor([&] { return unitEqualsModel(rig); }, 2000));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(AllData::AllChData), inputs.size()), inputs);
    QCOMPARE(answerer.seen().size(), 3);

    // An empty list: nothing copied, no box, the command without targets.
    rig.payloads().clear();
    log.clear();
    AllData::CopyTargets.clear();
    const DeviceState before = fixture::snapshot();
    rig.changePath().onMessageHandle(message(MT_COPY, CH_INPUT, 3));
    QVERIFY(rig.payloads().waitFor(hex("F6 01 01 03")));
    QVERIFY(fixture::sameState(fixture::snapshot(), before));
    QCOMPARE(answerer.seen().size(), 3);
    QCOMPARE(homeChannels(log), (QList<QPair<int, int>>{{CH_INPUT, 3}}));
    QCOMPARE(rig.writeTimeouts(), 0);
}

// Lists the unit could not take are neither applied nor sent, and show no box.
void TestChangePath::copyListsThatCannotBeSent_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("targets");
    QTest::newRow("source among the targets") << int(CH_INPUT) << 0 << QList<int>{4, 0};
    QTest::newRow("input to aux") << int(CH_INPUT) << 0 << QList<int>{4, 20};
    QTest::newRow("aux indexes") << int(CH_AUX) << 0 << QList<int>{2, 3};
    QTest::newRow("past the records") << int(CH_AUX) << 0 << QList<int>{27, 300};
    QTest::newRow("negative") << int(CH_INPUT) << 1 << QList<int>{-5};
}

void TestChangePath::copyListsThatCannotBeSent()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QList<int>, targets);
    fixture::restore(seededState(5));
    AllData::CurrentAddress = SpineRig::UnitAddress; // linked, but no frame must be made
    AllData::CopyTargets = targets;
    const DeviceState before = fixture::snapshot();
    ChangePath path;
    int boxes = 0;
    path.setCopyDoneNotice([&] { ++boxes; });
    QList<QByteArray> frames;
    connect(&path, &ChangePath::sigDisposeData, this,
            [&](const QString &, ComData &d) { frames.append(d.data); });
    path.onMessageHandle(message(MT_COPY, kind, index));
    AllData::CurrentAddress.clear();
    QVERIFY(fixture::sameState(fixture::snapshot(), before));
    QCOMPARE(boxes, 0);
    QCOMPARE(frames, QList<QByteArray>{QByteArray()}); // emitted empty: the queue drops it
    QCOMPARE(AllData::CopyTargets, targets);
}

// With no unit linked an edit still changes the model (and its mirror and copies) and the
// views, but no frame is made and no sequence number is used.
void TestChangePath::nothingLeavesWithoutAUnit()
{
    SpineRig rig; // running, never linked
    AllData::Link[0] = 1;
    AllData::Link[1] = 0;
    int boxes = 0;
    rig.changePath().setCopyDoneNotice([&] { ++boxes; });
    SignalLog log(&rig.changePath());
    const quint8 seq = AllData::FrameSeq;

    rec(0).Vol = 77;
    rig.changePath().onMessageHandle(message(MT_VOL, CH_INPUT, 0));
    AllData::CopyTargets = {5};
    rig.changePath().onMessageHandle(message(MT_COPY, CH_INPUT, 0));
    QCOMPARE(int(rec(1).Vol), 77);
    QCOMPARE(int(rec(5).Vol), 0); // the start-up fader and mute of CH6 stay
    QCOMPARE(int(rec(5).Mute), 127);
    QCOMPARE(bytesOf(rec(5)).mid(2), bytesOf(rec(0)).mid(2));
    QCOMPARE(boxes, 1);
    QCOMPARE(log.count("sigHomeMessage"), 4);
    // No frame was made at all, so none can reach the unit.
    QCOMPARE(log.count("sigDisposeData"), 0);
    QCOMPARE(AllData::FrameSeq, seq);
    QCOMPARE(rig.payloads().count(), 0);
}

// After a link change the copy editor completes its selection, only while it is shown.
void TestChangePath::linkMessageAsksTheCopyEditor()
{
    AllData::CurrentAddress.clear();
    ChangePath path;
    SignalLog log(&path);
    path.onMessageHandle(message(MT_LINK, CH_INPUT, 6));
    QCOMPARE(log.count("sigSyncLinkedSelection"), 0);
    bool shown = false;
    path.setCopyEditorShown([&] { return shown; });
    path.onMessageHandle(message(MT_LINK, CH_INPUT, 6));
    QCOMPARE(log.count("sigSyncLinkedSelection"), 0);
    shown = true;
    path.onMessageHandle(message(MT_LINK, CH_INPUT, 6));
    QCOMPARE(log.names().mid(log.names().size() - 2),
             (QByteArrayList{"sigSyncLinkedSelection", "sigHomeMessage"}));
    QCOMPARE(log.last("sigSyncLinkedSelection").at(0).toUInt(), uint(CH_INPUT | (6 << 8)));
    QCOMPARE(log.count("sigRefreshOpenEditors"), 0);
}

QTEST_MAIN(TestChangePath)
#include "tst_changepath.moc"
