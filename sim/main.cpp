// tq40-sim: a simulated TQ40-2 mixer on loopback UDP and a pseudo-terminal.
#include "sim/simconsole.h"
#include "sim/simunit.h"
#include "sim/simupdatemode.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// File scope, because a signal handler is given no context to find them through. main reads end 0
// and onSignal writes end 1; both are -1 until socketpair() fills them, which happens before the
// handlers are installed.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed. write() is one of them,
// while Qt and stdio calls are not, so the handler passes a single byte and main's event loop does
// the quitting.
void onSignal(int)
{
    const char c = 1;
    // The byte's value does not matter, since the reader discards it. The result is taken because
    // write() may be declared so that ignoring it draws a warning; a failed write could not be
    // reported from here anyway.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// The newline goes into the same fwrite() call as the text. stdio locks the stream for each call,
// so lines written from different threads do not get mixed within a line.
void say(const QString &line)
{
    const QByteArray b = line.toLocal8Bit() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    // Standard output is fully buffered when it is a pipe. Without the flush, a program waiting
    // for the ready line or for a command's answer could wait forever.
    fflush(stdout);
}

const char *Description =
    "A simulated TQ40-2 digital mixer for the editor's tests and demos.\n"
    "\n"
    "It speaks the editor's link frames over UDP (bound to the loopback address given, port\n"
    "8080 by default) and over a pseudo-terminal pair whose path it prints; the editor opens\n"
    "that path as its serial port. It keeps a full parameter state of its own and applies\n"
    "every command: it answers the identity query FF F7 with F7 00 00, FF F2 00 with F2 00\n"
    "and its full state, FF F2 D1 with D1 and its 12 network bytes, FF D0 with D0 and its\n"
    "charging state, and every other frame with a bare acknowledgement. After F5 7F it sends\n"
    "meter blocks (a moving pattern) until F5 00 or F0 00. It keeps ten user modes (F3) and\n"
    "twenty user effect modes (BF 01); recalling an effect mode sends the effect block\n"
    "F2 BF 04 n + 47 bytes; recalling a user mode, taking a full state and a factory reset\n"
    "report the update with device status frames F1 (00 7E .. 00 7F, or F2 7E .. F2 7F).\n"
    "A request repeated with the same sequence number is answered again, not applied twice.\n"
    "Its reports (F1, effect blocks) are requests of its own with sequence numbers 1..255\n"
    "(or one fixed number, --report-seq), sent again every 500 ms until the PC acknowledges\n"
    "them (five times at most); meter blocks carry sequence number 0 and are not\n"
    "acknowledged.\n"
    "\n"
    "Every frame received is logged as hex on standard output, with what the unit made of\n"
    "it. The first line names where it listens:\n"
    "  tq40-sim ready udp=127.0.0.2:8080 serial=/dev/pts/N\n"
    "SIGINT or SIGTERM stop it cleanly, with a summary of what it received and sent.\n"
    "\n"
    "Fault switches (shares are percentages 0..100, drawn from --seed):\n"
    "  --drop-in, --drop-out, --delay, --corrupt, --split, --duplicate, --reject-identity,\n"
    "  --silent (see the options below).\n"
    "\n"
    "While it runs it takes commands on standard input, one per line:\n"
    "  status AA BB         send device status F1 AA BB (hex), e.g. status 00 7e\n"
    "  fx 1|2               send the effect block of FX1 or FX2\n"
    "  corrupt-header LEN   send a lone request header announcing LEN payload bytes\n"
    "  faults [name=value]  show or change the fault switches, e.g. faults drop-in=20 silent=on\n"
    "  meters HZ            change the meter rate\n"
    "  info                 counters, current user mode, meters on or off\n"
    "\n"
    "It never binds anything but a loopback address (127.0.0.0/8) and answers only the PC\n"
    "that wrote to it.";

// Commands on standard input, one per line, answered on standard output.
class StdinReader
{
public:
    // The console is held by reference and must outlive the reader. The notifier is a member, so
    // its connection to the lambda ends with this object and the captured this cannot dangle.
    explicit StdinReader(SimConsole &console)
        : console_(console), notifier_(0, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { read(); });
    }

private:
    // Gathers input until a newline arrives and runs each complete line in order. If "inf" comes
    // first and "o\nfx 1\n" next, the first call runs nothing and the second runs "info" and then
    // "fx 1".
    void read()
    {
        char buf[1024];
        // One read for each activation: a second one could block the event loop when nothing is
        // left. Input longer than the buffer is not lost, because the notifier fires again while
        // bytes remain.
        const ssize_t n = ::read(0, buf, sizeof buf);
        // At end of input the descriptor stays readable, so an enabled notifier would fire over
        // and over and keep the processor busy. A read error is handled the same way.
        if (n <= 0) {
            notifier_.setEnabled(false); // end of input: the unit runs on
            return;
        }
        pending_.append(buf, int(n));
        int eol;
        while ((eol = pending_.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending_.left(eol)).trimmed();
            // Takes the newline along with the line. For "info\nfx", eol is 4, so five bytes go
            // and "fx" waits for the next read.
            pending_.remove(0, eol + 1);
            const QString answer = console_.execute(line);
            // A blank line gives an empty answer and prints nothing. Other answers get "> " before
            // each of their lines, several in the case of help, so that a reader can tell them
            // from logged frames.
            if (!answer.isEmpty())
                say(QStringLiteral("> ") +
                    answer.split(QLatin1Char('\n')).join(QStringLiteral("\n> ")));
        }
        // The loop has used up every newline, so what remains is one unfinished line. Dropping it
        // beyond 4096 bytes keeps input without newlines from growing the buffer without limit.
        if (pending_.size() > 4096)
            pending_.clear();
    }

    SimConsole &console_;
    QSocketNotifier notifier_;
    // Kept as bytes and decoded only once a line is complete, because a multi-byte character can
    // be split between two reads.
    QByteArray pending_;
};

} // namespace

// Checks all the unit's options before starting it, announces it once it listens, then runs the
// event loop until a signal ends it. The exit status is 2 for a refused option or a failed start
// and 0 after a normal stop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tq40-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    const QCommandLineOption addressOpt(
        {QStringLiteral("a"), QStringLiteral("address")},
        QStringLiteral("Loopback address to listen on (default 127.0.0.2)."), QStringLiteral("ip"),
        QStringLiteral("127.0.0.2"));
    const QCommandLineOption portOpt({QStringLiteral("p"), QStringLiteral("port")},
                                     QStringLiteral("UDP port (default 8080)."),
                                     QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption noUdpOpt(QStringLiteral("no-udp"), QStringLiteral("No UDP."));
    const QCommandLineOption noSerialOpt(QStringLiteral("no-serial"),
                                         QStringLiteral("No pseudo-terminal."));
    const QCommandLineOption linkOpt(
        QStringLiteral("pty-link"),
        QStringLiteral("Also make a symbolic link at this path to the pseudo-terminal "
                       "(removed on exit)."),
        QStringLiteral("path"));
    const QCommandLineOption meterOpt(
        QStringLiteral("meter-rate"),
        QStringLiteral("Meter blocks per second while meters are on (default 20; 0 = none)."),
        QStringLiteral("hz"), QStringLiteral("20"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Seed of the fault draws (default 1)."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption quietOpt({QStringLiteral("q"), QStringLiteral("quiet")},
                                      QStringLiteral("Do not log the frames received."));
    const QCommandLineOption logSentOpt(QStringLiteral("log-sent"),
                                        QStringLiteral("Log the frames sent as well."));
    const QCommandLineOption reportSeqOpt(
        QStringLiteral("report-seq"),
        QStringLiteral("Give every report this sequence number 1..255 (default 0: 1..255 in "
                       "turn)."),
        QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({addressOpt, portOpt, noUdpOpt, noSerialOpt, linkOpt, meterOpt, seedOpt,
                       reportSeqOpt, quietOpt, logSentOpt});
    const QCommandLineOption updateImageOpt(
        QStringLiteral("update-image"),
        QStringLiteral("Serial line in firmware update mode: take an upload and write the image "
                       "received to this file."),
        QStringLiteral("file"));
    const QCommandLineOption updateBadCheckOpt(
        QStringLiteral("update-bad-check"),
        QStringLiteral("Update mode: acknowledge this many frames with a wrong check byte."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption updateSilentOpt(QStringLiteral("update-silent"),
                                             QStringLiteral("Update mode: answer nothing."));
    const QCommandLineOption updateSplitOpt(
        QStringLiteral("update-split"),
        QStringLiteral("Update mode: write every answer in two pieces."));
    parser.addOptions({updateImageOpt, updateBadCheckOpt, updateSilentOpt, updateSplitOpt});
    // Runs parallel to faultSwitches: entry i of both describes the same switch. The loop that
    // reads the values relies on this, so neither list may be reordered or filtered alone.
    QList<QCommandLineOption> faultOpts;
    const QList<SimConsole::FaultSwitch> faultSwitches = SimConsole::faultSwitches();
    for (const SimConsole::FaultSwitch &f : faultSwitches)
        faultOpts.append(QCommandLineOption(f.name, f.help, f.valueName));
    parser.addOptions(faultOpts);
    // Handles --help and unknown options by ending the program itself, so the code below sees only
    // options that were declared above, with their defaults where none was given.
    parser.process(app);

    auto fail = [](const QString &why) {
        fprintf(stderr, "tq40-sim: %s\n", qPrintable(why));
        return 2;
    };

    SimOptions options;
    options.address = QHostAddress(parser.value(addressOpt));
    if (options.address.isNull())
        return fail(QStringLiteral("not an IPv4 address: %1").arg(parser.value(addressOpt)));
    // Shared by the numeric conversions below, so it must be tested before the next one overwrites
    // it. A failed conversion returns 0, which by itself cannot be told from a typed 0.
    bool ok = false;
    // Read as a wide number and checked before it is narrowed. Cast straight to 16 bits, 70000
    // would quietly become port 4464.
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("bad port: %1").arg(parser.value(portOpt)));
    options.port = quint16(port);
    options.udp = !parser.isSet(noUdpOpt);
    options.serial = !parser.isSet(noSerialOpt);
    if (!options.udp && !options.serial)
        return fail(QStringLiteral("--no-udp and --no-serial leave nothing to listen on"));
    options.meterRateHz = parser.value(meterOpt).toInt(&ok);
    if (!ok || options.meterRateHz < 0 || options.meterRateHz > 1000)
        return fail(QStringLiteral("bad meter rate: %1").arg(parser.value(meterOpt)));
    options.seed = parser.value(seedOpt).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("bad seed: %1").arg(parser.value(seedOpt)));
    // Checked while still wide, like the port: 256 cast to quint8 would become 0, which means
    // numbering in turn instead of a fixed number.
    const uint reportSeq = parser.value(reportSeqOpt).toUInt(&ok);
    if (!ok || reportSeq > 255)
        return fail(QStringLiteral("bad report number: %1").arg(parser.value(reportSeqOpt)));
    options.reportSeq = quint8(reportSeq);
    // Switches not given are skipped, so their fields keep the values SimFaults starts with.
    for (int i = 0; i < faultOpts.size(); ++i) {
        if (!parser.isSet(faultOpts[i]))
            continue;
        QString why;
        // An on/off switch takes no argument here, so its presence is translated into "on", a word
        // setFault accepts.
        const QString value = faultSwitches[i].valueName.isEmpty() ? QStringLiteral("on")
                                                                   : parser.value(faultOpts[i]);
        // setFault's messages for a bad value begin with the switch's name, so the prefix yields
        // text such as "--drop-in takes a percentage 0..100, not 150".
        if (!SimConsole::setFault(options.faults, faultSwitches[i].name, value, &why))
            return fail(QStringLiteral("--") + why);
    }
    options.logSent = parser.isSet(logSentOpt);

    // Declared before the update mode, the console and the reader, which all refer to it. Locals
    // are destroyed in reverse order, so the unit outlasts them.
    SimUnit unit(options);
    QString error;
    if (!unit.start(&error))
        return fail(error);

    // Made only after the start, when the pseudo-terminal's path is known.
    const QString link = parser.value(linkOpt);
    if (!link.isEmpty() && options.serial) {
        // QFile::link() fails if the name already exists, so a link left by an earlier run has to
        // go first.
        QFile::remove(link);
        if (!QFile::link(unit.serialPath(), link))
            return fail(QStringLiteral("cannot make the link %1").arg(link));
    }

    // The update mode lives in this thread; the unit's thread only hands it the bytes.
    SimUpdateMode updateMode;
    // The other update options are read only when an image file is named. The update mode is fully
    // set up before the interceptor is installed, so no chunk can reach it half configured.
    if (parser.isSet(updateImageOpt)) {
        const int badChecks = parser.value(updateBadCheckOpt).toInt(&ok);
        if (!ok || badChecks < 0)
            return fail(
                QStringLiteral("bad --update-bad-check: %1").arg(parser.value(updateBadCheckOpt)));
        updateMode.setImageFile(parser.value(updateImageOpt));
        updateMode.setBadCheckCount(badChecks);
        updateMode.setSilent(parser.isSet(updateSilentOpt));
        updateMode.setSplitAnswers(parser.isSet(updateSplitOpt));
        updateMode.setWriter([&unit](const QByteArray &bytes) { unit.writeSerialRaw(bytes); });
        QObject::connect(&updateMode, &SimUpdateMode::imageComplete, &app, [&] {
            say(QStringLiteral("tq40-sim update image complete: %1 bytes in %2")
                    .arg(updateMode.image().size())
                    .arg(parser.value(updateImageOpt)));
        });
        // Called on the unit's thread. invokeMethod queues the inner lambda for the thread that
        // owns updateMode, so the chunk is captured by value: the reference may be gone by the
        // time feed() runs.
        unit.setSerialInterceptor([&updateMode](const QByteArray &chunk) {
            QMetaObject::invokeMethod(&updateMode,
                                      [&updateMode, chunk] { updateMode.feed(chunk); });
            return true;
        });
    }

    QStringList where;
    if (options.udp)
        where << QStringLiteral("udp=%1").arg(unit.udpEndpoint());
    if (options.serial)
        where << QStringLiteral("serial=%1").arg(unit.serialPath());
    say(QStringLiteral("tq40-sim ready %1").arg(where.join(QLatin1Char(' '))));
    // Set after the ready line is printed, so that no logged frame can come before it on standard
    // output.
    if (!parser.isSet(quietOpt))
        unit.setLogHook(say);
    SimConsole console(unit);
    StdinReader stdinReader(console);

    // Signals end the event loop through a pipe; the handler itself does nothing else.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("socketpair failed"));
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        // Takes the byte out of the socket; left there, it would keep the notifier firing.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        app.quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Installed last, when the socket pair and its notifier are ready. Until here both signals
    // keep the action they had when the program started.
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    app.exec();
    // The interceptor refers to updateMode, which is destroyed before the unit, so it is detached
    // first. The counters are read after stop(), so that the summary holds the final totals.
    unit.setSerialInterceptor(nullptr);
    unit.stop();
    if (!link.isEmpty())
        QFile::remove(link);
    const SimUnit::Counters c = unit.counters();
    // The bad sum count is added here because describe() does not include it.
    say(QStringLiteral("tq40-sim stopped: %1, bad sums %2")
            .arg(SimConsole::describe(c))
            .arg(c.badSums));
    return 0;
}
