#pragma once

#include "sim/simoptions.h"
#include "sim/simunit.h"

#include <QString>
#include <QStringList>

// The running unit's command line: one text command in, one text answer out. The program
// reads these from its standard input, so that a person or a test driving tq40-sim can make
// the unit report something or misbehave at a moment of its choosing.
class SimConsole
{
public:
    explicit SimConsole(SimUnit &unit) : unit_(unit) {}

    QString execute(const QString &line);

    // Fault switches by their command-line names ("drop-in", "delay", "silent", ...). Shares
    // are given in percent, the delay in ms, the two switches as on/off (or 1/0).
    static QStringList faultNames();
    // The same switches for the command line; valueName is empty for an on/off switch.
    struct FaultSwitch
    {
        QString name;
        QString valueName;
        QString help;
    };
    static QList<FaultSwitch> faultSwitches();
    static bool setFault(SimFaults &faults, const QString &name, const QString &value,
                         QString *error);
    static QString describe(const SimFaults &faults);
    // "received N (dropped N, repeated N), answered N (withheld N), reports N, ..., acks N"
    static QString describe(const SimUnit::Counters &counters);
    static QString help();

private:
    SimUnit &unit_;
};
