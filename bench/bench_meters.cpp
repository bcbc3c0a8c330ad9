// What the linked window repaints, offscreen, in the real main window of 1920 x 1080 (or the
// size given by TQ_BENCH_WINDOW, e.g. 1366x768): one meter block as the unit sends it (a
// triangle wave on every channel, each level one step on), shown and painted; the same block
// again (nothing to paint); one step of the busy overlay's spinner. Beside the time each gives
// the logical pixels repainted per step, of the meters and of everything else (the page
// behind them, the area, the window).
//   build/bench/bench_meters
// The figures of the real program on an X display, old build beside new: bench_linked.
#include "MAIN/mainwindow.h"
#include "SHOW/homewindow.h"
#include "communication/serialportlist.h"
#include "controls/levelmeter.h"
#include "controls/qprogressindicator.h"
#include "share/alldata.h"
#include "tests/shell/shellfixture.h"
#include "tests/support/paintlog.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimerEvent>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Window
{
    ShellDir dir;
    MainWindow window;
    HomeWindow *home = nullptr;
    Window()
    {
        SerialPortList::setTestPorts({});
        QSize size(1920, 1080);
        const QStringList wh = qEnvironmentVariable("TQ_BENCH_WINDOW").split(QLatin1Char('x'));
        if (wh.size() == 2)
            size = QSize(wh[0].toInt(), wh[1].toInt());
        window.resize(size);
        window.show();
        home = window.findChild<HomeWindow *>();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static std::unique_ptr<Window> &slot()
    {
        static std::unique_ptr<Window> w;
        return w;
    }
    static Window &instance()
    {
        if (!slot())
            slot() = std::make_unique<Window>();
        return *slot();
    }
};

// The simulated unit's pattern: a triangle wave 0..11 per channel and side, shifted along.
void meterStep(int tick)
{
    for (int f = 0; f < AllData::ChannelCount; ++f)
        for (int side = 0; side < 2; ++side) {
            const int t = (tick + f * 3 + side * 2) % 22;
            AllData::MeterLevel[f][side] = t <= 11 ? t : 22 - t;
        }
}

// One block onto the meters and painted.
__attribute__((noinline)) void showStep(HomeWindow &home, int tick)
{
    meterStep(tick);
    home.updateMeters();
    QApplication::processEvents();
}

void report(benchmark::State &state, const PaintLog &log, int steps)
{
    const auto meters = PaintLog::inherits("LevelMeter");
    const auto others = [&](const PaintLog::Paint &p) { return !meters(p); };
    const double n = qMax(1, steps);
    state.counters["paints_per_step"] = log.count() / n;
    state.counters["meter_px_per_step"] = log.area(meters) / n;
    state.counters["other_px_per_step"] = log.area(others) / n;
    state.counters["other_paints_per_step"] = log.count(others) / n;
}

void BM_MeterBlockPainted(benchmark::State &state)
{
    Window &w = Window::instance();
    int tick = 0;
    meterStep(tick);
    w.home->updateMeters();
    Window::settle();
    PaintLog log;
    int steps = 0;
    for (auto _ : state) {
        showStep(*w.home, ++tick);
        ++steps;
    }
    report(state, log, steps);
}
BENCHMARK(BM_MeterBlockPainted)->Unit(benchmark::kMicrosecond);

void BM_MeterBlockUnchanged(benchmark::State &state)
{
    Window &w = Window::instance();
    meterStep(5);
    w.home->updateMeters();
    Window::settle();
    PaintLog log;
    int steps = 0;
    for (auto _ : state) {
        w.home->updateMeters();
        QApplication::processEvents();
        ++steps;
    }
    report(state, log, steps);
}
BENCHMARK(BM_MeterBlockUnchanged)->Unit(benchmark::kMicrosecond);

// The overlay shown as a connect shows it, then one frame of its timer at a time.
void BM_SpinnerStep(benchmark::State &state)
{
    Window &w = Window::instance();
    emit w.window.spine().dispatcher().sigShowBusy(0, QStringLiteral("网络联机，获取型号"));
    auto *busy = w.window.findChild<QProgressIndicator *>(QStringLiteral("busyIndicator"));
    Window::settle();
    PaintLog log;
    int steps = 0;
    for (auto _ : state) {
        QTimerEvent tick(0);
        QApplication::sendEvent(busy, &tick);
        QApplication::processEvents();
        ++steps;
    }
    report(state, log, steps);
    state.counters["spinner_px_per_step"] =
        log.area(PaintLog::inherits("QProgressIndicator")) / double(qMax(1, steps));
    emit w.window.spine().dispatcher().sigHideBusy();
    Window::settle();
}
BENCHMARK(BM_SpinnerStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window::slot().reset();
    return 0;
}
