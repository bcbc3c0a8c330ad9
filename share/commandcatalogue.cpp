/*
 * Describes the device's commands in one table and derives from it how a payload is built, read,
 * mirrored to a second record and merged with others. Building picks a row by message type and
 * arguments, reading picks one by the payload's bytes; both then find the record and element
 * through the same address code, which keeps them inverse to each other. Row order matters,
 * because the first row that fits is taken. The table is constant, and the records worked on
 * belong to the caller.
 */
#include "share/commandcatalogue.h"

#include "share/channelkinds.h"
#include "share/devicecommand.h"
#include "share/messagetype.h"

#include <cstddef>
#include <cstring>

namespace {

// The casts cut silently, so an offset has to stay below 65536 and a size below 256.
constexpr CommandField ch(std::size_t offset, std::size_t stored, std::size_t wire)
{
    return {quint16(offset), quint8(stored), quint8(wire)};
}
// Stored and sent sizes are equal, so a section travels as a raw copy of its struct: the member
// order and any padding there are the wire format.
constexpr CommandField fxSection(std::size_t offset, std::size_t size)
{
    return ch(offsetof(ChData, FxParam) + offset, size, size);
}

// These name a member by its offset. For an array member that is element 0, and the codec steps on
// by the stored size for the others.
#define B(m) ch(offsetof(ChData, m), 1, 1)
#define W(m) ch(offsetof(ChData, m), 2, 2)
// Held in four bytes, sent in two: 20000 is 0x4E20 and goes out as 20 4E.
#define FREQ(m) ch(offsetof(ChData, m), 4, 2)
#define SECTION(m) fxSection(offsetof(FxParamData, m), sizeof(FxParamData::m))
#define DCA(m) ch(offsetof(DcaData, m), 1, 1)

// A level limit is an int of AllData::MaxVol, sent as its low byte.
constexpr CommandField kLimit = ch(0, sizeof(int), 1);
// A group's membership has one byte for each channel record, so its element is a record number and
// this is its limit.
constexpr int kRecords = AllData::ChannelCount;

using L = CommandLayout;
using T = CommandTarget;
// OnHead is the value for which commandMergeOf reports a key length; with the other two it stays
// 0.
constexpr CommandMerge Never = CommandMerge::Never;
constexpr CommandMerge OnHead = CommandMerge::OnHead;
constexpr CommandMerge Neutral = CommandMerge::Neutral;
// Whether mirrorCommandFields copies the row's fields; for an Own row it declines and the other
// record keeps its value.
constexpr bool Mirrored = true;
constexpr bool Own = false;

// The match byte and its value (0, 0 where the command byte is enough) pick a row among its
// command's; a row without a match comes after those with one.
// clang-format off
constexpr CommandRow kRows[] = {
    // type        command        match         layout              target         elements  fields                             merge    partner
    {MT_VOL,       CMD_VOL,       1, CH_DCA,  L::KindIndex,       T::Dca,        0,        {DCA(Vol)},                        OnHead,  Own},
    {MT_VOL,       CMD_VOL,       0, 0,       L::KindIndex,       T::Channel,    0,        {B(Vol)},                          OnHead,  Mirrored},
    {MT_MUTE,      CMD_MUTE,      1, CH_DCA,  L::KindIndex,       T::Dca,        0,        {DCA(Mute)},                       OnHead,  Own},
    {MT_MUTE,      CMD_MUTE,      0, 0,       L::KindIndex,       T::Channel,    0,        {B(Mute)},                         OnHead,  Mirrored},
    {MT_PHASE,     CMD_PHASE,     0, 0,       L::KindIndex,       T::Channel,    0,        {B(Phase)},                        OnHead,  Own},
    {MT_GAIN,      CMD_GAIN,      0, 0,       L::KindIndex,       T::Channel,    0,        {B(Gain)},                         OnHead,  Mirrored},
    {MT_FEEDBACK,  CMD_FEEDBACK,  0, 0,       L::KindIndex,       T::Channel,    0,        {B(MF)},                           OnHead,  Mirrored},
    {MT_PHANTOM,   CMD_PHANTOM,   0, 0,       L::KindIndex,       T::Channel,    0,        {B(Phantom48V)},                   OnHead,  Mirrored},
    // The main output's balance travels as its pan command.
    {MT_BALANCE,   CMD_PAN,       1, CH_MAIN, L::KindIndex,       T::MainRecord, 0,        {B(Balance)},                      OnHead,  Own},
    {MT_PAN,       CMD_PAN,       0, 0,       L::KindIndex,       T::Channel,    0,        {B(Pan)},                          OnHead,  Own},
    {MT_MAX_VOL,   CMD_MAX_VOL,   0, 0,       L::KindIndex,       T::LevelLimit, 0,        {kLimit},                          OnHead,  Own},

    {MT_EQ,        CMD_EQ,        1, 1,       L::SubKindIndex,    T::Channel,    0,        {B(EqOn)},                         OnHead,  Mirrored},
    {MT_EQ,        CMD_EQ,        1, 2,       L::SubKindIndex,    T::Channel,    0,        {B(LowCutType)},                   OnHead,  Mirrored},
    {MT_EQ,        CMD_EQ,        1, 3,       L::SubKindIndex,    T::Channel,    0,        {B(HighCutType)},                  OnHead,  Mirrored},
    {MT_EQ,        CMD_EQ,        1, 4,       L::SubKindIndex,    T::Channel,    0,        {FREQ(LowCutFreq)},                OnHead,  Mirrored},
    {MT_EQ,        CMD_EQ,        1, 5,       L::SubKindIndex,    T::Channel,    0,        {FREQ(HighCutFreq)},               OnHead,  Mirrored},
    {MT_EQ,        CMD_EQ,        1, 6,       L::SubElement,      T::Channel,    15,       {B(EqType)},                       OnHead,  Mirrored},
    {MT_EQ,        CMD_EQ,        1, 7,       L::SubElement,      T::Channel,    15,       {W(EqGain), B(EqQ), FREQ(EqFreq)}, OnHead,  Mirrored},

    {MT_COMP,      CMD_COMP,      1, 1,       L::SubKindIndex,    T::Channel,    0,        {B(CompOn)},                       OnHead,  Mirrored},
    {MT_COMP,      CMD_COMP,      1, 2,       L::SubKindIndex,    T::Channel,    0,        {B(CompThreshold)},                OnHead,  Mirrored},
    {MT_COMP,      CMD_COMP,      1, 3,       L::SubKindIndex,    T::Channel,    0,        {B(CompRatio)},                    OnHead,  Mirrored},
    {MT_COMP,      CMD_COMP,      1, 4,       L::SubKindIndex,    T::Channel,    0,        {B(CompAttack)},                   OnHead,  Mirrored},
    {MT_COMP,      CMD_COMP,      1, 5,       L::SubKindIndex,    T::Channel,    0,        {B(CompRelease)},                  OnHead,  Mirrored},
    {MT_COMP,      CMD_COMP,      1, 6,       L::SubKindIndex,    T::Channel,    0,        {B(CompParam6)},                   OnHead,  Mirrored},
    {MT_COMP,      CMD_COMP,      1, 7,       L::SubKindIndex,    T::Channel,    0,        {B(CompParam7)},                   OnHead,  Mirrored},

    {MT_GATE,      CMD_GATE,      1, 1,       L::SubKindIndex,    T::Channel,    0,        {B(GateOn)},                       OnHead,  Mirrored},
    {MT_GATE,      CMD_GATE,      1, 2,       L::SubKindIndex,    T::Channel,    0,        {B(GateThreshold)},                OnHead,  Mirrored},
    {MT_GATE,      CMD_GATE,      1, 3,       L::SubKindIndex,    T::Channel,    0,        {B(GateAttack)},                   OnHead,  Mirrored},
    {MT_GATE,      CMD_GATE,      1, 4,       L::SubKindIndex,    T::Channel,    0,        {B(GateHold)},                     OnHead,  Mirrored},
    {MT_GATE,      CMD_GATE,      1, 5,       L::SubKindIndex,    T::Channel,    0,        {B(GateRelease)},                  OnHead,  Mirrored},

    // Sub-code 0 the left (or only) output delay, 1 the main's right.
    {MT_DELAY,     CMD_DELAY,     1, 0,       L::SubKindIndex,    T::Channel,    0,        {W(Delay)},                        OnHead,  Own},
    {MT_DELAY,     CMD_DELAY,     1, 1,       L::SubKindIndex,    T::Channel,    0,        {W(DelayR)},                       OnHead,  Own},

    {MT_DYN_BASS,  CMD_DYN_BASS,  1, 1,       L::SubKindIndex,    T::Channel,    0,        {B(BassOn)},                       OnHead,  Mirrored},
    {MT_DYN_BASS,  CMD_DYN_BASS,  1, 2,       L::SubKindIndex,    T::Channel,    0,        {B(BassParam[0])},                 OnHead,  Mirrored},
    {MT_DYN_BASS,  CMD_DYN_BASS,  1, 3,       L::SubKindIndex,    T::Channel,    0,        {B(BassParam[1])},                 OnHead,  Mirrored},

    // A DCA group's membership: 21 0B group kind index on/off.
    {MT_SEND,      CMD_SEND,      1, CH_DCA,  L::KindIndexMember, T::Dca,        kRecords, {DCA(Group)},                      OnHead,  Own},
    {MT_SEND,      CMD_SEND,      3, CH_AUX,  L::KindIndexDest,   T::Channel,    6,        {B(AuxSend)},                      OnHead,  Own},
    {MT_SEND,      CMD_SEND,      3, CH_FX,   L::KindIndexDest,   T::Channel,    2,        {B(FxSend)},                       OnHead,  Own},
    {MT_SEND,      CMD_SEND,      3, CH_MAIN, L::KindIndexDest,   T::Channel,    0,        {B(ToL), B(ToR)},                  OnHead,  Own},
    {MT_SEND,      CMD_SEND,      3, CH_OTG,  L::KindIndexDest,   T::Channel,    0,        {B(OtgSend)},                      OnHead,  Own},
    {MT_SEND_PRE,  CMD_SEND_PRE,  3, CH_AUX,  L::KindIndexDest,   T::Channel,    6,        {B(AuxSendPre)},                   OnHead,  Own},

    // Recalling an effect mode loads every effect parameter, storing one takes them as they
    // are; switching a section's type brings that type's default set. No section edit may
    // move in front of either.
    {MT_FX,        CMD_FX,        1, 1,       L::WrittenOut,      T::None,       0,        {},                                Never,   Own},
    {MT_FX,        CMD_FX,        1, 2,       L::SubElement,      T::Channel,    5,        {B(FxParam.Mode)},                 Never,   Own},
    {MT_FX,        CMD_FX,        1, 3,       L::SubKindIndex,    T::Channel,    0,        {SECTION(WahWah)},                 OnHead,  Own},
    {MT_FX,        CMD_FX,        1, 4,       L::SubKindIndex,    T::Channel,    0,        {SECTION(Distortion)},             OnHead,  Own},
    {MT_FX,        CMD_FX,        1, 5,       L::SubKindIndex,    T::Channel,    0,        {SECTION(PitchShift)},             OnHead,  Own},
    {MT_FX,        CMD_FX,        1, 6,       L::SubKindIndex,    T::Channel,    0,        {SECTION(ReverbDelay)},            OnHead,  Own},
    {MT_FX,        CMD_FX,        1, 7,       L::SubKindIndex,    T::Channel,    0,        {SECTION(ModeFx)},                 OnHead,  Own},

    // Whole tables and settings, always sent whole: a later one replaces an earlier one.
    {MT_CHARGE,    CMD_CHARGE,    0, 0,       L::Bare,            T::None,       0,        {},                                OnHead,  Own},
    {MT_NETWORK,   CMD_NETWORK,   0, 0,       L::Bare,            T::None,       0,        {},                                OnHead,  Own},
    {MT_METER,     CMD_METER,     0, 0,       L::Bare,            T::None,       0,        {},                                OnHead,  Own},
    {MT_LINK,      CMD_LINK,      0, 0,       L::Bare,            T::None,       0,        {},                                OnHead,  Own},

    // Blocks, resets, modes and copies change many parameters at once.
    {MT_STATE,     CMD_STATE,     0, 0,       L::WrittenOut,      T::None,       0,        {},                                Never,   Own},
    {MT_RESET,     CMD_RESET,     0, 0,       L::Free,            T::None,       0,        {},                                Never,   Own},
    {MT_USER_MODE, CMD_USER_MODE, 0, 0,       L::WrittenOut,      T::None,       0,        {},                                Never,   Own},
    {MT_COPY,      CMD_COPY,      0, 0,       L::WrittenOut,      T::None,       0,        {},                                Never,   Own},

    // Questions and link on/off change no parameter.
    {MT_QUERY,     CMD_QUERY,     0, 0,       L::Free,            T::None,       0,        {},                                Neutral, Own},
    {MT_CONNECT,   CMD_CONNECT,   0, 0,       L::Free,            T::None,       0,        {},                                Neutral, Own},
};
// clang-format on

#undef B
#undef W
#undef FREQ
#undef SECTION
#undef DCA

constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));

// Where the kind, the index and the element stand, as payload offsets (the builder's
// argument i is payload byte i + 1); -1 for none.
struct Places
{
    // memberKind is the place of a second kind byte with its index right behind it; together they
    // give a record number that serves as the element. Byte 0 is the command, so a real place is
    // above 0.
    int kind, index, element, memberKind;
};

// For SubElement the payload runs command, sub-code, element, kind, index, which puts the element
// at 2 and the pair at 3 and 4. In KindIndexDest byte 3 is the destination's kind, already used to
// match the row, and byte 4 the destination itself. A new layout needs an entry here and in
// headLength, and the two must agree: each place has to lie within the head.
Places places(CommandLayout layout)
{
    switch (layout) {
    case CommandLayout::KindIndex:
        return {1, 2, -1, -1};
    case CommandLayout::SubKindIndex:
        return {2, 3, -1, -1};
    case CommandLayout::SubElement:
        return {3, 4, 2, -1};
    case CommandLayout::KindIndexDest:
        return {1, 2, 4, -1};
    case CommandLayout::KindIndexMember:
        return {1, 2, -1, 3};
    default:
        return {-1, -1, -1, -1};
    }
}

// The record of a row's target, or nullptr where the pair names none.
template <typename Byte>
Byte *targetRecord(const CommandRow &row, CommandRecords records, int kind, int index)
{
    // The three targets have different types, so the address passes through void and comes out as
    // plain bytes: const char for building, char for applying. A field's offset is then counted
    // from the start of whichever record was found.
    void *found = nullptr;
    switch (row.target) {
    case CommandTarget::Channel: {
        const int n = AllData::recordNumber(kind, index);
        found = n >= 0 ? &records.channels[n] : nullptr;
        break;
    }
    case CommandTarget::MainRecord:
        // The pair is ignored: this target is the main output's record whatever kind and index
        // say.
        found = &records.channels[channelKind(CH_MAIN)->firstRecord];
        break;
    case CommandTarget::Dca:
        found = index >= 0 && index < AllData::DcaCount ? &records.dcas[index] : nullptr;
        break;
    case CommandTarget::LevelLimit: {
        // The limits are indexed by the same record number as the channels, one for each record.
        const int n = AllData::recordNumber(kind, index);
        found = n >= 0 ? &records.limits[n] : nullptr;
        break;
    }
    case CommandTarget::None:
        break;
    }
    return static_cast<Byte *>(found);
}

// kind, index and element of a payload or of the builder's arguments; false where they
// name no record or element.
template <typename At>
bool address(const CommandRow &row, At at, int &kind, int &index, int &element)
{
    // The caller supplies at, which takes a payload offset: the reader returns that byte, the
    // builder args[offset - 1]. Nothing is bounds-checked here, so a reader must first make sure
    // that the payload holds the whole head.
    const Places p = places(row.layout);
    kind = p.kind > 0 ? at(p.kind) : -1;
    index = p.index > 0 ? at(p.index) : -1;
    element = 0;
    if (p.memberKind > 0)
        element = AllData::recordNumber(at(p.memberKind), at(p.memberKind + 1));
    else if (p.element > 0)
        element = at(p.element);
    if (row.elements == 0) {
        element = 0; // a scalar: the destination index (main, OTG) selects nothing
        return true;
    }
    // Only the element is judged here, 0 to 14 for the 15 EQ bands. A kind and index that name no
    // record are left to targetRecord, so callers need both checks.
    return element >= 0 && element < row.elements;
}

} // namespace

// The address bytes between the command byte and the value, so a value begins at 1 + headLength().
// The -1 stands for layouts without a fixed head; no row with fields has one, and callers that add
// to the result depend on that.
int CommandRow::headLength() const
{
    switch (layout) {
    case CommandLayout::Bare:
        return 0;
    case CommandLayout::KindIndex:
        return 2;
    case CommandLayout::SubKindIndex:
        return 3;
    case CommandLayout::SubElement:
    case CommandLayout::KindIndexDest:
    case CommandLayout::KindIndexMember:
        return 4;
    default:
        return -1;
    }
}

// Unused field slots have size 0 and add nothing. An EQ band has 2 + 1 + 2 = 5 value bytes, which
// with the command byte and a head of 4 makes a payload of 10.
int CommandRow::wireLength() const
{
    int n = 0;
    for (const CommandField &f : fields)
        n += f.wire;
    return n;
}

const CommandRow *commandRows(int &count)
{
    count = kRowCount;
    return kRows;
}

// The first fitting row wins, which is why a row without a match byte must stand below its
// command's others: a volume for a DCA kind stops at the group row, any other kind falls through
// to the channel row. A command without such a catch-all, EQ for one, gives nullptr for an
// unlisted sub-code.
const CommandRow *commandRowOf(const QByteArray &payload)
{
    if (payload.isEmpty())
        return nullptr;
    const quint8 command = quint8(payload.at(0));
    for (const CommandRow &row : kRows) {
        if (row.command != command)
            continue;
        // A payload too short to hold the match byte counts as no match, and the size is tested
        // first so that the byte is not read past the end.
        if (row.matchAt > 0 &&
            (payload.size() <= row.matchAt || quint8(payload.at(row.matchAt)) != row.matchValue))
            continue;
        return &row;
    }
    return nullptr;
}

// Searches by message type, not command byte, because balance and pan share a command and differ
// only in type. The match offset counts payload bytes, hence the argument one lower.
const CommandRow *commandRowToBuild(int type, const int (&args)[4])
{
    for (const CommandRow &row : kRows) {
        if (row.type != type)
            continue;
        // The balance is the main's whatever pair it names: its kind byte only tells it from
        // the pan command when the payload is read.
        if (row.matchAt > 0 && row.target != CommandTarget::MainRecord &&
            args[row.matchAt - 1] != row.matchValue)
            continue;
        return &row;
    }
    return nullptr;
}

// Finds the sub-code that sends the ChData member at this offset. Only a row's first field is
// compared, so an EQ band is found by its gain and not by its Q or frequency. The test on stored
// keeps an empty slot, whose offset is also 0, from passing for a member at the start of the
// record.
int commandSubOf(int type, std::size_t offset)
{
    for (const CommandRow &row : kRows)
        if (row.type == type && row.matchAt == 1 && row.target == CommandTarget::Channel &&
            row.fields[0].stored != 0 && row.fields[0].offset == offset)
            return row.matchValue;
    return -1;
}

// One row with fields is enough: the effect type qualifies although its mode command has none, so
// a true result does not promise that every sub-code can be built.
bool buildsFromRows(int type)
{
    for (const CommandRow &row : kRows)
        if (row.type == type && row.hasFields())
            return true;
    return false;
}

// Answers for a command as a whole when no single row fits, which works only if all its rows agree
// on head and merge. Compressor rows all have a head of 3, so an unlisted sub-code can still be
// placed; EQ rows have 3 or 4, so it cannot. Either pointer may be null, and neither target is
// written on false.
bool commonHead(quint8 command, int *headLength, CommandMerge *merge)
{
    const CommandRow *first = nullptr;
    for (const CommandRow &row : kRows) {
        if (row.command != command)
            continue;
        if (!first)
            first = &row;
        else if (row.headLength() != first->headLength() || row.merge != first->merge)
            return false;
    }
    if (!first || first->headLength() < 0)
        return false;
    if (headLength)
        *headLength = first->headLength();
    if (merge)
        *merge = first->merge;
    return true;
}

// Says how a queued payload may be combined with others and how many leading bytes identify what
// it sets. For a compressor threshold that is 1 + 3 = 4: command, sub-code, kind and index. A bare
// table gets 1, its command byte alone. The length comes from the row and not from the payload, so
// a caller should compare it with the payload's size before cutting a key.
CommandMerge commandMergeOf(const QByteArray &payload, int *keyLength)
{
    *keyLength = 0;
    if (payload.isEmpty())
        return CommandMerge::Never;
    int head = -1;
    CommandMerge merge = CommandMerge::Never;
    if (const CommandRow *row = commandRowOf(payload)) {
        head = row->headLength();
        merge = row->merge;
    } else if (!commonHead(quint8(payload.at(0)), &head, &merge)) {
        return CommandMerge::Never;
    }
    // The rows without a fixed head are Never or Neutral, so -1 does not enter this sum.
    if (merge == CommandMerge::OnHead)
        *keyLength = 1 + head;
    return merge;
}

// 0 for a scalar row, -1 for an element out of range; the kind and index are not checked.
int commandElement(const CommandRow &row, const int (&args)[4])
{
    int kind = 0, index = 0, element = 0;
    return address(
               row, [&](int at) { return args[at - 1]; }, kind, index, element)
               ? element
               : -1;
}

// Writes the value bytes in the order of the row's fields. The record must be the start of the
// struct that the row targets and the element already checked, as nothing here knows the array's
// length.
void encodeCommandFields(QByteArray &out, const CommandRow &row, const void *record, int element)
{
    for (const CommandField &f : row.fields) {
        if (f.stored == 0)
            break;
        // Each field steps by its own stored size: EQ band 2 lies 4 bytes into the gains, 2 into
        // the Qs and 8 into the frequencies.
        const char *p = static_cast<const char *>(record) + f.offset + element * f.stored;
        if (f.stored == f.wire) {
            out.append(p, f.wire);
        } else if (f.wire == 1) {
            // The lowest byte in a little-endian record: a limit of 200 goes out as C8.
            out.append(p[0]);
        } else {
            // Reads four bytes, so this branch is for 32-bit members only; memcpy avoids a cast
            // from a byte pointer. 1000 is 3 * 256 + 232 and goes out as E8 03.
            qint32 v;
            std::memcpy(&v, p, sizeof v);
            out.append(char(quint8(v))).append(char(quint8(v / 256)));
        }
    }
}

// The inverse of encodeCommandFields. The value must hold wireLength() bytes, which applyCommand
// checks beforehand.
void decodeCommandFields(const CommandRow &row, void *record, int element, const char *value)
{
    for (const CommandField &f : row.fields) {
        if (f.stored == 0)
            break;
        auto *p = static_cast<unsigned char *>(record) + f.offset + element * f.stored;
        if (f.stored == f.wire) {
            std::memcpy(p, value, f.wire);
        } else {
            // Little-endian records: the value's low bytes first; a 16-bit wire value fills a
            // 32-bit field as 0..65535.
            quint32 v = quint8(value[0]);
            if (f.wire == 2)
                v |= quint32(quint8(value[1])) << 8;
            // Every stored byte is written, the upper ones with zero, so nothing of a larger old
            // value remains: E8 03 becomes 1000 whatever was there. There is no sign extension, so
            // a single FF becomes 255.
            for (int b = 0; b < f.stored; ++b)
                p[b] = quint8(v >> (8 * b));
        }
        // Moves by the sent size, not the stored one: in an EQ band the gain is at 0, the Q at 2
        // and the frequency at 3.
        value += f.wire;
    }
}

// Gives the channel record a payload writes to, or -1 for group and limit rows, whose data lies
// outside the channel records.
int commandRecord(const CommandRow &row, const QByteArray &payload)
{
    if (row.target == CommandTarget::MainRecord)
        return channelKind(CH_MAIN)->firstRecord;
    const Places p = places(row.layout);
    // The index stands behind the kind in each layout that has both, so a payload long enough for
    // the index also holds the kind.
    if (row.target != CommandTarget::Channel || p.index < 0 || payload.size() <= p.index)
        return -1;
    return AllData::recordNumber(quint8(payload.at(p.kind)), quint8(payload.at(p.index)));
}

// The arguments supply only the address; the value is read from the record, so a new value has to
// be stored there before the call. An address that names no record or element gives an empty
// array.
QByteArray buildCommand(const CommandRow &row, const int (&args)[4], CommandRecords records)
{
    int kind = 0, index = 0, element = 0;
    if (!address(
            row, [&](int at) { return args[at - 1]; }, kind, index, element))
        return {};
    const char *record = targetRecord<const char>(row, records, kind, index);
    if (!record)
        return {};
    QByteArray out;
    out.reserve(1 + row.headLength() + row.wireLength());
    out.append(char(row.command));
    for (int i = 0; i < row.headLength(); ++i)
        out.append(char(quint8(args[i])));
    encodeCommandFields(out, row, record, element);
    return out;
}

// Reads the address and value from the payload and writes the record only after every check has
// passed, so false means that nothing changed. Bytes beyond the last field are ignored.
bool applyCommand(const CommandRow &row, const QByteArray &payload, CommandRecords records)
{
    const int value = 1 + row.headLength();
    // Asks for at least one value byte, which also guarantees that the whole head can be read by
    // address below.
    if (payload.size() <= value)
        return false;
    int kind = 0, index = 0, element = 0;
    const bool addressed = address(
        row, [&](int at) { return int(quint8(payload.at(at))); }, kind, index, element);
    char *record = targetRecord<char>(row, records, kind, index);
    if (!addressed || !record || payload.size() < value + row.wireLength())
        return false;
    decodeCommandFields(row, record, element, payload.constData() + value);
    return true;
}

// Copies what one command sets from one channel record to another and leaves the rest of the
// target alone. The arguments are those given to buildCommand, so the same row and element are
// found. False means that nothing was copied: no row, a row not mirrored, or an element out of
// range.
bool mirrorCommandFields(int type, const int (&args)[4], const ChData &from, ChData &to)
{
    const CommandRow *row = commandRowToBuild(type, args);
    if (!row || !row->mirrored || row->target != CommandTarget::Channel)
        return false;
    const int element = commandElement(*row, args);
    if (element < 0)
        return false;
    for (const CommandField &f : row->fields) {
        if (f.stored == 0)
            break;
        // Both records have the same layout, so one offset serves for both. The stored width is
        // copied, without the narrowing that a trip through a payload would bring.
        const int offset = f.offset + element * f.stored;
        std::memcpy(reinterpret_cast<char *>(&to) + offset,
                    reinterpret_cast<const char *>(&from) + offset, f.stored);
    }
    return true;
}
