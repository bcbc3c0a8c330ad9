#pragma once

#include <QByteArray>

struct DeviceState;

// Applies the PC's parameter commands to a unit state: the inverse of the PC's payload
// builder, reading the same rows of the command catalogue (share/commandcatalogue.h). The unit
// applies what it takes with it; the PC lays the frames a unit has not applied yet over the state
// that unit reported, to see what it will hold once they land. Queries, link and meter control,
// user modes, resets and effect-mode stores are the unit's own business, not a parameter's; of an
// effect-mode recall only the mode number is known.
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

    // Record number 0..26 of a channel with a record, -1 for anything else (also an index out
    // of the kind's range).
    static int recordOf(int kind, int index);

private:
    static Result applyField(DeviceState &state, const QByteArray &p);
    static Result applyBlock(DeviceState &state, const QByteArray &p);
    static Result applyFxRecall(DeviceState &state, const QByteArray &p);
    static Result applyCopy(DeviceState &state, const QByteArray &p);
};
