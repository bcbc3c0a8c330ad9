// tq40-viewhost: one view of the editor on its own, linked to a simulated unit (tq40-sim) on a
// loopback address, shown in a window or rendered into a PNG.
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"
#include "share/alldata.h"
#include "spinelink.h"
#include "viewregistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHash>
#include <QHostAddress>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {

const char *Description =
    "Shows one view of the TQ40-2 editor on its own, wired to the editor's change path and\n"
    "reply dispatch as the main window wires it, and linked to a simulated unit: start\n"
    "tq40-sim first (in the same network namespace), e.g.\n"
    "  unshare -n bash -c 'ip link set lo up; tq40-sim & tq40-viewhost fader-demo'\n"
    "It connects as the editor does (identity query, state read, meters on) to the unit at\n"
    "--unit, a loopback address only (127.0.0.0/8); anything else is refused.\n"
    "With --shot it renders the view into a PNG once the state is read, and exits.";

void say(FILE *to, const QString &line)
{
    // The line goes out in the local 8-bit encoding and is flushed at once, so a process reading
    // through a pipe sees it while the host is still running.
    const QByteArray b = line.toLocal8Bit() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), to);
    fflush(to);
}

// An upper limit, not a delay: the wait ends as soon as the view reports ready, and the --wait
// pause comes on top.
constexpr int ReadyForShotMs = 5000;

bool isLoopback(const QString &text)
{
    bool ok = false;
    const quint32 v4 = QHostAddress(text).toIPv4Address(&ok);
    return ok && (v4 >> 24) == 127;
}

// A warning that comes again and again (a style sheet applied to every strip) is shown once;
// how often it came is told at the end.
QtMessageHandler qtHandler = nullptr;
// Keyed by the whole text, so two warnings that differ in one number are counted apart.
QHash<QString, int> warningCounts;

void onceEach(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The count is compared before it goes up: the first warning sees 0 and is passed on, later
    // ones are only counted. Other message types are neither counted nor held back.
    if (type == QtWarningMsg && warningCounts[text]++ > 0)
        return;
    qtHandler(type, context, text);
}

void sayRepeats()
{
    // The totals include the one already shown; a warning that came once is left out.
    for (auto it = warningCounts.cbegin(); it != warningCounts.cend(); ++it)
        if (it.value() > 1)
            say(stderr, QStringLiteral("(%1 times in all: %2)").arg(it.value()).arg(it.key()));
}

// Without a display a picture, the list and the help still work: they need no window on
// screen. A window does, and says so instead of aborting in the platform plugin.
bool needsNoScreen(int argc, char **argv)
{
    // The arguments are read raw because the answer is needed before QApplication exists, and the
    // parser runs only after that. Both spellings of the shot option, "--shot file" and
    // "--shot=file", have to match here.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--shot" || a.startsWith("--shot=") || a == "--list" || a == "-h" ||
            a == "--help" || a == "--help-all")
            return true;
    }
    return false;
}

} // namespace

// The images of the static widget library's bundle (knobs, arrows) for every view; outside any
// namespace, as the macro requires.
static void initResources()
{
    // The linker may drop a static library's resource initialiser when nothing refers to it; this
    // call is that reference.
    Q_INIT_RESOURCE(resources);
}

int main(int argc, char **argv)
{
    // A platform named in QT_QPA_PLATFORM counts as a display, so the user's own choice is left as
    // it is.
    const bool noDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
                           qEnvironmentVariableIsEmpty("DISPLAY") &&
                           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (noDisplay) {
        if (!needsNoScreen(argc, argv)) {
            fputs("tq40-viewhost: no display to open a window on; give --shot file.png, or run "
                  "it under xvfb-run\n",
                  stderr);
            return 2;
        }
        // This must come before QApplication, which loads the platform plugin by this variable.
        // The scale check below reads it too, so this path is drawn at 1:1.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // A desktop with only a Wayland display opens the view as it opens the editor.
    DesktopPlatform::choose(argc, argv);
    // The handler handed back is the one onceEach passes its messages on to.
    qtHandler = qInstallMessageHandler(onceEach);
    // On a desktop the view takes its scale as the editor does; a picture made offscreen is
    // drawn at 1:1, whatever DPI that platform makes up.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        DesktopScale::prepare(argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tq40-viewhost"));
    DesktopScale::fitFormsToFonts(app);
    initResources();

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    const QCommandLineOption listOpt(QStringLiteral("list"), QStringLiteral("List the views."));
    const QCommandLineOption unitOpt(QStringLiteral("unit"),
                                     QStringLiteral("Address of the unit (default 127.0.0.2)."),
                                     QStringLiteral("ip"), QStringLiteral("127.0.0.2"));
    const QCommandLineOption offlineOpt(
        QStringLiteral("offline"),
        QStringLiteral("Do not connect; the view shows the start-up defaults."));
    const QCommandLineOption shotOpt(QStringLiteral("shot"),
                                     QStringLiteral("Render the view into this PNG and exit."),
                                     QStringLiteral("file.png"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"),
                                     QStringLiteral("Window size (default: the view's own)."),
                                     QStringLiteral("WxH"));
    const QCommandLineOption waitOpt(QStringLiteral("wait"),
                                     QStringLiteral("Pause before the shot (default 200)."),
                                     QStringLiteral("ms"), QStringLiteral("200"));
    parser.addOptions({listOpt, unitOpt, offlineOpt, shotOpt, sizeOpt, waitOpt});
    parser.addPositionalArgument(QStringLiteral("view"), QStringLiteral("The view to show."),
                                 QStringLiteral("view [arguments...]"));
    // Help and unknown options end the process in here, so the code below sees only options that
    // parsed.
    parser.process(app);

    if (parser.isSet(listOpt)) {
        // The first pass finds the longest name, the second pads to it; the negative width aligns
        // left. With a longest name of 10 characters, "home" gets 6 blanks before the two-space
        // gap.
        int width = 0;
        for (const ViewRegistry::Entry &e : ViewRegistry::entries())
            width = qMax(width, int(e.name.size()));
        for (const ViewRegistry::Entry &e : ViewRegistry::entries())
            say(stdout, QStringLiteral("%1  %2").arg(e.name, -width).arg(e.description));
        return 0;
    }
    const QString unit = parser.value(unitOpt);
    // This runs ahead of the offline check, so a bad --unit is refused even when nothing would be
    // connected.
    if (!isLoopback(unit)) {
        say(stderr, QStringLiteral("refusing to connect to %1: only loopback addresses "
                                   "(127.0.0.0/8) are allowed")
                        .arg(unit));
        return 2;
    }
    QStringList words = parser.positionalArguments();
    // Null stands for both a missing and an unknown name; the message below tells them apart.
    const ViewRegistry::Entry *entry =
        words.isEmpty() ? nullptr : ViewRegistry::find(words.first());
    if (!entry) {
        say(stderr, words.isEmpty()
                        ? QStringLiteral("no view named; --list shows them")
                        : QStringLiteral("no view %1; --list shows them").arg(words.first()));
        return 2;
    }
    // What is left belongs to the view: "home select fx2" hands it "select fx2".
    words.removeFirst();
    QSize size;
    if (parser.isSet(sizeOpt)) {
        const QStringList wh = parser.value(sizeOpt).split(QLatin1Char('x'));
        // Text that is no number turns into 0, so "120xabc" becomes 120x0 and is refused as empty.
        // Without --size the QSize stays invalid, which later means the view keeps its own size.
        size = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
        if (!size.isValid() || size.isEmpty()) {
            say(stderr, QStringLiteral("--size wants WxH, e.g. 1024x600"));
            return 2;
        }
    }

    // The defaults have to be in place before the view is created; offline they are what it shows.
    AllData::applyStartupDefaults();
    SpineLink spine;
    ViewHostContext context{spine.changePath(), spine.dispatcher(), words};
    // Set before create, so the view can already tell while it is being built that no unit will
    // answer.
    context.offline = parser.isSet(offlineOpt);
    std::unique_ptr<QWidget> view(entry->create(context));
    // A view can turn down its arguments, as "home select ch17" does. That ends with 1, whereas
    // the mistakes caught above end with 2.
    if (!view) {
        say(stderr, QStringLiteral("the view %1 could not be made").arg(entry->name));
        return 1;
    }
    if (size.isValid())
        view->resize(size);
    view->setWindowTitle(QStringLiteral("tq40-viewhost: %1").arg(entry->name));
    view->show();

    if (!parser.isSet(offlineOpt)) {
        if (spine.link(unit))
            say(stdout, QStringLiteral("linked %1").arg(unit));
        else
            say(stderr, QStringLiteral("no unit answered at %1 (is tq40-sim running?)").arg(unit));
        // A window stays open without a unit, but a shot is given up, since it would show only the
        // defaults and pass for a linked picture.
        if (parser.isSet(shotOpt) && AllData::CurrentAddress.isEmpty())
            return 1;
    }

    int result = 0;
    if (parser.isSet(shotOpt)) {
        // The wait keeps the event loop running, so replies still reach the view. A view without
        // this hook goes straight on; a timeout is reported but leaves the exit code alone.
        if (context.readyForShot && !QTest::qWaitFor(context.readyForShot, ReadyForShotMs))
            say(stderr, QStringLiteral("the view was not ready for its picture within %1 ms; "
                                       "taking it as it is")
                            .arg(ReadyForShotMs));
        QTest::qWait(parser.value(waitOpt).toInt());
        // Called after the pause and directly before the grab, so no events are handled between
        // the hook and the picture.
        if (context.beforeShot)
            context.beforeShot();
        const QString file = parser.value(shotOpt);
        // The format is named, so the file becomes a PNG whatever its extension.
        if (view->grab().save(file, "PNG")) {
            say(stdout, QStringLiteral("saved %1").arg(file));
        } else {
            say(stderr, QStringLiteral("cannot write %1").arg(file));
            result = 1;
        }
    } else {
        result = app.exec();
    }
    // The view goes first because it was built on the change path and dispatcher taken from spine.
    // Unlinking after it keeps the link-off the last frame the unit gets.
    view.reset();
    spine.unlink();
    // Told last, so that warnings raised while the view and the link are taken down are counted
    // too.
    sayRepeats();
    return result;
}
