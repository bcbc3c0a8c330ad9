// The real program linked to tq40-sim over UDP, each run on a private X display (Xvfb, no
// window manager) of its own, this build beside an older one in the same run:
//   meters: the window linked for 10 s while the unit sends meters at 20 Hz on every channel,
//   at 1920 x 1080 at scale 1 and at 3840 x 2160 at scale 2 (QT_SCALE_FACTOR=2): the share of
//   a core the whole program takes, and its GUI thread alone;
//   repaints: the same 10 s with the program's paint events counted (a paint log loaded into
//   it, bench/paintlog): device pixels repainted per second, of the meters and of everything
//   else (the page behind them, the area, the window);
//   spinner: "连接" chosen with a unit that refuses the identity query, so that the busy
//   overlay's spinner turns for the connect's whole wait: the GUI thread's busy share over 3 s
//   of it, the pixels repainted per frame, of the spinner and of the rest;
//   connect: "连接" chosen until the unit has taken the meters-on command, and the GUI
//   thread's busy time over it (the shipped waits, 500 ms of them before the meters go on).
// Each case runs TQ_BENCH_SAMPLES times (5; once for a short run, --benchmark_min_time as the
// exit check gives it), the builds taking turns at going first; the counters give the median,
// least and greatest sample of each build. The older build is the build directory that
// TQ_OLD_BUILD names (e.g. /work/base/build); without it this build runs alone. Inside a
// private network namespace:
//   unshare -n bash -c 'ip link set lo up; TQ_OLD_BUILD=/work/base/build build/bench/bench_linked'
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kAddress = QStringLiteral("127.0.0.2");
int samples = 5;

struct Build
{
    std::string name; // "new", "old"
    QString editor;
};

std::vector<Build> builds()
{
    std::vector<Build> b{{"new", QStringLiteral(TQ_EDITOR_BIN)}};
    const QString old = qEnvironmentVariable("TQ_OLD_BUILD");
    if (!old.isEmpty())
        b.push_back({"old", QDir(old).filePath(QStringLiteral("tq40-editor"))});
    return b;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A child process that is ended when this goes.
class Child
{
public:
    ~Child() { stop(); }
    QProcess p;
    void stop()
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
};

// Nanoseconds a task has run, from /proc: the whole process (every thread) or one thread.
qint64 runNs(qint64 pid, std::optional<qint64> thread = std::nullopt)
{
    const auto of = [](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return qint64(0);
        return f.readAll().split(' ').value(0).toLongLong();
    };
    if (thread)
        return of(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(*thread));
    qint64 sum = 0;
    for (const QString &t : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sum += of(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(t));
    return sum;
}

struct Totals
{
    qint64 v[6] = {}; // meters paints, px; spinner paints, px; other paints, px
};

// One run of the program: a display, a unit and the window, linked or asking.
class Session
{
public:
    struct Options
    {
        QSize screen{1920, 1080};
        QString scale = QStringLiteral("1");
        bool refuseIdentity = false;
        bool paintLog = false;
    };

    Session(const Build &build, const Options &o) : options_(o)
    {
        ok_ = startDisplay() && startUnit() && startEditor(build.editor);
    }
    bool ok() const { return ok_; }
    QString error() const { return error_; }
    qint64 pid() const { return editor_.p.processId(); }

    // Chooses "连接": the first entry of the maximised window's menu bar, top left.
    bool clickConnect()
    {
        const double s = options_.scale.toDouble();
        return run({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                    QString::number(int(14 * s)), QString::number(int(10 * s)),
                    QStringLiteral("click"), QStringLiteral("1")});
    }
    // Waits for a frame the unit took (its log has every frame it received, in hex).
    bool unitTook(const QByteArray &hex, int ms)
    {
        return waitFor(
            [&] {
                unit_.p.waitForReadyRead(20);
                unitLog_ += unit_.p.readAllStandardOutput();
                return unitLog_.contains(" " + hex + " ") || unitLog_.contains(" " + hex + "\n");
            },
            ms);
    }
    std::optional<Totals> paints()
    {
        const QString file = dir_.filePath(QStringLiteral("paints"));
        QFile::remove(file);
        ::kill(pid_t(pid()), SIGUSR1);
        if (!waitFor([&] { return QFile::exists(file); }, 5000))
            return std::nullopt;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QList<QByteArray> words = f.readAll().simplified().split(' ');
        if (words.size() != 6)
            return std::nullopt;
        Totals t;
        for (int i = 0; i < 6; ++i)
            t.v[i] = words[i].toLongLong();
        return t;
    }

private:
    bool fail(const QString &why)
    {
        error_ = why;
        return false;
    }
    bool run(const QStringList &command, int ms = 20000)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(command.first(), command.mid(1));
        return p.waitForFinished(ms) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool startDisplay()
    {
        if (!dir_.isValid())
            return fail(QStringLiteral("no temporary directory"));
        // A display number claimed across network namespaces (tests/xdisplay.sh); Xvfb writes
        // it to the descriptor it is given, its standard output here, once it is ready.
        const QString screen =
            QStringLiteral("%1x%2x24").arg(options_.screen.width()).arg(options_.screen.height());
        display_.p.start(QStringLiteral("bash"),
                         QStringList{QStringLiteral("-c"),
                                     QStringLiteral(". \"$0\" && x_claim_display && exec Xvfb "
                                                    "\":$X_DISPLAY_NUM\" -displayfd 1 -dpi 96 "
                                                    "-screen 0 \"$1\" -nolisten tcp"),
                                     QStringLiteral(TQ_XDISPLAY_SH), screen});
        QByteArray number;
        if (!waitFor(
                [&] {
                    display_.p.waitForReadyRead(20);
                    number += display_.p.readAllStandardOutput();
                    return number.contains('\n');
                },
                10000))
            return fail(QStringLiteral("Xvfb did not start"));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"),
                    QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
        return true;
    }
    bool startUnit()
    {
        QStringList args{QStringLiteral("--address"), kAddress, QStringLiteral("--no-serial")};
        if (options_.refuseIdentity)
            args << QStringLiteral("--reject-identity");
        unit_.p.start(QStringLiteral(TQ_SIM_BIN), args);
        if (!waitFor(
                [&] {
                    unit_.p.waitForReadyRead(20);
                    unitLog_ += unit_.p.readAllStandardOutput();
                    return unitLog_.contains("tq40-sim ready");
                },
                10000))
            return fail(QStringLiteral("tq40-sim did not start (a private network namespace?)"));
        return true;
    }
    bool startEditor(const QString &program)
    {
        // Its settings file names the simulated unit; its home is a fresh one.
        QDir d(dir_.path());
        d.mkpath(QStringLiteral("translations"));
        d.mkpath(QStringLiteral("home"));
        QFile ini(d.filePath(QStringLiteral("translations/user.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("no settings file"));
        ini.write("[config]\nIP=" + kAddress.toLatin1() + "\n");
        ini.close();
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("HOME"), d.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), options_.scale);
        if (options_.paintLog) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TQ_PAINTLOG_LIB));
            env.insert(QStringLiteral("TQ_PAINTLOG"), d.filePath(QStringLiteral("paints")));
        }
        editor_.p.setProcessEnvironment(env);
        editor_.p.setWorkingDirectory(dir_.path());
        editor_.p.setStandardOutputFile(QProcess::nullDevice());
        editor_.p.setStandardErrorFile(QProcess::nullDevice());
        editor_.p.start(program, QStringList());
        if (!editor_.p.waitForStarted(10000))
            return fail(QStringLiteral("%1 did not start").arg(program));
        if (!run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("TQ40")},
                 30000))
            return fail(QStringLiteral("the window did not show"));
        // Its first paints done before anything is measured.
        QThread::msleep(1500);
        return true;
    }

    Options options_;
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    Child display_, unit_, editor_;
    QByteArray unitLog_;
    bool ok_ = false;
    QString error_;
};

// Samples of one figure per build.
class Figures
{
public:
    void add(const std::string &build, const std::string &name, double value)
    {
        values_[name + "_" + build].push_back(value);
    }
    void report(benchmark::State &state)
    {
        for (auto &[name, v] : values_) {
            std::sort(v.begin(), v.end());
            state.counters[name + "_median"] = v[v.size() / 2];
            if (v.size() > 1) {
                state.counters[name + "_min"] = v.front();
                state.counters[name + "_max"] = v.back();
            }
        }
    }

private:
    std::map<std::string, std::vector<double>> values_;
};

// Each sample runs every build once, the first build of the last sample going last.
template <typename OneRun> void sampled(benchmark::State &state, OneRun one)
{
    const std::vector<Build> all = builds();
    Figures figures;
    QElapsedTimer wall;
    wall.start();
    for (auto _ : state) {
        for (int s = 0; s < samples; ++s) {
            for (size_t i = 0; i < all.size(); ++i) {
                const Build &b = all[s % 2 ? all.size() - 1 - i : i];
                QString error;
                if (!one(b, figures, &error)) {
                    state.SkipWithError((b.name + ": " + error.toStdString()).c_str());
                    return;
                }
            }
        }
        state.SetIterationTime(wall.elapsed() / 1000.0);
    }
    figures.report(state);
}

constexpr int kMeterSpanMs = 10000;

// "连接" chosen and the unit linked, its meters on; then the overlay gone and the page shown
// with its first meters.
bool link(Session &s, const Build &b, QString *error)
{
    if (!s.ok())
        return *error = s.error(), false;
    if (!s.clickConnect() || !s.unitTook("F5 7F", 20000))
        return *error = QStringLiteral("not linked (%1)").arg(b.editor), false;
    QThread::msleep(1500);
    return true;
}

void meters(benchmark::State &state, QSize screen, const char *scale)
{
    sampled(state, [&](const Build &b, Figures &f, QString *error) {
        Session::Options o;
        o.screen = screen;
        o.scale = QString::fromLatin1(scale);
        Session s(b, o);
        if (!link(s, b, error))
            return false;
        const qint64 pid = s.pid();
        const qint64 all = runNs(pid), gui = runNs(pid, pid);
        QElapsedTimer t;
        t.start();
        QThread::msleep(kMeterSpanMs);
        const double ns = double(t.nsecsElapsed());
        f.add(b.name, "cpu_percent", 100.0 * double(runNs(pid) - all) / ns);
        f.add(b.name, "gui_thread_percent", 100.0 * double(runNs(pid, pid) - gui) / ns);
        return true;
    });
}

void BM_Linked_Meters20Hz_1920x1080_Scale1(benchmark::State &state)
{
    meters(state, {1920, 1080}, "1");
}
void BM_Linked_Meters20Hz_3840x2160_Scale2(benchmark::State &state)
{
    meters(state, {3840, 2160}, "2");
}

void repaints(benchmark::State &state, QSize screen, const char *scale)
{
    sampled(state, [&](const Build &b, Figures &f, QString *error) {
        Session::Options o;
        o.screen = screen;
        o.scale = QString::fromLatin1(scale);
        o.paintLog = true;
        Session s(b, o);
        if (!link(s, b, error))
            return false;
        const std::optional<Totals> from = s.paints();
        QElapsedTimer t;
        t.start();
        QThread::msleep(kMeterSpanMs);
        const std::optional<Totals> to = s.paints();
        const double secs = t.nsecsElapsed() / 1e9;
        if (!from || !to)
            return *error = QStringLiteral("no paint log"), false;
        const auto per = [&](int i) { return double(to->v[i] - from->v[i]) / secs; };
        f.add(b.name, "meter_paints_per_s", per(0));
        f.add(b.name, "meter_px_per_s", per(1));
        f.add(b.name, "other_paints_per_s", per(4));
        f.add(b.name, "other_px_per_s", per(5));
        return true;
    });
}

void BM_Linked_Repaints_1920x1080_Scale1(benchmark::State &state)
{
    repaints(state, {1920, 1080}, "1");
}
void BM_Linked_Repaints_3840x2160_Scale2(benchmark::State &state)
{
    repaints(state, {3840, 2160}, "2");
}

// The connect's wait with a unit that refuses: the spinner turns, nothing else happens.
void BM_Connect_SpinnerTurning_1920x1080(benchmark::State &state)
{
    sampled(state, [&](const Build &b, Figures &f, QString *error) {
        Session::Options o;
        o.refuseIdentity = true;
        o.paintLog = true;
        Session s(b, o);
        if (!s.ok())
            return *error = s.error(), false;
        if (!s.clickConnect() || !s.unitTook("FF F7", 20000))
            return *error = QStringLiteral("no identity query"), false;
        QThread::msleep(300);
        const qint64 pid = s.pid();
        const std::optional<Totals> from = s.paints();
        const qint64 gui = runNs(pid, pid);
        QElapsedTimer t;
        t.start();
        QThread::msleep(3000); // inside the wait of 4 s
        const double ns = double(t.nsecsElapsed());
        const double busy = double(runNs(pid, pid) - gui);
        const std::optional<Totals> to = s.paints();
        if (!from || !to)
            return *error = QStringLiteral("no paint log"), false;
        const double frames = double(to->v[2] - from->v[2]);
        f.add(b.name, "gui_thread_busy_percent", 100.0 * busy / ns);
        f.add(b.name, "frames_per_s", frames / (ns / 1e9));
        if (frames > 0) {
            f.add(b.name, "gui_busy_ms_per_frame", busy / 1e6 / frames);
            f.add(b.name, "spinner_px_per_frame", double(to->v[3] - from->v[3]) / frames);
            f.add(b.name, "other_px_per_frame", double(to->v[5] - from->v[5]) / frames);
        }
        return true;
    });
}

// "连接" until the unit took the meters-on command: the wall time and the GUI thread's part.
void BM_Connect_ToMetersOn_1920x1080(benchmark::State &state)
{
    sampled(state, [&](const Build &b, Figures &f, QString *error) {
        Session s(b, Session::Options{});
        if (!s.ok())
            return *error = s.error(), false;
        const qint64 pid = s.pid();
        const qint64 gui = runNs(pid, pid);
        QElapsedTimer t;
        t.start();
        if (!s.clickConnect() || !s.unitTook("F5 7F", 20000))
            return *error = QStringLiteral("not linked"), false;
        f.add(b.name, "wall_ms", t.nsecsElapsed() / 1e6);
        f.add(b.name, "gui_thread_busy_ms", (runNs(pid, pid) - gui) / 1e6);
        return true;
    });
}

// Each case runs its samples itself and gives its own time.
#define LINKED_BENCHMARK(f) BENCHMARK(f)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond)
LINKED_BENCHMARK(BM_Linked_Meters20Hz_1920x1080_Scale1);
LINKED_BENCHMARK(BM_Linked_Meters20Hz_3840x2160_Scale2);
LINKED_BENCHMARK(BM_Linked_Repaints_1920x1080_Scale1);
LINKED_BENCHMARK(BM_Linked_Repaints_3840x2160_Scale2);
LINKED_BENCHMARK(BM_Connect_SpinnerTurning_1920x1080);
LINKED_BENCHMARK(BM_Connect_ToMetersOn_1920x1080);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    samples = qMax(1, qEnvironmentVariableIntValue("TQ_BENCH_SAMPLES"));
    if (qEnvironmentVariableIsEmpty("TQ_BENCH_SAMPLES"))
        samples = 5;
    for (int i = 1; i < argc; ++i)
        if (qstrncmp(argv[i], "--benchmark_min_time", 20) == 0)
            samples = 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
