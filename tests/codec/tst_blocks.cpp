// State blocks, checked against a reference written from the block tables with the record
// layout's own offsets (not the codec's field names), so layout and codec are checked together.
#include "codecfixture.h"

#include <QtTest>
#include <vector>

using fixture::hex;
using fixture::pat;

namespace {

// b: bytes as stored; w: 16-bit field; f: 32-bit frequency (low byte, value / 256); t: twice.
struct Item
{
    // Counted in bytes from the start of a ChData record. Array elements follow at a stride of 1
    // for b, 2 for w and 4 for f.
    int offset;
    // Number of elements, not of bytes: {107, 15, 'w'} covers record bytes 107 to 136.
    int count;
    char wire;
};
using Items = std::vector<Item>;

// The order is that of the wire, not of memory: record byte 5 goes out second and byte 3 third.
// One channel takes 132 bytes, ending with the two copies of byte 60.
const Items kChannel = {
    {0, 1, 'b'},   {5, 1, 'b'},   {3, 1, 'b'},    {6, 1, 'b'},    {93, 1, 'f'},   {101, 1, 'f'},
    {97, 1, 'b'},  {105, 1, 'b'}, {107, 15, 'w'}, {169, 15, 'b'}, {201, 15, 'f'}, {325, 15, 'b'},
    {106, 1, 'b'}, {13, 5, 'b'},  {18, 5, 'b'},   {1, 1, 'b'},    {4, 1, 'b'},    {59, 1, 'b'},
    {29, 2, 'b'},  {45, 6, 'b'},  {33, 6, 'b'},   {57, 1, 'b'},   {58, 1, 'b'},   {60, 1, 't'}};
// Kept apart from kChannel because the full state appends these three bytes to each input, while
// the single channel block stops before them.
const Items kBass = {{26, 3, 'b'}};
// Five bands instead of fifteen, so a record takes 67 bytes and the two of them 134, which moves
// the next section from 2160 to 2294.
const Items kDigital = {{0, 1, 'b'},   {6, 1, 'b'},   {93, 1, 'f'},  {101, 1, 'f'}, {97, 1, 'b'},
                        {105, 1, 'b'}, {107, 5, 'w'}, {169, 5, 'b'}, {201, 5, 'f'}, {325, 5, 'b'},
                        {106, 1, 'b'}, {13, 5, 'b'},  {18, 5, 'b'},  {1, 1, 'b'},   {59, 1, 'b'},
                        {45, 6, 'b'},  {33, 6, 'b'},  {57, 1, 'b'},  {58, 1, 'b'},  {60, 1, 't'}};
const Items kFxReturn = {{0, 1, 'b'},   {6, 1, 'b'},   {93, 1, 'f'},  {101, 1, 'f'},
                         {97, 1, 'b'},  {105, 1, 'b'}, {107, 5, 'w'}, {169, 5, 'b'},
                         {201, 5, 'f'}, {106, 1, 'b'}, {1, 1, 'b'},   {45, 6, 'b'},
                         {33, 6, 'b'},  {57, 1, 'b'},  {58, 1, 'b'},  {60, 1, 't'}};
// A second pass over records 18 and 19: both returns are written first (2 * 51 bytes), then both
// parameter sets (2 * 43 bytes). The preset is not here, as it travels near the end of the block.
const Items kFxParam = {{365, 2, 'b'}, {367, 5, 'b'},  {372, 9, 'b'},
                        {381, 6, 'b'}, {387, 12, 'b'}, {399, 9, 'b'}};
const Items kAux = {{0, 1, 'b'},    {9, 1, 'w'},   {6, 1, 'b'},    {93, 1, 'f'},   {101, 1, 'f'},
                    {97, 1, 'b'},   {105, 1, 'b'}, {107, 15, 'w'}, {169, 15, 'b'}, {201, 15, 'f'},
                    {325, 15, 'b'}, {106, 1, 'b'}, {18, 5, 'b'},   {1, 1, 'b'},    {26, 3, 'b'}};
const Items kMain = {{0, 1, 'b'},    {9, 1, 'w'},    {11, 1, 'w'},  {6, 1, 'b'},    {93, 1, 'f'},
                     {101, 1, 'f'},  {97, 1, 'b'},   {105, 1, 'b'}, {107, 15, 'w'}, {169, 15, 'b'},
                     {201, 15, 'f'}, {325, 15, 'b'}, {106, 1, 'b'}, {18, 5, 'b'},   {1, 1, 'b'},
                     {26, 3, 'b'},   {8, 1, 'b'}};

// A run of consecutive records that share one item list. A record may occur in more than one
// section.
struct Section
{
    int first;
    int count;
    Items items;
    int startOffset; // where the section begins in the full state
};

// Sections are listed in wire order, which writing relies on. The start offsets are written as
// numbers rather than summed from the items, so a wrong item count shows up as a mismatch.
const std::vector<Section> &sections()
{
    static const std::vector<Section> all = [] {
        // 132 channel bytes plus 3 bass bytes give 135 per input, and 16 * 135 = 2160 is where the
        // next section starts.
        Items input = kChannel;
        input.insert(input.end(), kBass.begin(), kBass.end());
        return std::vector<Section>{{0, 16, input, 0},        {16, 2, kDigital, 2160},
                                    {18, 2, kFxReturn, 2294}, {18, 2, kFxParam, 2396},
                                    {20, 6, kAux, 2482},      {26, 1, kMain, 3142}};
    }();
    return all;
}

const quint8 *recBytes(const DeviceState &s, int n)
{
    return reinterpret_cast<const quint8 *>(&s.AllChData[n]);
}

// Appends one record in item order. Multi-byte values go out low byte first; w copies the two
// stored bytes, so it relies on a little-endian host.
void writeItems(QByteArray &out, const DeviceState &s, int n, const Items &items)
{
    const quint8 *rec = recBytes(s, n);
    for (const Item &it : items) {
        for (int k = 0; k < it.count; ++k) {
            switch (it.wire) {
            case 'b':
                out.append(char(rec[it.offset + k]));
                break;
            case 'w':
                out.append(char(rec[it.offset + 2 * k])).append(char(rec[it.offset + 2 * k + 1]));
                break;
            case 'f': {
                qint32 v;
                // Copied rather than read through a qint32 pointer, since offsets such as 93 are
                // not aligned for one.
                std::memcpy(&v, rec + it.offset + 4 * k, 4);
                // Only the low 16 bits survive: 70000 gives 0x70 and then 273 cut to 0x11. The
                // division rounds toward zero, so a negative value would not give the same high
                // byte as a shift.
                out.append(char(quint8(v))).append(char(quint8(v / 256)));
                break;
            }
            case 't':
                out.append(char(rec[it.offset])).append(char(rec[it.offset]));
                break;
            }
        }
    }
}

// Builds the whole block without calling the codec. A misplaced part returns a short message
// instead, whose length then fails the caller's size check.
QByteArray referenceFullState(const DeviceState &s)
{
    QByteArray out;
    for (const Section &sec : sections()) {
        if (out.size() != sec.startOffset)
            return QByteArray("section misplaced");
        for (int n = sec.first; n < sec.first + sec.count; ++n)
            writeItems(out, s, n, sec.items);
    }
    // Groups are written by column: four volumes, four mutes, then four member tables of 27 bytes.
    // The volumes start at 3255, so 4 + 4 + 108 bytes lead to 3371.
    for (const DcaData &g : s.DCA)
        out.append(char(g.Vol));
    for (const DcaData &g : s.DCA)
        out.append(char(g.Mute));
    for (const DcaData &g : s.DCA)
        out.append(reinterpret_cast<const char *>(g.Group), 27);
    if (out.size() != 3371)
        return QByteArray("link table misplaced");
    // Each partner is cut to one byte. The 16 links fill 3371 to 3386, then come two presets, the
    // mode and seven level limits, ending at 3397.
    for (int partner : s.Link)
        out.append(char(partner));
    out.append(char(s.AllChData[18].FxParam.Preset)).append(char(s.AllChData[19].FxParam.Preset));
    out.append(char(s.CurrentMode));
    for (int n = 20; n < 27; ++n)
        out.append(char(s.MaxVol[n]));
    return out;
}

// Record bytes that the full state writes back when it is read.
std::vector<std::vector<bool>> carriedMask()
{
    // Starts with nothing carried; sections then add to it, so records 18 and 19 collect the bytes
    // of both their sections.
    std::vector<std::vector<bool>> mask(27, std::vector<bool>(sizeof(ChData), false));
    for (const Section &sec : sections()) {
        for (int n = sec.first; n < sec.first + sec.count; ++n) {
            for (const Item &it : sec.items) {
                // Width in the record, not on the wire: a frequency marks all four bytes though
                // two are sent, because reading replaces the whole integer. Comparing through this
                // mask therefore needs frequencies from 0 to 65535.
                const int width = it.wire == 'w' ? 2 : it.wire == 'f' ? 4 : 1;
                // The doubled value has a single stored byte, so the second copy must not mark its
                // neighbour.
                const int span = it.wire == 't' ? 1 : it.count * width;
                for (int i = 0; i < span; ++i)
                    mask[n][it.offset + i] = true;
            }
        }
    }
    mask[18][361] = mask[19][361] = true; // presets, near the end of the block
    return mask;
}

} // namespace

class TstBlocks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test slot. The model behind AllData is shared by the whole
    // process, so values left by one test would otherwise reach the next.
    void init() { fixture::clearModel(); }

    void fullStateLayout();
    void startupModelRoundTrip();
    void randomRoundTripKeepsUncarried();
    void wireRules();
    void shortFullStateRefused();
    void stateOverloadsAgree();
    void channelBlock();
    void eqBlock();
    void eqBlockRead();
    void meterBlock();
    void randomAndTruncatedInput();
};

void TstBlocks::fullStateLayout()
{
    fixture::fillPattern();
    const DeviceState s = fixture::snapshot();
    const QByteArray block = AllData::fullState();
    QCOMPARE(block.size(), AllData::FullStateSize);
    const QByteArray expected = referenceFullState(s);
    QCOMPARE(expected.size(), AllData::FullStateSize);
    // Compared byte by byte so that a failure gives a position to look up in the tables: byte 544
    // is 4 * 135 + 4, the low byte of record 4's low cut.
    for (int i = 0; i < block.size(); ++i) {
        if (block[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("byte %1: %2, expected %3")
                                 .arg(i)
                                 .arg(quint8(block[i]), 2, 16, QLatin1Char('0'))
                                 .arg(quint8(expected[i]), 2, 16, QLatin1Char('0'))));
    }
}

void TstBlocks::startupModelRoundTrip()
{
    // The block is read back over the model it came from, so this checks that the defaults fit
    // their wire forms and that reading disturbs nothing else.
    AllData::applyStartupDefaults();
    const DeviceState before = fixture::snapshot();
    const QByteArray block = AllData::fullState();
    QCOMPARE(block.size(), 3397);
    QVERIFY(AllData::parseFullState(block));
    QVERIFY(fixture::sameState(before, fixture::snapshot()));
}

void TstBlocks::randomRoundTripKeepsUncarried()
{
    const auto mask = carriedMask();
    // A fixed seed makes a failing round repeatable.
    QRandomGenerator rng(20260216);
    for (int round = 0; round < 20; ++round) {
        DeviceState sent;
        DeviceState kept;
        fixture::fillRandom(sent, rng);
        fixture::fillRandom(kept, rng);
        fixture::restore(sent);
        const QByteArray block = AllData::fullState();
        // The model is replaced between writing and reading. Each byte afterwards must come from
        // one of two unrelated states, which shows both a field that was not read and one
        // overwritten by mistake.
        fixture::restore(kept);
        QVERIFY(AllData::parseFullState(block));
        const DeviceState got = fixture::snapshot();

        for (int n = 0; n < 27; ++n) {
            for (int i = 0; i < int(sizeof(ChData)); ++i) {
                const quint8 want = mask[n][i] ? recBytes(sent, n)[i] : recBytes(kept, n)[i];
                if (recBytes(got, n)[i] != want)
                    QFAIL(qPrintable(QStringLiteral("record %1 byte %2").arg(n).arg(i)));
            }
        }
        for (int g = 0; g < 4; ++g) {
            QCOMPARE(got.DCA[g].Vol, sent.DCA[g].Vol);
            QCOMPARE(got.DCA[g].Mute, sent.DCA[g].Mute);
            QVERIFY(std::memcmp(got.DCA[g].Group, sent.DCA[g].Group, 27) == 0);
            QVERIFY(std::memcmp(got.DCA[g].reserved29, kept.DCA[g].reserved29, 25) == 0);
        }
        for (int i = 0; i < 16; ++i)
            QCOMPARE(got.Link[i], sent.Link[i]);
        // Limits of records 20 to 26 are in the block; the lower ones must keep the receiver's
        // values.
        for (int n = 0; n < 27; ++n)
            QCOMPARE(got.MaxVol[n], n >= 20 ? sent.MaxVol[n] : kept.MaxVol[n]);
        QCOMPARE(got.CurrentMode, sent.CurrentMode);
        QCOMPARE(got.ChargeState, kept.ChargeState);
        QVERIFY(std::memcmp(got.MeterLevel, kept.MeterLevel, sizeof got.MeterLevel) == 0);

        // The same through the DeviceState forms.
        DeviceState other = kept;
        // Starts from the same kept state and must end equal to the result of the global forms,
        // uncarried fields included.
        QVERIFY(AllData::parseFullState(other, AllData::fullState(sent)));
        QVERIFY(fixture::sameState(other, got));
    }
}

void TstBlocks::wireRules()
{
    AllData::applyStartupDefaults();
    ChData &ch = AllData::AllChData[4];
    ch.OtgSend = 90;
    ch.LowCutFreq = 20000;
    ch.HighCutFreq = 70000;
    AllData::Link[3] = 200;
    AllData::MaxVol[22] = 250;
    QByteArray block = AllData::fullState();
    // Record 4 starts at 540. Its cut frequencies are at +4 and +6, and the doubled send at +130
    // and +131.
    const int at = 4 * 135;
    QCOMPARE(block.mid(at + 130, 2), hex({0x5A, 0x5A}));
    QCOMPARE(block.mid(at + 4, 4), hex({0x20, 0x4E, 0x70, 0x11}));

    block[at + 131] = 0; // only the first copy of the OTG send is read
    // Cleared so that the values checked below can only come from the block.
    ch.OtgSend = 0;
    AllData::Link[3] = 0;
    AllData::MaxVol[22] = 0;
    QVERIFY(AllData::parseFullState(block));
    QCOMPARE(int(ch.OtgSend), 90);
    QCOMPARE(ch.LowCutFreq, 20000);
    // 70000 is 0x11170; the wire keeps 0x1170, which is 4464.
    QCOMPARE(ch.HighCutFreq, 4464);
    // Values above 127 show that these bytes are read as unsigned: a signed read would give -56
    // here and -6 for the limit of 250.
    QCOMPARE(AllData::Link[3], 200);
    QCOMPARE(AllData::MaxVol[22], 250);
}

void TstBlocks::shortFullStateRefused()
{
    fixture::fillPattern();
    const QByteArray good = AllData::fullState();
    QRandomGenerator rng(7);
    DeviceState other;
    fixture::fillRandom(other, rng);
    // The model differs from the block, so even a partly applied short block would change it. One
    // comparison after the loop covers all the refused lengths.
    fixture::restore(other);
    const DeviceState before = fixture::snapshot();
    for (int len = 0; len < AllData::FullStateSize; ++len) {
        if (AllData::parseFullState(good.left(len)))
            QFAIL(qPrintable(QStringLiteral("accepted %1 bytes").arg(len)));
    }
    QVERIFY(fixture::sameState(before, fixture::snapshot()));
    QVERIFY(AllData::parseFullState(good + "extra")); // what follows the block is not read
    QCOMPARE(AllData::fullState(), good);
}

void TstBlocks::stateOverloadsAgree()
{
    QRandomGenerator rng(11);
    DeviceState s;
    fixture::fillRandom(s, rng);
    // The forms without a state argument work on the global model, so it must hold the same values
    // as s before the two are compared.
    fixture::restore(s);
    QCOMPARE(AllData::fullState(s), AllData::fullState());
    QCOMPARE(AllData::saveUserMode(s, 2), AllData::saveUserMode(2));
    QCOMPARE(AllData::channelBlock(s, 5), AllData::channelBlock(5));
    QCOMPARE(AllData::eqBlock(s, CH_FX, 1), AllData::eqBlock(CH_FX, 1));
}

void TstBlocks::channelBlock()
{
    fixture::fillPattern();
    const QByteArray full = AllData::fullState();
    for (int n = 0; n < 16; ++n) {
        const QByteArray block = AllData::channelBlock(n);
        QCOMPARE(block.size(), 132);
        // The stride is 135 but only 132 bytes are compared, as the full state puts the bass bytes
        // after each channel.
        QCOMPARE(block, full.mid(n * 135, 132));
    }
    QVERIFY(AllData::channelBlock(-1).isEmpty());
    // There are 27 records, so 27 is the first number past the end.
    QVERIFY(AllData::channelBlock(27).isEmpty());

    // A unit reading the block gets back every field it carries.
    const DeviceState sent = fixture::snapshot();
    DeviceState unit;
    QVERIFY(AllData::parseChannelBlock(unit, 6, AllData::channelBlock(6)));
    // Writing the block again from the unit compares just the carried fields; the rest of the unit
    // still has its initial values.
    QCOMPARE(AllData::channelBlock(unit, 6), AllData::channelBlock(sent, 6));
    QVERIFY(!AllData::parseChannelBlock(unit, 6, AllData::channelBlock(6).left(131)));
    QVERIFY(!AllData::parseChannelBlock(unit, 27, AllData::channelBlock(6)));
}

void TstBlocks::eqBlock()
{
    fixture::fillPattern();
    // Aux records start at 20, so index 1 is record 21.
    const int a2 = 21;
    QByteArray expected = hex({15, pat(a2, 106), pat(a2, 97), pat(a2, 105)});
    const int cuts[] = {fixture::lowCut(a2), fixture::highCut(a2)};
    for (int f : cuts)
        expected += hex({f & 0xFF, f >> 8});
    // Bands are interleaved here, six bytes each, whereas the full state sends one whole array
    // after another. With the 8 leading bytes that makes 8 + 15 * 6 = 98, or 8 + 5 * 6 = 38 for
    // five bands.
    for (int k = 0; k < 15; ++k) {
        const int f = fixture::bandFreq(a2, k);
        expected += hex({pat(a2, 325 + k), pat(a2, 107 + 2 * k), pat(a2, 108 + 2 * k),
                         pat(a2, 169 + k), f & 0xFF, f >> 8});
    }
    QCOMPARE(AllData::eqBlock(CH_AUX, 1).toHex(' '), expected.toHex(' '));

    QCOMPARE(AllData::eqBlock(CH_DIGITAL, 0).size(), 38);
    QCOMPARE(AllData::eqBlock(CH_DIGITAL, 0).at(0), char(5));
    QCOMPARE(AllData::eqBlock(CH_FX, 1).size(), 38);
    QCOMPARE(AllData::eqBlock(CH_INPUT, 15).size(), 98);
    QCOMPARE(AllData::eqBlock(CH_MAIN, 0).at(0), char(15));
    QVERIFY(AllData::eqBlock(CH_DCA, 0).isEmpty());
    QVERIFY(AllData::eqBlock(CH_OTG, 0).isEmpty());
    // Record 20 + 6 exists but belongs to the main, so the index has to be checked against the
    // kind's own count and not just the model's size.
    QVERIFY(AllData::eqBlock(CH_AUX, 6).isEmpty()); // index past the records
}

void TstBlocks::eqBlockRead()
{
    fixture::fillPattern();
    const DeviceState sent = fixture::snapshot();
    DeviceState unit;
    for (int kind : {int(CH_INPUT), int(CH_DIGITAL), int(CH_FX), int(CH_AUX), int(CH_MAIN)}) {
        const QByteArray block = AllData::eqBlock(kind, 0);
        QVERIFY(AllData::parseEqBlock(unit, kind, 0, block));
        QCOMPARE(AllData::eqBlock(unit, kind, 0), block);
    }
    // Band 5 of a 5-band channel is not carried.
    QCOMPARE(unit.AllChData[16].EqQ[5], quint8(0));
    // Index 4 is the last of the five bands, so the limit is tested from both sides.
    QCOMPARE(unit.AllChData[16].EqQ[4], sent.AllChData[16].EqQ[4]);

    const QByteArray aux = AllData::eqBlock(CH_AUX, 1);
    // One byte short of the 98 that fifteen bands need.
    QVERIFY(!AllData::parseEqBlock(unit, CH_AUX, 1, aux.left(97)));
    QVERIFY(!AllData::parseEqBlock(unit, CH_DIGITAL, 1, aux)); // band count is not 5
    QVERIFY(!AllData::parseEqBlock(unit, CH_DCA, 1, aux));
    QVERIFY(!AllData::parseEqBlock(unit, CH_AUX, 9, aux));
}

void TstBlocks::meterBlock()
{
    // 999 cannot come from a signed byte, so a value still there proves that the reader left that
    // side alone.
    for (auto &level : AllData::MeterLevel)
        level[0] = level[1] = 999;
    QByteArray block;
    for (int i = 0; i < 32; ++i)
        block.append(char(0x70 + i)); // 0x80 and above are negative levels
    QVERIFY(AllData::parseMeterBlock(block));
    // Expected level for a position in the block: position 15 holds 0x7F and gives 127, position
    // 16 holds 0x80 and gives -128.
    auto level = [&](int i) { return int(qint8(quint8(0x70 + i))); };
    for (int n = 0; n < 16; ++n) {
        QCOMPARE(AllData::MeterLevel[n][0], level(n));
        QCOMPARE(AllData::MeterLevel[n][1], 999);
    }
    // Records 16 to 19 have two levels each and use positions 16 to 23; the six aux take one each
    // up to 29, and the main takes the last two.
    for (int n = 16; n < 20; ++n) {
        QCOMPARE(AllData::MeterLevel[n][0], level(16 + 2 * (n - 16)));
        QCOMPARE(AllData::MeterLevel[n][1], level(17 + 2 * (n - 16)));
    }
    for (int n = 20; n < 26; ++n) {
        QCOMPARE(AllData::MeterLevel[n][0], level(24 + n - 20));
        QCOMPARE(AllData::MeterLevel[n][1], 999);
    }
    QCOMPARE(AllData::MeterLevel[26][0], level(30));
    QCOMPARE(AllData::MeterLevel[26][1], level(31));
    QCOMPARE(AllData::MeterLevel[0x10][0], -128); // byte 0x80
    QCOMPARE(AllData::MeterLevel[26][1], -113);

    DeviceState unit = fixture::snapshot();
    QCOMPARE(AllData::meterBlock(unit), block);
    const DeviceState before = fixture::snapshot();
    QVERIFY(!AllData::parseMeterBlock(block.left(31)));
    QVERIFY(fixture::sameState(before, fixture::snapshot()));
}

// Arbitrary bytes and arguments must neither crash the readers nor reach past the model
// (the sanitizer build runs this too).
void TstBlocks::randomAndTruncatedInput()
{
    QRandomGenerator rng(99);
    DeviceState unit;
    for (int round = 0; round < 2000; ++round) {
        // The upper bound is exclusive, so lengths run from 0 to 3599. Those from 3397 up are
        // accepted, which lets random content through the full reader as well as the length check.
        const QByteArray junk = fixture::randomBytes(rng, rng.bounded(0, 3600));
        const bool full = junk.size() >= AllData::FullStateSize;
        QCOMPARE(AllData::parseFullState(unit, junk), full);
        QCOMPARE(AllData::parseFullState(junk), full);
        // Both ranges reach past the valid kinds and indexes on either side, negative values
        // included.
        const int kind = rng.bounded(-2, 20);
        const int index = rng.bounded(-3, 30);
        QByteArray eq = junk.left(rng.bounded(0, 120));
        // A random first byte would seldom be a band count the reader takes, so about half the
        // rounds set 15 or 5 to get past that check. An empty array has no first byte to set.
        if (!eq.isEmpty() && rng.bounded(2))
            eq[0] = char(rng.bounded(2) ? 15 : 5);
        AllData::parseEqBlock(unit, kind, index, eq);
        AllData::parseChannelBlock(unit, index, junk.left(rng.bounded(0, 140)));
        AllData::parseMeterBlock(unit, junk.left(rng.bounded(0, 40)));
        // The unit now holds whatever the readers accepted; writing from it must still give a
        // block of a known size or none.
        const QByteArray written = AllData::eqBlock(unit, kind, index);
        QVERIFY(written.isEmpty() || written.size() == 38 || written.size() == 98);
        const QByteArray channel = AllData::channelBlock(unit, index);
        QVERIFY(channel.isEmpty() || channel.size() == 132);
    }
}

// Runs the slots under a core application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TstBlocks)
#include "tst_blocks.moc"
