// State blocks and the user-mode image. Every block is described once, as a table of record
// fields; the writer and the reader both walk that table, so they cannot disagree.
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/devicestate.h"

#include <QByteArray>
#include <cstddef>
#include <cstring>

namespace {

// The model statics seen through the member names of DeviceState, so one template serves both.
struct ModelView
{
    // These members are references, so a view copies no data and a write through it changes the
    // model at once. Taking sizeof or the address of a member gives that of the whole static
    // array, which the image code relies on when it copies AllChData and DCA in one piece.
    ChData (&AllChData)[AllData::ChannelCount];
    DcaData (&DCA)[AllData::DcaCount];
    int (&Link)[AllData::LinkCount];
    int (&MaxVol)[AllData::ChannelCount];
    int (&MeterLevel)[AllData::ChannelCount][2];
    int &CurrentMode;
};

// The initialisers bind by position, so their order has to follow the member order of ModelView.
// The readers take their state by non-const reference, which is why the parse functions first put
// the view into a named variable, while the writers accept the temporary directly.
ModelView model()
{
    return {AllData::AllChData, AllData::DCA,        AllData::Link,
            AllData::MaxVol,    AllData::MeterLevel, AllData::CurrentMode};
}

// How a field travels: bytes as they are; 16-bit fields as their two bytes; 32-bit frequencies
// as the low byte and value / 256 (read back unsigned into the field); the OTG send twice.
enum class Wire : quint8
{
    Bytes,
    U16,
    Freq,
    Twice
};

// One run of equal elements in a ChData record. The offset needs 16 bits because the record is 408
// bytes long. The count is in elements, not bytes: 15 EQ gains as U16 take 30 bytes in the record
// and 30 in the block, but 15 frequencies take 60 in the record and 30 in the block.
struct BlockField
{
    quint16 offset;
    quint8 count;
    Wire wire;
};

// Bytes the field occupies in the block, which can differ from its size in the record. It must
// agree with how far writeBlock and readBlock advance for the same Wire value, since the size
// assertions below are computed from it. Twice ignores the count and takes two bytes.
constexpr int wireSize(const BlockField &f)
{
    switch (f.wire) {
    case Wire::Bytes:
        return f.count;
    case Wire::U16:
    case Wire::Freq:
        return 2 * f.count;
    case Wire::Twice:
        return 2;
    }
    return 0;
}

// A table and its length, without ownership: the pointer has to refer to an array that outlives
// the layout, as the namespace-level tables here do.
struct BlockLayout
{
    const BlockField *fields;
    int count;
};

// The length is deduced from the array itself, so a field added to a table is counted without a
// second edit.
template <std::size_t N> constexpr BlockLayout layout(const BlockField (&fields)[N])
{
    return {fields, int(N)};
}

// Evaluated at compile time by the assertions below, so a table edit that changes a block's length
// stops the build. Swapping two fields keeps the sum and passes unnoticed, although it changes the
// format.
constexpr int blockSize(BlockLayout l)
{
    int size = 0;
    for (int i = 0; i < l.count; ++i)
        size += wireSize(l.fields[i]);
    return size;
}

// Both macros give offsets from the start of ChData, because writeBlock and readBlock add them to
// the record's first byte. An effect field therefore includes the position of FxParam: ReverbDelay
// is 361 + 26 = 387.
#define AT(field) quint16(offsetof(ChData, field))
#define FX_AT(field) quint16(offsetof(ChData, FxParam) + offsetof(FxParamData, field))

constexpr BlockField bytes(quint16 at, quint8 n = 1)
{
    return {at, n, Wire::Bytes};
}
constexpr BlockField u16s(quint16 at, quint8 n = 1)
{
    return {at, n, Wire::U16};
}
constexpr BlockField freqs(quint16 at, quint8 n = 1)
{
    return {at, n, Wire::Freq};
}
constexpr BlockField twice(quint16 at)
{
    return {at, 1, Wire::Twice};
}

// The five gate bytes (threshold, attack, hold, release, switch) and the five compressor
// bytes lie in block order in the record too.
constexpr BlockField kChannelFields[] = {
    bytes(AT(Vol)),
    bytes(AT(Phantom48V)),
    bytes(AT(Gain)),
    bytes(AT(Phase)),
    freqs(AT(LowCutFreq)),
    freqs(AT(HighCutFreq)),
    bytes(AT(LowCutType)),
    bytes(AT(HighCutType)),
    u16s(AT(EqGain), 15),
    bytes(AT(EqQ), 15),
    freqs(AT(EqFreq), 15),
    bytes(AT(EqType), 15),
    bytes(AT(EqOn)),
    bytes(AT(GateThreshold), 5),
    bytes(AT(CompThreshold), 5),
    bytes(AT(Mute)),
    bytes(AT(MF)),
    bytes(AT(Pan)),
    bytes(AT(FxSend), 2),
    bytes(AT(AuxSendPre), 6),
    bytes(AT(AuxSend), 6),
    bytes(AT(ToL)),
    bytes(AT(ToR)),
    twice(AT(OtgSend)),
};
// BassOn and BassParam are neighbours in the packed record, so one run of three bytes covers both.
// The tail is kept apart from the channel table because the single-channel block ends at 132
// bytes, while an input in the full state takes 132 + 3 = 135.
constexpr BlockField kInputTail[] = {bytes(AT(BassOn), 3)}; // BassOn, BassParam[0], [1]

// Five EQ bands travel here instead of 15. Reading this block leaves bands 5 to 14 of the record
// as they were, along with fields the table does not name, such as Gain, Phantom48V and FxSend.
constexpr BlockField kDigitalFields[] = {
    bytes(AT(Vol)),
    bytes(AT(Phase)),
    freqs(AT(LowCutFreq)),
    freqs(AT(HighCutFreq)),
    bytes(AT(LowCutType)),
    bytes(AT(HighCutType)),
    u16s(AT(EqGain), 5),
    bytes(AT(EqQ), 5),
    freqs(AT(EqFreq), 5),
    bytes(AT(EqType), 5),
    bytes(AT(EqOn)),
    bytes(AT(GateThreshold), 5),
    bytes(AT(CompThreshold), 5),
    bytes(AT(Mute)),
    bytes(AT(Pan)),
    bytes(AT(AuxSendPre), 6),
    bytes(AT(AuxSend), 6),
    bytes(AT(ToL)),
    bytes(AT(ToR)),
    twice(AT(OtgSend)),
};

// This table has no EqType, gate, compressor or Pan entry, so a full state read keeps the values
// the record already holds for them. The EQ block does carry the band types.
constexpr BlockField kFxReturnFields[] = {
    bytes(AT(Vol)),        bytes(AT(Phase)),       freqs(AT(LowCutFreq)), freqs(AT(HighCutFreq)),
    bytes(AT(LowCutType)), bytes(AT(HighCutType)), u16s(AT(EqGain), 5),   bytes(AT(EqQ), 5),
    freqs(AT(EqFreq), 5),  bytes(AT(EqOn)),        bytes(AT(Mute)),       bytes(AT(AuxSendPre), 6),
    bytes(AT(AuxSend), 6), bytes(AT(ToL)),         bytes(AT(ToR)),        twice(AT(OtgSend)),
};

// Mode[0..2] and the preset do not travel here.
constexpr BlockField kFxParamFields[] = {
    bytes(FX_AT(Mode) + 3, 2),   bytes(FX_AT(WahWah), 5),       bytes(FX_AT(Distortion), 9),
    bytes(FX_AT(PitchShift), 6), bytes(FX_AT(ReverbDelay), 12), bytes(FX_AT(ModeFx), 9),
};

// Outputs carry a delay and the bass bytes but no gate, pan or sends. Delay is a 16-bit field at
// the odd record offset 9, which is one reason the primitives copy through memcpy.
constexpr BlockField kAuxFields[] = {
    bytes(AT(Vol)),
    u16s(AT(Delay)),
    bytes(AT(Phase)),
    freqs(AT(LowCutFreq)),
    freqs(AT(HighCutFreq)),
    bytes(AT(LowCutType)),
    bytes(AT(HighCutType)),
    u16s(AT(EqGain), 15),
    bytes(AT(EqQ), 15),
    freqs(AT(EqFreq), 15),
    bytes(AT(EqType), 15),
    bytes(AT(EqOn)),
    bytes(AT(CompThreshold), 5),
    bytes(AT(Mute)),
    bytes(AT(BassOn), 3),
};

// The aux fields plus DelayR after Delay and Balance at the end, three bytes more: 110 + 3 = 113.
constexpr BlockField kMainFields[] = {
    bytes(AT(Vol)),        u16s(AT(Delay)),
    u16s(AT(DelayR)),      bytes(AT(Phase)),
    freqs(AT(LowCutFreq)), freqs(AT(HighCutFreq)),
    bytes(AT(LowCutType)), bytes(AT(HighCutType)),
    u16s(AT(EqGain), 15),  bytes(AT(EqQ), 15),
    freqs(AT(EqFreq), 15), bytes(AT(EqType), 15),
    bytes(AT(EqOn)),       bytes(AT(CompThreshold), 5),
    bytes(AT(Mute)),       bytes(AT(BassOn), 3),
    bytes(AT(Balance)),
};

#undef AT
#undef FX_AT

constexpr BlockLayout kChannel = layout(kChannelFields);
constexpr BlockLayout kInputBass = layout(kInputTail);
constexpr BlockLayout kDigital = layout(kDigitalFields);
constexpr BlockLayout kFxReturn = layout(kFxReturnFields);
constexpr BlockLayout kFxParam = layout(kFxParamFields);
constexpr BlockLayout kAux = layout(kAuxFields);
constexpr BlockLayout kMain = layout(kMainFields);

// The writers fill uninitialised buffers of fixed size and the readers check only the total length
// beforehand. These sums are what ties the tables to those sizes, so a changed table needs its
// number, and the full-state total, changed with it.
static_assert(blockSize(kChannel) == AllData::ChannelBlockSize, "channel block");
static_assert(blockSize(kChannel) + blockSize(kInputBass) == 135, "input block");
static_assert(blockSize(kDigital) == 67, "digital block");
static_assert(blockSize(kFxReturn) == 51, "effect-return block");
static_assert(blockSize(kFxParam) == 43, "effect-parameter block");
static_assert(blockSize(kAux) == 110, "aux block");
static_assert(blockSize(kMain) == 113, "main block");

// For each DCA one volume byte, one mute byte and 27 group bytes: 4 * 29 = 116. The reserved bytes
// of DcaData stay out of the full state but are part of the user-mode image.
constexpr int kDcaPart = AllData::DcaCount * (2 + 27);
// 16 link bytes, two effect presets, the current mode and seven output limits, 26 bytes in all.
// They follow the DCA part, so the links start at byte 3371 and the limits at byte 3390 of the
// block.
constexpr int kTailSize = AllData::LinkCount + 2 + 1 + 7;
static_assert(16 * 135 + 2 * 67 + 2 * 51 + 2 * 43 + 6 * 110 + 113 + kDcaPart + kTailSize ==
                  AllData::FullStateSize,
              "full state");

constexpr int kFirstMaxVol = 20; // only the outputs' limits travel
constexpr int kMaxVolCount = AllData::ChannelCount - kFirstMaxVol;
// The image stores whole records including their reserved bytes: 408 * 27 = 11016 for the channels
// and 54 * 4 = 216 for the DCAs. With the header of 3 and 16 links that makes the minimum of
// 11251, and the seven limits bring it to 11258.
constexpr int kRecordsSize = int(sizeof(ChData)) * AllData::ChannelCount;
constexpr int kDcaRecordsSize = int(sizeof(DcaData)) * AllData::DcaCount;
constexpr int kImageHeader = 3;
// An image that stops after the link table is still accepted; the limits then stay.
constexpr int kImageMinimum = kImageHeader + kRecordsSize + kDcaRecordsSize + AllData::LinkCount;
static_assert(kImageMinimum + kMaxVolCount == AllData::UserModeImageSize, "user-mode image");

// ---- field primitives over raw record bytes (the records are packed, so no typed pointers)

inline quint8 *bytesOf(ChData &ch)
{
    return reinterpret_cast<quint8 *>(&ch);
}
inline const quint8 *bytesOf(const ChData &ch)
{
    return reinterpret_cast<const quint8 *>(&ch);
}

// Only the low 16 bits of the 32-bit value fit. 20000 goes out as 32 and 78, since 78 * 256 + 32 =
// 20000. Values from 0 to 65535 survive the round trip; a larger one comes back reduced modulo
// 65536. Returns the position after the two bytes, so calls can be chained.
inline quint8 *putFreq(quint8 *out, const quint8 *field)
{
    qint32 v;
    std::memcpy(&v, field, sizeof v);
    out[0] = quint8(v);
    out[1] = quint8(v / 256);
    return out + 2;
}

// The low byte goes first by arithmetic, not by copying memory, so the block has the same byte
// order on any host. The memcpy into a local is needed because the packed 16-bit fields may lie at
// odd addresses, such as EqGain at offset 107.
inline quint8 *putU16(quint8 *out, const quint8 *field)
{
    quint16 v;
    std::memcpy(&v, field, sizeof v);
    out[0] = quint8(v);
    out[1] = quint8(v >> 8);
    return out + 2;
}

inline quint16 readU16(const quint8 *in)
{
    return quint16(in[0] | (in[1] << 8));
}

inline void getU16(quint8 *field, const quint8 *in)
{
    const quint16 v = readU16(in);
    std::memcpy(field, &v, sizeof v);
}

// Widening from the unsigned 16-bit value clears the upper half of the field, so the result lies
// in 0..65535 and is not negative, even when the high byte is 128 or more.
inline void getFreq(quint8 *field, const quint8 *in)
{
    const qint32 v = readU16(in);
    std::memcpy(field, &v, sizeof v);
}

// Walks the table in order and returns the position after the last byte, from which the next block
// continues. There is no bounds check: the caller provides at least blockSize(l) bytes. An empty
// layout returns the pointer unchanged.
quint8 *writeBlock(quint8 *out, const ChData &ch, BlockLayout l)
{
    const quint8 *rec = bytesOf(ch);
    for (int i = 0; i < l.count; ++i) {
        const BlockField &f = l.fields[i];
        const quint8 *field = rec + f.offset;
        switch (f.wire) {
        case Wire::Bytes:
            std::memcpy(out, field, f.count);
            out += f.count;
            break;
        // The step inside the record is the field's own width, two bytes here and four for
        // frequencies, while the output moves two bytes for both.
        case Wire::U16:
            for (int k = 0; k < f.count; ++k)
                out = putU16(out, field + 2 * k);
            break;
        case Wire::Freq:
            for (int k = 0; k < f.count; ++k)
                out = putFreq(out, field + 4 * k);
            break;
        case Wire::Twice:
            *out++ = *field;
            *out++ = *field;
            break;
        }
    }
    return out;
}

// The mirror of writeBlock: it changes only the fields named in the table and leaves the rest of
// the record alone. The caller checks the length first, because nothing here knows where the input
// ends.
const quint8 *readBlock(const quint8 *in, ChData &ch, BlockLayout l)
{
    quint8 *rec = bytesOf(ch);
    for (int i = 0; i < l.count; ++i) {
        const BlockField &f = l.fields[i];
        quint8 *field = rec + f.offset;
        switch (f.wire) {
        case Wire::Bytes:
            std::memcpy(field, in, f.count);
            in += f.count;
            break;
        case Wire::U16:
            for (int k = 0; k < f.count; ++k, in += 2)
                getU16(field + 2 * k, in);
            break;
        case Wire::Freq:
            for (int k = 0; k < f.count; ++k, in += 2)
                getFreq(field + 4 * k, in);
            break;
        case Wire::Twice:
            *field = *in; // the second copy is not read
            in += 2;
            break;
        }
    }
    return in;
}

// ---- full state: the channel sections, then DCAs, links, presets, mode and output limits

struct Section
{
    // A kind may appear in more than one section. CH_FX does: the return blocks of its records
    // come first, then their parameter blocks, so the two parts of one effect are not adjacent.
    ChType kind;
    BlockLayout main;
    BlockLayout tail;
};

// Zero fields, so writeBlock and readBlock skip the loop, do not touch the null pointer and hand
// their position back unchanged.
constexpr BlockLayout kNone = {nullptr, 0};

// Every channel of the kind in record order, one section after the other.
constexpr Section kSections[] = {
    {CH_INPUT, kChannel, kInputBass}, {CH_DIGITAL, kDigital, kNone}, {CH_FX, kFxReturn, kNone},
    {CH_FX, kFxParam, kNone},         {CH_AUX, kAux, kNone},         {CH_MAIN, kMain, kNone},
};

// Fills exactly FullStateSize bytes at out, without a check of its own. The lambdas capture out by
// reference, so the position carries on from record to record and into the parts after the
// sections. Any change of order here has to be repeated in readFullState, because the parts
// outside the tables are written out by hand in both.
template <typename S> void writeFullState(const S &s, quint8 *out)
{
    for (const Section &sec : kSections) {
        forEachRecordOf(sec.kind, [&](int n) {
            out = writeBlock(out, s.AllChData[n], sec.main);
            out = writeBlock(out, s.AllChData[n], sec.tail);
        });
    }
    // The DCA values are grouped by property: four volumes, then four mutes, then four group
    // tables of 27 bytes. In DcaData itself Mute comes before Vol, so a plain copy of the struct
    // would not give this order.
    for (const DcaData &g : s.DCA)
        *out++ = g.Vol;
    for (const DcaData &g : s.DCA)
        *out++ = g.Mute;
    for (const DcaData &g : s.DCA) {
        std::memcpy(out, g.Group, sizeof g.Group);
        out += sizeof g.Group;
    }
    // Links are held as int and travel as one byte. NotLinked is 200 and fits, so it comes back
    // unchanged.
    for (int partner : s.Link)
        *out++ = quint8(partner);
    forEachRecordOf(CH_FX, [&](int n) { *out++ = s.AllChData[n].FxParam.Preset; });
    *out++ = quint8(s.CurrentMode);
    for (int n = kFirstMaxVol; n < AllData::ChannelCount; ++n)
        *out++ = quint8(s.MaxVol[n]);
}

// Takes the parts in the order writeFullState puts them. Links, mode and limits arrive as unsigned
// bytes, 0..255, and are stored without a range check, so users of Link go through linkedPartner.
// Meter levels and the limits of records 0 to 19 keep their values.
template <typename S> void readFullState(S &s, const quint8 *in)
{
    for (const Section &sec : kSections) {
        forEachRecordOf(sec.kind, [&](int n) {
            in = readBlock(in, s.AllChData[n], sec.main);
            in = readBlock(in, s.AllChData[n], sec.tail);
        });
    }
    for (DcaData &g : s.DCA)
        g.Vol = *in++;
    for (DcaData &g : s.DCA)
        g.Mute = *in++;
    for (DcaData &g : s.DCA) {
        std::memcpy(g.Group, in, sizeof g.Group);
        in += sizeof g.Group;
    }
    for (int &partner : s.Link)
        partner = *in++;
    forEachRecordOf(CH_FX, [&](int n) { s.AllChData[n].FxParam.Preset = *in++; });
    s.CurrentMode = *in++;
    for (int n = kFirstMaxVol; n < AllData::ChannelCount; ++n)
        s.MaxVol[n] = *in++;
}

template <typename S> QByteArray fullStateOf(const S &s)
{
    QByteArray block(AllData::FullStateSize, Qt::Uninitialized);
    writeFullState(s, reinterpret_cast<quint8 *>(block.data()));
    return block;
}

// The length is the only condition. It is tested before the first write, so a refused block leaves
// the state as it was; bytes beyond FullStateSize are ignored.
template <typename S> bool parseFullStateInto(S &s, const QByteArray &block)
{
    if (block.size() < AllData::FullStateSize)
        return false;
    readFullState(s, reinterpret_cast<const quint8 *>(block.constData()));
    return true;
}

// ---- channel and EQ blocks

bool isRecord(int n)
{
    return n >= 0 && n < AllData::ChannelCount;
}

// The same 132-byte layout serves a record of whatever kind, so the number alone selects the data.
// Fields outside the table, such as the delays, bass and effect parameters, are not included. A
// number outside 0..26 gives an empty array.
template <typename S> QByteArray channelBlockOf(const S &s, int record)
{
    if (!isRecord(record))
        return {};
    QByteArray block(AllData::ChannelBlockSize, Qt::Uninitialized);
    writeBlock(reinterpret_cast<quint8 *>(block.data()), s.AllChData[record], kChannel);
    return block;
}

// Zero stands for both an unknown kind and a kind without EQ, so callers need a single test.
int eqBands(int type)
{
    const ChannelKind *kind = channelKind(type);
    return kind ? kind->eqBands : 0;
}

// The head is the band count, the EQ switch, two cut types and two cut frequencies of two bytes
// each: 1 + 1 + 2 + 4 = 8. A band is type, gain, Q and frequency: 1 + 2 + 1 + 2 = 6. Fifteen bands
// make 98 bytes and five make 38.
constexpr int kEqHead = 8;
constexpr int kEqBand = 6;

template <typename S> QByteArray eqBlockOf(const S &s, int type, int index)
{
    const int bands = eqBands(type);
    const int n = AllData::recordNumber(type, index);
    if (bands == 0 || n < 0)
        return {};
    const ChData &ch = s.AllChData[n];
    const quint8 *rec = bytesOf(ch);
    QByteArray block(kEqHead + kEqBand * bands, Qt::Uninitialized);
    quint8 *out = reinterpret_cast<quint8 *>(block.data());
    *out++ = quint8(bands);
    *out++ = ch.EqOn;
    *out++ = ch.LowCutType;
    *out++ = ch.HighCutType;
    out = putFreq(out, rec + offsetof(ChData, LowCutFreq));
    out = putFreq(out, rec + offsetof(ChData, HighCutFreq));
    // The block holds the bands one after another, whereas the record and the full state keep a
    // separate array for each property. That is why the EQ block is written by hand and not
    // through a field table.
    for (int k = 0; k < bands; ++k) {
        *out++ = ch.EqType[k];
        out = putU16(out, rec + offsetof(ChData, EqGain) + 2 * k);
        *out++ = ch.EqQ[k];
        out = putFreq(out, rec + offsetof(ChData, EqFreq) + 4 * k);
    }
    return block;
}

// ---- meter block: one level for a mono channel, left and right for a stereo one

bool stereoMeter(int n)
{
    const ChannelKind *kind = channelKindOfRecord(n);
    return kind && kind->stereoMeter;
}

// ---- user-mode image

template <typename S> QByteArray saveUserModeOf(const S &s, int mode)
{
    QByteArray image;
    image.reserve(AllData::UserModeImageSize);
    const char header[kImageHeader] = {0x0A, 0x02, char(quint8(mode))};
    image.append(header, kImageHeader);
    image.append(reinterpret_cast<const char *>(&s.AllChData), kRecordsSize);
    image.append(reinterpret_cast<const char *>(&s.DCA), kDcaRecordsSize);
    char tail[AllData::LinkCount + kMaxVolCount];
    char *out = tail;
    for (int partner : s.Link)
        *out++ = char(quint8(partner));
    for (int n = kFirstMaxVol; n < AllData::ChannelCount; ++n)
        *out++ = char(quint8(s.MaxVol[n]));
    image.append(tail, sizeof tail);
    return image;
}

// Either the whole image is taken or nothing is: the length is checked before the first byte
// is copied, so a cut file cannot leave the model half replaced.
template <typename S> bool loadUserModeInto(S &s, int mode, QByteArray &data)
{
    const auto *in = reinterpret_cast<const quint8 *>(data.constData());
    // The size test stands first so that the three header bytes exist before they are read. The
    // third byte must equal the requested mode, so an image saved for one mode is refused for
    // another.
    if (data.size() < kImageHeader || in[0] != 0x0A || in[1] != 0x02 || in[2] != quint8(mode))
        return false;
    if (data.size() < kImageMinimum)
        return false;
    in += kImageHeader;
    std::memcpy(&s.AllChData, in, sizeof s.AllChData);
    in += kRecordsSize;
    std::memcpy(&s.DCA, in, sizeof s.DCA);
    in += kDcaRecordsSize;
    for (int &partner : s.Link)
        partner = *in++;
    int consumed = kImageMinimum;
    // An image of 11251 to 11257 bytes has no complete set of limits. It is accepted without them,
    // 11251 bytes are consumed and up to six remain in data.
    if (data.size() >= AllData::UserModeImageSize) {
        for (int n = kFirstMaxVol; n < AllData::ChannelCount; ++n)
            s.MaxVol[n] = *in++;
        consumed = AllData::UserModeImageSize;
    }
    // This has to be the last use of the buffer, because in points into it and removing bytes can
    // move or replace the storage. What remains starts directly after the image, ready for a
    // further read.
    data.remove(0, consumed);
    return true;
}

} // namespace

// The sizes are taken from the destination, so the arrays in DeviceState must have the same
// element types and lengths as the statics. The strings are assigned one by one because a QString
// cannot be copied bytewise.
DeviceState AllData::modelState()
{
    DeviceState s;
    std::memcpy(&s.AllChData, &AllChData, sizeof s.AllChData);
    std::memcpy(&s.DCA, &DCA, sizeof s.DCA);
    std::memcpy(&s.Link, &Link, sizeof s.Link);
    std::memcpy(&s.MaxVol, &MaxVol, sizeof s.MaxVol);
    std::memcpy(&s.MeterLevel, &MeterLevel, sizeof s.MeterLevel);
    s.CurrentMode = CurrentMode;
    s.ChargeState = ChargeState;
    s.DeviceIp = DeviceIp;
    s.NetMask = NetMask;
    s.Gateway = Gateway;
    return s;
}

// Has to list the same members as modelState, or a value would be lost on the way out and back.
// Statics outside that list, such as FrameSeq and CopyTargets, are not affected.
void AllData::setModelState(const DeviceState &s)
{
    std::memcpy(&AllChData, &s.AllChData, sizeof s.AllChData);
    std::memcpy(&DCA, &s.DCA, sizeof s.DCA);
    std::memcpy(&Link, &s.Link, sizeof s.Link);
    std::memcpy(&MaxVol, &s.MaxVol, sizeof s.MaxVol);
    std::memcpy(&MeterLevel, &s.MeterLevel, sizeof s.MeterLevel);
    CurrentMode = s.CurrentMode;
    ChargeState = s.ChargeState;
    DeviceIp = s.DeviceIp;
    NetMask = s.NetMask;
    Gateway = s.Gateway;
}

QByteArray AllData::fullState()
{
    return fullStateOf(model());
}

QByteArray AllData::fullState(const DeviceState &state)
{
    return fullStateOf(state);
}

bool AllData::parseFullState(const QByteArray &block)
{
    ModelView m = model();
    return parseFullStateInto(m, block);
}

bool AllData::parseFullState(DeviceState &state, const QByteArray &block)
{
    return parseFullStateInto(state, block);
}

QByteArray AllData::channelBlock(int record)
{
    return channelBlockOf(model(), record);
}

QByteArray AllData::channelBlock(const DeviceState &state, int record)
{
    return channelBlockOf(state, record);
}

// Unlike the full state and meter parsers, this one is offered only for a DeviceState, not for the
// model. On failure the record is unchanged; on success only the fields of the channel table are
// replaced.
bool AllData::parseChannelBlock(DeviceState &state, int record, const QByteArray &block)
{
    if (!isRecord(record) || block.size() < ChannelBlockSize)
        return false;
    readBlock(reinterpret_cast<const quint8 *>(block.constData()), state.AllChData[record],
              kChannel);
    return true;
}

QByteArray AllData::eqBlock(int type, int index)
{
    return eqBlockOf(model(), type, index);
}

QByteArray AllData::eqBlock(const DeviceState &state, int type, int index)
{
    return eqBlockOf(state, type, index);
}

bool AllData::parseEqBlock(DeviceState &state, int type, int index, const QByteArray &block)
{
    const int bands = eqBands(type);
    const int n = recordNumber(type, index);
    // The length test comes before the read of byte 0, and the stored band count must match the
    // kind: a 15-band block is refused for a five-band channel although it is long enough. Every
    // condition is checked before the record is touched.
    if (bands == 0 || n < 0 || block.size() < kEqHead + kEqBand * bands ||
        quint8(block.at(0)) != bands)
        return false;
    ChData &ch = state.AllChData[n];
    quint8 *rec = bytesOf(ch);
    const auto *in = reinterpret_cast<const quint8 *>(block.constData()) + 1;
    ch.EqOn = *in++;
    ch.LowCutType = *in++;
    ch.HighCutType = *in++;
    getFreq(rec + offsetof(ChData, LowCutFreq), in);
    getFreq(rec + offsetof(ChData, HighCutFreq), in + 2);
    in += 4;
    // The offsets in + 1, + 3 and + 4 repeat the band layout of eqBlockOf, and the step is
    // kEqBand. Bands beyond the kind's count keep their values.
    for (int k = 0; k < bands; ++k, in += kEqBand) {
        ch.EqType[k] = in[0];
        getU16(rec + offsetof(ChData, EqGain) + 2 * k, in + 1);
        ch.EqQ[k] = in[3];
        getFreq(rec + offsetof(ChData, EqFreq) + 4 * k, in + 4);
    }
    return true;
}

QByteArray AllData::meterBlock(const DeviceState &state)
{
    QByteArray block;
    block.reserve(MeterBlockSize);
    for (int n = 0; n < ChannelCount; ++n) {
        block.append(char(state.MeterLevel[n][0]));
        if (stereoMeter(n))
            block.append(char(state.MeterLevel[n][1]));
    }
    return block;
}

namespace {

// A level is a signed byte, and the cast to qint8 makes this hold where plain char is unsigned:
// byte 246 becomes -10. For a mono channel the second entry is left as it was. The length test
// covers the reads only while 27 plus the number of stereo records is at most MeterBlockSize.
template <typename S> bool parseMeterBlockInto(S &s, const QByteArray &block)
{
    if (block.size() < AllData::MeterBlockSize)
        return false;
    const char *in = block.constData();
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        s.MeterLevel[n][0] = qint8(*in++);
        if (stereoMeter(n))
            s.MeterLevel[n][1] = qint8(*in++);
    }
    return true;
}

} // namespace

bool AllData::parseMeterBlock(const QByteArray &block)
{
    ModelView m = model();
    return parseMeterBlockInto(m, block);
}

bool AllData::parseMeterBlock(DeviceState &state, const QByteArray &block)
{
    return parseMeterBlockInto(state, block);
}

QByteArray AllData::saveUserMode(int mode)
{
    return saveUserModeOf(model(), mode);
}

QByteArray AllData::saveUserMode(const DeviceState &state, int mode)
{
    return saveUserModeOf(state, mode);
}

bool AllData::loadUserMode(int mode, QByteArray &data)
{
    ModelView m = model();
    return loadUserModeInto(m, mode, data);
}

bool AllData::loadUserMode(DeviceState &state, int mode, QByteArray &data)
{
    return loadUserModeInto(state, mode, data);
}
