/*
 * Turns one line of text into a call on the unit and a text answer, and translates fault switches
 * between their names and the fields of SimFaults. A single table drives the lookup, the option
 * list, the help and the printed form. A command checks its arguments before it touches the unit
 * and answers with a usage line or an error if they do not fit. Fault changes are made on a copy
 * of the unit's settings and handed back together, while main applies the same setter to its start
 * options.
 */
#include "sim/simconsole.h"

#include "sim/simunit.h"

namespace {

// One table for the console and the command line, so the two take the same switches.
struct FaultName
{
    const char *name;
    // In each row exactly one of share, ms and flag is set, and that choice decides how the value
    // is parsed and printed. The code tests share, then ms, and otherwise uses flag unchecked, so
    // a row with none set would dereference a null member pointer. The field itself holds a
    // fraction 0..1.
    double SimFaults::*share; // percent on the command line
    int SimFaults::*ms;
    bool SimFaults::*flag;
    // A null becomes an empty QString in faultSwitches(), which is how main recognises a switch
    // without an argument.
    const char *valueName; // null for an on/off switch
    const char *help;
};

// A new switch of one of these three kinds needs only a row here; parsing, options, help and
// output follow, in the order of the rows.
const FaultName Faults[] = {
    {"drop-in", &SimFaults::dropIncoming, nullptr, nullptr, "%",
     "Ignore this percentage of incoming frames, as if lost."},
    {"drop-out", &SimFaults::dropAnswers, nullptr, nullptr, "%",
     "Withhold this percentage of answers (replies and acknowledgements)."},
    {"delay", nullptr, &SimFaults::delayMs, nullptr, "ms",
     "Send every answer, and the reports after it, this many ms late."},
    {"corrupt", &SimFaults::corruptSums, nullptr, nullptr, "%",
     "Send this percentage of frames with a wrong sum byte."},
    {"split", &SimFaults::splitWrites, nullptr, nullptr, "%",
     "Write this percentage of frames in pieces cut at random points (several datagrams, or "
     "several serial writes)."},
    {"duplicate", &SimFaults::duplicateAnswers, nullptr, nullptr, "%",
     "Send this percentage of answers twice."},
    {"reject-identity", nullptr, nullptr, &SimFaults::rejectIdentity, nullptr,
     "Refuse the identity query (F7 01 00)."},
    {"silent", nullptr, nullptr, &SimFaults::silent, nullptr,
     "Send nothing at all (commands are still received and applied)."},
};

// Writes to out only on success. "7e" gives 126, a 0x prefix is accepted as well, and "100" is
// refused because 256 does not fit a byte.
bool hexByte(const QString &text, quint8 *out)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    if (!ok || v > 0xFF)
        return false;
    *out = quint8(v);
    return true;
}

} // namespace

QStringList SimConsole::faultNames()
{
    QStringList names;
    for (const FaultName &f : Faults)
        names << QString::fromLatin1(f.name);
    return names;
}

QList<SimConsole::FaultSwitch> SimConsole::faultSwitches()
{
    QList<FaultSwitch> switches;
    for (const FaultName &f : Faults)
        switches.append({QString::fromLatin1(f.name), QString::fromLatin1(f.valueName),
                         QString::fromLatin1(f.help)});
    return switches;
}

// Changes one field and returns true, or leaves faults untouched, fills *error and returns false.
// The error pointer is written without a check, so it must not be null. Names are compared
// exactly, including case.
bool SimConsole::setFault(SimFaults &faults, const QString &name, const QString &value,
                          QString *error)
{
    for (const FaultName &f : Faults) {
        if (name != QLatin1String(f.name))
            continue;
        bool ok = false;
        if (f.share) {
            const double v = value.toDouble(&ok);
            if (!ok || v < 0 || v > 100) {
                *error = QStringLiteral("%1 takes a percentage 0..100, not %2").arg(name, value);
                return false;
            }
            // Stored as a fraction, so 20 becomes 0.2; describe() multiplies by 100 again.
            faults.*f.share = v / 100.0;
        } else if (f.ms) {
            const int v = value.toInt(&ok);
            if (!ok || v < 0) {
                *error = QStringLiteral("%1 takes milliseconds, not %2").arg(name, value);
                return false;
            }
            faults.*f.ms = v;
        } else {
            static const QStringList on{"on", "1", "yes", "true"}, off{"off", "0", "no", "false"};
            if (!on.contains(value) && !off.contains(value)) {
                *error = QStringLiteral("%1 takes on or off, not %2").arg(name, value);
                return false;
            }
            // The value is known to be in one of the two lists by now, so not being in the first
            // means off.
            faults.*f.flag = on.contains(value);
        }
        return true;
    }
    *error = QStringLiteral("no fault switch %1 (there are: %2)")
                 .arg(name, faultNames().join(QStringLiteral(", ")));
    return false;
}

// Prints the name=value form that the faults command accepts, in percent, ms or on/off: a
// dropIncoming of 0.2 appears as drop-in=20.
QString SimConsole::describe(const SimFaults &faults)
{
    QStringList parts;
    for (const FaultName &f : Faults) {
        const QString name = QString::fromLatin1(f.name);
        if (f.share)
            parts << QStringLiteral("%1=%2").arg(name).arg(faults.*f.share * 100.0);
        else if (f.ms)
            parts << QStringLiteral("%1=%2").arg(name).arg(faults.*f.ms);
        else
            parts << QStringLiteral("%1=%2").arg(name, faults.*f.flag ? "on" : "off");
    }
    return parts.join(QLatin1Char(' '));
}

QString SimConsole::describe(const SimUnit::Counters &c)
{
    return QStringLiteral("received %1 (dropped %2, repeated %3), answered %4 (withheld %5), "
                          "reports %6, meter blocks %7, acks %8")
        .arg(c.received)
        .arg(c.dropped)
        .arg(c.repeated)
        .arg(c.answered)
        .arg(c.lostAnswers)
        .arg(c.reports)
        .arg(c.meters)
        .arg(c.acks);
}

QString SimConsole::help()
{
    return QStringLiteral(
               "commands on standard input:\n"
               "  status AA BB         send device status F1 AA BB (hex), e.g. status 00 7e\n"
               "  fx 1|2               send the effect block of FX1 or FX2\n"
               "  corrupt-header LEN   send a lone request header announcing LEN payload bytes\n"
               "                       (decimal or 0x hex), e.g. corrupt-header 0xffff\n"
               "  faults [name=value]  show or change fault switches: %1\n"
               "  meters HZ            meter blocks per second while on (0 = none)\n"
               "  restart MS           lose the power for MS ms, then come back in the power-on\n"
               "                       state, meters off (the serial line and address stay)\n"
               "  info                 counters, current user mode, meters on or off\n"
               "  help                 this text")
        .arg(faultNames().join(QStringLiteral(", ")));
}

// Returns an empty string for a blank line. The command word is matched without regard to case,
// while the arguments are used as typed.
QString SimConsole::execute(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    const QString command = words[0].toLower();
    if (command == QLatin1String("status")) {
        quint8 a, b;
        // The word count is tested first, so the indexing after it stays in range, and a and b are
        // both set once the whole condition has passed.
        if (words.size() != 3 || !hexByte(words[1], &a) || !hexByte(words[2], &b))
            return QStringLiteral("usage: status AA BB (two hex bytes)");
        unit_.sendDeviceStatus(a, b);
        return QStringLiteral("sent F1 %1 %2").arg(words[1].toUpper(), words[2].toUpper());
    }
    if (command == QLatin1String("fx")) {
        if (words.size() != 2 || (words[1] != QLatin1String("1") && words[1] != QLatin1String("2")))
            return QStringLiteral("usage: fx 1|2");
        // The user counts effects from 1 and the call from 0: "fx 2" passes 1.
        unit_.sendEffectBlock(words[1].toInt() - 1);
        return QStringLiteral("sent the effect block of FX%1").arg(words[1]);
    }
    if (command == QLatin1String("corrupt-header")) {
        bool ok = false;
        // value(1) yields an empty string when the argument is missing, so the conversion fails
        // instead of reading past the list. Base 0 lets the prefix choose the base: 0xffff is
        // 65535, and a leading 0 means octal.
        const uint length = words.value(1).toUInt(&ok, 0);
        if (words.size() != 2 || !ok || length > 0xFFFF)
            return QStringLiteral("usage: corrupt-header LEN (0..65535, decimal or 0x hex)");
        unit_.sendCorruptHeader(quint16(length));
        return QStringLiteral("sent a request header announcing %1 bytes").arg(length);
    }
    if (command == QLatin1String("faults")) {
        // Works on a copy that is handed over only after every word has been accepted: "faults
        // drop-in=20 delay=x" changes nothing. Without arguments the loop is skipped and the
        // current settings are shown.
        SimFaults faults = unit_.faults();
        for (int i = 1; i < words.size(); ++i) {
            const int eq = words[i].indexOf(QLatin1Char('='));
            QString error;
            // Refuses both a word without an equals sign (-1) and one with an empty name (0). An
            // empty value passes here and is refused by setFault.
            if (eq <= 0)
                return QStringLiteral("usage: faults [name=value ...]");
            if (!setFault(faults, words[i].left(eq), words[i].mid(eq + 1), &error))
                return error;
        }
        unit_.setFaults(faults);
        return QStringLiteral("faults %1").arg(describe(faults));
    }
    if (command == QLatin1String("meters")) {
        bool ok = false;
        const int hz = words.value(1).toInt(&ok);
        if (words.size() != 2 || !ok || hz < 0 || hz > 1000)
            return QStringLiteral("usage: meters HZ (0..1000)");
        unit_.setMeterRate(hz);
        return QStringLiteral("meter rate %1 per second").arg(hz);
    }
    if (command == QLatin1String("restart")) {
        bool ok = false;
        const int ms = words.value(1).toInt(&ok);
        if (words.size() != 2 || !ok || ms < 0)
            return QStringLiteral("usage: restart MS (milliseconds without power)");
        unit_.restart(ms);
        return QStringLiteral("power off for %1 ms").arg(ms);
    }
    if (command == QLatin1String("info")) {
        return QStringLiteral("user mode %1, meters %2; %3")
            .arg(unit_.snapshot().CurrentMode)
            .arg(unit_.metersOn() ? "on" : "off")
            .arg(describe(unit_.counters()));
    }
    if (command == QLatin1String("help"))
        return help();
    return QStringLiteral("unknown command %1; try help").arg(words[0]);
}
