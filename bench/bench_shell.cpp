// Shell figures, each beside a baseline measured in the same run:
//   start-up: the program started until its window is mapped, against a bare Qt window
//   program; the main window constructed until it is exposed, against a bare QMainWindow;
//   connect: "连接" chosen until the unit's full state is shown, over UDP and the serial
//   line, against the bare FF F2 00 round trip (query out, the state's payload delivered).
// Run on a display without a window manager (the map is watched on the root window), inside
// a private network namespace:
//   unshare -n bash -c 'ip link set lo up;
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_shell'
#include "MAIN/mainwindow.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "controls/qprogressindicator.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "sim/simunit.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace {

const char *const kBareWindowArg = "--bare-window";

// Watches the root window of the display for a top-level window being mapped.
class MapWatch
{
public:
    MapWatch()
    {
        conn = xcb_connect(nullptr, nullptr);
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn);
    }
    ~MapWatch() { xcb_disconnect(conn); }
    bool ok() const { return conn && !xcb_connection_has_error(conn); }

    // Drops what arrived so far.
    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(conn))
            free(e);
    }
    // Waits for a MapNotify of a window larger than minSide on both sides (Qt maps small
    // helper windows too). Returns false after timeoutMs.
    bool waitMapped(int minSide, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            xcb_generic_event_t *e = xcb_poll_for_event(conn);
            if (!e) {
                QThread::usleep(200);
                continue;
            }
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
            xcb_window_t w = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(e)->window : 0;
            free(e);
            if (!mapped)
                continue;
            auto cookie = xcb_get_geometry(conn, w);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> g(
                xcb_get_geometry_reply(conn, cookie, nullptr), &free);
            if (g && g->width > minSide && g->height > minSide)
                return true;
        }
        return false;
    }

private:
    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
};

void execToMapped(benchmark::State &state, const QString &program, const QStringList &args)
{
    ShellDir dir;
    MapWatch watch;
    if (!watch.ok()) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        watch.drain();
        const auto start = std::chrono::steady_clock::now();
        p.start(program, args);
        const bool mapped = watch.waitMapped(200, 10000);
        const auto end = std::chrono::steady_clock::now();
        p.kill();
        p.waitForFinished(5000);
        if (!mapped) {
            state.SkipWithError("window not mapped within 10 s");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_Startup_ExecToMapped_Editor(benchmark::State &state)
{
    execToMapped(state, QStringLiteral(TQ_EDITOR_BIN), {});
}

void BM_Startup_ExecToMapped_BareQtWindow(benchmark::State &state)
{
    execToMapped(state, QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kBareWindowArg)});
}

template <typename Window> void constructToExposed(benchmark::State &state)
{
    ShellDir dir;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            Window w;
            w.showMaximized();
            if (!QTest::qWaitForWindowExposed(&w, 10000)) {
                state.SkipWithError("not exposed");
                return;
            }
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            w.close();
        }
        QCoreApplication::processEvents();
    }
}

void BM_Startup_ConstructToExposed_MainWindow(benchmark::State &state)
{
    AllData::CurrentAddress.clear();
    constructToExposed<MainWindow>(state);
}

void BM_Startup_ConstructToExposed_BareQMainWindow(benchmark::State &state)
{
    constructToExposed<QMainWindow>(state);
}

// A unit at 127.0.0.2 (UDP and a serial line) and a window whose settings name it.
struct Linkable
{
    ShellDir dir;
    SimUnit unit{options()};
    MainWindow window;
    QAction *entry = window.findChild<QAction *>(QStringLiteral("connectAction"));
    QProgressIndicator *busy = window.findChild<QProgressIndicator *>();
    std::atomic<int> states{0};

    static SimOptions options()
    {
        SimOptions o;
        o.address = QHostAddress(QStringLiteral("127.0.0.2"));
        o.meterRateHz = 0;
        return o;
    }
    explicit Linkable(bool serial)
    {
        unit.start();
        SerialPortList::setTestPorts(serial ? QStringList{unit.serialPath()} : QStringList{});
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
        // Counted in the link's thread, as the payload leaves the parser.
        QObject::connect(
            communication::CommunicationExecute::getInstance(),
            &communication::CommunicationExecute::sigReadyRead, &window,
            [this](const QString &, const QByteArray &p) {
                if (p.startsWith(QByteArray::fromHex("F200")))
                    states.fetch_add(1);
            },
            Qt::DirectConnection);
    }
    ~Linkable()
    {
        if (!AllData::CurrentAddress.isEmpty())
            disconnect();
        SerialPortList::clearTestPorts();
    }
    bool waitFor(const std::function<bool()> &done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return done();
    }
    // True once the full state is in the views ("数据更新完成" follows the refresh at once).
    bool connect()
    {
        entry->trigger();
        return waitFor([this] { return busy->text() == QStringLiteral("数据更新完成"); });
    }
    bool settle()
    {
        return waitFor([this] { return entry->isEnabled() && entry->text() == "&断开"; });
    }
    void disconnect()
    {
        entry->trigger();
        waitFor([this] { return entry->isEnabled(); });
    }
};

void connectToShown(benchmark::State &state, bool serial)
{
    Linkable l(serial);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!l.connect()) {
            state.SkipWithError("no full state within 5 s");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        l.settle();
        l.disconnect();
    }
}

void stateRoundTrip(benchmark::State &state, bool serial)
{
    Linkable l(serial);
    if (!l.connect() || !l.settle()) {
        state.SkipWithError("not linked");
        return;
    }
    const QString address = AllData::CurrentAddress;
    for (auto _ : state) {
        const int before = l.states.load();
        const auto start = std::chrono::steady_clock::now();
        l.window.sendCommandTo(address, MT_QUERY, 0xF2, 0x00);
        while (l.states.load() == before)
            std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        l.settle(); // the window's own reaction to the state, untimed
    }
}

void BM_Connect_ToFullStateShown_Udp(benchmark::State &state)
{
    connectToShown(state, false);
}
void BM_Connect_ToFullStateShown_Serial(benchmark::State &state)
{
    connectToShown(state, true);
}
void BM_Baseline_FullStateRoundTrip_Udp(benchmark::State &state)
{
    stateRoundTrip(state, false);
}
void BM_Baseline_FullStateRoundTrip_Serial(benchmark::State &state)
{
    stateRoundTrip(state, true);
}

} // namespace

BENCHMARK(BM_Connect_ToFullStateShown_Udp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Baseline_FullStateRoundTrip_Udp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_Connect_ToFullStateShown_Serial)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Baseline_FullStateRoundTrip_Serial)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_Startup_ExecToMapped_Editor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Startup_ExecToMapped_BareQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Startup_ConstructToExposed_MainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Startup_ConstructToExposed_BareQMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kBareWindowArg) == 0) {
        QApplication app(argc, argv);
        QWidget w;
        w.showMaximized();
        return app.exec();
    }
    QApplication app(argc, argv);
    registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
