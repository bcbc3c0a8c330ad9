/*
 * Edits random channel parameters in quick succession, sends each over the link to a simulated
 * unit that loses, corrupts and splits traffic, and finally compares the unit's records with the
 * PC's. A table pairs the arguments that frame a parameter with accessors for its field, so one
 * entry serves to change, send and compare. The test thread writes AllData::AllChData first,
 * builds the frame from it, and passes a copy to the queue object's thread. Frames lost with a
 * time-out go out again before the comparison, so a parameter escapes it only if its current
 * payload was itself given up.
 */
#include "linkharness.h"
#include "share/alldata.h"
#include "share/framing.h"
#include "share/messagetype.h"
#include "sim/simunit.h"

#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>

using namespace linkframes;

namespace {

// One parameter the soak changes: how it is framed and where it lives in a channel record.
struct Param
{
    // Passed in this order to AllData::buildFrame and buildPayload; entries that need fewer
    // arguments leave -1 in the rest.
    int type, a, b, c, d;
    // Index into AllChData on both sides, the PC's and the unit's snapshot.
    int record;
    // Largest value handed to set, inclusive; switches have 1.
    int maxValue;
    std::function<int(const ChData &)> get;
    // A switch turns 1 into 127 here, while get returns the stored byte, so the two sides are
    // compared as stored, not as drawn.
    std::function<void(ChData &, int)> set;
};

// Gives 124 entries: 16 + 8 + 8 + 6 from the first loops, 4 × 14 from the nested one and 2 × 15
// bands. No two entries share a field; otherwise a change to one would alter the value another is
// compared by.
QList<Param> soakParams()
{
    QList<Param> p;
    for (int i = 0; i < 16; ++i)
        p << Param{MT_VOL,
                   1,
                   i,
                   -1,
                   -1,
                   i,
                   250,
                   [](const ChData &c) { return int(c.Vol); },
                   [](ChData &c, int v) { c.Vol = quint8(v); }};
    for (int i = 0; i < 8; ++i)
        p << Param{MT_MUTE,
                   1,
                   i,
                   -1,
                   -1,
                   i,
                   1,
                   [](const ChData &c) { return int(c.Mute); },
                   [](ChData &c, int v) { c.Mute = quint8(v ? 127 : 0); }};
    for (int i = 0; i < 8; ++i)
        p << Param{MT_PAN,
                   1,
                   i,
                   -1,
                   -1,
                   i,
                   200,
                   [](const ChData &c) { return int(c.Pan); },
                   [](ChData &c, int v) { c.Pan = quint8(v); }};
    // The aux channels occupy records 20 to 25. The top value 4800 is 0x12C0, too wide for a byte,
    // hence the quint16.
    for (int i = 0; i < 6; ++i)
        p << Param{MT_DELAY,
                   0,
                   CH_AUX,
                   i,
                   -1,
                   20 + i,
                   4800,
                   [](const ChData &c) { return int(c.Delay); },
                   [](ChData &c, int v) { c.Delay = quint16(v); }};
    // The accessors run long after the loop has ended, so they capture dst by value; a reference
    // would dangle.
    for (int i = 0; i < 4; ++i) {
        for (int dst = 0; dst < 6; ++dst) {
            p << Param{MT_SEND,
                       1,
                       i,
                       CH_AUX,
                       dst,
                       i,
                       250,
                       [dst](const ChData &c) { return int(c.AuxSend[dst]); },
                       [dst](ChData &c, int v) { c.AuxSend[dst] = quint8(v); }};
            p << Param{MT_SEND_PRE,
                       1,
                       i,
                       CH_AUX,
                       dst,
                       i,
                       1,
                       [dst](const ChData &c) { return int(c.AuxSendPre[dst]); },
                       [dst](ChData &c, int v) { c.AuxSendPre[dst] = quint8(v ? 127 : 0); }};
        }
        p << Param{MT_GATE,
                   2,
                   1,
                   i,
                   -1,
                   i,
                   100,
                   [](const ChData &c) { return int(c.GateThreshold); },
                   [](ChData &c, int v) { c.GateThreshold = quint8(v); }};
        p << Param{MT_DYN_BASS,
                   1,
                   1,
                   i,
                   -1,
                   i,
                   1,
                   [](const ChData &c) { return int(c.BassOn); },
                   [](ChData &c, int v) { c.BassOn = quint8(v ? 127 : 0); }};
    }
    // Here the band comes before the channel: band 3 of record 1 gives the arguments 7, 3, 1, 1.
    for (int i = 0; i < 2; ++i)
        for (int band = 0; band < 15; ++band)
            p << Param{MT_EQ,
                       7,
                       band,
                       1,
                       i,
                       i,
                       360,
                       [band](const ChData &c) { return int(c.EqGain[band]); },
                       [band](ChData &c, int v) { c.EqGain[band] = quint16(v); }};
    return p;
}

// Resident memory of this process in kB, or 0 when the status file cannot be opened or has no such
// line.
qint64 residentKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The label is six characters long, so "VmRSS:  10240 kB" is cut to "10240 kB" and its first
    // word gives 10240.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The queue is shared with the thread that sends from it, so its size is read under the mutex and
// is only a momentary figure.
int queueLength()
{
    QMutexLocker lock(&sendQueueMutex);
    return sendQueue.size();
}

} // namespace

// 10,000 changes through a lossy simulated unit: every change ends in the unit's state or in
// a write time-out, none is lost silently, and memory stays flat. The link resends every
// 50 ms instead of 500 and the edits come five times as fast: about as many frames go over
// the wire per change, in a tenth of the time.
class TestLinkSoak : public QObject
{
    Q_OBJECT
private slots:
    void soak()
    {
        LinkHarness h;
        h.inLink([&] { h.link->onDeviceInit(); });
        QTRY_COMPARE(h.statuses, QStringList{"SOCKET_INIT_DONE"});
        h.setResends(50);

        SimOptions o;
        o.address = QHostAddress("127.0.0.2");
        o.serial = false;
        o.seed = 20261216;
        o.faults.dropIncoming = 0.2;
        o.faults.dropAnswers = 0.2;
        o.faults.corruptSums = 0.05;
        o.faults.splitWrites = 0.2;
        SimUnit unit(o);
        QVERIFY(unit.start());
        const QString to = "127.0.0.2";

        const QList<Param> params = soakParams();
        // The fixed seed repeats the same edits on each run; only thread timing varies.
        QRandomGenerator rng(7);
        // Builds the frame on the test thread, where the records are written, and copies it into
        // the call that runs in the queue's thread.
        auto send = [&](const Param &p) {
            ComData frame;
            AllData::buildFrame(frame, p.type, p.a, p.b, p.c, p.d);
            // Inside a lambda a failing QVERIFY leaves only the lambda: the failure is recorded
            // but the soak runs on.
            QVERIFY(!frame.data.isEmpty());
            QMetaObject::invokeMethod(h.queue,
                                      [&h, to, frame] { h.queue->onDisposeData(to, frame); });
        };
        // The record must be written before the frame is built, as the frame takes its value from
        // there. bounded excludes its limit, so 250 + 1 gives 0 to 250.
        auto change = [&](const Param &p) {
            p.set(AllData::AllChData[p.record], int(rng.bounded(p.maxValue + 1)));
            send(p);
        };
        // A time-out drops what was queued for the unit with it; the PC sends those values
        // again, as after connecting anew.
        int timeoutsSeen = 0;
        // timeoutsSeen outlives each call, so every time-out is handled once. Only the frames
        // dropped along with it go out again, not the one given up.
        auto sendDroppedAgain = [&] {
            for (; timeoutsSeen < h.timeouts.size(); ++timeoutsSeen)
                for (const QByteArray &frame : h.timeouts.at(timeoutsSeen).dropped) {
                    // Frames that match no parameter, the meter switch and the queries, go out
                    // again byte for byte; byte 3 is the sequence number their acknowledgement
                    // carries.
                    ComData again;
                    again.data = frame;
                    again.ack = framing::ack(quint8(frame.at(3)));
                    // A parameter frame is rebuilt from the current record. If a volume of 10 was
                    // dropped and the PC now holds 30, resending the old bytes could put 10 over
                    // 30.
                    for (const Param &p : params) {
                        ComData now;
                        AllData::buildFrame(now, p.type, p.a, p.b, p.c, p.d);
                        if (VrSendDatahandle::parameterKey(now.data) ==
                            VrSendDatahandle::parameterKey(frame))
                            again = now;
                    }
                    QMetaObject::invokeMethod(
                        h.queue, [&h, to, again] { h.queue->onDisposeData(to, again); });
                }
        };
        // Every parameter starts from a known value; meters add unit traffic with bad sums.
        for (const Param &p : params)
            change(p);
        ComData meters;
        AllData::buildFrame(meters, MT_METER, 0x7f);
        QMetaObject::invokeMethod(h.queue,
                                  [&h, to, meters] { h.queue->onDisposeData(to, meters); });

        const qint64 rssStart = residentKb();
        const int changes = 10000;
        const int perTick = 2; // one change every millisecond: 10 s of editing
        int made = 0;
        int maxQueue = 0;
        int queries = 0;
        QTimer tick;
        QEventLoop editing;
        tick.setTimerType(Qt::PreciseTimer);
        // Runs on the test thread, so edits and rebuilt frames never touch the records at the same
        // time.
        connect(&tick, &QTimer::timeout, this, [&] {
            for (int k = 0; k < perTick && made < changes; ++k, ++made)
                change(params.at(int(rng.bounded(params.size()))));
            // made grows by 2 a tick and so meets each multiple of 1000 and 250: 10 status reports
            // and 40 queries. A perTick of 3 would meet only every third multiple of 250.
            if (made % 1000 == 0)
                unit.sendDeviceStatus(0x00, 0x7f);
            // Queries never merge and are answered with data, whose sums the unit may break.
            if (made % 250 == 0) {
                ComData query;
                AllData::buildFrame(query, MT_QUERY, 0xF2, 0xD1);
                QMetaObject::invokeMethod(h.queue,
                                          [&h, to, query] { h.queue->onDisposeData(to, query); });
                ++queries;
            }
            sendDroppedAgain();
            maxQueue = qMax(maxQueue, queueLength());
            // Stopping the timer marks a complete run; if the 120 s guard ends the loop instead,
            // the timer is still active and the check after exec fails.
            if (made >= changes) {
                tick.stop();
                editing.quit();
            }
        });
        // An event loop of its own: the polling waits of QtTest sleep between their turns
        // and would space the ticks out.
        QTimer::singleShot(120000, &editing, &QEventLoop::quit);
        tick.start(2);
        editing.exec();
        QVERIFY(!tick.isActive());
        auto sending = [&h] {
            bool busy = false;
            h.inLink([&] { busy = h.link->isSending(); });
            return busy;
        };
        // Resending dropped frames can cause further time-outs, so this repeats until a whole pass
        // brings none. The comma expression only turns the void call into a true condition.
        do {
            // Every frame queued is settled or given up.
            h.queueSettled();
            QTRY_VERIFY_WITH_TIMEOUT(!sending(), 120000);
            h.passInLink();
        } while (timeoutsSeen < h.timeouts.size() && (sendDroppedAgain(), true));
        const qint64 rssEnd = residentKb();

        // Holds payloads without the 6 leading bytes and the closing one. The value is part of the
        // payload, so an older value given up does not excuse the current one.
        QSet<QByteArray> givenUp;
        for (const LinkHarness::Timeout &t : h.timeouts)
            givenUp.insert(t.frame.mid(6, t.frame.size() - 7));
        const DeviceState unitState = unit.snapshot();
        int checked = 0, reported = 0;
        for (const Param &p : params) {
            const QByteArray latest = AllData::buildPayload(p.type, p.a, p.b, p.c, p.d);
            if (givenUp.contains(latest)) {
                ++reported;
                continue;
            }
            ++checked;
            QVERIFY2(p.get(unitState.AllChData[p.record]) == p.get(AllData::AllChData[p.record]),
                     qPrintable(QString("parameter %1 lost: unit %2, PC %3 (time-outs %4)")
                                    .arg(QString::fromLatin1(latest.left(5).toHex(' ')))
                                    .arg(p.get(unitState.AllChData[p.record]))
                                    .arg(p.get(AllData::AllChData[p.record]))
                                    .arg([&] {
                                        QStringList t;
                                        for (const auto &x : h.timeouts)
                                            t << QString("%1:%2")
                                                     .arg(QString(x.frame.mid(6, 4).toHex()))
                                                     .arg(x.dropped.size());
                                        return t.join(' ');
                                    }())));
        }
        auto delivered = [&](const char *head) {
            return int(std::count_if(
                h.payloads.begin(), h.payloads.end(),
                [head](const LinkHarness::Payload &p) { return p.payload.startsWith(hex(head)); }));
        };
        // Matches the payload start of the queries made above; each one given up lowers the number
        // of answers required.
        const int queriesGivenUp = int(
            std::count_if(h.timeouts.begin(), h.timeouts.end(), [](const LinkHarness::Timeout &t) {
                return t.frame.mid(6, 3) == hex("ff f2 d1");
            }));
        const SimUnit::Counters c = unit.counters();
        qInfo(
            "changes %d, params %d checked %d reported %d, timeouts %d, unit received %llu "
            "(dropped %llu), answered %llu, lost answers %llu; delivered: %d of %d queries "
            "(%d given up), %d status reports, %d meter blocks; max queue %d, rss %lld -> %lld kB",
            changes, int(params.size()), checked, reported, int(h.timeouts.size()), c.received,
            c.dropped, c.answered, c.lostAnswers, delivered("d1"), queries, queriesGivenUp,
            delivered("f1"), delivered("f2 f5"), maxQueue, rssStart, rssEnd);
        // A lower bound, because a repeated query may be answered more than once.
        QVERIFY(delivered("d1") >= queries - queriesGivenUp);
        QVERIFY(delivered("f2 f5") > 0);
        // 124 × 9 / 10 is 111, so at most 13 parameters may be excused; without this a link that
        // gave everything up would pass.
        QVERIFY(checked >= params.size() * 9 / 10);
        // At most one entry per parameter, plus the frames that never merge (the meter switch
        // and the queries).
        QVERIFY(maxQueue <= params.size() + 1 + queries);
#if !defined(__SANITIZE_ADDRESS__)
        // (Under AddressSanitizer freed memory sits in quarantine, so the figure says nothing.)
        QVERIFY2(rssEnd - rssStart < 20 * 1024, "memory grew");
#endif
    }
};

QTEST_GUILESS_MAIN(TestLinkSoak)
#include "tst_link_soak.moc"
