// Mixer page figures, offscreen: refreshing every strip after a full state (every field
// changed, and unchanged), showing one meter block on the 27 meters beside the bare meters'
// painting, a fader move through the change path to the send queue beside the codec's fader
// frame, a DCA member click with the member buttons of all four groups refreshed, and the
// making of the strips beyond the first screen after the page's first paint.
#include "SHOW/channelstrip.h"
#include "SHOW/dcaitem.h"
#include "SHOW/homewindow.h"
#include "communication/VrSendDatahandle.h"
#include "controls/cs_slider.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "share/comdata.h"
#include "share/messagetype.h"
#include "tests/support/homespine.h"
#include "tests/support/paintlog.h"
#include "tests/views/variedstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

void install(const DeviceState &s)
{
    std::memcpy(AllData::AllChData, s.AllChData, sizeof(AllData::AllChData));
    std::memcpy(AllData::DCA, s.DCA, sizeof(AllData::DCA));
    std::memcpy(AllData::Link, s.Link, sizeof(AllData::Link));
    std::memcpy(AllData::MaxVol, s.MaxVol, sizeof(AllData::MaxVol));
}

// The page on screen, bound to the varied state, with the end of the change path looped back.
struct Page
{
    HomeWindow home;
    QMetaObject::Connection echo;
    QMetaObject::Connection loopBack()
    {
        return QObject::connect(&home, &HomeWindow::sigDataChange, &home,
                                &HomeWindow::onMessageHandle);
    }
    Page()
    {
        install(variedState());
        echo = loopBack();
        home.resize(1920, 1000);
        home.show();
        home.refreshAll();
        home.strip(AllData::ChannelCount + AllData::DcaCount - 1); // every strip made
        QApplication::processEvents();
    }
    // Made on first use and ended by main while the QApplication still exists: a widget
    // must not outlive it.
    static std::unique_ptr<Page> &slot()
    {
        static std::unique_ptr<Page> p;
        return p;
    }
    static Page &instance()
    {
        if (!slot())
            slot() = std::make_unique<Page>();
        return *slot();
    }
};

// Every field changed, the stereo links of all eight pairs too (arg 1), or all but the links
// (arg 0): a link frame's new look re-polishes both strips inside it.
void BM_RefreshAllEveryFieldChanged(benchmark::State &state)
{
    Page &page = Page::instance();
    const DeviceState a = variedState();
    DeviceState b = changedState(a);
    if (state.range(0) == 0)
        std::memcpy(b.Link, a.Link, sizeof(a.Link));
    bool flip = false;
    for (auto _ : state) {
        install(flip ? a : b);
        flip = !flip;
        page.home.refreshAll();
    }
    install(a);
    page.home.refreshAll();
}
BENCHMARK(BM_RefreshAllEveryFieldChanged)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RefreshAllUnchanged(benchmark::State &state)
{
    Page &page = Page::instance();
    for (auto _ : state)
        page.home.refreshAll();
}
BENCHMARK(BM_RefreshAllUnchanged)->Unit(benchmark::kMillisecond);

// One meter block from the unit: into the model, onto the meters, and painted.
void BM_MeterBlockShown(benchmark::State &state)
{
    Page &page = Page::instance();
    QWidget *bar = page.home.findChild<QWidget *>(QStringLiteral("widget"));
    DeviceState levels = variedState();
    QByteArray blocks[2] = {AllData::meterBlock(levels), {}};
    for (auto &m : levels.MeterLevel)
        m[0] = 11 - m[0], m[1] = 11 - m[1];
    blocks[1] = AllData::meterBlock(levels);
    int i = 0;
    for (auto _ : state) {
        AllData::parseMeterBlock(blocks[i ^= 1]);
        page.home.updateMeters();
        bar->repaint();
    }
}
BENCHMARK(BM_MeterBlockShown)->Unit(benchmark::kMicrosecond);

// The same 27 meters at the same sizes, alone, set and painted.
void BM_BareMetersPainted(benchmark::State &state)
{
    Page &page = Page::instance();
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    QVector<LevelMeter *> meters;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        LevelMeter *m =
            page.home.monoMeter(f) ? static_cast<LevelMeter *>(new NewVumeter1) : new NewVumeter2;
        QWidget *placed = page.home.monoMeter(f) ? static_cast<QWidget *>(page.home.monoMeter(f))
                                                 : page.home.stereoMeter(f);
        m->setFixedSize(placed->size());
        m->setMaxValue(11);
        layout->addWidget(m);
        meters << m;
    }
    row.show();
    QApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        i ^= 1;
        for (int f = 0; f < meters.size(); ++f) {
            meters[f]->setLeftValue(i ? 3 + f % 7 : 8 - f % 7);
            meters[f]->setRightValue(i ? 2 + f % 8 : 9 - f % 8);
        }
        row.repaint();
    }
}
BENCHMARK(BM_BareMetersPainted)->Unit(benchmark::kMicrosecond);

// A fader step as the user makes it, through the application's change path: the model, the
// message, the frame handed to the send queue, and the strip's refresh from the path's echo.
// Arg 0: CH5 alone (one frame); arg 1: CH3, stereo-linked to CH4 (two frames, two strips).
// The queue is idle before each step, as between two steps of a hand (some hundred a second
// at most); only the GUI thread's part is timed, the queue's thread takes the frame after.
void BM_FaderMoveThroughChangePath(benchmark::State &state)
{
    Page &page = Page::instance();
    QObject::disconnect(page.echo);
    ChangePath path;
    ReplyDispatcher dispatcher(path);
    connectHome(page.home, path, dispatcher);
    VrSendDatahandle *queue = VrSendDatahandle::getInstance();
    QObject::connect(&path, &ChangePath::sigDisposeData, queue, &VrSendDatahandle::onDisposeData);
    AllData::CurrentAddress = QStringLiteral("127.0.0.2");
    const auto drain = [queue] {
        QMetaObject::invokeMethod(
            queue, [] {}, Qt::BlockingQueuedConnection);
    };
    CS_Slider *fader =
        page.home.strip(state.range(0) ? 2 : 4)->findChild<CS_Slider *>("horizontalSlider_Vol");
    QElapsedTimer clock;
    int v = 100;
    for (auto _ : state) {
        v = v == 100 ? 101 : 100;
        clock.start();
        fader->setValue(v);
        emit fader->sliderMoved(v);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        drain();
    }
    AllData::CurrentAddress.clear();
    {
        QMutexLocker lock(&sendQueueMutex);
        sendQueue.clear();
        sendQueueKeys.clear();
    }
    QObject::disconnect(&page.home, nullptr, &path, nullptr);
    page.echo = page.loopBack();
}
BENCHMARK(BM_FaderMoveThroughChangePath)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_CodecFaderFrame(benchmark::State &state)
{
    ComData frame;
    for (auto _ : state) {
        AllData::buildFrame(frame, MT_VOL, CH_INPUT, 2, -1, -1);
        benchmark::DoNotOptimize(frame.data.size());
    }
}
BENCHMARK(BM_CodecFaderFrame)->Unit(benchmark::kMicrosecond);

// A member button of DCA1: the flag, the message, and the member buttons of all four groups.
void BM_DcaMemberClick(benchmark::State &state)
{
    Page &page = Page::instance();
    QToolButton *b = page.home.dcaStrip(0)->memberButton(10);
    for (auto _ : state)
        b->click();
}
BENCHMARK(BM_DcaMemberClick)->Unit(benchmark::kMillisecond);

// From the page's first paint until the strips beyond its first screen are all made, one a
// turn of the event loop: the time to the whole page, and the longest of those turns (what a
// click meanwhile may wait).
void BM_LateStripsToWholePage(benchmark::State &state)
{
    install(variedState());
    constexpr int kStrips = AllData::ChannelCount + AllData::DcaCount;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<HomeWindow>();
        home->resize(1920, 1000);
        home->refreshAll();
        {
            const PaintLog paints;
            home->show();
            while (paints.count(PaintLog::within(home.get())) == 0)
                QApplication::processEvents();
        }
        state.ResumeTiming();
        QElapsedTimer turn;
        while (home->findChildren<ChannelStrip *>().size() < kStrips) {
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
        }
        state.PauseTiming();
        home.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_LateStripsToWholePage)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_INIT_RESOURCE(resources);
    // The model's and the page's debug lines are off, as in a build without a console.
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\ntq.view.home.debug=false"));
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && !text.startsWith(QLatin1String("QCssParser::parseColorValue")))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Page::slot().reset();
    return 0;
}
