// Command payloads built from a model whose every byte differs, so that a field taken from the
// wrong offset or the wrong record shows. Offsets below are the record layout's own numbers.
#include "codecfixture.h"

#include "share/messagetype.h"

#include <QtTest>

using fixture::dcaPat;
using fixture::hex;
using fixture::pat;

namespace {

// Two bytes, low one first, as the payloads carry 16-bit values: 1000 is 0x03E8 and gives E8 03.
QByteArray lohi(int v)
{
    return hex({v & 0xFF, (v >> 8) & 0xFF});
}
// A run of consecutive pattern bytes from one record, for commands that carry a whole section of
// it.
QByteArray recordBytes(int record, int offset, int size)
{
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(char(pat(record, offset + i)));
    return out;
}

} // namespace

// Checks the payload builder and its helpers against literal bytes. Records are addressed by a
// flat number: inputs 0 to 15, digital 16 and 17, FX 18 and 19, aux 20 to 25, main 26. The payload
// itself names a channel by kind and index, so aux index 1 is sent as 5, 1 while its values come
// from record 21.
class TstPayload : public QObject
{
    Q_OBJECT
private slots:
    // Refills the model before each row, so a test that changes it, such as the one that replaces
    // the copy list, leaves nothing behind for the next.
    void init() { fixture::fillPattern(); }

    void payload_data();
    void payload();
    void emptyCodes_data();
    void emptyCodes();
    void outOfRangeDropped_data();
    void outOfRangeDropped();
    void documentedExamples();
    void copyTargetsByKind_data();
    void copyTargetsByKind();
    void stateForms();
    void typeToCommand();
    void commandToType();
    void networkBody_data();
    void networkBody();
    void splitAddressConsumes();
};

void TstPayload::payload_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::addColumn<QByteArray>("expected");
    // The values must be streamed in the order the columns were added, since QtTest matches them
    // by position.
    auto row = [](const char *name, int type, int a, int b, int c, int d, QByteArray expected) {
        QTest::newRow(name) << type << a << b << c << d << expected;
    };
    // Stands for an argument that is not given. A bare connect with it is the command byte alone.
    const int x = -1;

    row("connect on", MT_CONNECT, 0x7F, x, x, x, hex({0xF0, 0x7F}));
    row("connect off", MT_CONNECT, 0, x, x, x, hex({0xF0, 0x00}));
    row("connect bare", MT_CONNECT, x, x, x, x, hex({0xF0}));
    row("query full state", MT_QUERY, 0xF2, 0, x, x, hex({0xFF, 0xF2, 0x00}));
    row("query four", MT_QUERY, 1, 2, 3, 4, hex({0xFF, 1, 2, 3, 4}));
    // An absent argument leaves no gap: D0, -1, 7 is sent as D0 7.
    row("query skips -1", MT_QUERY, 0xD0, x, 7, x, hex({0xFF, 0xD0, 7}));
    row("state other", MT_STATE, 7, 1, 2, x, hex({0xF2}));
    // A DCA has no EQ record, yet the request still goes out as a four-byte header with no block
    // behind it. An aux index past the records is dropped entirely instead, as the out-of-range
    // rows show.
    row("state eq of dca", MT_STATE, 15, CH_DCA, 2, x, hex({0xF2, 0x04, 0x0B, 0x02}));
    row("user mode recall", MT_USER_MODE, 1, 3, x, x, hex({0xF3, 1, 3}));
    row("user mode store", MT_USER_MODE, 0, 9, x, x, hex({0xF3, 0, 9}));
    row("meter on", MT_METER, 0x7F, x, x, x, hex({0xF5, 0x7F}));

    // Dynamic bass of CH5 (record 4): switch 26, parameters 27 and 28.
    row("bass 1", MT_DYN_BASS, 1, CH_INPUT, 4, x, hex({0x30, 1, 1, 4, pat(4, 26)}));
    row("bass 2", MT_DYN_BASS, 2, CH_INPUT, 4, x, hex({0x30, 2, 1, 4, pat(4, 27)}));
    row("bass 3", MT_DYN_BASS, 3, CH_AUX, 1, x, hex({0x30, 3, 5, 1, pat(21, 28)}));
    // An unknown sub-command keeps its header and only lacks the value. The gate, compressor and
    // delay rows follow the same pattern, while EQ and FX shrink to the bare command byte.
    row("bass other", MT_DYN_BASS, 4, CH_INPUT, 4, x, hex({0x30, 4, 1, 4}));

    // The second byte is fixed and the arguments are ignored, so this row and the bare one give
    // the same payload.
    row("charge", MT_CHARGE, 1, 2, 3, 4, hex({0xD0, 0x55}));
    row("charge bare", MT_CHARGE, x, x, x, x, hex({0xD0, 0x55}));
    // Address, mask and gateway take four bytes each after the command byte, 13 in all.
    row("network", MT_NETWORK, 5, 6, x, x,
        hex({0xD1, 127, 20, 30, 40, 255, 255, 0, 0, 127, 20, 0, 1}));

    row("mute input", MT_MUTE, CH_INPUT, 2, x, x, hex({0x02, 1, 2, pat(2, 1)}));
    // A DCA record has its own layout: mute at byte 0 and volume at byte 1, the reverse of a
    // channel record.
    row("mute dca", MT_MUTE, CH_DCA, 1, x, x, hex({0x02, 0x0B, 1, dcaPat(1, 0)}));
    row("gain", MT_GAIN, CH_INPUT, 5, x, x, hex({0x09, 1, 5, pat(5, 3)}));

    row("pre aux", MT_SEND_PRE, CH_INPUT, 0, CH_AUX, 3, hex({0x22, 1, 0, 5, 3, pat(0, 48)}));
    // Digital index 1 is record 17. The pre switches for the aux sends start at byte 45, so aux 5
    // is read from byte 50.
    row("pre digital aux", MT_SEND_PRE, CH_DIGITAL, 1, CH_AUX, 5,
        hex({0x22, 2, 1, 5, 5, pat(17, 50)}));
    // Only aux sends have a pre switch here. Another target keeps its four address bytes and gets
    // no value.
    row("pre other", MT_SEND_PRE, CH_INPUT, 0, CH_FX, 1, hex({0x22, 1, 0, 4, 1}));

    // Aux send levels start at byte 33, so target 4 is byte 37. FX sends start at byte 29 in the
    // same way.
    row("send aux", MT_SEND, CH_INPUT, 3, CH_AUX, 4, hex({0x21, 1, 3, 5, 4, pat(3, 37)}));
    // The main send carries two values, left then right, where the other targets carry one.
    row("send main", MT_SEND, CH_INPUT, 3, CH_MAIN, 0,
        hex({0x21, 1, 3, 10, 0, pat(3, 57), pat(3, 58)}));
    row("send fx", MT_SEND, CH_INPUT, 3, CH_FX, 1, hex({0x21, 1, 3, 4, 1, pat(3, 30)}));
    row("send otg", MT_SEND, CH_FX, 1, CH_OTG, 0, hex({0x21, 4, 1, 15, 0, pat(19, 60)}));
    row("send other", MT_SEND, CH_INPUT, 3, CH_DIGITAL, 0, hex({0x21, 1, 3, 2, 0}));
    // Membership flags follow the two leading bytes of a DCA record and are indexed by flat
    // channel. Input 7 is byte 2 + 7, aux 1 is 2 + 21 and main is 2 + 26.
    row("dca member input", MT_SEND, CH_DCA, 2, CH_INPUT, 7,
        hex({0x21, 0x0B, 2, 1, 7, dcaPat(2, 2 + 7)}));
    row("dca member aux", MT_SEND, CH_DCA, 0, CH_AUX, 1,
        hex({0x21, 0x0B, 0, 5, 1, dcaPat(0, 2 + 21)}));
    row("dca member main", MT_SEND, CH_DCA, 3, CH_MAIN, 0,
        hex({0x21, 0x0B, 3, 10, 0, dcaPat(3, 2 + 26)}));

    // EQ of aux A2 (record 21).
    const int a2 = 21;
    row("eq on", MT_EQ, 1, CH_AUX, 1, x, hex({0x04, 1, 5, 1, pat(a2, 106)}));
    row("eq low cut type", MT_EQ, 2, CH_AUX, 1, x, hex({0x04, 2, 5, 1, pat(a2, 97)}));
    row("eq high cut type", MT_EQ, 3, CH_AUX, 1, x, hex({0x04, 3, 5, 1, pat(a2, 105)}));
    // Cut frequencies are wider than a byte in the record, but the command has room for the low 16
    // bits' worth of bytes.
    row("eq low cut freq", MT_EQ, 4, CH_AUX, 1, x,
        hex({0x04, 4, 5, 1}) + lohi(fixture::lowCut(a2)));
    row("eq high cut freq", MT_EQ, 5, CH_AUX, 1, x,
        hex({0x04, 5, 5, 1}) + lohi(fixture::highCut(a2)));
    // Sub-commands 6 and 7 take the band before the channel, so kind and index move one argument
    // to the right compared with sub-commands 1 to 5.
    row("eq band type", MT_EQ, 6, 3, CH_AUX, 1, hex({0x04, 6, 3, 5, 1, pat(a2, 325 + 3)}));
    // Gains are two bytes per band, so band 14 starts at 107 + 28. Q is one byte per band, at 169
    // + 14, and the frequency comes last with its low byte first.
    row("eq band", MT_EQ, 7, 14, CH_MAIN, 0,
        hex({0x04, 7, 14, 10, 0, pat(26, 107 + 28), pat(26, 108 + 28), pat(26, 169 + 14)}) +
            lohi(fixture::bandFreq(26, 14)));
    row("eq other", MT_EQ, 8, 1, 2, 3, hex({0x04}));
    row("eq sub 0", MT_EQ, 0, CH_AUX, 1, x, hex({0x04}));

    row("factory reset", MT_RESET, 0xFA, x, x, x, hex({0xF4, 0xFA}));
    row("channel reset", MT_RESET, 0xFB, CH_DCA, 3, x, hex({0xF4, 0xFB, 0x0B, 3}));

    // Gate of digital 1 (record 16): switch 17, threshold 13, attack 14, hold 15, release 16.
    const int gateOffsets[] = {17, 13, 14, 15, 16};
    // Sub-command numbers do not follow the record order: 1 is the switch at byte 17, while 2 to 5
    // walk bytes 13 to 16. The table turns one into the other.
    for (int sub = 1; sub <= 5; ++sub) {
        row(qPrintable(QStringLiteral("gate %1").arg(sub)), MT_GATE, sub, CH_DIGITAL, 0, x,
            hex({0x06, sub, 2, 0, pat(16, gateOffsets[sub - 1])}));
    }
    row("gate other", MT_GATE, 6, CH_DIGITAL, 0, x, hex({0x06, 6, 2, 0}));

    // Compressor of the main output (record 26): 22, 18, 19, 20, 21, then 23 and 24.
    const int compOffsets[] = {22, 18, 19, 20, 21, 23, 24};
    // The switch comes first here too: sub-command 1 reads byte 22, 2 to 5 read bytes 18 to 21,
    // then 6 and 7 read 23 and 24.
    for (int sub = 1; sub <= 7; ++sub) {
        row(qPrintable(QStringLiteral("comp %1").arg(sub)), MT_COMP, sub, CH_MAIN, 0, x,
            hex({0x05, sub, 10, 0, pat(26, compOffsets[sub - 1])}));
    }
    row("comp other", MT_COMP, 0, CH_MAIN, 0, x, hex({0x05, 0, 10, 0}));

    row("phase", MT_PHASE, CH_FX, 1, x, x, hex({0x08, 4, 1, pat(19, 6)}));
    row("pan", MT_PAN, CH_INPUT, 7, x, x, hex({0x20, 1, 7, pat(7, 59)}));
    row("phantom", MT_PHANTOM, CH_INPUT, 8, x, x, hex({0x0B, 1, 8, pat(8, 5)}));
    // Produces the same command and the same two values as a plain send to main.
    row("send lr", MT_SEND_LR, CH_INPUT, 9, CH_MAIN, 0,
        hex({0x21, 1, 9, 10, 0, pat(9, 57), pat(9, 58)}));
    row("feedback", MT_FEEDBACK, CH_INPUT, 10, x, x, hex({0x0A, 1, 10, pat(10, 4)}));
    row("vol input", MT_VOL, CH_INPUT, 11, x, x, hex({0x01, 1, 11, pat(11, 0)}));
    row("vol aux", MT_VOL, CH_AUX, 5, x, x, hex({0x01, 5, 5, pat(25, 0)}));
    row("vol dca", MT_VOL, CH_DCA, 3, x, x, hex({0x01, 0x0B, 3, dcaPat(3, 1)}));
    row("balance", MT_BALANCE, CH_MAIN, 0, x, x, hex({0x20, 10, 0, pat(26, 8)}));
    // The pair is echoed in the payload, but the value still comes from the main output's record
    // 26 and not from input record 2.
    row("balance any pair", MT_BALANCE, CH_INPUT, 2, x, x, hex({0x20, 1, 2, pat(26, 8)}));
    // Sub-command 0 sends bytes 9 and 10 of the record, 1 sends bytes 11 and 12.
    row("delay", MT_DELAY, 0, CH_AUX, 2, x, hex({0x07, 0, 5, 2, pat(22, 9), pat(22, 10)}));
    row("delay right", MT_DELAY, 1, CH_MAIN, 0, x, hex({0x07, 1, 10, 0, pat(26, 11), pat(26, 12)}));
    row("delay other", MT_DELAY, 2, CH_AUX, 2, x, hex({0x07, 2, 5, 2}));

    // Effects of FX1 / FX2 (records 18, 19); the effect block begins at 361.
    row("fx store slot", MT_FX, 1, 0, CH_FX, 1, hex({0xBF, 1, 0, 4, 1, 33}));
    // The third argument picks the source: 0 sends the slot, 1 the preset byte of the record, and
    // other values send the address without a value.
    row("fx preset", MT_FX, 1, 1, CH_FX, 1, hex({0xBF, 1, 1, 4, 1, pat(19, 361)}));
    row("fx preset other", MT_FX, 1, 2, CH_FX, 1, hex({0xBF, 1, 2, 4, 1}));
    // Modes are one byte each from 362, so index 3 is byte 365.
    row("fx mode", MT_FX, 2, 3, CH_FX, 0, hex({0xBF, 2, 3, 4, 0, pat(18, 362 + 3)}));
    // Start and size of each section. They follow one another without a gap, 367 + 5 = 372 and so
    // on, up to 399 + 9 = 408, the end of the record.
    const int sections[][2] = {{367, 5}, {372, 9}, {381, 6}, {387, 12}, {399, 9}};
    for (int sub = 3; sub <= 7; ++sub) {
        row(qPrintable(QStringLiteral("fx section %1").arg(sub)), MT_FX, sub, CH_FX, 1, x,
            hex({0xBF, sub, 4, 1}) + recordBytes(19, sections[sub - 3][0], sections[sub - 3][1]));
    }
    row("fx other", MT_FX, 8, CH_FX, 1, x, hex({0xBF}));

    // The patterned table links no pair: no entry of it reaches the unit.
    QByteArray link = hex({0xF9});
    // The whole table of 16 entries is sent, with 0xC8 for an entry that links nothing.
    link.append(16, char(0xC8));
    row("link", MT_LINK, x, x, x, x, link);
    // The count byte covers the source index as well as the targets: three targets give 4.
    row("copy", MT_COPY, CH_INPUT, 0, x, x, hex({0xF6, 1, 4, 0, 3, 5, 9}));
    // Limits are held by flat channel, so aux 2 reads entry 22 and main reads entry 26.
    row("max vol aux", MT_MAX_VOL, CH_AUX, 2, x, x, hex({0xD2, 5, 2, 150 + 22}));
    row("max vol main", MT_MAX_VOL, CH_MAIN, 0, x, x, hex({0xD2, 10, 0, 150 + 26}));
    // Arguments are cut to a byte, not refused: 0x1FF becomes FF and -2 becomes FE.
    row("low 8 bits", MT_USER_MODE, 0x1FF, -2, x, x, hex({0xF3, 0xFF, 0xFE}));
}

void TstPayload::payload()
{
    QFETCH(int, type);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    QFETCH(QByteArray, expected);
    // Compared as hex text, so a failing row prints readable bytes.
    QCOMPARE(AllData::buildPayload(type, a, b, c, d).toHex(' '), expected.toHex(' '));
}

void TstPayload::emptyCodes_data()
{
    QTest::addColumn<int>("type");
    // Codes that build nothing, some of them outside the range of types. 1, 2 and 11 do have a
    // command byte in typeToCommand, so having one does not mean that a payload exists.
    for (int code : {1,  2,  11, 54, 16, 17, 18, 29, 30, 19, 25, 26,  27, 28,    31,
                     35, 36, 37, 38, 45, 46, 47, 48, 49, 50, 55, 300, -1, -32768})
        QTest::addRow("%d", code) << code;
}

void TstPayload::emptyCodes()
{
    QFETCH(int, type);
    // The arguments name input 1 and aux 1, which exist, so the empty result comes from the type
    // and not from the range checks.
    QVERIFY(AllData::buildPayload(type, 1, 0, 5, 0).isEmpty());
}

// Pairs and indexes that name nothing in the model are dropped rather than read past it.
void TstPayload::outOfRangeDropped_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::newRow("unknown kind") << int(MT_GAIN) << 3 << 0 << -1 << -1;
    QTest::newRow("kind 0") << int(MT_PAN) << 0 << 0 << -1 << -1;
    QTest::newRow("index past records") << int(MT_MUTE) << 1 << 30 << -1 << -1;
    // Index 16 added to the first input would land on record 16, which is digital 1. The limit is
    // therefore checked per kind, not only against the number of records.
    QTest::newRow("input 17 is no input") << int(MT_MUTE) << 1 << 16 << -1 << -1;
    QTest::newRow("main 1") << int(MT_VOL) << 10 << 1 << -1 << -1;
    // The same trap for digital: index 2 would reach record 18, the first FX.
    QTest::newRow("digital 2 send") << int(MT_SEND) << 2 << 2 << 5 << 0;
    QTest::newRow("otg has no record") << int(MT_PHASE) << 15 << 0 << -1 << -1;
    QTest::newRow("dca 4") << int(MT_VOL) << 11 << 4 << -1 << -1;
    QTest::newRow("dca -1") << int(MT_MUTE) << 11 << -1 << -1 << -1;
    // Aux sends run from 0 to 5. Without the check, index 6 would read byte 39, which lies beyond
    // them.
    QTest::newRow("aux send 6") << int(MT_SEND) << 1 << 0 << 5 << 6;
    QTest::newRow("fx send 2") << int(MT_SEND) << 1 << 0 << 4 << 2;
    QTest::newRow("dca member 27") << int(MT_SEND) << 11 << 0 << 11 << 0;
    // The L/R row sends a channel's main send: a DCA kind names no channel.
    QTest::newRow("send lr of dca") << int(MT_SEND_LR) << 11 << 0 << 1 << 0;
    QTest::newRow("pre 6") << int(MT_SEND_PRE) << 1 << 0 << 5 << 6;
    // Bands run from 0 to 14, and the check applies to the sub-commands that take one.
    QTest::newRow("band 15") << int(MT_EQ) << 7 << 15 << 1 << 0;
    QTest::newRow("band -1") << int(MT_EQ) << 6 << -1 << 1 << 0;
    QTest::newRow("eq record") << int(MT_EQ) << 4 << 11 << 0 << -1;
    QTest::newRow("gate record") << int(MT_GATE) << 1 << 11 << 0 << -1;
    QTest::newRow("delay record") << int(MT_DELAY) << 0 << 1 << 200 << -1;
    // Mode 5 would be byte 362 + 5 = 367, where the first FX section begins.
    QTest::newRow("fx mode 5") << int(MT_FX) << 2 << 5 << 4 << 0;
    QTest::newRow("fx section record") << int(MT_FX) << 5 << 11 << 0 << -1;
    QTest::newRow("max vol dca") << int(MT_MAX_VOL) << 11 << 0 << -1 << -1;
    QTest::newRow("channel block 27") << int(MT_STATE) << 51 << 1 << 27 << -1;
    // Aux index 7 would be record 27, one past the last.
    QTest::newRow("eq block past records") << int(MT_STATE) << 15 << 5 << 7 << -1;
}

void TstPayload::outOfRangeDropped()
{
    QFETCH(int, type);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    QVERIFY(AllData::buildPayload(type, a, b, c, d).isEmpty());
}

// The examples of the command reference, on the start-up model.
void TstPayload::documentedExamples()
{
    // Replaces the pattern laid down by init, because the examples rely on start-up values for
    // whatever is not set below, such as the low cut of 20 and the unlinked entries.
    fixture::clearModel();
    AllData::applyStartupDefaults();
    AllData::CopyTargets.clear();
    // Records are written by flat number here and asked for by kind and index below: 20 and 21 are
    // aux 1 and 2.
    AllData::AllChData[2].Mute = 127;
    AllData::DCA[1].Vol = 190;
    AllData::AllChData[0].AuxSend[3] = 100;
    AllData::AllChData[0].ToL = 127;
    AllData::AllChData[21].EqGain[3] = 200;
    AllData::AllChData[21].EqQ[3] = 10;
    AllData::AllChData[21].EqFreq[3] = 1000;
    // 4800 is 0x12C0 and travels as C0 12.
    AllData::AllChData[20].Delay = 4800;
    AllData::Link[0] = 1;
    AllData::Link[1] = 0;
    AllData::CopyTargets = {1, 2};

    QCOMPARE(AllData::buildPayload(MT_MUTE, 1, 2), hex({0x02, 0x01, 0x02, 0x7F}));
    QCOMPARE(AllData::buildPayload(MT_VOL, 11, 1), hex({0x01, 0x0B, 0x01, 0xBE}));
    QCOMPARE(AllData::buildPayload(MT_SEND, 1, 0, 5, 3), hex({0x21, 1, 0, 5, 3, 0x64}));
    // Main has a single output, and the index 3 is echoed without being checked. The values are
    // still the channel's left and right send.
    QCOMPARE(AllData::buildPayload(MT_SEND, 1, 0, 10, 3), hex({0x21, 1, 0, 10, 3, 0x7F, 0}));
    QCOMPARE(AllData::buildPayload(MT_EQ, 7, 3, 5, 1),
             hex({0x04, 0x07, 0x03, 0x05, 0x01, 0xC8, 0x00, 0x0A, 0xE8, 0x03}));
    QCOMPARE(AllData::buildPayload(MT_EQ, 4, 1, 0), hex({0x04, 0x04, 0x01, 0x00, 0x14, 0x00}));
    QCOMPARE(AllData::buildPayload(MT_DELAY, 0, 5, 0), hex({0x07, 0x00, 0x05, 0x00, 0xC0, 0x12}));
    QByteArray link = hex({0xF9, 0x01, 0x00});
    link.append(14, char(0xC8));
    QCOMPARE(AllData::buildPayload(MT_LINK), link);
    // Two targets and the source index give a count of 3.
    QCOMPARE(AllData::buildPayload(MT_COPY, 1, 0), hex({0xF6, 0x01, 0x03, 0x00, 0x01, 0x02}));
    QCOMPARE(AllData::buildPayload(MT_NETWORK),
             hex({0xD1, 0xC0, 0xA8, 0x01, 0x58, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x01, 0x01}));

    // 32-bit frequencies travel as low byte and value / 256, truncated toward zero.
    AllData::AllChData[0].HighCutFreq = 70000;
    // 70000 is 0x11170: low byte 0x70, then 70000 / 256 = 273 = 0x111, cut to 0x11. The higher
    // bits are lost.
    QCOMPARE(AllData::buildPayload(MT_EQ, 5, 1, 0), hex({0x04, 0x05, 0x01, 0x00, 0x70, 0x11}));
    AllData::AllChData[0].HighCutFreq = -300;
    // The low byte of -300 is D4 and -300 / 256 is -1, or FF. A right shift would round down to -2
    // and send FE instead.
    QCOMPARE(AllData::buildPayload(MT_EQ, 5, 1, 0), hex({0x04, 0x05, 0x01, 0x00, 0xD4, 0xFF}));
}

// The copy list holds flat channels; the command names each target by its index within the
// source's kind, and a list the unit could not take is not sent at all.
void TstPayload::copyTargetsByKind_data()
{
    // An empty expected value means that the command is refused.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("targets");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("inputs") << int(CH_INPUT) << 0 << QList<int>{4, 5} << hex({0xF6, 1, 3, 0, 4, 5});
    // The first aux is flat channel 20, so 22 and 23 become 2 and 3.
    QTest::newRow("aux") << int(CH_AUX) << 0 << QList<int>{22, 23} << hex({0xF6, 5, 3, 0, 2, 3});
    QTest::newRow("aux A6 to A1") << int(CH_AUX) << 5 << QList<int>{20} << hex({0xF6, 5, 2, 5, 0});
    // An empty list is valid and still sends the source, with a count of 1.
    QTest::newRow("none") << int(CH_AUX) << 1 << QList<int>{} << hex({0xF6, 5, 1, 1});
    // One bad entry refuses the whole list: target 1 would do alone, but 2 is the source.
    QTest::newRow("source itself") << int(CH_INPUT) << 2 << QList<int>{1, 2} << QByteArray();
    // Flat 2 and 3 are inputs, so they are refused for an aux source instead of being taken as aux
    // indexes.
    QTest::newRow("aux index as target") << int(CH_AUX) << 0 << QList<int>{2, 3} << QByteArray();
    QTest::newRow("input to aux") << int(CH_INPUT) << 0 << QList<int>{20} << QByteArray();
    QTest::newRow("past the records") << int(CH_INPUT) << 0 << QList<int>{27} << QByteArray();
    QTest::newRow("negative") << int(CH_INPUT) << 0 << QList<int>{-1} << QByteArray();
    // Refused even with no targets, unlike the aux source above, because a DCA is no channel to
    // copy from.
    QTest::newRow("DCA source") << int(CH_DCA) << 0 << QList<int>{} << QByteArray();
}

void TstPayload::copyTargetsByKind()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QList<int>, targets);
    QFETCH(QByteArray, expected);
    AllData::CopyTargets = targets;
    QCOMPARE(AllData::buildPayload(MT_COPY, kind, index).toHex(' '), expected.toHex(' '));
    // The helper succeeds for just those lists that yield a command, so it can serve as a check
    // before building.
    QCOMPARE(AllData::copyTargetIndexes(kind, index), !expected.isEmpty());
    QCOMPARE(AllData::CopyTargets, targets); // building never rewrites the list
}

// The state forms carry whole blocks; their content is checked with the blocks themselves.
void TstPayload::stateForms()
{
    const QByteArray full = AllData::buildPayload(MT_STATE, 0);
    // Two header bytes, then the block, whose size is a constant of the model.
    QCOMPARE(full.size(), 2 + AllData::FullStateSize);
    QCOMPARE(full.left(2), hex({0xF2, 0x00}));
    QCOMPARE(full.mid(2), AllData::fullState());

    const QByteArray eq = AllData::buildPayload(MT_STATE, 15, CH_DIGITAL, 1);
    // Type argument 15 is sent as form 04 and, further down, 51 as form FB. The pair follows, then
    // the block.
    QCOMPARE(eq.left(4), hex({0xF2, 0x04, 0x02, 0x01}));
    QCOMPARE(eq.mid(4), AllData::eqBlock(CH_DIGITAL, 1));
    QCOMPARE(eq.size(), 4 + 38);
    // The EQ block differs in size by kind: 98 bytes for main against 38 for digital.
    QCOMPARE(AllData::buildPayload(MT_STATE, 15, CH_MAIN, 0).size(), 4 + 98);

    const QByteArray channel = AllData::buildPayload(MT_STATE, 51, CH_INPUT, 3);
    QCOMPARE(channel.left(4), hex({0xF2, 0xFB, 0x01, 0x03}));
    // The block helper takes the flat channel, which for an input equals its index.
    QCOMPARE(channel.mid(4), AllData::channelBlock(3));
}

void TstPayload::typeToCommand()
{
    // Indexed by type code, 0 to 52, with 0 for a code that has no command.
    const int table[53] = {0xF0, 0xF1, 0xF7, 0xFF, 0xF2, 0xF3, 0xF5, 0x30, 0xD0, 0,    0x02,
                           0x03, 0x09, 0x22, 0x21, 0x04, 0,    0,    0,    0,    0xF4, 0x06,
                           0,    0x05, 0,    0,    0,    0,    0,    0,    0,    0,    0x08,
                           0x20, 0,    0,    0,    0,    0,    0,    0x0A, 0x01, 0,    0x07,
                           0xBF, 0,    0,    0,    0,    0,    0,    0xF9, 0xF6};
    for (int code = 0; code < 53; ++code)
        QCOMPARE(int(AllData::typeToCommand(code)), table[code]);
    // Codes on either side of the table give 0 instead of reading past it. 54 is among them
    // although commandToType returns it for 0xD1, so the two functions are not exact inverses.
    for (int code : {53, 54, 255, 100000, -1, -53})
        QCOMPARE(int(AllData::typeToCommand(code)), 0);
}

void TstPayload::commandToType()
{
    QHash<int, int> table = {{0x01, 41}, {0x02, 10}, {0x03, 11}, {0x04, 15}, {0x05, 23}, {0x06, 21},
                             {0x07, 43}, {0x08, 32}, {0x09, 12}, {0x0A, 40}, {0x20, 33}, {0x21, 14},
                             {0x22, 13}, {0x30, 7},  {0xBF, 44}, {0xD0, 8},  {0xD1, 54}, {0xF0, 0},
                             {0xF1, 1},  {0xF2, 4},  {0xF3, 5},  {0xF4, 20}, {0xF5, 6},  {0xF6, 52},
                             {0xF7, 2},  {0xF9, 51}, {0xFF, 3}};
    // Sweeps the whole byte range, so a command missing from the table must give -1. Zero could
    // not mark that, since it is the type of 0xF0.
    for (int byte = 0; byte < 256; ++byte)
        QCOMPARE(AllData::commandToType(byte), table.value(byte, -1));
    QCOMPARE(AllData::commandToType(0x1D1), 54); // only the low 8 bits count
}

void TstPayload::networkBody_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("dotted quad") << "127.168.1.88" << hex({127, 168, 1, 88});
    QTest::newRow("empty") << "" << hex({0, 0, 0, 0});
    // Missing parts are filled with zeros at the end, so the body keeps its length.
    QTest::newRow("no dot") << "17" << hex({17, 0, 0, 0});
    QTest::newRow("two parts") << "1.2" << hex({1, 2, 0, 0});
    QTest::newRow("leading dot") << ".1.2.3" << hex({0, 1, 2, 3});
    // An empty part holds its place as 0 and the later parts do not move up.
    QTest::newRow("double dot") << "1..3.4" << hex({1, 0, 3, 4});
    // Parts after the fourth are ignored.
    QTest::newRow("five parts") << "1.2.3.4.5" << hex({1, 2, 3, 4});
    // A part that is not wholly a number counts as 0, so x1 does not give 1.
    QTest::newRow("letters") << "a.b.10.x1" << hex({0, 0, 10, 0});
    QTest::newRow("only dots") << "...." << hex({0, 0, 0, 0});
    // 300 is 0x12C and leaves 2C; 256 leaves 0.
    QTest::newRow("low 8 bits") << "300.256.1.2" << hex({0x2C, 0, 1, 2});
}

void TstPayload::networkBody()
{
    QFETCH(QString, ip);
    QFETCH(QByteArray, expected);
    // The same text serves as address and gateway, so both ends of the body are checked by one
    // row, with the mask between them.
    const QByteArray body = AllData::networkBody(ip, QStringLiteral("255.255.255.0"), ip);
    QCOMPARE(body.size(), 12);
    QCOMPARE(body.left(4), expected);
    QCOMPARE(body.mid(4, 4), hex({255, 255, 255, 0}));
    QCOMPARE(body.mid(8), expected);

    AllData::DeviceIp = ip;
    QCOMPARE(AllData::buildPayload(MT_NETWORK).size(), 13);
    // The command splits through IpParts, the unit through networkBody: the bytes agree.
    QCOMPARE(AllData::buildPayload(MT_NETWORK),
             hex({0xD1}) + AllData::networkBody(ip, AllData::NetMask, AllData::Gateway));
    QCOMPARE(AllData::DeviceIp, ip); // the model's text is not consumed
}

void TstPayload::splitAddressConsumes()
{
    QString text = QStringLiteral("127.168.1.88");
    AllData::splitAddress(text);
    // The argument is eaten up while it is split, so a caller that needs the text must pass a
    // copy.
    QVERIFY(text.isEmpty());
    QCOMPARE(AllData::IpParts, QStringList({"127", "168", "1", "88"}));
    QString other = QStringLiteral("7");
    AllData::splitAddress(other);
    // The parts of the previous address are gone: each call replaces the list.
    QCOMPARE(AllData::IpParts, QStringList({"7"}));

    // The network command splits through IpParts, the free-standing body does not (a
    // simulated unit builds it off the GUI thread).
    AllData::buildPayload(MT_NETWORK);
    // The gateway is split last, so its parts are what remains in the shared list.
    QCOMPARE(AllData::IpParts, QStringList({"127", "20", "0", "1"}));
    AllData::networkBody(QStringLiteral("1.2.3.4"), QString(), QString());
    QCOMPARE(AllData::IpParts, QStringList({"127", "20", "0", "1"}));
}

QTEST_GUILESS_MAIN(TstPayload)
#include "tst_payload.moc"
