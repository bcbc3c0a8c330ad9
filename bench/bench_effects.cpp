// Effects editor figures: binding a shown editor to a return (aim under 2 ms) beside the 32
// value texts alone, and a one-second reverb-time drag against a unit that answers after
// 20 ms (frames on the wire, the last value delivered, how long after the last step the unit
// holds it).
// Run in a private network namespace (the drag binds UDP 8080 on loopback):
//   unshare -n bash -c 'ip link set lo up; ./bench_effects'
#include "SHOW/effparam.h"
#include "share/fxsections.h"
#include "spinerig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <benchmark/benchmark.h>
#include <random>

namespace {

void randomBlock(FxParamData &fx, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> byte(0, 127);
    auto *b = reinterpret_cast<quint8 *>(&fx);
    for (std::size_t i = 0; i < sizeof fx; ++i)
        b[i] = quint8(byte(rng));
    fx.Mode[3] = quint8(byte(rng) % ReverbTypeCount);
    fx.Mode[4] = quint8(byte(rng) % ModeFxTypeCount);
}

// A shown editor bound alternately to both returns, on the page of each request; with
// paint, each binding is followed by its repaint.
void setChannelLoop(benchmark::State &state, unsigned seed, bool paint)
{
    std::mt19937 rng(seed);
    randomBlock(AllData::AllChData[18].FxParam, rng);
    randomBlock(AllData::AllChData[19].FxParam, rng);
    EffParam editor;
    editor.resize(680, 340);
    editor.show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        editor.setChannel(channelWord(CH_FX, quint8(n & 1)), n % 6 - 1);
        if (paint)
            editor.repaint();
        ++n;
    }
    QApplication::processEvents();
}

void BM_SetChannelShown(benchmark::State &state)
{
    setChannelLoop(state, 7, false);
}
BENCHMARK(BM_SetChannelShown)->Unit(benchmark::kMicrosecond);

void BM_SetChannelAndPaint(benchmark::State &state)
{
    setChannelLoop(state, 8, true);
}
BENCHMARK(BM_SetChannelAndPaint)->Unit(benchmark::kMicrosecond);

// The texts of the 32 value labels of one return, without any widget.
void BM_ConverterTexts(benchmark::State &state)
{
    EffParam editor; // only for its slider table
    const auto &bindings = editor.sliderBindings();
    std::mt19937 rng(9);
    FxParamData fx{};
    randomBlock(fx, rng);
    for (auto _ : state) {
        for (const EffParam::SliderBinding &b : bindings)
            benchmark::DoNotOptimize(b.text(fxSectionBytes(fx, b.section)[b.byte]));
    }
}
BENCHMARK(BM_ConverterTexts)->Unit(benchmark::kMicrosecond);

// Presses the handle of s and moves the pointer until the slider shows `to`, one pixel at a
// time, steps spread evenly over `ms`; returns the time of the last step.
qint64 dragTo(QSlider *s, int to, int ms, QElapsedTimer &clock)
{
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = opt.sliderValue = s->value();
    opt.state |= QStyle::State_Horizontal;
    const QRect handle =
        s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
    QPoint at = handle.center();
    const auto send = [s](QEvent::Type type, const QPoint &p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    const int from = s->value();
    const int steps = qAbs(to - from);
    const int dir = to > from ? 1 : -1;
    const qint64 start = clock.elapsed();
    qint64 last = start;
    for (int k = 1; k <= steps; ++k) {
        const qint64 due = start + qint64(ms) * k / steps;
        while (clock.elapsed() < due)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        for (int guard = 0; s->value() != from + dir * k && guard < 40; ++guard) {
            at.rx() += dir;
            send(QEvent::MouseMove, at, Qt::LeftButton);
        }
        last = clock.elapsed();
    }
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    return last;
}

// The reverb time of FX1 dragged from 0 to 127 in one second, the unit answering each frame
// 20 ms late.
void BM_ReverbTimeDrag(benchmark::State &state)
{
    SpineRig rig;
    if (!rig.link()) {
        state.SkipWithError("no simulated unit (run inside unshare -n)");
        return;
    }
    SimFaults slow;
    slow.delayMs = 20;
    rig.unit().setFaults(slow);
    EffParam editor;
    QObject::connect(&editor, &ChannelEditor::sigDataChange, &rig.changePath(),
                     &ChangePath::onMessageHandle);
    AllData::AllChData[18].FxParam.Mode[3] = 0;
    editor.setChannel(channelWord(CH_FX, 0), 3);
    editor.resize(680, 340);
    editor.show();
    QApplication::processEvents();
    auto *slider = editor.findChild<QSlider *>(QStringLiteral("horizontalSlider_Reverb_TimeRev"));
    const auto unitTime = [&rig] {
        return rig.unit().snapshot().AllChData[18].FxParam.ReverbDelay[4];
    };

    QElapsedTimer clock;
    clock.start();
    double frames = 0, settled = 0, worstSettled = 0, delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dragTo(slider, 0, 150, clock);
        if (!rig.waitUnit(
                [](const DeviceState &s) { return s.AllChData[18].FxParam.ReverbDelay[4] == 0; })) {
            state.SkipWithError("the unit did not reach the start value");
            break;
        }
        QTest::qWait(60);
        rig.payloads().clear();
        state.ResumeTiming();

        const qint64 lastStep = dragTo(slider, 127, 1000, clock);
        while (unitTime() != 127 && clock.elapsed() - lastStep < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double took = double(clock.elapsed() - lastStep);
        settled += took;
        worstSettled = qMax(worstSettled, took);
        delivered += unitTime();
        frames += rig.payloads().startingWith(QByteArray::fromHex("BF06")).size();
    }
    const double n = double(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["last_value"] = delivered / n;
    state.counters["settled_ms"] = settled / n;
    state.counters["worst_settled_ms"] = worstSettled;
    rig.unit().setFaults(SimFaults());
}
BENCHMARK(BM_ReverbTimeDrag)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AllData::applyStartupDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
