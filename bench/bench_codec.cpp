// Cost of the codec paths that run on every edit (a fader frame) and on every full refresh.
#include "share/alldata.h"
#include "share/comdata.h"
#include "share/messagetype.h"

#include <benchmark/benchmark.h>

namespace {

// The model is global and the reading benchmarks write into it, so each benchmark rebuilds it
// first and doesn't depend on which ones ran before. Volumes count up from 100, so neighbouring
// channels differ.
void prepareModel()
{
    AllData::applyStartupDefaults();
    for (int n = 0; n < AllData::ChannelCount; ++n)
        AllData::AllChData[n].Vol = quint8(100 + n);
}

void faderFrame(benchmark::State &state)
{
    prepareModel();
    ComData frame;
    for (auto _ : state) {
        AllData::buildFrame(frame, MT_VOL, CH_INPUT, 3);
        benchmark::DoNotOptimize(frame.data.constData());
    }
}
BENCHMARK(faderFrame);

void faderPayload(benchmark::State &state)
{
    prepareModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(AllData::buildPayload(MT_VOL, CH_INPUT, 3));
}
BENCHMARK(faderPayload);

void fullStateWrite(benchmark::State &state)
{
    prepareModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(AllData::fullState());
    // Set after the loop, when iterations() is the number of passes done; it turns the time into
    // bytes per second.
    state.SetBytesProcessed(state.iterations() * AllData::FullStateSize);
}
BENCHMARK(fullStateWrite);

void fullStateRead(benchmark::State &state)
{
    prepareModel();
    const QByteArray block = AllData::fullState();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AllData::parseFullState(block));
        // Parsing leaves its result in global memory, not just in the return value. The clobber
        // makes the compiler treat those stores as read, so they can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * AllData::FullStateSize);
}
BENCHMARK(fullStateRead);

void userModeSave(benchmark::State &state)
{
    prepareModel();
    for (auto _ : state)
        benchmark::DoNotOptimize(AllData::saveUserMode(2));
    state.SetBytesProcessed(state.iterations() * AllData::UserModeImageSize);
}
BENCHMARK(userModeSave);

void userModeLoad(benchmark::State &state)
{
    prepareModel();
    // Saved once, outside the timed loop. Each pass starts from a copy that shares these bytes
    // until one side writes to them.
    const QByteArray image = AllData::saveUserMode(2);
    for (auto _ : state) {
        QByteArray data = image; // loading consumes its input
        benchmark::DoNotOptimize(AllData::loadUserMode(2, data));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * AllData::UserModeImageSize);
}
BENCHMARK(userModeLoad);

} // namespace

BENCHMARK_MAIN();
