// What opening an editor costs the program's memory: each editor opened from its strip's
// button (the network and level pages from their menu entries) and closed through its
// sub-window, 100 times after a few opens that made it, in the real main window. Counters per
// open: the resident size (rss_kB_per_open) and the heap in use (heap_kB_per_open), both in
// kB, beside the time of one open and close. Nothing is linked but the network page's check;
// no frame leaves. Runs offscreen unless a platform is given, in a private network namespace:
//   unshare -n bash -c 'ip link set lo up; build/bench/bench_shell_editors'
#include "bench/editorcases.h"
#include "share/alldata.h"
#include "tests/shell/shellfixture.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kOpens = 100;
constexpr int kWarmOpens = 5;

double residentKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4.0;
}

double heapKb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
}

class Window
{
public:
    Window()
    {
        window_.resize(1366, 768);
        window_.show();
        (void)QTest::qWaitForWindowExposed(&window_);
    }

    // Opens the editor the way a user does; its sub-window, or null.
    QMdiSubWindow *open(const EditorCase &c)
    {
        QWidget *button = editorOpener(window_, c);
        QApplication::processEvents();
        clickOpener(window_, c, button);
        QApplication::processEvents();
        return openedEditor(window_, c);
    }

private:
    ShellDir dir_;
    MainWindow window_;
};

void openAndClose(benchmark::State &state, const EditorCase &c)
{
    Window window;
    // The network page needs a unit; the address names one that is not there, in this
    // namespace, and opening the page sends nothing.
    AllData::CurrentAddress = QStringLiteral("127.0.0.2");
    auto cycle = [&] {
        QMdiSubWindow *sub = window.open(c);
        if (!sub)
            return false;
        sub->close();
        QApplication::processEvents();
        return true;
    };
    for (int i = 0; i < kWarmOpens; ++i) {
        if (!cycle()) {
            state.SkipWithError("the editor did not open");
            return;
        }
    }
    double rss = 0, heap = 0;
    for (auto _ : state) {
        const double rss0 = residentKb(), heap0 = heapKb();
        for (int i = 0; i < kOpens; ++i)
            cycle();
        rss += residentKb() - rss0;
        heap += heapKb() - heap0;
    }
    const double opens = double(state.iterations()) * kOpens;
    state.counters["rss_kB_per_open"] = rss / opens;
    state.counters["heap_kB_per_open"] = heap / opens;
    state.SetItemsProcessed(int64_t(opens));
    AllData::CurrentAddress.clear();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const EditorCase &c : kEditorCases)
        benchmark::RegisterBenchmark((std::string("BM_OpenClose/") + c.editor).c_str(),
                                     [&c](benchmark::State &s) { openAndClose(s, c); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
