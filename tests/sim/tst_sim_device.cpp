// What the unit answers and reports for each kind of command, and the memories it keeps.
#include "share/alldata.h"
#include "share/messagetype.h"
#include "sim/simdevice.h"

#include <QtTest>
#include <cstring>
#include <random>

namespace {
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
QByteArray fxBytes(const FxParamData &fx)
{
    return QByteArray(reinterpret_cast<const char *>(&fx), int(sizeof fx));
}
} // namespace

class TestSimDevice : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void metersMove();
    void userModesStoreAndRecall();
    void effectModesStoreAndRecall();
    void effectTypesBringDefaults();
    void resetsAndCopy();
    void randomPayloadsAreSurvived();
};

void TestSimDevice::answers_data()
{
    QTest::addColumn<QByteArray>("before"); // applied first (empty: nothing)
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("reply"); // empty: bare acknowledgement
    QTest::addColumn<QByteArray>("reports");
    QTest::addColumn<int>("meters");

    const QByteArray none;
    QTest::newRow("identity") << none << hex("FFF7") << hex("F70000") << none << 0;
    QTest::newRow("network") << none << hex("FFF2D1") << hex("D1C0A80158FFFFFF00C0A80101") << none
                             << 0;
    QTest::newRow("network set") << hex("D17F000002FF000000 7F000001") << hex("FFF2D1")
                                 << hex("D17F000002FF0000007F000001") << none << 0;
    QTest::newRow("charge") << none << hex("FFD0") << hex("D000") << none << 0;
    QTest::newRow("charge set") << hex("D07F") << hex("FFD0") << hex("D07F") << none << 0;
    QTest::newRow("unknown query") << none << hex("FF12") << none << none << 0;
    QTest::newRow("fader") << none << hex("01010055") << none << none << 0;
    QTest::newRow("unknown command") << none << hex("7701") << none << none << 0;
    QTest::newRow("link on") << none << hex("F07F") << none << none << 0;
    QTest::newRow("link off") << none << hex("F000") << none << none << 2;
    QTest::newRow("meters on") << none << hex("F57F") << none << none << 1;
    QTest::newRow("meters off") << none << hex("F500") << none << none << 2;
    QTest::newRow("recall mode 2") << none << hex("F30102") << none << hex("F1007E F1007F") << 0;
    QTest::newRow("store mode 2") << none << hex("F30002") << none << none << 0;
    QTest::newRow("recall mode 11") << none << hex("F3010B") << none << none << 0;
    QTest::newRow("factory reset") << none << hex("F4FA") << none << hex("F1F27E F1F27F") << 0;
    QTest::newRow("full state") << none
                                << hex("F200") + AllData::fullState(SimDevice::factoryState())
                                << none << hex("F1007E F1007F") << 0;
}

void TestSimDevice::answers()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, reports);
    QFETCH(int, meters);
    SimDevice unit;
    unit.setUpdateDelayMs(250);
    if (!before.isEmpty())
        QVERIFY(unit.handle(before).reply.isEmpty());
    const SimDevice::Answer a = unit.handle(payload);
    QCOMPARE(a.reply, reply);
    QByteArray sent;
    for (const SimDevice::Report &r : a.reports) {
        sent += r.payload;
        // The "done" report of an update follows its "in progress" one after the pause.
        QCOMPARE(r.afterMs, r.payload.endsWith('\x7F') ? 250 : 0);
    }
    QCOMPARE(sent, reports);
    QCOMPARE(int(a.meters), meters);
}

void TestSimDevice::metersMove()
{
    SimDevice unit;
    unit.handle(hex("0201037F")); // CH4 muted
    const QByteArray first = unit.meterBlock();
    QCOMPARE(first.size(), 2 + AllData::MeterBlockSize);
    QVERIFY(first.startsWith(hex("F2F5")));
    QByteArray later = first;
    for (int i = 0; i < 5; ++i)
        later = unit.meterBlock();
    QVERIFY(later != first);
    for (int i = 2; i < later.size(); ++i)
        QVERIFY(later.at(i) >= 0 && later.at(i) <= 11);
    QCOMPARE(int(later.at(2 + 3)), 0);
    QCOMPARE(unit.state().MeterLevel[3][0], 0);
    QCOMPARE(unit.state().MeterLevel[0][0], int(later.at(2)));
}

void TestSimDevice::userModesStoreAndRecall()
{
    SimDevice unit;
    unit.handle(hex("01010040")); // CH1 fader 0x40
    unit.handle(hex("F9 01 00 C8C8C8C8C8C8C8C8C8C8C8C8C8C8"));
    unit.handle(hex("F30004")); // store as mode 4
    QCOMPARE(unit.state().CurrentMode, 1);
    unit.handle(hex("01010077"));
    unit.handle(hex("F9") + QByteArray(16, char(0xC8)));
    QCOMPARE(unit.state().Link[0], 200);

    unit.handle(hex("F30104"));
    QCOMPARE(unit.state().AllChData[0].Vol, quint8(0x40));
    QCOMPARE(unit.state().Link[0], 1);
    QCOMPARE(unit.state().CurrentMode, 4);
    QCOMPARE(unit.userMode(4).size(), AllData::UserModeImageSize);
    // The full state reports the recalled mode as current.
    QCOMPARE(quint8(unit.handle(hex("FFF200")).reply[2 + 3389]), quint8(4));
}

void TestSimDevice::effectModesStoreAndRecall()
{
    SimDevice unit;
    // A factory mode into FX2: its parameters, and the effect block for the PC.
    SimDevice::Answer a = unit.handle(hex("BF0101040105"));
    FxParamData want = SimDevice::factoryEffect(5);
    QCOMPARE(fxBytes(unit.state().AllChData[19].FxParam), fxBytes(want));
    QCOMPARE(a.reports.size(), 1);
    QCOMPARE(a.reports[0].payload, hex("F2BF0401") + fxBytes(want));
    QCOMPARE(a.reports[0].payload.size(), 4 + 47);

    // Edit FX1's wah, store it as user mode 23, recall that into FX2.
    unit.handle(hex("BF0304007F01020304"));
    const QByteArray edited = fxBytes(unit.state().AllChData[18].FxParam);
    QVERIFY(unit.handle(hex("BF0100040017")).reports.isEmpty());
    QCOMPARE(unit.state().AllChData[18].FxParam.Preset, quint8(1)); // a store moves nothing
    a = unit.handle(hex("BF0101040117"));
    FxParamData fx2 = unit.state().AllChData[19].FxParam;
    QCOMPARE(fx2.Preset, quint8(23));
    fx2.Preset = 1;
    QCOMPARE(fxBytes(fx2), edited);
    QCOMPARE(a.reports[0].payload.mid(4, 1), hex("17"));

    // Factory modes cannot be stored into; unknown modes are not recalled.
    unit.handle(hex("BF0100040005"));
    QCOMPARE(fxBytes(unit.fxUserMode(5)), fxBytes(FxParamData{}));
    QVERIFY(unit.handle(hex("BF010104002B")).reports.isEmpty());
    QCOMPARE(unit.state().AllChData[18].FxParam.Preset, quint8(1));
}

// A reverb/delay or modulation type brings its default parameters (byte 0, the switch, stays);
// an unlisted type and the other sections' types store the type byte alone.
void TestSimDevice::effectTypesBringDefaults()
{
    SimDevice unit;
    const FxParamData before = unit.state().AllChData[18].FxParam;
    QCOMPARE(unit.handle(hex("BF0203040004")).note, QString("applied"));
    FxParamData want = before;
    want.Mode[3] = 4;
    const quint8 plate[] = {81, 1, 68, 68, 64, 113, 83, 64, 0, 64, 0};
    memcpy(want.ReverbDelay + 1, plate, sizeof plate);
    QCOMPARE(fxBytes(unit.state().AllChData[18].FxParam), fxBytes(want));

    unit.handle(hex("BF0204040107"));
    const FxParamData fx2 = unit.state().AllChData[19].FxParam;
    const quint8 vibrato[] = {71, 20, 42, 1, 0, 17, 39, 0};
    QCOMPARE(fx2.Mode[4], quint8(7));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(fx2.ModeFx + 1), 8),
             QByteArray(reinterpret_cast<const char *>(vibrato), 8));
    QCOMPARE(fx2.ModeFx[0], SimDevice::factoryState().AllChData[19].FxParam.ModeFx[0]);

    // Type 12 of the reverb section, 8 of the modulation section, the wah mode: byte only.
    for (const char *p : {"BF020304000C", "BF0204040008", "BF0200040002"}) {
        const FxParamData old = unit.state().AllChData[18].FxParam;
        unit.handle(hex(p));
        FxParamData expect = old;
        expect.Mode[quint8(hex(p)[2])] = quint8(hex(p)[5]);
        QCOMPARE(fxBytes(unit.state().AllChData[18].FxParam), fxBytes(expect));
    }
}

void TestSimDevice::resetsAndCopy()
{
    SimDevice unit;
    const DeviceState factory = SimDevice::factoryState();
    unit.handle(hex("D1 7F000002 FFFF0000 7F000001"));
    unit.handle(hex("01010233"));
    unit.handle(hex("0201027F"));
    unit.handle(hex("060201000A"));   // CH1 gate threshold
    unit.handle(hex("210B0001027F")); // CH3 into DCA 1
    unit.handle(hex("210B0101037F"));

    // Copy CH1 to CH3 and CH4: all but their fader and mute.
    AllData::CopyTargets = {2, 3};
    QCOMPARE(AllData::buildPayload(MT_COPY, CH_INPUT, 0), hex("F601030002 03"));
    unit.handle(AllData::buildPayload(MT_COPY, CH_INPUT, 0));
    QCOMPARE(unit.state().AllChData[2].GateThreshold, quint8(0x0A));
    QCOMPARE(unit.state().AllChData[3].GateThreshold, quint8(0x0A));
    QCOMPARE(unit.state().AllChData[2].Vol, quint8(0x33));
    QCOMPARE(unit.state().AllChData[2].Mute, quint8(0x7F));

    unit.handle(hex("F4FB0102")); // channel reset of CH3
    QCOMPARE(memcmp(&unit.state().AllChData[2], &factory.AllChData[2], sizeof(ChData)), 0);
    QCOMPARE(unit.state().AllChData[3].GateThreshold, quint8(0x0A));
    unit.handle(hex("F4FB0B00")); // clears DCA 1's members only
    QCOMPARE(unit.state().DCA[0].Group[2], quint8(0));
    QCOMPARE(unit.state().DCA[1].Group[3], quint8(0x7F));

    unit.handle(hex("F4FA"));
    QCOMPARE(AllData::fullState(unit.state()), AllData::fullState(factory));
    QCOMPARE(unit.state().DeviceIp, QStringLiteral("127.0.0.2")); // its address stays
}

void TestSimDevice::randomPayloadsAreSurvived()
{
    // Well-framed nonsense: every command byte the unit knows, followed by random bytes of
    // every short length. Nothing may crash or read past the payload (run under ASan).
    static const quint8 commands[] = {0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                      0x0B, 0x20, 0x21, 0x22, 0x30, 0xBF, 0xD0, 0xD1, 0xD2,
                                      0xF0, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF9, 0xFF};
    std::mt19937 rng(11);
    SimDevice unit;
    for (int round = 0; round < 20000; ++round) {
        QByteArray p(1, char(commands[rng() % sizeof commands]));
        const int length = int(rng() % 24);
        for (int i = 0; i < length; ++i)
            p.append(char(rng() % 4 == 0 ? rng() % 256 : rng() % 20)); // small bytes address things
        unit.handle(p);
    }
    // Still a unit: it answers and its state still makes whole blocks.
    QCOMPARE(unit.handle(hex("FFF7")).reply, hex("F70000"));
    QCOMPARE(unit.handle(hex("FFF200")).reply.size(), 2 + AllData::FullStateSize);
}

QTEST_GUILESS_MAIN(TestSimDevice)
#include "tst_sim_device.moc"
