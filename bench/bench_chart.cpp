// Cost of the response chart: every curve of a 15-band channel beside the same points through
// std::complex transfer functions, a drag move beside a full redraw, and filling the EQ editor.
#include "SHOW/chartview.h"
#include "SHOW/peqview.h"
#include "share/alldata.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <complex>

namespace {

// Gives one channel fifteen different bands and both cut filters, so that the summed curve has
// work from each: gains run from 120 to 232 and frequencies from 25 to 18014 (25 * 1.6^14, cut to
// an int).
void prepareRecord(int flat)
{
    AllData::applyStartupDefaults();
    ChData &r = AllData::AllChData[flat];
    for (int b = 0; b < 15; ++b) {
        r.EqType[b] = quint8(b % 3);
        r.EqGain[b] = quint16(120 + 8 * b);
        r.EqQ[b] = quint8(5 + 3 * b);
        r.EqFreq[b] = int(25 * std::pow(1.6, b));
    }
    r.EqOn = 127;
    r.LowCutType = CUT_BWORTH_24;
    r.LowCutFreq = 80;
    r.HighCutType = CUT_LNKWTZ_12;
    r.HighCutFreq = 12000;
}

// The editor as the main window shows it: in an 850 x 600 sub-window, input 3.
struct ShownEditor
{
    PeqView view;
    Chartview *chart;
    ShownEditor()
    {
        // The record is filled before setChannel below binds the view to it. Flat index 2 here and
        // input index 2 there must name the same channel.
        prepareRecord(2);
        view.resize(850, 600);
        view.show();
        // Pending events run first, so the layout can size the chart before any curve is computed
        // for it.
        QApplication::processEvents();
        view.setChannel(channelWord(CH_INPUT, 2), 15);
        chart = view.findChild<Chartview *>("chartView");
    }
};

void allCurves(benchmark::State &state)
{
    ShownEditor e;
    for (auto _ : state) {
        for (int b = 0; b < 15; ++b) {
            e.chart->computeBandCurve(b);
            benchmark::DoNotOptimize(e.chart->bandCurve().constData());
        }
        e.chart->computeSumCurve();
        benchmark::DoNotOptimize(e.chart->sumCurve().constData());
    }
    // Packs both sizes into one number, since a counter holds a single double: 700 x 300 reads
    // 700300. Readable while the height stays below 1000.
    state.counters["chart px"] = e.chart->width() * 1000 + e.chart->height();
}
BENCHMARK(allCurves)->Unit(benchmark::kMicrosecond);

// The same 15 x 245 band points and 717 sum points through complex transfer functions.
void allCurvesComplexReference(benchmark::State &state)
{
    ShownEditor e;
    const ChartData d = e.chart->chartData();
    using C = std::complex<double>;
    auto band = [&](int b, double f) {
        // a is the square root of the linear gain, hence 40 and not 20. At a peak's centre s * s +
        // 1 vanishes and h = a * a: 12 dB gives a = 1.995, h = 3.98, and 12 dB again.
        const double a = std::pow(10.0, d.gain[b] / 40.0), q = d.q[b], ra = std::sqrt(a);
        const C s(0.0, f / d.freq[b]);
        C h = 1.0;
        if (d.type[b] == EQ_PEAK)
            h = (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0);
        else if (d.type[b] == EQ_LOW_SHELF)
            h = a * (s * s + s * ra / q + a) / (a * s * s + s * ra / q + 1.0);
        else if (d.type[b] == EQ_HIGH_SHELF)
            h = a * (a * s * s + s * ra / q + 1.0) / (s * s + s * ra / q + a);
        return 20.0 * std::log10(std::abs(h));
    };
    // These Qs belong to the cut types set in prepareRecord: two second-order sections for the low
    // cut, one for the high cut. If a type changes there, they must follow, or the two benchmarks
    // compute different curves.
    const double lowQ[2] = {1.306, 0.5412}, highQ = 0.5;
    for (auto _ : state) {
        double sum = 0;
        for (int b = 0; b < 15; ++b)
            for (int k = Chartview::BandCurveFirst; k <= Chartview::BandCurveLast; ++k)
                sum += band(b, Chartview::bandCurveFreq(k));
        // The sum has its own frequencies, so the bands are evaluated again: 717 * 15 = 10755
        // calls on top of the 15 * 245 = 3675 above.
        for (int k = Chartview::SumCurveFirst; k <= Chartview::SumCurveLast; ++k) {
            const double f = Chartview::sumCurveFreq(k);
            double db = 0;
            for (int b = 0; b < 15; ++b)
                db += band(b, f);
            C h = 1.0;
            for (double q : lowQ) {
                const C s(0.0, f / d.lowCutFreq);
                h *= s * s / (s * s + s / q + 1.0);
            }
            const C s(0.0, f / d.highCutFreq);
            h *= 1.0 / (s * s + s / highQ + 1.0);
            sum += db + 20.0 * std::log10(std::abs(h));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(allCurvesComplexReference)->Unit(benchmark::kMicrosecond);

void moveTo(QWidget *w, QPoint p)
{
    // A move reports no button of its own, only the left one as held, which makes it a drag.
    // sendEvent returns after the handler has run, so its cost falls inside the timing.
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One drag move: the dragged band's curve, the sum and the selection redraw, painted at once.
// The full redraw of the same chart is timed after it for the ratio.
void dragMove(benchmark::State &state)
{
    ShownEditor e;
    const ChartData d = e.chart->chartData();
    const QPoint at = e.chart->mapToPlot(float(int(d.freq[7])), d.gain[7]).toPoint();
    QMouseEvent press(QEvent::MouseButtonPress, at, e.chart->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.chart, &press);
    int i = 0;
    for (auto _ : state) {
        // Offsets run from (-8, -4) to (7, 3) and repeat after 16 moves, so no move lands on the
        // point of the one before.
        moveTo(e.chart, at + QPoint((i & 15) - 8, (i & 7) - 4));
        ++i;
    }
    // Both loops below stand outside the state loop and are timed by hand, so they don't enter the
    // benchmark's own time.
    const int rounds = 200;
    auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < rounds; ++n) {
        moveTo(e.chart, at + QPoint((n & 15) - 8, 0));
    }
    const double drag =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int n = 0; n < rounds; ++n) {
        e.chart->redrawAll();
        // repaint() paints before it returns; update() would only queue the painting and leave it
        // out of the figure.
        e.chart->repaint();
    }
    const double full =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["full redraw us"] = full / rounds * 1e6;
    // Both totals cover the same number of rounds, so it cancels out: 0.2 s against 0.05 s gives
    // 4.
    state.counters["full/drag"] = full / drag;
    state.counters["chart px"] = e.chart->width() * 1000 + e.chart->height();
}
BENCHMARK(dragMove)->Unit(benchmark::kMicrosecond);

void fullRedraw(benchmark::State &state)
{
    ShownEditor e;
    for (auto _ : state) {
        e.chart->redrawAll();
        e.chart->repaint();
    }
}
BENCHMARK(fullRedraw)->Unit(benchmark::kMicrosecond);

void setChannel15(benchmark::State &state)
{
    ShownEditor e;
    for (auto _ : state)
        e.view.setChannel(channelWord(CH_INPUT, 2), 15);
}
BENCHMARK(setChannel15)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
