// Control timing figures, offscreen unless a platform is given: the fader's long press (a press
// held still until the fader reports its jump home) and the busy spinner's frame (one timer
// tick to the next). Each repetition is one press or one frame, so the statistics give the
// spread over single events; min and max are reported beside mean, median and deviation.
//   build/bench/bench_controltimings
#include "controls/cs_slider.h"
#include "controls/qprogressindicator.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Runs events until done() or the time-out; false on time-out.
void press(QWidget *w, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

template <class Pred> bool runUntil(Pred done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(0);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void BM_FaderLongPress(benchmark::State &state)
{
    QWidget window;
    auto *fader = new CS_Slider(&window);
    fader->setOrientation(Qt::Vertical);
    fader->setRange(0, 250);
    fader->setGeometry(0, 0, 60, 250);
    window.resize(60, 250);
    window.show();
    QApplication::processEvents();
    // Held still above the handle: the press ends at the home position, 190.
    const QPoint at(30, 5);
    Clock::time_point moved;
    bool reported = false;
    QObject::connect(fader, &QAbstractSlider::sliderMoved, fader, [&] {
        moved = Clock::now();
        reported = true;
    });
    for (auto _ : state) {
        fader->setValue(0);
        reported = false;
        const Clock::time_point pressed = Clock::now();
        press(fader, QEvent::MouseButtonPress, at);
        const bool ok = runUntil([&] { return reported; }, 5000);
        press(fader, QEvent::MouseButtonRelease, at);
        if (!ok || fader->value() != fader->homeValue) {
            state.SkipWithError("no long press");
            return;
        }
        state.SetIterationTime(seconds(pressed, moved));
    }
    state.SetLabel("long press set to " + std::to_string(fader->longPressMs()) + " ms");
}

// The spinner with its ticks stamped as they arrive.
class TickedSpinner : public QProgressIndicator
{
public:
    int ticks = 0;
    Clock::time_point last;

protected:
    void timerEvent(QTimerEvent *e) override
    {
        QProgressIndicator::timerEvent(e);
        last = Clock::now();
        ++ticks;
    }
};

void BM_SpinnerFrame(benchmark::State &state)
{
    TickedSpinner spinner;
    spinner.resize(200, 200);
    spinner.show();
    QApplication::processEvents();
    spinner.startAnimation();
    // The first frame after the start is waited for: it is measured from a tick, not a start.
    if (!runUntil([&] { return spinner.ticks > 0; }, 5000)) {
        state.SkipWithError("no frame");
        return;
    }
    for (auto _ : state) {
        const int seen = spinner.ticks;
        const Clock::time_point from = spinner.last;
        if (!runUntil([&] { return spinner.ticks > seen; }, 5000)) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(seconds(from, spinner.last));
    }
    spinner.stopAnimation();
    state.SetLabel("frame delay set to " + std::to_string(spinner.animationDelay()) + " ms");
}

double minimum(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

double maximum(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

BENCHMARK(BM_FaderLongPress)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SpinnerFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(50)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
