// Firmware update worker figures, with its own timings, against a unit end held on a pty:
//   repeat: a unit that never answers; the ten sends of the opening request, their spacing
//   and the time from the first to "no response" (error 4);
//   ready pause: from the unit's "ready" to the first data frame;
//   cpu after a pull: the program's CPU in the 3 s after the adapter is pulled, once an
//   upload to a unit that never answered has been given up.
// Each is repeated, with min, median and max. Run inside a private network namespace like
// the other benchmarks: unshare -n bash -c 'ip link set lo up; build/bench/bench_update'
#include "communication/updateprotocol.h"
#include "communication/updatethread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The unit's end of a pty pair; the worker opens the other end by its path.
class UnitEnd
{
public:
    UnitEnd()
    {
        char name[256] = {};
        if (::openpty(&unitFd_, &pcFd_, name, nullptr, nullptr) != 0)
            qFatal("no pty");
        termios raw{};
        ::tcgetattr(unitFd_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(unitFd_, TCSANOW, &raw);
        ::fcntl(unitFd_, F_SETFL, ::fcntl(unitFd_, F_GETFL) | O_NONBLOCK);
        path_ = QString::fromLocal8Bit(name);
    }
    ~UnitEnd()
    {
        hangUp();
        ::close(pcFd_);
    }
    // The adapter pulled: whoever holds the other end finds its line gone.
    void hangUp()
    {
        if (unitFd_ >= 0)
            ::close(unitFd_);
        unitFd_ = -1;
    }
    QString path() const { return path_; }
    // Reads until n bytes have come or the deadline passed; stamps when each read returned.
    QByteArray read(int n, qint64 deadlineNs, std::vector<qint64> *stamps = nullptr)
    {
        QByteArray got;
        while (got.size() < n && nowNs() < deadlineNs) {
            pollfd p{unitFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[512];
            const ssize_t r = ::read(unitFd_, buf, sizeof buf);
            if (r <= 0)
                continue;
            if (stamps)
                stamps->push_back(nowNs());
            got.append(buf, int(r));
        }
        return got;
    }
    void discard()
    {
        char buf[512];
        while (::read(unitFd_, buf, sizeof buf) > 0) {
        }
    }
    void write(const QByteArray &bytes)
    {
        if (::write(unitFd_, bytes.constData(), size_t(bytes.size())) != bytes.size())
            qFatal("short write to the pty");
    }

private:
    int unitFd_ = -1;
    int pcFd_ = -1;
    QString path_;
};

// One worker, with the timings it ships with, for the whole run.
struct Rig
{
    UnitEnd line;
    QTemporaryDir dir;
    QString file;
    UpdateThread *worker = new UpdateThread;
    std::atomic<qint64> errorAt{-1};

    Rig()
    {
        file = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(1000, '\x5a')) != 1000)
            qFatal("cannot write the firmware file");
        QObject::connect(
            worker, &UpdateThread::error, worker, [this](int) { errorAt = nowNs(); },
            Qt::DirectConnection);
    }
    ~Rig()
    {
        QThread *thread = worker->thread();
        worker->deleteLater();
        thread->wait();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void start()
    {
        errorAt = -1;
        UpdateThread *w = worker;
        const QString path = file, port = line.path();
        QMetaObject::invokeMethod(w, [w, path, port] { w->init(path, port, 115200); });
    }
    void stop()
    {
        UpdateThread *w = worker;
        QMetaObject::invokeMethod(
            w, [w] { w->closeSerial(); }, Qt::BlockingQueuedConnection);
        line.discard();
    }
    // Made on first use and ended by main while the application object still exists.
    static std::unique_ptr<Rig> &slot()
    {
        static std::unique_ptr<Rig> rig;
        return rig;
    }
    static Rig &instance()
    {
        if (!slot())
            slot() = std::make_unique<Rig>();
        return *slot();
    }
};

void BM_UpdateRepeatUntilNoResponse(benchmark::State &state)
{
    Rig &rig = Rig::instance();
    const QByteArray opening = UpdateHandshakeFrame::opening();
    double sends = 0, gapMin = 0, gapMean = 0, gapMax = 0, lastToError = 0;
    for (auto _ : state) {
        rig.start();
        std::vector<qint64> stamps;
        const qint64 deadline = nowNs() + 20000000000LL;
        const QByteArray got =
            rig.line.read(opening.size() * UpdateThread::MaxSends, deadline, &stamps);
        while (rig.errorAt.load() < 0 && nowNs() < deadline)
            ::usleep(1000);
        if (rig.errorAt.load() < 0 || got.size() != opening.size() * UpdateThread::MaxSends ||
            int(stamps.size()) != UpdateThread::MaxSends) {
            state.SkipWithError("the sends did not come one read each, or no error followed");
            rig.stop();
            break;
        }
        std::vector<double> gaps;
        for (size_t i = 1; i < stamps.size(); ++i)
            gaps.push_back(double(stamps[i] - stamps[i - 1]) / 1e6);
        sends = double(stamps.size());
        gapMin = *std::min_element(gaps.begin(), gaps.end());
        gapMax = *std::max_element(gaps.begin(), gaps.end());
        gapMean = double(stamps.back() - stamps.front()) / 1e6 / double(gaps.size());
        lastToError = double(rig.errorAt.load() - stamps.back()) / 1e6;
        state.SetIterationTime(double(rig.errorAt.load() - stamps.front()) / 1e9);
        rig.stop();
    }
    state.counters["sends"] = sends;
    state.counters["gap_min_ms"] = gapMin;
    state.counters["gap_mean_ms"] = gapMean;
    state.counters["gap_max_ms"] = gapMax;
    state.counters["last_send_to_error_ms"] = lastToError;
}

void BM_UpdateReadyPause(benchmark::State &state)
{
    Rig &rig = Rig::instance();
    const QByteArray opening = UpdateHandshakeFrame::opening();
    const QByteArray first = UpdateDataFrame::build(QByteArray(1000, '\x5a'), 1);
    for (auto _ : state) {
        rig.start();
        const qint64 deadline = nowNs() + 20000000000LL;
        if (rig.line.read(opening.size(), deadline) != opening) {
            state.SkipWithError("no opening request");
            rig.stop();
            break;
        }
        rig.line.write(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
        const qint64 readyAt = nowNs();
        std::vector<qint64> stamps;
        const QByteArray got = rig.line.read(first.size(), deadline, &stamps);
        if (got != first) {
            state.SkipWithError("the first data frame did not follow");
            rig.stop();
            break;
        }
        state.SetIterationTime(double(stamps.front() - readyAt) / 1e9);
        rig.stop();
    }
}

double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_Cpu_PulledAfterFailedUpdate(benchmark::State &state)
{
    constexpr int MeasureMs = 3000;
    double percent = 0;
    for (auto _ : state) {
        UnitEnd line;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(1000, '\x5a')) != 1000)
            qFatal("cannot write the firmware file");
        f.close();
        auto *worker = new UpdateThread;
        std::atomic<bool> failed{false};
        QObject::connect(
            worker, &UpdateThread::error, worker, [&failed](int) { failed = true; },
            Qt::DirectConnection);
        const QString port = line.path();
        QMetaObject::invokeMethod(worker,
                                  [worker, file, port] { worker->init(file, port, 115200); });
        const qint64 deadline = nowNs() + 20000000000LL;
        while (!failed && nowNs() < deadline) {
            line.discard();
            ::usleep(10000);
        }
        if (!failed) {
            state.SkipWithError("the worker did not give up");
            break;
        }
        line.hangUp();
        const double before = cpuSeconds();
        const qint64 from = nowNs();
        ::usleep(MeasureMs * 1000);
        const double wall = double(nowNs() - from) / 1e9;
        percent = 100.0 * (cpuSeconds() - before) / wall;
        state.SetIterationTime(wall);
        QThread *thread = worker->thread();
        worker->deleteLater();
        thread->wait();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cpu_percent_of_a_core"] = percent;
}

// Single runs, repeated, with their spread.
void spread(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end());
        });
}
BENCHMARK(BM_UpdateRepeatUntilNoResponse)->Apply(spread);
BENCHMARK(BM_UpdateReadyPause)->Apply(spread);
BENCHMARK(BM_Cpu_PulledAfterFailedUpdate)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Rig::slot().reset();
    return 0;
}
