// Shell figures, each beside a baseline measured in the same run:
//   start-up: the program started until the first pixels of its maximised window show,
//   against a bare maximised QMainWindow program (bench/barewindow), in turns; what Qt's
//   OpenGL set-up costs at start (time and resident memory); the main window constructed
//   until it is exposed, against a bare QMainWindow;
//   connect: "连接" chosen until the unit's full state is shown, over UDP and the serial
//   line, against the bare FF F2 00 round trip (query out, the state's payload delivered);
//   fader: a QTest mouse move on CH1's fader until the unit has taken the volume command
//   (it acknowledges it then), against the same command sent bare through the change path;
//   CPU: the linked window for 10 s with the unit (a process of its own) sending meters at
//   20 Hz on every channel, against the same 10 s with the meters off; the 5 s after the
//   serial adapter was pulled;
//   slow units: "连接" chosen until the full state is shown, with the unit answering every
//   frame 0, 700 or 1500 ms late (the shipped waits);
//   the shell's own waits: a linked unit gone silent, one edit until "通信超时!"; a full state
//   shown until the unit has taken the meters-on command F5 7F.
// Each of these gives its spread (min_ms, median_ms, max_ms) beside the mean.
// Run on a display without a window manager (windows are watched on the root window), with
// the DAMAGE extension (Xvfb has it), inside a private network namespace:
//   unshare -n bash -c 'ip link set lo up;
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench_shell'
#define QTEST_QPA_MOUSE_HANDLING
#include "MAIN/mainwindow.h"
#include "SHOW/channelstrip.h"
#include "SHOW/homewindow.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "controls/cs_slider.h"
#include "controls/qprogressindicator.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "sim/simunit.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QScrollArea>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

// The spread of a figure over its iterations, as counters beside the mean.
class Spread
{
public:
    void add(std::chrono::steady_clock::duration d)
    {
        ms_.push_back(std::chrono::duration<double, std::milli>(d).count());
    }
    void report(benchmark::State &state)
    {
        if (ms_.empty())
            return;
        std::sort(ms_.begin(), ms_.end());
        state.counters["min_ms"] = ms_.front();
        state.counters["median_ms"] = ms_[ms_.size() / 2];
        state.counters["max_ms"] = ms_.back();
    }

private:
    std::vector<double> ms_;
};

// Answers every message box the window shows (the time-out boxes) as soon as it is up.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&timer_, &QTimer::timeout, this, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    box->done(QMessageBox::Ok);
        });
        timer_.start(5);
    }

private:
    QTimer timer_;
};

// Watches the display for the first pixels a program draws into a window of its own: every
// window made on the root gets a damage record at once, before it can be mapped, and the first
// damage of a window larger than a helper window, whose _NET_WM_PID names the program, is its
// first paint (Qt's windows have no background of their own, so a map damages nothing).
class PaintWatch
{
public:
    PaintWatch()
    {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_))
            return;
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (!ext || !ext->present)
            return;
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = atom("_NET_WM_PID");
        xcb_flush(conn_);
        ok_ = pidAtom_ != XCB_NONE;
    }
    ~PaintWatch()
    {
        forget();
        xcb_disconnect(conn_);
    }
    bool ok() const { return ok_ && !xcb_connection_has_error(conn_); }

    // Drops what arrived so far and the records of windows watched before.
    void reset()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(conn_))
            free(e);
        forget();
    }

    // Waits until a window of the process pid shows its first pixels; false after timeoutMs.
    bool waitFirstPaint(qint64 pid, int timeoutMs, std::chrono::steady_clock::time_point *at)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        while (std::chrono::steady_clock::now() < end) {
            xcb_generic_event_t *e = xcb_poll_for_event(conn_);
            if (!e) {
                if (xcb_connection_has_error(conn_))
                    return false;
                poll(&fd, 1, 5);
                continue;
            }
            const auto when = std::chrono::steady_clock::now();
            const int type = e->response_type & 0x7f;
            bool painted = false;
            if (type == XCB_CREATE_NOTIFY) {
                watch(reinterpret_cast<xcb_create_notify_event_t *>(e)->window);
            } else if (type == XCB_MAP_NOTIFY) {
                watch(reinterpret_cast<xcb_map_notify_event_t *>(e)->window); // if missed
            } else if (type == damageEvent_) {
                const auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(e);
                painted = d->geometry.width > 200 && d->geometry.height > 200 &&
                          d->area.width > 0 && d->area.height > 0 && pidOf(d->drawable) == pid;
            }
            free(e);
            if (painted) {
                *at = when;
                return true;
            }
        }
        return false;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
            xcb_intern_atom_reply(
                conn_, xcb_intern_atom(conn_, 1, uint16_t(std::strlen(name)), name), nullptr),
            &free);
        return r ? r->atom : XCB_NONE;
    }
    void watch(xcb_window_t window)
    {
        if (std::any_of(damages_.begin(), damages_.end(),
                        [window](const auto &d) { return d.first == window; }))
            return;
        const xcb_damage_damage_t damage = xcb_generate_id(conn_);
        // An input-only helper window refuses it; its error event is dropped.
        xcb_damage_create(conn_, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(conn_);
        damages_.emplace_back(window, damage);
    }
    void forget()
    {
        for (const auto &d : damages_)
            xcb_damage_destroy(conn_, d.second);
        damages_.clear();
        xcb_flush(conn_);
    }
    qint64 pidOf(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
            xcb_get_property_reply(
                conn_, xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            &free);
        if (!r || xcb_get_property_value_length(r.get()) < 4)
            return -1;
        return *static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
    }

    xcb_connection_t *conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_NONE;
    int damageEvent_ = -1;
    bool ok_ = false;
    std::vector<std::pair<xcb_window_t, xcb_damage_damage_t>> damages_;
};

// The resident memory of a process in MB, from /proc; 0 when it cannot be read.
double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// How many of the OpenGL set-up's libraries (Qt's GL integration, a Mesa driver, LLVM) a
// process has mapped; -1 when its maps cannot be read.
int glLibrariesMapped(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> libs;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        if (path.contains("glx-integration") || path.contains("_dri.so") ||
            path.contains("libLLVM") || path.contains("libGLX_mesa"))
            libs.insert(path);
    }
    return libs.size();
}

// A program the start-up figures start: its path, arguments and environment beside ours.
struct Started
{
    std::string name;
    QString program;
    QStringList args;
    QStringList env; // NAME=value set; NAME= removes NAME
    std::vector<double> ms, mb, gl;
};

// The program started until its first pixels show, and its resident memory then; false when
// nothing shows within 20 s.
bool startToFirstPaint(PaintWatch &watch, Started &s)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &e : s.env) {
        const int eq = e.indexOf(QLatin1Char('='));
        if (eq == e.size() - 1)
            env.remove(e.left(eq));
        else
            env.insert(e.left(eq), e.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    watch.reset();
    const auto start = std::chrono::steady_clock::now();
    p.start(s.program, s.args);
    std::chrono::steady_clock::time_point painted;
    const bool shown =
        p.waitForStarted(10000) && watch.waitFirstPaint(p.processId(), 20000, &painted);
    if (shown) {
        s.ms.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
        s.mb.push_back(residentMb(p.processId()));
        s.gl.push_back(glLibrariesMapped(p.processId()));
        // TQ_BENCH_SAMPLES: every run also appended to that file, as "program ms MB", so that
        // several runs give one set of samples.
        const QString samples = qEnvironmentVariable("TQ_BENCH_SAMPLES");
        QFile out(samples);
        if (!samples.isEmpty() && out.open(QIODevice::Append | QIODevice::Text))
            out.write(QStringLiteral("%1 %2 %3\n")
                          .arg(QString::fromStdString(s.name))
                          .arg(s.ms.back(), 0, 'f', 2)
                          .arg(s.mb.back(), 0, 'f', 1)
                          .toLatin1());
    }
    p.kill();
    p.waitForFinished(5000);
    return shown;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Each iteration starts every program once, the first of them in turn (so that none always
// runs first, on a cache that the one before warmed or on a machine whose load changes
// through the run); each program's figures are the medians and spreads of its runs. The
// iteration's time is the first program's run.
void startedSideBySide(benchmark::State &state, std::vector<Started> programs)
{
    ShellDir dir;
    PaintWatch watch;
    if (!watch.ok()) {
        state.SkipWithError("no X display with the DAMAGE extension");
        return;
    }
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < programs.size(); ++k) {
            Started &s = programs[(turn + k) % programs.size()];
            if (!startToFirstPaint(watch, s)) {
                state.SkipWithError((s.name + ": nothing painted within 20 s").c_str());
                return;
            }
        }
        ++turn;
        state.SetIterationTime(programs.front().ms.back() / 1000.0);
    }
    for (const Started &s : programs) {
        state.counters[s.name + "_median_ms"] = median(s.ms);
        state.counters[s.name + "_min_ms"] = *std::min_element(s.ms.begin(), s.ms.end());
        state.counters[s.name + "_max_ms"] = *std::max_element(s.ms.begin(), s.ms.end());
        state.counters[s.name + "_rss_MB"] = median(s.mb);
        state.counters[s.name + "_gl_libs"] = median(s.gl);
    }
    for (size_t k = 1; k < programs.size(); ++k)
        state.counters[programs[k].name + "_over_" + programs.front().name] =
            median(programs[k].ms) / median(programs.front().ms);
}

const QString kEditor = QStringLiteral(TQ_EDITOR_BIN);
const QString kBareWindow = QStringLiteral(TQ_BARE_WINDOW_BIN);

// The editor, exec to the first paint of its maximised window, against the bare maximised
// QMainWindow program. TQ_BENCH_OTHER_EDITOR names a second build of the editor (an older
// one) to run among them, as "other".
void BM_Startup_ExecToFirstPaint_EditorOverBare(benchmark::State &state)
{
    std::vector<Started> programs = {{"bare", kBareWindow, {}, {}, {}, {}, {}},
                                     {"editor", kEditor, {}, {}, {}, {}, {}}};
    const QString other = qEnvironmentVariable("TQ_BENCH_OTHER_EDITOR");
    if (!other.isEmpty())
        programs.push_back({"other", other, {}, {}, {}, {}, {}});
    startedSideBySide(state, programs);
}

// What Qt's OpenGL set-up costs at start: the editor as it starts, beside the editor with
// Qt's GLX integration asked for (as a user who sets QT_XCB_GL_INTEGRATION), and the bare
// window with and without it; with TQ_BENCH_OTHER_EDITOR, that build as it starts and with
// the integration turned off ("other", "other_none").
void BM_Startup_OpenGlSetUp(benchmark::State &state)
{
    const QString glx = QStringLiteral("QT_XCB_GL_INTEGRATION=xcb_glx");
    const QString none = QStringLiteral("QT_XCB_GL_INTEGRATION=none");
    std::vector<Started> programs = {{"editor", kEditor, {}, {}, {}, {}, {}},
                                     {"editor_glx", kEditor, {}, {glx}, {}, {}, {}},
                                     {"bare_glx", kBareWindow, {}, {glx}, {}, {}, {}},
                                     {"bare_none", kBareWindow, {}, {none}, {}, {}, {}}};
    const QString other = qEnvironmentVariable("TQ_BENCH_OTHER_EDITOR");
    if (!other.isEmpty()) {
        programs.push_back({"other", other, {}, {}, {}, {}, {}});
        programs.push_back({"other_none", other, {}, {none}, {}, {}, {}});
    }
    startedSideBySide(state, programs);
}

template <typename Window> void constructToExposed(benchmark::State &state)
{
    ShellDir dir;
    Spread spread;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            Window w;
            w.showMaximized();
            if (!QTest::qWaitForWindowExposed(&w, 10000)) {
                state.SkipWithError("not exposed");
                return;
            }
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            spread.add(end - start);
            w.close();
        }
        QCoreApplication::processEvents();
    }
    spread.report(state);
}

void BM_Startup_ConstructToExposed_MainWindow(benchmark::State &state)
{
    AllData::CurrentAddress.clear();
    constructToExposed<MainWindow>(state);
}

void BM_Startup_ConstructToExposed_BareQMainWindow(benchmark::State &state)
{
    constructToExposed<QMainWindow>(state);
}

// A unit at 127.0.0.2 (UDP and a serial line) and a window whose settings name it.
struct Linkable
{
    ShellDir dir;
    SimUnit unit;
    MainWindow window;
    QAction *entry = window.findChild<QAction *>(QStringLiteral("connectAction"));
    QProgressIndicator *busy = window.findChild<QProgressIndicator *>();
    std::atomic<int> states{0};

    static SimOptions options(int delayMs = 0)
    {
        SimOptions o;
        o.address = QHostAddress(QStringLiteral("127.0.0.2"));
        o.meterRateHz = 0;
        o.faults.delayMs = delayMs;
        return o;
    }
    explicit Linkable(bool serial, int delayMs = 0) : unit(options(delayMs))
    {
        unit.start();
        SerialPortList::setTestPorts(serial ? QStringList{unit.serialPath()} : QStringList{});
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
        // Counted in the link's thread, as the payload leaves the parser.
        QObject::connect(
            communication::CommunicationExecute::getInstance(),
            &communication::CommunicationExecute::sigReadyRead, &window,
            [this](const QString &, const QByteArray &p) {
                if (p.startsWith(QByteArray::fromHex("F200")))
                    states.fetch_add(1);
            },
            Qt::DirectConnection);
    }
    ~Linkable()
    {
        if (!AllData::CurrentAddress.isEmpty())
            disconnect();
        SerialPortList::clearTestPorts();
    }
    bool waitFor(const std::function<bool()> &done, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return done();
    }
    // True once the full state is in the views ("数据更新完成" follows the refresh at once).
    bool connect()
    {
        entry->trigger();
        return waitFor([this] { return busy->text() == QStringLiteral("数据更新完成"); });
    }
    bool settle()
    {
        return waitFor([this] { return entry->isEnabled() && entry->text() == "&断开"; });
    }
    void disconnect()
    {
        entry->trigger();
        waitFor([this] { return entry->isEnabled(); });
    }
};

void connectToShown(benchmark::State &state, bool serial, int delayMs = 0)
{
    Linkable l(serial, delayMs);
    Spread spread;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!l.connect()) {
            state.SkipWithError("no full state shown");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        spread.add(end - start);
        l.settle();
        l.disconnect();
    }
    spread.report(state);
}

// A unit that answers every frame late, but answers: the shipped waits link it.
void BM_Connect_SlowUnit_ToFullStateShown(benchmark::State &state)
{
    connectToShown(state, false, int(state.range(0)));
}

// The linked unit falls silent; one edit until the window says "通信超时!" (the link's
// resends, then the window's reaction). Linked again after each.
void BM_WriteTimeout_EditToBox(benchmark::State &state)
{
    Linkable l(false);
    BoxCloser boxes;
    bool failed = false;
    QObject::connect(&l.window.connectSequence(), &ConnectSequence::sigFailed, &l.window,
                     [&failed](const QString &, const QString &text) {
                         failed = text == QStringLiteral("通信超时!");
                     });
    Spread spread;
    int v = 100;
    for (auto _ : state) {
        l.unit.setFaults(SimFaults());
        if (!l.connect() || !l.settle()) {
            state.SkipWithError("not linked");
            return;
        }
        SimFaults silent;
        silent.silent = true;
        l.unit.setFaults(silent);
        failed = false;
        v = v == 100 ? 101 : 100;
        AllData::AllChData[0].Vol = quint8(v);
        const auto start = std::chrono::steady_clock::now();
        l.window.sendCommand(MT_VOL, CH_INPUT, 0);
        if (!l.waitFor([&failed] { return failed; })) {
            state.SkipWithError("no time-out");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        spread.add(end - start);
    }
    l.unit.setFaults(SimFaults());
    spread.report(state);
}

// A full state shown (the views refreshed) until the unit has taken F5 7F, the shipped wait.
void BM_MetersOn_StateShownToUnit(benchmark::State &state)
{
    Linkable l(false);
    if (!l.connect() || !l.settle()) {
        state.SkipWithError("not linked");
        return;
    }
    std::atomic<int> metersOn{0};
    l.unit.setPayloadHook([&metersOn](const QByteArray &p) {
        if (p == QByteArray::fromHex("F57F"))
            metersOn.fetch_add(1);
    });
    std::chrono::steady_clock::time_point shown;
    bool refreshed = false;
    QObject::connect(&l.window.spine().dispatcher(), &ReplyDispatcher::sigRefreshAll, &l.window,
                     [&] {
                         shown = std::chrono::steady_clock::now();
                         refreshed = true;
                     });
    Spread spread;
    const QString address = AllData::CurrentAddress;
    for (auto _ : state) {
        const int before = metersOn.load();
        refreshed = false;
        l.window.sendCommandTo(address, MT_QUERY, 0xF2, 0x00);
        if (!l.waitFor([&] { return refreshed && metersOn.load() > before; })) {
            state.SkipWithError("no meters-on");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - shown).count());
        spread.add(end - shown);
        l.settle();
    }
    l.unit.setPayloadHook(nullptr);
    spread.report(state);
}

void stateRoundTrip(benchmark::State &state, bool serial)
{
    Linkable l(serial);
    if (!l.connect() || !l.settle()) {
        state.SkipWithError("not linked");
        return;
    }
    const QString address = AllData::CurrentAddress;
    for (auto _ : state) {
        const int before = l.states.load();
        const auto start = std::chrono::steady_clock::now();
        l.window.sendCommandTo(address, MT_QUERY, 0xF2, 0x00);
        while (l.states.load() == before)
            std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        l.settle(); // the window's own reaction to the state, untimed
    }
}

// Fader moves on CH1, a pixel at a time, each until the unit took its volume command.
void BM_Fader_QTestMoveToUnit(benchmark::State &state)
{
    Linkable l(false);
    if (!l.connect() || !l.settle()) {
        state.SkipWithError("not linked");
        return;
    }
    std::atomic<int> taken{0};
    l.unit.setPayloadHook([&taken](const QByteArray &p) {
        if (p.startsWith(QByteArray::fromHex("010100")))
            taken.fetch_add(1);
    });
    auto *fader = l.window.findChild<HomeWindow *>()->strip(0)->findChild<CS_Slider *>(
        QStringLiteral("horizontalSlider_Vol"));
    for (QWidget *p = fader->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p))
            area->ensureWidgetVisible(fader, 0, 0);
    }
    QCoreApplication::processEvents();
    const QPoint from(fader->width() / 2, fader->height() / 2);
    QTest::mousePress(fader, Qt::LeftButton, {}, from);
    int dy = 0, dir = 1;
    for (auto _ : state) {
        // Up and down over the fader's travel, so that every move changes the value.
        if (dy >= 50 || dy <= -50)
            dir = -dir;
        dy += dir;
        const int before = taken.load();
        const int value = fader->value();
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseMove(fader, from + QPoint(0, dy));
        if (fader->value() == value) {
            state.SetIterationTime(0);
            continue;
        }
        while (taken.load() == before)
            QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    QTest::mouseRelease(fader, Qt::LeftButton, {}, from + QPoint(0, dy));
    l.unit.setPayloadHook(nullptr);
}

// The same command, built and queued by the change path with no widget in between.
void BM_Baseline_VolumeCommandToUnit(benchmark::State &state)
{
    Linkable l(false);
    if (!l.connect() || !l.settle()) {
        state.SkipWithError("not linked");
        return;
    }
    std::atomic<int> taken{0};
    l.unit.setPayloadHook([&taken](const QByteArray &p) {
        if (p.startsWith(QByteArray::fromHex("010100")))
            taken.fetch_add(1);
    });
    int v = 100;
    for (auto _ : state) {
        v = v == 100 ? 101 : 100;
        AllData::AllChData[0].Vol = quint8(v);
        const int before = taken.load();
        const auto start = std::chrono::steady_clock::now();
        l.window.sendCommand(MT_VOL, CH_INPUT, 0);
        while (taken.load() == before)
            QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    l.unit.setPayloadHook(nullptr);
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The window linked to tq40-sim in a process of its own, for 10 s per iteration.
void linkedCpu(benchmark::State &state, bool meters)
{
    ShellDir dir;
    QProcess sim;
    sim.start(QStringLiteral(TQ_SIM_BIN), {QStringLiteral("--address"), QStringLiteral("127.0.0.2"),
                                           QStringLiteral("-q"), QStringLiteral("--no-serial")});
    if (!sim.waitForReadyRead(5000)) {
        state.SkipWithError("tq40-sim did not start");
        return;
    }
    SerialPortList::setTestPorts({});
    {
        MainWindow window;
        window.showMaximized();
        auto *entry = window.findChild<QAction *>(QStringLiteral("connectAction"));
        entry->trigger();
        QElapsedTimer t;
        t.start();
        while (!(entry->isEnabled() && entry->text() == "&断开") && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (AllData::CurrentAddress.isEmpty()) {
            state.SkipWithError("not linked");
            return;
        }
        if (!meters)
            window.sendCommand(MT_METER, 0);
        double percent = 0;
        for (auto _ : state) {
            const double cpu = cpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            QTest::qWait(10000);
            const auto end = std::chrono::steady_clock::now();
            const double wall = std::chrono::duration<double>(end - start).count();
            percent = 100.0 * (cpuSeconds() - cpu) / wall;
            state.SetIterationTime(wall);
        }
        state.counters["cpu_percent_of_a_core"] = percent;
        entry->trigger(); // disconnect
        QTest::qWait(600);
    }
    sim.terminate();
    sim.waitForFinished(3000);
}

// Linked over the serial line, the adapter pulled (the line hangs up), then one edit 1 s
// later: the program's CPU over the 5 s from the pull on and over the 4 s after the edit, the
// time-out box answered at once; against the 4 s linked and idle before the pull.
void BM_Cpu_AdapterPulled(benchmark::State &state)
{
    Linkable l(true);
    BoxCloser boxes;
    int lost = 0;
    QObject::connect(&l.window.connectSequence(), &ConnectSequence::sigFailed, &l.window,
                     [&lost] { ++lost; });
    double whole = 0, afterEdit = 0, before = 0;
    for (auto _ : state) {
        if (!l.connect() || !l.settle()) {
            state.SkipWithError("not linked");
            return;
        }
        const double cpuLinked = cpuSeconds();
        QTest::qWait(4000);
        const double cpu = cpuSeconds();
        before = 100.0 * (cpu - cpuLinked) / 4.0;
        const auto start = std::chrono::steady_clock::now();
        l.unit.stop();
        QTest::qWait(1000);
        AllData::AllChData[0].Vol = 101;
        l.window.sendCommand(MT_VOL, CH_INPUT, 0);
        const double cpuAtEdit = cpuSeconds();
        QTest::qWait(4000);
        const auto end = std::chrono::steady_clock::now();
        const double wall = std::chrono::duration<double>(end - start).count();
        whole = 100.0 * (cpuSeconds() - cpu) / wall;
        afterEdit = 100.0 * (cpuSeconds() - cpuAtEdit) / 4.0;
        state.SetIterationTime(wall);
        // Back for the next iteration: a new line.
        l.unit.start();
        SerialPortList::setTestPorts({l.unit.serialPath()});
    }
    state.counters["cpu_percent_of_a_core"] = whole;
    state.counters["cpu_percent_after_edit"] = afterEdit;
    state.counters["baseline_cpu_percent_linked_idle"] = before;
    state.counters["boxes"] = lost;
}

void BM_Cpu_Linked_Meters20Hz(benchmark::State &state)
{
    linkedCpu(state, true);
}
void BM_Baseline_Cpu_Linked_MetersOff(benchmark::State &state)
{
    linkedCpu(state, false);
}

void BM_Connect_ToFullStateShown_Udp(benchmark::State &state)
{
    connectToShown(state, false);
}
void BM_Connect_ToFullStateShown_Serial(benchmark::State &state)
{
    connectToShown(state, true);
}
void BM_Baseline_FullStateRoundTrip_Udp(benchmark::State &state)
{
    stateRoundTrip(state, false);
}
void BM_Baseline_FullStateRoundTrip_Serial(benchmark::State &state)
{
    stateRoundTrip(state, true);
}

} // namespace

BENCHMARK(BM_Connect_ToFullStateShown_Udp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Connect_SlowUnit_ToFullStateShown)
    ->Arg(0)
    ->Arg(700)
    ->Arg(1500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_WriteTimeout_EditToBox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MetersOn_StateShownToUnit)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Baseline_FullStateRoundTrip_Udp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_Connect_ToFullStateShown_Serial)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Baseline_FullStateRoundTrip_Serial)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_Fader_QTestMoveToUnit)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK(BM_Baseline_VolumeCommandToUnit)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);
BENCHMARK(BM_Cpu_AdapterPulled)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Cpu_Linked_Meters20Hz)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Baseline_Cpu_Linked_MetersOff)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_Startup_ExecToFirstPaint_EditorOverBare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21);
BENCHMARK(BM_Startup_OpenGlSetUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Startup_ConstructToExposed_MainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK(BM_Startup_ConstructToExposed_BareQMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
