// Link figures: round trips against the simulated unit versus a plain UDP ping-pong, the
// coalescing of a fast fader against a slow unit, the receive parser's throughput, and the
// resend period and write time-out against a unit that never answers.
// Run inside a private network namespace: unshare -n bash -c 'ip link set lo up; ./bench_link'
#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "communication/linkshutdown.h"
#include "communication/receiveparser.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "sim/simframes.h"
#include "sim/simunit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using communication::CommunicationExecute;

namespace {

// The link and queue singletons, wired as the main window wires them.
struct Link
{
    CommunicationExecute *link = CommunicationExecute::getInstance();
    VrSendDatahandle *queue = VrSendDatahandle::getInstance();
    std::atomic<quint64> payloads{0};

    Link()
    {
        QObject::connect(queue, &VrSendDatahandle::sigUpdateWrite, link,
                         &CommunicationExecute::onUpdateWrite);
        QObject::connect(
            link, &CommunicationExecute::sigReadyRead, link,
            [this](const QString &, const QByteArray &) { payloads.fetch_add(1); },
            Qt::DirectConnection);
        QMetaObject::invokeMethod(
            link, [this] { link->onDeviceInit(); }, Qt::BlockingQueuedConnection);
    }
    void send(const QString &to, int type, int a = -1, int b = -1, int c = -1, int d = -1)
    {
        ComData frame;
        AllData::buildFrame(frame, type, a, b, c, d);
        queue->onDisposeData(to, frame);
    }
    // True while the link has a frame in flight or queued, asked in the link thread.
    bool sending()
    {
        bool busy = false;
        QMetaObject::invokeMethod(
            link, [&] { busy = link->isSending(); }, Qt::BlockingQueuedConnection);
        return busy;
    }
    static Link &instance()
    {
        static Link l;
        return l;
    }
};

// The units started so far; main stops them before the link is shut down.
std::vector<std::unique_ptr<SimUnit>> &startedUnits()
{
    static std::vector<std::unique_ptr<SimUnit>> units;
    return units;
}

SimUnit &startUnit(const char *address, int delayMs)
{
    SimOptions o;
    o.address = QHostAddress(QString::fromLatin1(address));
    o.serial = false;
    o.meterRateHz = 0;
    o.faults.delayMs = delayMs;
    startedUnits().push_back(std::make_unique<SimUnit>(o));
    SimUnit &unit = *startedUnits().back();
    QString error;
    if (!unit.start(&error))
        qFatal("simulated unit at %s: %s", address, qPrintable(error));
    return unit;
}

// One unit per address for the whole run.
SimUnit &quickUnit()
{
    static SimUnit &unit = startUnit("127.0.0.2", 0);
    return unit;
}
SimUnit &slowUnit()
{
    static SimUnit &unit = startUnit("127.0.0.3", 20);
    return unit;
}

// Identity query and its answer through the whole link: queue, link thread, socket, unit.
void BM_LinkRoundTrip(benchmark::State &state)
{
    Link &l = Link::instance();
    quickUnit();
    for (auto _ : state) {
        const quint64 before = l.payloads.load();
        l.send(QStringLiteral("127.0.0.2"), MT_QUERY, 0xF7);
        while (l.payloads.load() == before)
            std::this_thread::yield();
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinkRoundTrip)->UseRealTime()->MinTime(2.0);

int udpSocketAt(const char *address, sockaddr_in &where)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    where = sockaddr_in{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &where.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where);
    socklen_t len = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&where), &len);
    return fd;
}

// The same two frames bounced between two threads on plain blocking sockets: the ceiling.
void BM_PlainPingPong(benchmark::State &state)
{
    sockaddr_in pcAddr, unitAddr;
    const int pc = udpSocketAt("127.0.0.1", pcAddr);
    const int unit = udpSocketAt("127.0.0.9", unitAddr);
    const QByteArray query = SimFrames::request(1, QByteArray::fromHex("fff7"));
    const QByteArray answer = SimFrames::reply(1, QByteArray::fromHex("f70000"));
    std::atomic<bool> running{true};
    std::thread echo([&] {
        char buf[2048];
        while (running.load()) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(unit, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n <= 0)
                break;
            ::sendto(unit, answer.constData(), size_t(answer.size()), 0,
                     reinterpret_cast<sockaddr *>(&from), len);
        }
    });
    char buf[2048];
    for (auto _ : state) {
        ::sendto(pc, query.constData(), size_t(query.size()), 0,
                 reinterpret_cast<sockaddr *>(&unitAddr), sizeof unitAddr);
        ::recv(pc, buf, sizeof buf, 0);
    }
    running = false;
    ::shutdown(unit, SHUT_RDWR);
    ::sendto(pc, query.constData(), size_t(query.size()), 0,
             reinterpret_cast<sockaddr *>(&unitAddr), sizeof unitAddr);
    echo.join();
    ::close(pc);
    ::close(unit);
    state.counters["round_trips_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPingPong)->UseRealTime()->MinTime(2.0);

// The simulated unit alone, asked from a plain blocking socket: what the unit adds.
void BM_SimUnitPing(benchmark::State &state)
{
    quickUnit();
    sockaddr_in pcAddr, unitAddr{};
    const int pc = udpSocketAt("127.0.0.1", pcAddr);
    unitAddr.sin_family = AF_INET;
    unitAddr.sin_port = htons(8080);
    ::inet_pton(AF_INET, "127.0.0.2", &unitAddr.sin_addr);
    char buf[2048];
    quint8 seq = 0;
    for (auto _ : state) {
        seq = seq >= 200 ? 1 : quint8(seq + 1);
        const QByteArray query = SimFrames::request(seq, QByteArray::fromHex("fff7"));
        ::sendto(pc, query.constData(), size_t(query.size()), 0,
                 reinterpret_cast<sockaddr *>(&unitAddr), sizeof unitAddr);
        ::recv(pc, buf, sizeof buf, 0);
    }
    ::close(pc);
    state.counters["round_trips_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimUnitPing)->UseRealTime()->MinTime(2.0);

// 1000 moves of one fader within a second against a unit that answers after 20 ms. Two times
// from the last move: until the unit holds the last value (receipt), and until the PC has the
// acknowledgement of the frame that carried it and the link is idle (ack).
void BM_FaderCoalescing(benchmark::State &state)
{
    Link &l = Link::instance();
    SimUnit &unit = slowUnit();
    const QString to = QStringLiteral("127.0.0.3");
    double frames = 0, receiptMs = 0, ackMs = 0, lastDelivered = 1;
    for (auto _ : state) {
        const SimUnit::Counters before = unit.counters();
        QElapsedTimer clock;
        clock.start();
        int value = 0;
        for (int i = 0; i < 1000; ++i) {
            while (clock.nsecsElapsed() < qint64(i) * 1000000)
                std::this_thread::yield();
            value = (i * 7) % 251;
            AllData::AllChData[0].Vol = quint8(value);
            l.send(to, MT_VOL, 1, 0);
        }
        const qint64 lastMove = clock.nsecsElapsed();
        qint64 receipt = -1, ack = -1;
        while (receipt < 0 || ack < 0) {
            if (receipt < 0 && unit.snapshot().AllChData[0].Vol == value)
                receipt = clock.nsecsElapsed();
            if (ack < 0 && !l.sending())
                ack = clock.nsecsElapsed();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        receiptMs = double(receipt - lastMove) / 1e6;
        ackMs = double(ack - lastMove) / 1e6;
        frames = double(unit.counters().received - before.received);
        lastDelivered = unit.snapshot().AllChData[0].Vol == value ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    state.counters["frames_on_wire"] = frames;
    state.counters["last_value_delivered"] = lastDelivered;
    state.counters["last_move_to_receipt_ms"] = receiptMs;
    state.counters["last_move_to_ack_ms"] = ackMs;
}
BENCHMARK(BM_FaderCoalescing)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A unit that never answers, at 127.0.0.4: a plain socket whose datagrams carry the kernel's
// receive time (CLOCK_REALTIME), so the reading thread's turns do not count.
class SilentPeer
{
public:
    SilentPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        // Beside the link's socket, which holds the wildcard address on the same port.
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        me.sin_port = htons(8080);
        ::inet_pton(AF_INET, "127.0.0.4", &me.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&me), sizeof me) != 0)
            qFatal("the silent unit cannot bind 127.0.0.4:8080");
    }
    // Receive times (ns) of every datagram waiting, without blocking.
    std::vector<qint64> drain()
    {
        std::vector<qint64> out;
        for (;;) {
            char buf[2048];
            char control[256];
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            if (::recvmsg(fd_, &msg, MSG_DONTWAIT) < 0)
                return out;
            qint64 at = realtimeNs();
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec ts;
                    memcpy(&ts, CMSG_DATA(c), sizeof ts);
                    at = qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
                }
            }
            out.push_back(at);
        }
    }
    static qint64 realtimeNs()
    {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

private:
    int fd_ = -1;
};

// A frame to a unit that never answers, with the link's own timings: sent, resent every
// 500 ms five times, then given up with sigWriteTimeout. Timed from the first send to the
// time-out; the counters give the sends, their spacing and the last send to the time-out.
void BM_ResendUntilWriteTimeout(benchmark::State &state)
{
    Link &l = Link::instance();
    static SilentPeer peer;
    static std::atomic<qint64> timeoutAt{-1};
    static const QMetaObject::Connection stamp = QObject::connect(
        l.link, &CommunicationExecute::sigWriteTimeout, l.link,
        [](const QString &, const QByteArray &) { timeoutAt = SilentPeer::realtimeNs(); },
        Qt::DirectConnection);
    Q_UNUSED(stamp);
    double sends = 0, gapMin = 0, gapMean = 0, gapMax = 0, lastToTimeout = 0;
    for (auto _ : state) {
        peer.drain();
        timeoutAt = -1;
        l.send(QStringLiteral("127.0.0.4"), MT_QUERY, 0xF7);
        QElapsedTimer waited;
        waited.start();
        while (timeoutAt.load() < 0 && waited.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<qint64> at = peer.drain();
        if (timeoutAt.load() < 0 || at.size() < 2) {
            state.SkipWithError("no time-out, or fewer than two sends");
            break;
        }
        std::vector<double> gaps;
        for (size_t i = 1; i < at.size(); ++i)
            gaps.push_back(double(at[i] - at[i - 1]) / 1e6);
        sends = double(at.size());
        gapMin = *std::min_element(gaps.begin(), gaps.end());
        gapMax = *std::max_element(gaps.begin(), gaps.end());
        gapMean = double(at.back() - at.front()) / 1e6 / double(gaps.size());
        lastToTimeout = double(timeoutAt.load() - at.back()) / 1e6;
        state.SetIterationTime(double(timeoutAt.load() - at.front()) / 1e9);
    }
    state.counters["sends"] = sends;
    state.counters["gap_min_ms"] = gapMin;
    state.counters["gap_mean_ms"] = gapMean;
    state.counters["gap_max_ms"] = gapMax;
    state.counters["last_send_to_timeout_ms"] = lastToTimeout;
}
BENCHMARK(BM_ResendUntilWriteTimeout)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min",
                        [](const std::vector<double> &v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max", [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end());
    });

// A stream as a unit sends it: meter blocks, answers, acknowledgements, status reports, a full
// state, some bytes that are no frame and some broken sums, read in 1000-byte pieces.
void BM_ParserThroughput(benchmark::State &state)
{
    QRandomGenerator rng(3);
    QByteArray stream;
    QByteArray meter = QByteArray::fromHex("f2f5");
    meter.append(QByteArray(32, 5));
    QByteArray full = QByteArray::fromHex("f200");
    full.append(QByteArray(AllData::FullStateSize, 7));
    while (stream.size() < 4 * 1024 * 1024) {
        switch (rng.bounded(10)) {
        case 0:
            stream += SimFrames::reply(quint8(rng.bounded(200)), {});
            break;
        case 1:
            stream += SimFrames::reply(3, QByteArray::fromHex("f70000"));
            break;
        case 2:
            stream += SimFrames::request(5, QByteArray::fromHex("f1007f"));
            break;
        case 3: {
            QByteArray bad = SimFrames::request(0, meter);
            bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
            stream += bad;
            break;
        }
        case 4:
            stream += QByteArray(int(rng.bounded(1, 20)), '\x42');
            break;
        case 5:
            if (rng.bounded(20) == 0)
                stream += SimFrames::reply(4, full);
            break;
        default:
            stream += SimFrames::request(0, meter);
        }
    }
    qint64 frames = 0;
    for (auto _ : state) {
        QByteArray buffer;
        for (int at = 0; at < stream.size(); at += 1000)
            frames += ReceiveParser::parse(buffer, stream.mid(at, 1000)).size();
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParserThroughput)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As the application ends: the units stop, then the link's threads, before the statics
    // they use are destroyed.
    for (const std::unique_ptr<SimUnit> &unit : startedUnits())
        unit->stop();
    startedUnits().clear();
    shutdownLink(0);
    return 0;
}
