// Record layouts (a file format), the statics' initial values and the start-up
// defaults.
#include "share/alldata.h"

#include <QtTest>
#include <cstring>

namespace {

// Expected EqFreq values for the 15 bands: steps of 80 from 50 up to 530, then steps of 100 up to
// 1330. Both startup tests compare against this table, so a changed default has to be changed here
// too.
const int bandFreqs[15] = {50,  130, 210, 290,  370,  450,  530, 630,
                           730, 830, 930, 1030, 1130, 1230, 1330};

// Fills every byte of the model's records with a position-dependent pattern, so a write to
// a wrong offset shows.
void fillPattern()
{
    auto *ch = reinterpret_cast<unsigned char *>(AllData::AllChData);
    // The i >> 8 term is needed because the low byte of i * 7 repeats after 256 steps. Byte 0 gets
    // 0x5A, and byte 256 would get it again but becomes 0x5B, so data shifted by 256 bytes still
    // shows.
    for (size_t i = 0; i < sizeof(AllData::AllChData); ++i)
        ch[i] = static_cast<unsigned char>(0x5A ^ (i * 7) ^ (i >> 8));
    auto *dca = reinterpret_cast<unsigned char *>(AllData::DCA);
    for (size_t i = 0; i < sizeof(AllData::DCA); ++i)
        dca[i] = static_cast<unsigned char>(0xC3 ^ (i * 13));
    // Each array has its own base plus the index, so a wrong value tells where it came from: 4005
    // is MeterLevel[5][1]. Link and MaxVol also start away from their defaults 200 and 250, so the
    // test can see them replaced.
    for (int n = 0; n < AllData::LinkCount; ++n)
        AllData::Link[n] = 1000 + n;
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        AllData::MaxVol[n] = 2000 + n;
        AllData::MeterLevel[n][0] = 3000 + n;
        AllData::MeterLevel[n][1] = 4000 + n;
    }
}

} // namespace

// Works directly on AllData's static members. Qt Test runs the private slots in the order they are
// declared, and no init or cleanup slot resets the model between them, so each test starts from
// what the one before it left.
class TstModel : public QObject
{
    Q_OBJECT
private slots:
    // Must run first: nothing may have touched the model yet.
    void initialValues();

    void recordSizes();
    void fieldOffsets_data();
    void fieldOffsets();
    void multiByteFieldsLittleEndian();
    void metaObject();

    // The order of these matters too: startupDefaults expects DCA to be still zero, and
    // startupDefaultsTouchOnlyTheirFields leaves its pattern there.
    void startupDefaults();
    void startupDefaultsTouchOnlyTheirFields();
    void startupDefaultsIdempotent();
};

// Reads the model before applyStartupDefaults has run, so these are the values of the static
// definitions and not the defaults: Link is 0 here and 200 afterwards.
void TstModel::initialValues()
{
    const auto *ch = reinterpret_cast<const unsigned char *>(AllData::AllChData);
    for (size_t i = 0; i < sizeof(AllData::AllChData); ++i)
        QVERIFY2(ch[i] == 0, qPrintable(QStringLiteral("channel byte %1").arg(i)));
    const auto *dca = reinterpret_cast<const unsigned char *>(AllData::DCA);
    for (size_t i = 0; i < sizeof(AllData::DCA); ++i)
        QCOMPARE(int(dca[i]), 0);
    for (int n = 0; n < AllData::LinkCount; ++n)
        QCOMPARE(AllData::Link[n], 0);
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        QCOMPARE(AllData::MaxVol[n], 0);
        QCOMPARE(AllData::MeterLevel[n][0], 0);
        QCOMPARE(AllData::MeterLevel[n][1], 0);
    }
    QCOMPARE(AllData::CurrentMode, 0);
    QCOMPARE(AllData::ChargeState, 0);
    QCOMPARE(AllData::FxSaveSlot, 0);
    QCOMPARE(int(AllData::FrameSeq), 0);
    QCOMPARE(AllData::DeviceIp, QStringLiteral("192.168.1.88"));
    QCOMPARE(AllData::NetMask, QStringLiteral("255.255.255.0"));
    QCOMPARE(AllData::Gateway, QStringLiteral("192.168.1.1"));
    QVERIFY(AllData::SoftwareVersion.isEmpty());
    QVERIFY(AllData::ModelName.isEmpty());
    QVERIFY(AllData::ReleaseDate.isEmpty());
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QVERIFY(AllData::NetAddress.isEmpty());
    QVERIFY(AllData::IpParts.isEmpty());
    QVERIFY(AllData::CopyTargets.isEmpty());
}

void TstModel::recordSizes()
{
    // The sizes follow from each other: FxParam at 361 plus its 47 bytes gives 408, 27 records of
    // 408 bytes give 11016, and 4 of 54 give 216.
    QCOMPARE(sizeof(ChData), size_t(408));
    QCOMPARE(sizeof(FxParamData), size_t(47));
    QCOMPARE(sizeof(DcaData), size_t(54));
    QCOMPARE(sizeof(AllData::AllChData), size_t(11016));
    QCOMPARE(sizeof(AllData::DCA), size_t(216));
    QCOMPARE(offsetof(ChData, FxParam), size_t(361));
    QCOMPARE(offsetof(ChData, FxParam) + sizeof(FxParamData) - 1, size_t(407));
    // Alignment 1 means the structs are packed. Without that the compiler would move LowCutFreq
    // from offset 93 to a multiple of 4, and the records would no longer match the file format.
    QCOMPARE(alignof(ChData), size_t(1));
    QCOMPARE(alignof(DcaData), size_t(1));
    QCOMPARE(int(AllData::ChannelCount), 27);
    QCOMPARE(int(AllData::DcaCount), 4);
    QCOMPARE(int(AllData::LinkCount), 16);
    QCOMPARE(int(AllData::NotLinked), 200);
    QCOMPARE(sizeof(AllData::MaxVol) / sizeof(int), size_t(27));
    QCOMPARE(sizeof(AllData::MeterLevel) / sizeof(int), size_t(54));
    QCOMPARE(sizeof(AllData::FrameSeq), size_t(1));
}

void TstModel::fieldOffsets_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("expectedOffset");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expectedSize");
// Turns the names into the row label, such as "ChData::Vol", and takes offset and size from the
// struct itself, so a renamed or removed field stops the build. The last two arguments are the
// expected numbers, written by hand.
#define ROW(R, F, off, sz)                                                                         \
    QTest::newRow(#R "::" #F) << int(offsetof(R, F)) << (off) << int(sizeof(R::F)) << (sz)
    // The rows follow the record without gaps: each offset plus its size gives the next offset.
    // EqFreq at 201 with 60 bytes ends where reserved261 begins. Keep this when splitting a
    // reserved range.
    ROW(ChData, Vol, 0, 1);
    ROW(ChData, Mute, 1, 1);
    ROW(ChData, reserved2, 2, 1);
    ROW(ChData, Gain, 3, 1);
    ROW(ChData, MF, 4, 1);
    ROW(ChData, Phantom48V, 5, 1);
    ROW(ChData, Phase, 6, 1);
    ROW(ChData, reserved7, 7, 1);
    ROW(ChData, Balance, 8, 1);
    ROW(ChData, Delay, 9, 2);
    ROW(ChData, DelayR, 11, 2);
    ROW(ChData, GateThreshold, 13, 1);
    ROW(ChData, GateAttack, 14, 1);
    ROW(ChData, GateHold, 15, 1);
    ROW(ChData, GateRelease, 16, 1);
    ROW(ChData, GateOn, 17, 1);
    ROW(ChData, CompThreshold, 18, 1);
    ROW(ChData, CompRatio, 19, 1);
    ROW(ChData, CompAttack, 20, 1);
    ROW(ChData, CompRelease, 21, 1);
    ROW(ChData, CompOn, 22, 1);
    ROW(ChData, CompParam6, 23, 1);
    ROW(ChData, CompParam7, 24, 1);
    ROW(ChData, reserved25, 25, 1);
    ROW(ChData, BassOn, 26, 1);
    ROW(ChData, BassParam, 27, 2);
    ROW(ChData, FxSend, 29, 2);
    ROW(ChData, reserved31, 31, 2);
    ROW(ChData, AuxSend, 33, 6);
    ROW(ChData, reserved39, 39, 6);
    ROW(ChData, AuxSendPre, 45, 6);
    ROW(ChData, reserved51, 51, 6);
    ROW(ChData, ToL, 57, 1);
    ROW(ChData, ToR, 58, 1);
    ROW(ChData, Pan, 59, 1);
    ROW(ChData, OtgSend, 60, 1);
    ROW(ChData, reserved61, 61, 32);
    ROW(ChData, LowCutFreq, 93, 4);
    ROW(ChData, LowCutType, 97, 1);
    ROW(ChData, reserved98, 98, 3);
    ROW(ChData, HighCutFreq, 101, 4);
    ROW(ChData, HighCutType, 105, 1);
    ROW(ChData, EqOn, 106, 1);
    ROW(ChData, EqGain, 107, 30);
    ROW(ChData, reserved137, 137, 32);
    ROW(ChData, EqQ, 169, 15);
    ROW(ChData, reserved184, 184, 17);
    ROW(ChData, EqFreq, 201, 60);
    ROW(ChData, reserved261, 261, 64);
    ROW(ChData, EqType, 325, 15);
    ROW(ChData, reserved340, 340, 21);
    ROW(ChData, FxParam, 361, 47);
    // These offsets count from the start of FxParamData. Add 361 for the place in a channel
    // record: Mode lies at 362.
    ROW(FxParamData, Preset, 0, 1);
    ROW(FxParamData, Mode, 1, 5);
    ROW(FxParamData, WahWah, 6, 5);
    ROW(FxParamData, Distortion, 11, 9);
    ROW(FxParamData, PitchShift, 20, 6);
    ROW(FxParamData, ReverbDelay, 26, 12);
    ROW(FxParamData, ModeFx, 38, 9);
    ROW(DcaData, Mute, 0, 1);
    ROW(DcaData, Vol, 1, 1);
    ROW(DcaData, Group, 2, 27);
    ROW(DcaData, reserved29, 29, 25);
#undef ROW
}

void TstModel::fieldOffsets()
{
    QFETCH(int, offset);
    QFETCH(int, expectedOffset);
    QFETCH(int, size);
    QFETCH(int, expectedSize);
    QCOMPARE(offset, expectedOffset);
    // The size needs its own check: for the last field of a record no later offset would show that
    // it had changed.
    QCOMPARE(size, expectedSize);
}

void TstModel::multiByteFieldsLittleEndian()
{
    // Signedness is part of the record layout.
    static_assert(std::is_signed<decltype(ChData::LowCutFreq)>::value, "LowCutFreq signed");
    // remove_extent takes the element type out of the array type. is_signed is false for an array,
    // whatever it holds.
    static_assert(std::is_signed<std::remove_extent<decltype(ChData::EqFreq)>::type>::value,
                  "EqFreq signed");
    static_assert(std::is_unsigned<std::remove_extent<decltype(ChData::EqGain)>::type>::value,
                  "EqGain unsigned");
    static_assert(std::is_unsigned<decltype(ChData::Delay)>::value, "Delay unsigned");

    ChData rec;
    std::memset(&rec, 0, sizeof rec);
    rec.Delay = 0x1234;
    rec.EqGain[1] = 0xABCD;
    // Element 14 starts at 201 + 14 * 4 = 257, the same place as 201 + 56 below.
    rec.EqFreq[14] = 20000; // 0x00004E20
    // -2 is 0xFFFFFFFE in four bytes, so the lowest byte, at 101, is 0xFE and the highest, at 104,
    // is 0xFF.
    rec.HighCutFreq = -2;
    const auto *b = reinterpret_cast<const unsigned char *>(&rec);
    QCOMPARE(int(b[9]), 0x34);
    QCOMPARE(int(b[10]), 0x12);
    QCOMPARE(int(b[107 + 2]), 0xCD);
    QCOMPARE(int(b[107 + 3]), 0xAB);
    QCOMPARE(int(b[201 + 56]), 0x20);
    QCOMPARE(int(b[201 + 57]), 0x4E);
    QCOMPARE(int(b[201 + 58]), 0x00);
    QCOMPARE(int(b[201 + 59]), 0x00);
    QCOMPARE(int(b[101]), 0xFE);
    QCOMPARE(int(b[104]), 0xFF);
    // Consecutive records in the model are exactly 408 bytes apart.
    const auto *first = reinterpret_cast<const unsigned char *>(&AllData::AllChData[0]);
    const auto *second = reinterpret_cast<const unsigned char *>(&AllData::AllChData[1]);
    QCOMPARE(int(second - first), 408);
}

void TstModel::metaObject()
{
    const QMetaObject &mo = AllData::staticMetaObject;
    QCOMPARE(QByteArray(mo.className()), QByteArray("AllData"));
    QCOMPARE(mo.superClass(), &QObject::staticMetaObject);
    // Both counts include what is inherited, so equal numbers mean that AllData adds no signals,
    // slots or properties of its own.
    QCOMPARE(mo.methodCount(), QObject::staticMetaObject.methodCount());
    QCOMPARE(mo.propertyCount(), QObject::staticMetaObject.propertyCount());
    AllData instance;
    QVERIFY(instance.qt_metacast("AllData") == &instance);
}

void TstModel::startupDefaults()
{
    AllData::applyStartupDefaults();
    for (int n = 0; n < AllData::LinkCount; ++n)
        QCOMPARE(AllData::Link[n], 200);
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        const ChData &c = AllData::AllChData[n];
        QCOMPARE(int(c.Vol), 0);
        QCOMPARE(int(c.Mute), 127);
        QCOMPARE(int(c.reserved2), 127);
        QCOMPARE(int(c.Phase), 0);
        QCOMPARE(int(c.CompOn), 0);
        QCOMPARE(int(c.Balance), 100);
        QCOMPARE(int(c.ToL), 0);
        QCOMPARE(int(c.ToR), 0);
        QCOMPARE(int(c.Pan), 100);
        QCOMPARE(int(c.EqOn), 0);
        QCOMPARE(c.LowCutFreq, 20);
        QCOMPARE(c.HighCutFreq, 20000);
        for (int k = 0; k < 15; ++k) {
            QCOMPARE(int(c.EqGain[k]), 180);
            // Ties the stored number to its meaning: 180 is the gain that gainToDb turns into 0
            // dB, so the bands start flat.
            QCOMPARE(AllData::gainToDb(c.EqGain[k]), 0.0f);
            QCOMPARE(int(c.EqQ[k]), 3);
            QCOMPARE(int(c.EqType[k]), 0);
            QCOMPARE(c.EqFreq[k], bandFreqs[k]);
        }
        QCOMPARE(AllData::MaxVol[n], 250);
        // Records 18 and 19 are set to preset 1. The 0 in the others is the initial value left in
        // place, not a write: the pattern test below expects their byte 361 unchanged.
        QCOMPARE(int(c.FxParam.Preset), (n == 18 || n == 19) ? 1 : 0);
        // Shown as position 0 with mute on: "- ∞".
        QCOMPARE(AllData::dbTextToFader(QStringLiteral("- ∞")), int(c.Vol));
    }
    const auto *dca = reinterpret_cast<const unsigned char *>(AllData::DCA);
    for (size_t i = 0; i < sizeof(AllData::DCA); ++i)
        QCOMPARE(int(dca[i]), 0);
    // The defaults do not touch the strings.
    QCOMPARE(AllData::DeviceIp, QStringLiteral("192.168.1.88"));
    QVERIFY(AllData::ModelName.isEmpty());
}

void TstModel::startupDefaultsTouchOnlyTheirFields()
{
    fillPattern();
    // Starts as a copy of the pattern, and the loop below overwrites just the bytes the defaults
    // may change. A stray write elsewhere in a record then differs from this copy.
    ChData expected[AllData::ChannelCount];
    std::memcpy(expected, AllData::AllChData, sizeof expected);
    DcaData expectedDca[AllData::DcaCount];
    std::memcpy(expectedDca, AllData::DCA, sizeof expectedDca);
    AllData::CurrentMode = 9;
    AllData::ChargeState = 127;
    AllData::FxSaveSlot = 23;

    // The expected result, written byte by byte at the record offsets.
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        // Uses numeric offsets instead of field names, so a field that moves in the struct can't
        // move the expectation along with the result.
        auto *b = reinterpret_cast<unsigned char *>(&expected[n]);
        auto put8 = [b](int off, int v) { b[off] = static_cast<unsigned char>(v); };
        // Stores the low byte first: 20000 is 0x4E20, so offset 101 gets 0x20, 102 gets 0x4E and
        // the next two get 0.
        auto putLe = [b](int off, int bytes, qint64 v) {
            for (int i = 0; i < bytes; ++i)
                b[off + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        put8(0, 0);
        put8(1, 127);
        put8(2, 127);
        put8(6, 0);
        put8(22, 0);
        put8(8, 100);
        put8(57, 0);
        put8(58, 0);
        put8(59, 100);
        put8(106, 0);
        putLe(93, 4, 20);
        putLe(101, 4, 20000);
        for (int k = 0; k < 15; ++k) {
            putLe(107 + 2 * k, 2, 180);
            put8(169 + k, 3);
            put8(325 + k, 0);
            putLe(201 + 4 * k, 4, bandFreqs[k]);
        }
        if (n == 18 || n == 19)
            put8(361, 1);
    }

    AllData::applyStartupDefaults();

    const auto *got = reinterpret_cast<const unsigned char *>(AllData::AllChData);
    const auto *want = reinterpret_cast<const unsigned char *>(expected);
    // Stops at the first difference and splits the index into record and byte: 7705 is record 18,
    // byte 361.
    for (size_t i = 0; i < sizeof expected; ++i)
        QVERIFY2(got[i] == want[i],
                 qPrintable(QStringLiteral("record %1 byte %2").arg(i / 408).arg(i % 408)));
    QVERIFY(std::memcmp(AllData::DCA, expectedDca, sizeof expectedDca) == 0);
    for (int n = 0; n < AllData::LinkCount; ++n)
        QCOMPARE(AllData::Link[n], 200);
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        QCOMPARE(AllData::MaxVol[n], 250);
        QCOMPARE(AllData::MeterLevel[n][0], 3000 + n);
        QCOMPARE(AllData::MeterLevel[n][1], 4000 + n);
    }
    QCOMPARE(AllData::CurrentMode, 9);
    QCOMPARE(AllData::ChargeState, 127);
    QCOMPARE(AllData::FxSaveSlot, 23);
}

void TstModel::startupDefaultsIdempotent()
{
    AllData::applyStartupDefaults();
    // This constructor copies the bytes. That is needed because the second call writes to the same
    // memory.
    QByteArray once(reinterpret_cast<const char *>(AllData::AllChData), sizeof(AllData::AllChData));
    AllData::applyStartupDefaults();
    QByteArray twice(reinterpret_cast<const char *>(AllData::AllChData),
                     sizeof(AllData::AllChData));
    QCOMPARE(twice, once);
}

QTEST_GUILESS_MAIN(TstModel)
#include "tst_model.moc"
