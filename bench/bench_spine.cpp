// The spine's own cost, side by side with what it is built on: a fader message through the
// change path into the send queue against building its frame alone, and a full state from
// the unit into the model with its refresh signal against reading the block alone.
// Run inside a private network namespace: unshare -n bash -c 'ip link set lo up; ./bench_spine'
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "communication/linkshutdown.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "sim/simframes.h"
#include "sim/simunit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

using communication::CommunicationExecute;

namespace {

const QString kUnit = QStringLiteral("127.0.0.2");

MessageCtl faderMessage()
{
    MessageCtl msg;
    msg.type = MT_VOL;
    msg.chType = CH_INPUT;
    msg.chIndex = 4; // not linked: one frame
    return msg;
}

// Lets the queue thread take every frame posted so far.
void drainQueue()
{
    QMetaObject::invokeMethod(
        VrSendDatahandle::getInstance(), [] {}, Qt::BlockingQueuedConnection);
}

void BM_BuildFrameAlone(benchmark::State &state)
{
    AllData::applyStartupDefaults();
    ComData frame;
    for (auto _ : state) {
        AllData::AllChData[4].Vol = quint8(state.iterations());
        AllData::buildFrame(frame, MT_VOL, CH_INPUT, 4);
        benchmark::DoNotOptimize(frame.data.constData());
    }
}
BENCHMARK(BM_BuildFrameAlone);

// A change path with a linked unit, its frames handed to the send queue (or, with toQueue
// false, taken by a receiver in this thread); the queue is emptied afterwards.
struct FaderPath
{
    explicit FaderPath(bool toQueue)
    {
        AllData::applyStartupDefaults();
        AllData::CurrentAddress = kUnit;
        if (toQueue)
            QObject::connect(&path, &ChangePath::sigDisposeData, VrSendDatahandle::getInstance(),
                             &VrSendDatahandle::onDisposeData);
        else
            QObject::connect(&path, &ChangePath::sigDisposeData,
                             [this](const QString &, ComData &d) { frames += !d.data.isEmpty(); });
    }
    ~FaderPath()
    {
        drainQueue();
        AllData::CurrentAddress.clear();
        QMutexLocker lock(&sendQueueMutex);
        sendQueue.clear();
        sendQueueKeys.clear();
    }
    void move(int value)
    {
        AllData::AllChData[4].Vol = quint8(value);
        path.onMessageHandle(msg);
    }

    ChangePath path;
    const MessageCtl msg = faderMessage();
    qint64 frames = 0;
};

// The change path's own work: copy, mapping, frame, mirroring and the home-view message.
void BM_FaderThroughChangePathOnly(benchmark::State &state)
{
    FaderPath f(false);
    for (auto _ : state)
        f.move(int(f.frames));
    state.counters["frames"] = double(f.frames);
}
BENCHMARK(BM_FaderThroughChangePathOnly);

// The whole path a view's emit takes in the GUI thread, with the queued hand-over to the send
// queue. The queue's thread takes the frames meanwhile (they only coalesce there: the queue
// feeds no link here).
void BM_FaderThroughChangePath(benchmark::State &state)
{
    FaderPath f(true);
    int sinceDrain = 0;
    for (auto _ : state) {
        f.move(sinceDrain);
        if (++sinceDrain == 1000) {
            state.PauseTiming();
            drainQueue();
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FaderThroughChangePath);

// The same with the send queue idle before every message, as between two fader steps of a
// user (at most some hundred a second): the queue thread is woken for each frame.
void BM_FaderThroughChangePathIdleQueue(benchmark::State &state)
{
    FaderPath f(true);
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        f.move(int(state.iterations()));
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        drainQueue();
    }
}
BENCHMARK(BM_FaderThroughChangePathIdleQueue)->UseManualTime();

QByteArray fullStatePayload()
{
    DeviceState s;
    for (int n = 0; n < AllData::ChannelCount; ++n)
        s.AllChData[n].Vol = quint8(n * 7);
    return QByteArray::fromHex("F200") + AllData::fullState(s);
}

void BM_ParseFullStateAlone(benchmark::State &state)
{
    const QByteArray block = fullStatePayload().mid(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(AllData::parseFullState(block));
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_ParseFullStateAlone);

// The dispatch of a delivered full state: into the model, then the refresh signals.
void BM_FullStateDispatch(benchmark::State &state)
{
    AllData::CurrentAddress = kUnit;
    ChangePath path;
    ReplyDispatcher dispatcher(path);
    qint64 refreshed = 0;
    QObject::connect(&dispatcher, &ReplyDispatcher::sigRefreshAll, [&] { ++refreshed; });
    const QByteArray payload = fullStatePayload();
    for (auto _ : state)
        dispatcher.onReadyRead(kUnit, payload);
    AllData::CurrentAddress.clear();
    state.counters["refreshes"] = double(refreshed);
}
BENCHMARK(BM_FullStateDispatch);

// The same block as the unit sends it: four datagrams to the link's socket, the link thread's
// parser, the queued delivery to the GUI thread, the dispatch and the refresh signal.
void BM_FullStateFromDatagram(benchmark::State &state)
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QObject::connect(VrSendDatahandle::getInstance(), &VrSendDatahandle::sigUpdateWrite, link,
                     &CommunicationExecute::onUpdateWrite, Qt::UniqueConnection);
    QMetaObject::invokeMethod(
        link, [link] { link->onDeviceInit(); }, Qt::BlockingQueuedConnection);
    SimOptions o;
    o.address = QHostAddress(kUnit);
    o.serial = false;
    o.meterRateHz = 0;
    SimUnit unit(o);
    if (!unit.start()) {
        state.SkipWithError("no simulated unit at 127.0.0.2:8080");
        return;
    }

    ChangePath path;
    ReplyDispatcher dispatcher(path);
    QObject::connect(&path, &ChangePath::sigDisposeData, VrSendDatahandle::getInstance(),
                     &VrSendDatahandle::onDisposeData);
    QObject::connect(link, &CommunicationExecute::sigReadyRead, &dispatcher,
                     &ReplyDispatcher::onReadyRead);
    qint64 refreshed = 0;
    QObject::connect(&dispatcher, &ReplyDispatcher::sigRefreshAll, [&] { ++refreshed; });
    // The link listens to units it has talked to: ask this one for its identity first.
    dispatcher.setConnectingUnit([] { return QString(kUnit); });
    path.sendCommandTo(kUnit, MT_QUERY, 0xF7);
    while (AllData::CurrentAddress != kUnit)
        QCoreApplication::processEvents();
    while (refreshed == 0)
        QCoreApplication::processEvents();

    QUdpSocket speaker;
    speaker.bind(QHostAddress(kUnit), 0);
    const QByteArray frame = SimFrames::request(0, fullStatePayload());
    const QHostAddress pc(QStringLiteral("127.0.0.1"));
    for (auto _ : state) {
        const qint64 before = refreshed;
        for (int at = 0; at < frame.size(); at += 1000)
            speaker.writeDatagram(frame.mid(at, 1000), pc, 8080);
        while (refreshed == before)
            QCoreApplication::processEvents();
    }
    AllData::CurrentAddress.clear();
    QMetaObject::invokeMethod(
        link, [link] { link->Close(); }, Qt::BlockingQueuedConnection);
    unit.stop();
}
BENCHMARK(BM_FullStateFromDatagram)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As the application ends: the link's threads stop before the statics they use go.
    shutdownLink(0);
    return 0;
}
