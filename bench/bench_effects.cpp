// Effects editor figures: binding a shown editor to a return (aim under 2 ms) beside the 32
// value texts alone.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_effects
#include "SHOW/effparam.h"
#include "share/fxsections.h"

#include <QApplication>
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

// A shown editor bound alternately to both returns, on the page of each request.
void BM_SetChannelShown(benchmark::State &state)
{
    std::mt19937 rng(7);
    randomBlock(AllData::AllChData[18].FxParam, rng);
    randomBlock(AllData::AllChData[19].FxParam, rng);
    EffParam editor;
    editor.resize(680, 340);
    editor.show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        editor.setChannel(channelWord(CH_FX, quint8(n & 1)), n % 6 - 1);
        ++n;
    }
    QApplication::processEvents();
}
BENCHMARK(BM_SetChannelShown)->Unit(benchmark::kMicrosecond);

// The same with the repaint that follows it.
void BM_SetChannelAndPaint(benchmark::State &state)
{
    std::mt19937 rng(8);
    randomBlock(AllData::AllChData[18].FxParam, rng);
    randomBlock(AllData::AllChData[19].FxParam, rng);
    EffParam editor;
    editor.resize(680, 340);
    editor.show();
    QApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        editor.setChannel(channelWord(CH_FX, quint8(n & 1)), n % 6 - 1);
        editor.repaint();
        ++n;
    }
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
