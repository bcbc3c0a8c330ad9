// Editor figures in the real main window on an X display, each editor opened as a user opens
// it (a click on its strip's button, the menu entry for the network and level pages):
//   first: the click until the editor's window is painted, the editor made then;
//   return: with the editor open, a click on the page (the name of its inputs' meters, which
//   does nothing but take the page back) until it is painted;
//   second: the editor closed, the click that opens it again until it is painted.
// The time runs to the end of the last repaint the step caused (the event loop then idle for
// 150 ms). Beside each, how much of the mixer page itself was painted (home_kpx: thousands of
// its pixels, the regions of its paint events summed): an open needs none of it painted
// again, and a return only the page's sub-window's title bar. Each iteration is a new main window,
// maximised, nothing linked; no frame leaves.
// With TQ_BENCH_SAMPLES naming a file, every figure is also appended to it as a line
// "case step ms home_kpx", so that runs of two builds taken in turns give one set of samples.
// Run inside a private network namespace on an X display without a window manager:
//   unshare -n bash -c 'ip link set lo up;
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_shell_opens'
#define QTEST_QPA_MOUSE_HANDLING
#include "bench/editorcases.h"
#include "share/alldata.h"
#include "tests/shell/shellfixture.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPaintEvent>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The application, counting paint events: whether a watched editor's sub-window was painted,
// and the pixels of the watched page's own paint events; and when the last run of the event
// loop that painted anything ended.
class PaintClock : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
            ++paints;
            auto *w = static_cast<QWidget *>(receiver);
            if (editor && !subPainted)
                for (QWidget *p = w; p; p = p->parentWidget())
                    if (auto *s = qobject_cast<QMdiSubWindow *>(p))
                        subPainted = s->widget() && s->widget()->inherits(editor);
            if (w == page)
                for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                    pagePixels += qint64(r.width()) * r.height();
        }
        return QApplication::notify(receiver, event);
    }

    // Notes the time when what ran since the last call painted.
    void stamp()
    {
        if (paints != stamped_) {
            stamped_ = paints;
            lastPaint = Clock::now();
        }
    }

    // Runs the event loop until the step has painted (when must says so, the watched
    // editor's sub-window too) and nothing more paints for 150 ms; false after 10 s.
    bool settle(bool must)
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            processEvents();
            stamp();
            const bool done = !must || (editor ? subPainted : paints > 0);
            if (done && Clock::now() - lastPaint > std::chrono::milliseconds(150))
                return true;
            QThread::usleep(200);
        }
        return false;
    }
    // The page whose pixels count, and the class of the editor whose paint ends the step
    // (nullptr: any paint).
    void watch(QWidget *homePage, const char *editorClass)
    {
        page = homePage;
        editor = editorClass;
        subPainted = false;
        paints = stamped_ = 0;
        pagePixels = 0;
        lastPaint = Clock::now();
    }

    QWidget *page = nullptr;
    const char *editor = nullptr;
    bool subPainted = false;
    int paints = 0;
    qint64 pagePixels = 0;
    Clock::time_point lastPaint;

private:
    int stamped_ = 0;
};

PaintClock *clock_()
{
    return static_cast<PaintClock *>(QCoreApplication::instance());
}

struct Figures
{
    const char *editor, *step;
    std::vector<double> ms, kpx;
    void add(Clock::time_point start)
    {
        ms.push_back(
            std::chrono::duration<double, std::milli>(clock_()->lastPaint - start).count());
        kpx.push_back(double(clock_()->pagePixels) / 1000.0);
        const QString samples = qEnvironmentVariable("TQ_BENCH_SAMPLES");
        QFile out(samples);
        if (!samples.isEmpty() && out.open(QIODevice::Append | QIODevice::Text))
            out.write(QStringLiteral("%1 %2 %3 %4\n")
                          .arg(QLatin1String(editor), QLatin1String(step))
                          .arg(ms.back(), 0, 'f', 2)
                          .arg(kpx.back(), 0, 'f', 1)
                          .toLatin1());
    }
    void report(benchmark::State &state, const std::string &name) const
    {
        std::vector<double> m = ms, k = kpx;
        std::sort(m.begin(), m.end());
        std::sort(k.begin(), k.end());
        state.counters[name + "_median_ms"] = m[m.size() / 2];
        state.counters[name + "_min_ms"] = m.front();
        state.counters[name + "_max_ms"] = m.back();
        state.counters[name + "_home_kpx"] = k[k.size() / 2];
    }
};

void opens(benchmark::State &state, const EditorCase &c)
{
    ShellDir dir;
    PaintClock *app = clock_();
    Figures first{c.editor, "first", {}, {}}, second{c.editor, "second", {}, {}},
        back{c.editor, "return", {}, {}};
    for (auto _ : state) {
        MainWindow window;
        window.showMaximized();
        // Active, as on a desktop: the focus moves between the page and the editors then.
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window, 10000)) {
            state.SkipWithError("window not active");
            return;
        }
        // The network page needs a unit; the address names one that is not there, in this
        // namespace, and opening the page sends nothing.
        AllData::CurrentAddress = QStringLiteral("127.0.0.2");
        QWidget *page = window.findChild<HomeWindow *>();
        QWidget *button = editorOpener(window, c);
        // Top left in the page, where no editor opens over it.
        auto *name = page->findChild<QWidget *>(QStringLiteral("label_in_name"));
        app->watch(page, nullptr);
        app->settle(false);

        QMdiSubWindow *sub = nullptr;
        auto open = [&](Figures &f) {
            app->watch(page, c.editor);
            const auto start = Clock::now();
            clickOpener(window, c, button);
            app->stamp();
            sub = openedEditor(window, c);
            if (!sub || !app->settle(true))
                return false;
            f.add(start);
            return true;
        };
        auto backToPage = [&] {
            app->watch(page, nullptr);
            const auto start = Clock::now();
            QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(2, 2));
            app->stamp();
            if (!app->settle(true))
                return false;
            back.add(start);
            sub->close();
            return app->settle(false);
        };
        if (!open(first) || !backToPage() || !open(second)) {
            state.SkipWithError("the editor did not open and paint");
            return;
        }
        state.SetIterationTime(first.ms.back() / 1000.0);
        sub->close();
        AllData::CurrentAddress.clear();
    }
    first.report(state, "first");
    second.report(state, "second");
    back.report(state, "return");
}

} // namespace

int main(int argc, char **argv)
{
    PaintClock app(argc, argv);
    for (const EditorCase &c : kEditorCases)
        benchmark::RegisterBenchmark((std::string("BM_Open/") + c.editor).c_str(),
                                     [&c](benchmark::State &s) { opens(s, c); })
            ->Iterations(7)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
