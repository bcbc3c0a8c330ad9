#pragma once

#include <QByteArray>

struct DeviceState;

// Applies the PC's parameter commands to a unit state: the inverse of the PC's payload
// builder, reading the same rows of the command catalogue (share/commandcatalogue.h). The unit
// applies what it takes with it; the PC lays the frames a unit has not applied yet over the state
// that unit reported, to see what it will hold once they land. Queries, link and meter control,
// user modes, the factory reset and a channel's reset (the unit's own values) and effect-mode
// stores are the unit's own business, not a parameter's; of an effect-mode recall only the mode
// number is known. A DCA group's reset clears its members.
class CommandApplier
{
public:
    enum Result
    {
        Applied,
        Malformed,   // a known command whose payload is short or addresses nothing
        NotParameter // not a parameter command (or an unknown command byte)
    };

    static Result apply(DeviceState &state, const QByteArray &payload);

    // What apply writes for a payload: the channel records (bit n for record n), whether it
    // writes anything else (DCA groups, level limits, the link table, settings), and a key
    // that two payloads share only when they write exactly the same fields. Nothing (no
    // records, nothing else) for a payload apply leaves alone.
    struct Footprint
    {
        quint32 records = 0;
        bool elsewhere = false;
        QByteArray key;
        bool writes() const { return records != 0 || elsewhere; }
    };
    static Footprint footprint(const QByteArray &payload);

    // Whether the command replaces all that block (a state block the unit sends: a full state,
    // an effect block, or the head of one) shows with values only the unit knows: a user-mode
    // recall, the factory reset, an effect-mode recall into the block's effect return. Laid
    // over the block it would leave the block's values; a block the unit made before it shows
    // nothing that still holds, and the unit does not repeat one.
    static bool replacesAllOf(const QByteArray &command, const QByteArray &block);

    // Record number 0..26 of a channel with a record, -1 for anything else (also an index out
    // of the kind's range).
    static int recordOf(int kind, int index);

private:
    static Result applyField(DeviceState &state, const QByteArray &p);
    static Result applyBlock(DeviceState &state, const QByteArray &p);
    static Result applyFxRecall(DeviceState &state, const QByteArray &p);
    static Result applyCopy(DeviceState &state, const QByteArray &p);
    static Result applyReset(DeviceState &state, const QByteArray &p);
};
