#include "MAIN/sessionend.h"

#include "MAIN/mainwindow.h"
#include "communication/linkshutdown.h"
#include "share/messagetype.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
// What Qt's display platforms say just before they end the program over a lost display.
const char *const kDisplayLost[] = {"The X11 connection broke", "The Wayland connection broke"};
// The link-off sent on close has its answer, or this long, before the link is closed.
constexpr int kLinkOffWaitMs = 1000;

int signalPipe[2] = {-1, -1};
struct sigaction previousActions[sizeof kSignals / sizeof kSignals[0]];
bool installed[sizeof kSignals / sizeof kSignals[0]] = {};

MainWindow *sessionWindow = nullptr;
QtMessageHandler previousHandler = nullptr;
std::atomic<bool> displayLost{false};

void onSignalRaised(int)
{
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
    errno = saved;
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Handed on first: the line is in the log before the link-off waits for its answer.
    previousHandler(type, context, text);
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    bool lost = false;
    for (const char *said : kDisplayLost)
        lost = lost || text.startsWith(QLatin1String(said));
    QCoreApplication *app = QCoreApplication::instance();
    if (!lost || !sessionWindow || !app || QThread::currentThread() != app->thread() ||
        displayLost.exchange(true))
        return;
    // The program ends as soon as this returns, its window never closed: the unit would go on
    // sending meters to nobody.
    sessionWindow->sendCommand(MT_CONNECT, 0);
    shutdownLink(kLinkOffWaitMs);
}

} // namespace

SessionEnd::SessionEnd(MainWindow &window) : window_(window)
{
    sessionWindow = &window;
    previousHandler = qInstallMessageHandler(onMessage);
    // A display or a unit gone from under a write must not end the program before it can
    // let the unit go: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::onSignal);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        struct sigaction now = {};
        if (::sigaction(kSignals[i], nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = onSignalRaised;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed[i] = ::sigaction(kSignals[i], &action, &previousActions[i]) == 0;
    }
}

SessionEnd::~SessionEnd()
{
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (installed[i])
            ::sigaction(kSignals[i], &previousActions[i], nullptr);
        installed[i] = false;
    }
    delete notifier_;
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    qInstallMessageHandler(previousHandler);
    sessionWindow = nullptr;
}

void SessionEnd::onSignal()
{
    char drained[16];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    // As the close button: the link-off goes, files are closed, editors put away. A box or a
    // dialog open meanwhile ends with the program.
    window_.close();
    QCoreApplication::exit(0);
}
