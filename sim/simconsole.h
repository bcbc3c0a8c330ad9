#pragma once

#include "sim/simoptions.h"

#include <QString>
#include <QStringList>

class SimUnit;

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
    static bool setFault(SimFaults &faults, const QString &name, const QString &value,
                         QString *error);
    static QString describe(const SimFaults &faults);
    static QString help();

private:
    SimUnit &unit_;
};
