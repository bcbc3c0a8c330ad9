// Editor figures: one transfer-curve setter step (scale, grid, curve) at the size the curve has
// in its editor, against the curve alone on the cached grid; a cut-slider step with 15 EQ bands
// in the summed curve, against none; setChannel on each editor.
// Runs offscreen unless a platform is given.
#include "SHOW/comp_view.h"
#include "SHOW/compview.h"
#include "SHOW/copyoutview.h"
#include "SHOW/copywindows.h"
#include "SHOW/dynamicbasswindows.h"
#include "SHOW/gate_view.h"
#include "SHOW/gateview.h"
#include "SHOW/lhpassview.h"
#include "SHOW/sendwindows.h"
#include "controls/cs_slider.h"
#include "share/alldata.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// The curve widgets with their drawing steps reachable.
template <class V> struct Probe : V
{
    using V::drawCurve;
};

// The size the curve widget takes in its editor at the editor's sub-window size.
template <class Editor, class Curve> QSize curveSizeIn(QSize editorSize)
{
    Editor e;
    e.resize(editorSize);
    e.show();
    QApplication::processEvents();
    return e.template findChild<Curve *>()->size();
}

template <class Curve, class Editor> void setterStep(benchmark::State &state)
{
    Probe<Curve> v;
    v.resize(curveSizeIn<Editor, Curve>({620, 340}));
    v.show();
    QApplication::processEvents();
    int raw = 0;
    for (auto _ : state) {
        v.setLiLeVal(raw);
        raw = (raw + 1) % 33;
    }
    state.SetLabel(QString("%1x%2").arg(v.width()).arg(v.height()).toStdString());
}

template <class Curve, class Editor> void curveOnly(benchmark::State &state)
{
    Probe<Curve> v;
    v.resize(curveSizeIn<Editor, Curve>({620, 340}));
    v.show();
    QApplication::processEvents();
    for (auto _ : state)
        v.drawCurve();
}

void BM_CompSetterStep(benchmark::State &s)
{
    setterStep<COMP_VIEW, CompView>(s);
}
void BM_CompCurveOnCachedGrid(benchmark::State &s)
{
    curveOnly<COMP_VIEW, CompView>(s);
}
void BM_GateSetterStep(benchmark::State &s)
{
    setterStep<GATE_VIEW, GateView>(s);
}
void BM_GateCurveOnCachedGrid(benchmark::State &s)
{
    curveOnly<GATE_VIEW, GateView>(s);
}
BENCHMARK(BM_CompSetterStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompCurveOnCachedGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GateSetterStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GateCurveOnCachedGrid)->Unit(benchmark::kMicrosecond);

// One key step on the low-cut slider of a shown cut editor: the chart converts, stores and
// redraws the selection (the summed curve over this many EQ bands), the label and the record
// follow. Alternates up and down.
void BM_CutSliderStep(benchmark::State &state)
{
    LHPassView v;
    v.setChannel(channelWord(CH_INPUT, 0), int(state.range(0)));
    v.resize(549, 300);
    v.show();
    QApplication::processEvents();
    auto *slider = v.findChild<CS_Slider *>(QStringLiteral("slider_L_F"));
    bool up = true;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, up ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(slider, &key);
        up = !up;
    }
}
BENCHMARK(BM_CutSliderStep)->Arg(15)->Arg(0)->Unit(benchmark::kMicrosecond);

// setChannel on a shown editor, alternating between two channels of its kind.
template <class Editor>
void setChannelStep(benchmark::State &state, QSize size, quint16 a, quint16 b)
{
    Editor e;
    e.resize(size);
    e.setChannel(a);
    e.show();
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        e.setChannel(flip ? a : b);
        flip = !flip;
    }
}

const quint16 kIn1 = channelWord(CH_INPUT, 0), kIn2 = channelWord(CH_INPUT, 1);
const quint16 kA1 = channelWord(CH_AUX, 0), kA2 = channelWord(CH_AUX, 1);

void BM_SetChannel_CompView(benchmark::State &s)
{
    setChannelStep<CompView>(s, {620, 340}, kIn1, kIn2);
}
void BM_SetChannel_GateView(benchmark::State &s)
{
    setChannelStep<GateView>(s, {620, 340}, kIn1, kIn2);
}
void BM_SetChannel_DynamicBassWindows(benchmark::State &s)
{
    setChannelStep<DynamicBassWindows>(s, {300, 260}, kIn1, kA2);
}
void BM_SetChannel_SendWindows(benchmark::State &s)
{
    // An input and an effect return: rows shown and hidden at every step.
    setChannelStep<SendWindows>(s, {680, 340}, kIn1, channelWord(CH_FX, 0));
}
void BM_SetChannel_LHPassView(benchmark::State &s)
{
    // The cut editor with its chart at its form's size; 15 bands and 5.
    LHPassView e;
    e.resize(549, 300);
    e.setChannel(kIn1, 15);
    e.show();
    QApplication::processEvents();
    bool flip = false;
    for (auto _ : s) {
        if (flip)
            e.setChannel(kIn1, 15);
        else
            e.setChannel(channelWord(CH_FX, 0), 5);
        flip = !flip;
    }
}
void BM_SetChannel_CopyWindows(benchmark::State &s)
{
    setChannelStep<CopyWindows>(s, {630, 200}, kIn1, kIn2);
}
void BM_SetChannel_CopyOutView(benchmark::State &s)
{
    setChannelStep<CopyOutView>(s, {630, 200}, kA1, kA2);
}
BENCHMARK(BM_SetChannel_CompView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetChannel_GateView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetChannel_DynamicBassWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetChannel_SendWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetChannel_LHPassView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetChannel_CopyWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetChannel_CopyOutView)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    std::memset(AllData::AllChData, 0, sizeof AllData::AllChData);
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        ChData &c = AllData::AllChData[f];
        c.CompThreshold = quint8(20 + f);
        c.CompRatio = quint8(3 * f);
        c.GateThreshold = quint8(f);
        c.FxSend[0] = c.AuxSend[2] = quint8(100 + f);
        c.LowCutFreq = 100 + f;
        c.HighCutFreq = 10000;
        c.LowCutType = 4;
        c.HighCutType = 3;
        for (int b = 0; b < 15; ++b) {
            c.EqFreq[b] = 30 + 900 * b;
            c.EqGain[b] = quint16(150 + 4 * b);
            c.EqQ[b] = 10;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
