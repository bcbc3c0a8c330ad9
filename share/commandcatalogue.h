#pragma once

#include "share/alldata.h"

#include <QByteArray>
#include <cstddef>

// What each (command, sub-code) the PC sends looks like on the wire, in one table: the
// addressing after the command byte, the record fields that follow it, whether frames of it
// merge in the send queue and whether a stereo-linked partner takes it over. The payload
// builder, the applier (the unit's side and the state blocks' overlay), the send queue's
// merge key and the link mirroring all read it; a new sub-code is one row here.
//
// A payload is the command byte, then the builder's arguments a, b, c, d as far as the
// row's layout has addressing bytes, then the fields. Commands whose body a row cannot say
// (state blocks, the link table, copies, network settings, the effect preset) have rows for
// their merging only; their bodies are written out in the builder and the applier.

// The addressing bytes after the command byte.
enum class CommandLayout : quint8
{
    Bare,            // none: the command byte, then its body
    KindIndex,       // kind index
    SubKindIndex,    // sub kind index
    SubElement,      // sub element kind index (element: a band, an effect section)
    KindIndexDest,   // kind index dstKind dstIndex (element: dstIndex)
    KindIndexMember, // DCA: kind group memberKind memberIndex (element: the member's record)
    Free,            // the arguments that are not -1 (queries, connect)
    WrittenOut,      // a body of its own
};

// The record a row's fields are in.
enum class CommandTarget : quint8
{
    None,       // no record fields
    Channel,    // ChData of (kind, index)
    MainRecord, // ChData of the main output, whatever pair the payload names
    Dca,        // DcaData of group index
    LevelLimit, // AllData::MaxVol of (kind, index): an int sent as its low byte
};

// How frames of a row meet later frames in the send queue.
enum class CommandMerge : quint8
{
    Never,   // changes many parameters: no later frame moves in front of it
    OnHead,  // a later frame with the same command byte and addressing replaces it
    Neutral, // changes nothing (queries, link on/off): never replaced, no barrier
};

// One record field: its offset in the target record, its size there (an array's element
// size) and on the wire. Equal sizes are the bytes as they are (low byte first); a 4-byte
// field on 2 wire bytes is a frequency (low byte, then value / 256); on 1 byte its low byte.
struct CommandField
{
    quint16 offset = 0;
    quint8 stored = 0; // 0 ends the list
    quint8 wire = 0;
};

struct CommandRow
{
    short type; // the MessageType code the builder takes
    quint8 command;
    // The payload byte that tells this row from the command's others (1 the sub-code or the
    // kind, 3 the destination kind), and its value; 0 when the command byte is enough.
    quint8 matchAt;
    quint8 matchValue;
    CommandLayout layout;
    CommandTarget target;
    quint8 elements; // array length of the fields, 0 for scalars
    CommandField fields[3];
    CommandMerge merge;
    bool mirrored; // a stereo-linked partner takes the fields over

    // Addressing bytes after the command byte (the builder's arguments in the payload).
    int headLength() const;
    // Bytes of the fields on the wire.
    int wireLength() const;
    bool hasFields() const { return fields[0].stored != 0; }
};

// Every row, in the order payloads are matched (rows with a match byte before the command's
// row without one).
const CommandRow *commandRows(int &count);
// The row of a payload (its command byte and match byte), nullptr for none.
const CommandRow *commandRowOf(const QByteArray &payload);
// The row the builder uses for a type with arguments a..d, nullptr for none.
const CommandRow *commandRowToBuild(int type, const int (&args)[4]);
// The sub-code of the row of a type whose first field is the ChData field at offset: the
// value of an editor's message for that field; -1 for none.
int commandSubOf(int type, std::size_t offset);
// Whether a type is built from rows with fields; an unmatched sub-code of such a type sends
// its command's common head alone.
bool buildsFromRows(int type);
// The head and merging the rows of a command agree on, for a payload none of them matches
// (an unknown sub-code): false when they differ or the command has no row.
bool commonHead(quint8 command, int *headLength, CommandMerge *merge);
// How a payload merges in the send queue, and the length of its key (command byte included)
// when it merges on its head: 0 otherwise. Never for an unknown command.
CommandMerge commandMergeOf(const QByteArray &payload, int *keyLength);

// The element a row's payload or arguments name: a band, a destination index, a member's
// record; -1 outside the row's array, 0 for scalars.
int commandElement(const CommandRow &row, const int (&args)[4]);

// The records a row's target is found in: the model's, or a unit state's.
struct CommandRecords
{
    ChData *channels;
    DcaData *dcas;
    int *limits;
};

// The channel record (0..26) a payload of a row writes; -1 for a row whose fields are
// elsewhere (a DCA group, a level limit) and for a pair that names no record.
int commandRecord(const CommandRow &row, const QByteArray &payload);

// The payload of a row built from the arguments; empty where they name no record or element.
QByteArray buildCommand(const CommandRow &row, const int (&args)[4], CommandRecords records);
// Stores a payload of a row into its record; false (nothing stored) when the payload is short
// or names no record or element.
bool applyCommand(const CommandRow &row, const QByteArray &payload, CommandRecords records);

// Appends the fields of a row from its record.
void encodeCommandFields(QByteArray &out, const CommandRow &row, const void *record, int element);
// Stores the fields of a row into its record from the wire bytes at value.
void decodeCommandFields(const CommandRow &row, void *record, int element, const char *value);

// A linked partner takes over the fields of the command built from these arguments: copies
// them from one channel record to the other. False (nothing copied) when the row is not
// mirrored or its element is out of range.
bool mirrorCommandFields(int type, const int (&args)[4], const ChData &from, ChData &to);
