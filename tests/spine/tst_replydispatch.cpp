// The reply dispatch against the simulated unit: what the unit sends, over real UDP through the
// application's link, into the model, and the views' reactions as signals.
#include "tests/codec/codecfixture.h"

#include "share/messagetype.h"
#include "signallog.h"
#include "spinerig.h"
#include "testbytes.h"

#include <QtTest>

namespace {

QByteArray counting(int n, int first = 1)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(first + i));
    return out;
}

DeviceState seededState(quint32 seed)
{
    DeviceState s;
    QRandomGenerator rng(seed);
    fixture::fillRandom(s, rng);
    s.ChargeState &= 0x7F;
    return s;
}

std::unique_ptr<SimUnit> startUnit(const QString &address, const DeviceState &state)
{
    SimOptions o = SpineRig::unitOptions();
    o.address = QHostAddress(address);
    o.meterRateHz = 50;
    auto unit = std::make_unique<SimUnit>(o);
    unit->setState(state);
    if (!unit->start())
        return nullptr;
    return unit;
}

} // namespace

class TestReplyDispatch : public QObject
{
    Q_OBJECT
private slots:
    void connectAndReadState();
    void shortBlocksChangeNothing();
    void everyShortLength();
    void meterTable();
    void effectBlocks();
    void charge();
    void networkSettings();
    void deviceStatus();
    void otherUnitsChangeNothing();
};

// Identity accepted, the four frames of the handshake, the state read into the model, and the
// views' reactions in their order, the meters switched on half a second later.
void TestReplyDispatch::connectAndReadState()
{
    SpineRig rig;
    const DeviceState seeded = seededState(44);
    rig.unit().setState(seeded);
    SignalLog log(&rig.dispatcher());
    rig.dispatcher().setMetersOnDelayMs(20);

    QVERIFY(rig.link());
    QCOMPARE(AllData::CurrentAddress, SpineRig::UnitAddress);
    QCOMPARE(rig.payloads().payloads(),
             (QList<QByteArray>{hex("FF F7"), hex("F0 7F"), hex("FF D0"), hex("FF F2 00"),
                                hex("FF F2 D1"), hex("F5 7F")}));
    QCOMPARE(rig.queued().size(), 6);
    for (const SpineLink::Frame &f : rig.queued())
        QCOMPARE(f.address, SpineRig::UnitAddress);

    QCOMPARE(AllData::fullState(), AllData::fullState(rig.unit().snapshot()));
    QCOMPARE(AllData::ChargeState, seeded.ChargeState);
    QCOMPARE(log.count("sigRefreshAll"), 1);
    QCOMPARE(log.names(),
             (QByteArrayList{"sigChargeText", "sigRefreshAll", "sigSetCurrentMode",
                             "sigRefreshOpenEditors", "sigConnectActionText", "sigShowBusy",
                             "sigSetNetworkValues", "sigHideBusy", "sigConnectActionEnabled"}));
    QCOMPARE(log.last("sigSetCurrentMode").at(0).toInt(), seeded.CurrentMode);
    QCOMPARE(log.last("sigConnectActionText").at(0).toString(), QString("&断开"));
    QCOMPARE(log.last("sigShowBusy"), (QVariantList{4000, QString("数据更新完成")}));
    QCOMPARE(log.last("sigConnectActionEnabled").at(0).toBool(), true);
    QCOMPARE(rig.writeTimeouts(), 0);

    // The meters wait for the end of the wait after a state read, not for anything else.
    log.clear();
    rig.payloads().clear();
    rig.dispatcher().setMetersOnDelayMs(60000);
    rig.changePath().sendCommand(MT_QUERY, 0xF2, 0x00);
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigRefreshAll") == 1; }, 2000));
    QVERIFY(rig.nothingSentSince(1));
    QCOMPARE(log.count("sigConnectActionEnabled"), 0);

    // Once linked, another identity answer (even the unit's own) links nothing again.
    log.clear();
    rig.payloads().clear();
    QVERIFY(rig.sendFromUnit(hex("F7 00 00")));
    QVERIFY(rig.nothingSentSince(0));
    QVERIFY(log.isEmpty());
}

// Blocks shorter than their layout, and unknown forms: model untouched, no signal, no
// "&断开", no meters.
void TestReplyDispatch::shortBlocksChangeNothing()
{
    const QList<QPair<const char *, QByteArray>> rows = {
        {"full state one short", hex("F2 00") + QByteArray(AllData::FullStateSize - 1, '\x11')},
        {"full state empty", hex("F2 00")},
        {"meters one short", hex("F2 F5") + counting(AllData::MeterBlockSize - 1)},
        {"meters empty", hex("F2 F5")},
        {"effect one short", hex("F2 BF 04 00") + counting(46)},
        {"effect without n", hex("F2 BF 04")},
        {"effect return 2", hex("F2 BF 04 02") + counting(47)},
        {"effect return 255", hex("F2 BF 04 FF") + counting(47)},
        {"effect other form", hex("F2 BF 05 00") + counting(47)},
        {"state alone", hex("F2")},
        {"state other block", hex("F2 04 01 00") + counting(98)},
        {"network 11 bytes", hex("D1") + counting(11)},
        {"status short", hex("F1 00")},
        {"status other", hex("F1 01 7E")},
        {"identity refused", hex("F7 01 00")},
        {"identity short", hex("F7 00")},
        {"unknown command", hex("0B 01 00 7F")},
    };
    SpineRig rig;
    QVERIFY(rig.link());
    // A state taken by mistake would have its meters switched on at once.
    rig.dispatcher().setMetersOnDelayMs(0);
    // The unit being connected is listened to as well.
    rig.dispatcher().setConnectingUnit([] { return QString(SpineRig::UnitAddress); });
    const DeviceState before = fixture::snapshot();
    rig.payloads().clear();
    SignalLog log(&rig.dispatcher());
    for (const auto &row : rows) {
        QVERIFY2(rig.sendFromUnit(row.second), row.first);
        QVERIFY2(fixture::sameState(fixture::snapshot(), before), row.first);
        QVERIFY2(log.isEmpty(),
                 qPrintable(QString("%1: %2").arg(row.first, QString(log.names().join(' ')))));
    }
    // Nothing was switched on after the wait either (the second drain starts after it). The
    // drain's identity query must not link the unit anew.
    rig.dispatcher().setConnectingUnit(nullptr);
    QVERIFY(rig.drain());
    QVERIFY(rig.nothingSentSince(0));
    QVERIFY(log.isEmpty());
    QCOMPARE(AllData::CurrentAddress, SpineRig::UnitAddress);
}

// Every length short of each block, handed to the dispatch directly (the sanitizer build
// catches any read past the payload): nothing changes.
void TestReplyDispatch::everyShortLength()
{
    fixture::restore(seededState(12));
    AllData::CurrentAddress = SpineRig::UnitAddress;
    ChangePath path;
    ReplyDispatcher dispatcher(path);
    SignalLog log(&dispatcher);
    SignalLog pathLog(&path);
    const DeviceState before = fixture::snapshot();
    const struct
    {
        const char *head;
        int full;
    } blocks[] = {
        {"F2 00", AllData::FullStateSize},
        {"F2 F5", AllData::MeterBlockSize},
        {"F2 BF 04 01", int(sizeof(FxParamData))},
        {"D1", 12},
    };
    for (const auto &b : blocks) {
        const QByteArray full = hex(b.head) + QByteArray(b.full, '\x5A');
        for (int n = full.size() - 1; n > 0; --n)
            dispatcher.onReadyRead(SpineRig::UnitAddress, full.left(n));
    }
    AllData::CurrentAddress.clear();
    QVERIFY(fixture::sameState(fixture::snapshot(), before));
    QVERIFY(log.isEmpty());
    QVERIFY(pathLog.isEmpty());
}

// Each meter byte into its channel and side; a byte above 127 is a negative level.
void TestReplyDispatch::meterTable()
{
    SpineRig rig;
    QVERIFY(rig.link());
    for (auto &level : AllData::MeterLevel)
        level[0] = level[1] = 99;
    QByteArray block = counting(AllData::MeterBlockSize, 1);
    block[5] = char(0xFF);
    block[31] = char(0x80);
    SignalLog log(&rig.dispatcher());
    QVERIFY(rig.sendFromUnit(hex("F2 F5") + block));
    QCOMPARE(log.names(), QByteArrayList{"sigUpdateMeters"});

    // flat channel, left byte, right byte (-1: a mono channel keeps its right level)
    const int table[][3] = {
        {16, 16, 17}, {17, 18, 19}, {18, 20, 21}, {19, 22, 23}, {26, 30, 31},
    };
    auto level = [&](int byte) { return int(qint8(block.at(byte))); };
    for (int n = 0; n < 16; ++n) {
        QCOMPARE(AllData::MeterLevel[n][0], level(n));
        QCOMPARE(AllData::MeterLevel[n][1], 99);
    }
    for (const auto &row : table) {
        QCOMPARE(AllData::MeterLevel[row[0]][0], level(row[1]));
        QCOMPARE(AllData::MeterLevel[row[0]][1], level(row[2]));
    }
    for (int n = 20; n < 26; ++n) {
        QCOMPARE(AllData::MeterLevel[n][0], level(24 + n - 20));
        QCOMPARE(AllData::MeterLevel[n][1], 99);
    }
    QCOMPARE(AllData::MeterLevel[5][0], -1);
    QCOMPARE(AllData::MeterLevel[26][1], -128);

    // The unit's own meter reports arrive the same way.
    rig.unit().setMeterRate(50);
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigUpdateMeters") >= 3; }, 2000));
}

// An effect block stores the return's effect; the effect strip always hears of it, the editor
// only while it is shown; nothing goes back to the unit.
void TestReplyDispatch::effectBlocks()
{
    SpineRig rig;
    QVERIFY(rig.link());
    bool editorShown = false;
    rig.dispatcher().setEffectEditorShown([&] { return editorShown; });
    SignalLog log(&rig.dispatcher());
    rig.payloads().clear();
    const QByteArray fx1 = counting(47, 0x20), fx2 = counting(47, 0x50);
    const ChData before19 = AllData::AllChData[19];

    QVERIFY(rig.sendFromUnit(hex("F2 BF 04 00") + fx1 + hex("EE EE")));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&AllData::AllChData[18].FxParam), 47), fx1);
    QCOMPARE(memcmp(&AllData::AllChData[19], &before19, sizeof before19), 0);
    QCOMPARE(log.names(), QByteArrayList{"sigHomeMessage"});
    MessageCtl m = log.last("sigHomeMessage").at(0).value<MessageCtl>();
    QCOMPARE(int(m.type), int(MT_FX));
    QCOMPARE(int(m.chType), int(CH_FX));
    QCOMPARE(int(m.chIndex), 0);

    log.clear();
    editorShown = true;
    QVERIFY(rig.sendFromUnit(hex("F2 BF 04 01") + fx2));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&AllData::AllChData[19].FxParam), 47), fx2);
    QCOMPARE(log.names(), (QByteArrayList{"sigRefreshEffectEditor", "sigHomeMessage"}));
    QCOMPARE(int(log.last("sigHomeMessage").at(0).value<MessageCtl>().chIndex), 1);

    // The unit's own report, after an effect mode recall on FX2.
    AllData::AllChData[19].FxParam.Preset = 9;
    rig.changePath().onMessageHandle([] {
        MessageCtl recall;
        recall.type = MT_FX_RECALL;
        recall.chType = CH_FX;
        recall.chIndex = 1;
        recall.value = 1;
        return recall;
    }());
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigHomeMessage") == 2; }, 2000));
    const FxParamData unitFx = rig.unit().snapshot().AllChData[19].FxParam;
    QCOMPARE(memcmp(&AllData::AllChData[19].FxParam, &unitFx, sizeof unitFx), 0);
    QCOMPARE(int(unitFx.Preset), 9);
    QCOMPARE(rig.payloads().payloads(), QList<QByteArray>{hex("BF 01 01 04 01 09")});
}

void TestReplyDispatch::charge()
{
    SpineRig rig;
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    const struct
    {
        const char *payload;
        int state;
        const char *text;
    } rows[] = {
        {"D0 7F", 127, "充电开"}, {"D0 00", 0, "充电关"}, {"D0", 0, "充电关"},
        {"D0 FF", -1, "充电开"},  {"D0", -1, "充电开"},
    };
    for (const auto &row : rows) {
        log.clear();
        QVERIFY(rig.sendFromUnit(hex(row.payload)));
        QCOMPARE(AllData::ChargeState, row.state);
        QCOMPARE(log.names(), QByteArrayList{"sigChargeText"});
        QCOMPARE(log.last("sigChargeText").at(0).toString(), QString(row.text));
    }
}

void TestReplyDispatch::networkSettings()
{
    SpineRig rig;
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    QVERIFY(rig.sendFromUnit(hex("D1 C0 A8 01 58 FF FF FF 00 C0 A8 01 01")));
    QCOMPARE(AllData::DeviceIp, QString("192.168.1.88"));
    QCOMPARE(AllData::NetMask, QString("255.255.255.0"));
    QCOMPARE(AllData::Gateway, QString("192.168.1.1"));
    QCOMPARE(
        log.last("sigSetNetworkValues"),
        (QVariantList{QString("192.168.1.88"), QString("255.255.255.0"), QString("192.168.1.1")}));
    // More than twelve bytes: the first twelve count.
    QVERIFY(rig.sendFromUnit(hex("D1 7F 00 00 02 FF 00 00 00 7F 00 00 01 99")));
    QCOMPARE(AllData::DeviceIp, QString("127.0.0.2"));
    QCOMPARE(AllData::NetMask, QString("255.0.0.0"));
    QCOMPARE(AllData::Gateway, QString("127.0.0.1"));
}

// Update reports of the unit: the busy texts and times, meters held off during a DSP update,
// the state read again when an update is done.
void TestReplyDispatch::deviceStatus()
{
    SpineRig rig;
    rig.dispatcher().setMetersOnDelayMs(20);
    QVERIFY(rig.link());
    SignalLog log(&rig.dispatcher());
    rig.payloads().clear();

    rig.unit().sendDeviceStatus(0x00, 0x7E);
    QVERIFY(QTest::qWaitFor([&] { return !log.isEmpty(); }, 2000));
    QCOMPARE(log.names(), QByteArrayList{"sigShowBusy"});
    QCOMPARE(log.last("sigShowBusy"), (QVariantList{8000, QString("正在更新DSP")}));
    QVERIFY(rig.dispatcher().dspUpdating());
    // A state read meanwhile switches no meters on.
    rig.changePath().sendCommand(MT_QUERY, 0xF2, 0x00);
    QVERIFY(QTest::qWaitFor([&] { return log.count("sigConnectActionEnabled") == 1; }, 2000));
    QVERIFY(rig.nothingSentSince(1));
    QCOMPARE(rig.payloads().payloads(), QList<QByteArray>{hex("FF F2 00")});

    log.clear();
    rig.payloads().clear();
    rig.unit().sendDeviceStatus(0x00, 0x7F);
    QVERIFY(rig.payloads().waitFor(hex("FF F2 00")));
    QVERIFY(!rig.dispatcher().dspUpdating());
    QVERIFY(rig.payloads().waitFor(hex("F5 7F")));
    QCOMPARE(rig.payloads().payloads(), (QList<QByteArray>{hex("FF F2 00"), hex("F5 7F")}));
    QCOMPARE(log.count("sigRefreshAll"), 1);

    log.clear();
    rig.payloads().clear();
    rig.unit().sendDeviceStatus(0xF2, 0x7E);
    QVERIFY(QTest::qWaitFor([&] { return !log.isEmpty(); }, 2000));
    QCOMPARE(log.last("sigShowBusy"), (QVariantList{20000, QString("正在更新数据")}));
    QVERIFY(!rig.dispatcher().dspUpdating());
    rig.unit().sendDeviceStatus(0xF2, 0x7F);
    QVERIFY(rig.payloads().waitFor(hex("FF F2 00")));
    QVERIFY(rig.payloads().waitFor(hex("F5 7F")));
    QCOMPARE(rig.writeTimeouts(), 0);
}

// A second unit at 127.0.0.3 that the link has talked to answers the identity query, sends
// its state, its meters, its network settings and its reports: none of it reaches the model.
void TestReplyDispatch::otherUnitsChangeNothing()
{
    SpineRig rig;
    QVERIFY(rig.link());
    rig.dispatcher().setMetersOnDelayMs(0);
    auto other = startUnit("127.0.0.3", seededState(77));
    QVERIFY(other);
    const DeviceState before = fixture::snapshot();
    SignalLog log(&rig.dispatcher());
    rig.payloads().clear();
    const QString address = QStringLiteral("127.0.0.3");
    const int first = rig.delivered().size();

    rig.changePath().sendCommandTo(address, MT_QUERY, 0xF7);
    rig.changePath().sendCommandTo(address, MT_QUERY, 0xF2, 0x00);
    rig.changePath().sendCommandTo(address, MT_QUERY, 0xF2, 0xD1);
    rig.changePath().sendCommandTo(address, MT_QUERY, 0xD0);
    rig.changePath().sendCommandTo(address, MT_METER, 0x7F);
    QVERIFY(rig.waitDelivered(address, hex("F7 00 00"), 2000, first));
    QVERIFY(QTest::qWaitFor(
        [&] {
            int meters = 0;
            for (int i = first; i < rig.delivered().size(); ++i)
                meters += rig.delivered().at(i).payload.startsWith(hex("F2 F5"));
            return meters >= 3;
        },
        2000));
    other->sendDeviceStatus(0x00, 0x7F);
    QVERIFY(rig.waitDelivered(address, hex("F1 00 7F"), 2000, first));

    QCOMPARE(AllData::CurrentAddress, SpineRig::UnitAddress);
    QVERIFY(fixture::sameState(fixture::snapshot(), before));
    QVERIFY2(log.isEmpty(), log.names().join(' ').constData());
    QVERIFY(rig.drain());
    QVERIFY(rig.nothingSentSince(0));
    QVERIFY(log.isEmpty());
}

QTEST_MAIN(TestReplyDispatch)
#include "tst_replydispatch.moc"
