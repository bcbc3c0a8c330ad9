#include "linkharness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace linkframes;

namespace {

// A raw socket at a loopback address, port 8080, that the test thread's event loop never
// touches: what the link sent is there to take at once, without a turn of the event loop.
class RawPeer
{
public:
    explicit RawPeer(const char *address)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in me{};
        me.sin_family = AF_INET;
        me.sin_port = htons(8080);
        ::inet_pton(AF_INET, address, &me.sin_addr);
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&me), sizeof me) == 0;
        pc = me;
        ::inet_pton(AF_INET, "127.0.0.1", &pc.sin_addr);
    }
    ~RawPeer() { ::close(fd); }
    void send(const QByteArray &bytes)
    {
        ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0,
                 reinterpret_cast<const sockaddr *>(&pc), sizeof pc);
    }
    // Takes every datagram waiting, without blocking.
    QList<QByteArray> drain()
    {
        QList<QByteArray> out;
        for (QByteArray d = takeOne(); !d.isEmpty(); d = takeOne())
            out.append(d);
        return out;
    }
    // Non-blocking read of one datagram, for use from any thread.
    QByteArray takeOne()
    {
        char buf[2048];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    }

    int fd = -1;
    bool bound = false;
    sockaddr_in pc{};
};

// A resend period no test outlasts: a frame then leaves again only for a reason of its own.
constexpr int QuietMs = 600000;
// A period for the tests that wait for resends, with so many resends that a slow test thread
// never sees the frame given up.
constexpr int BriskMs = 20;
constexpr int Endless = 1000000;

} // namespace

// The link over a real UDP socket on loopback, against plain sockets standing in for units.
class TestLinkUdp : public QObject
{
    Q_OBJECT
    LinkHarness *h = nullptr;
    const QString unitA = "127.0.0.2";
    const QString unitB = "127.0.0.3";

    // Sends the identity query, which never coalesces, and waits until the unit has it: with
    // one frame in flight, every frame queued before it was settled or given up by then.
    QByteArray sentinel(UdpPeer &unit)
    {
        const QByteArray frame = h->send(unit.host.toString(), hex("ff f7"));
        if (!QTest::qWaitFor(
                [&] { return !unit.received.isEmpty() && unit.received.last().data == frame; },
                10000))
            qWarning("the sentinel did not arrive");
        return frame;
    }
    QByteArray sentinel(RawPeer &unit, const QString &address, QList<QByteArray> &got)
    {
        const QByteArray frame = h->send(address, hex("ff f7"));
        if (!QTest::qWaitFor(
                [&] {
                    got += unit.drain();
                    return got.contains(frame);
                },
                10000))
            qWarning("the sentinel did not arrive");
        return frame;
    }

private slots:
    void initTestCase()
    {
        h = new LinkHarness;
        h->inLink([this] { h->link->onDeviceInit(); });
        QTRY_COMPARE(h->statuses, QStringList{"SOCKET_INIT_DONE"});
        // The socket is made once per process.
        h->inLink([this] { h->link->onDeviceInit(); });
        h->passInLink();
        QCOMPARE(h->statuses, QStringList{"SOCKET_INIT_DONE"});
    }
    void cleanup() { h->reset(); }

    void coalescesWhileAFrameWaits()
    {
        UdpPeer unit(unitA);
        QVERIFY(unit.isBound());
        const QByteArray first = h->send(unitA, hex("02 01 05 7f"));
        QTRY_VERIFY(!unit.received.isEmpty());
        QCOMPARE(unit.received.first().data, first);
        const quint8 firstSeq = h->lastSeq();

        h->send(unitA, hex("01 01 00 0a"));
        h->send(unitA, hex("07 00 05 00 c0 12")); // delay aux 1
        h->send(unitA, hex("01 01 00 14"));
        h->send(unitA, hex("07 00 05 01 00 01")); // delay aux 2
        const QByteArray lastFader = h->send(unitA, hex("01 01 00 1e"));
        const quint8 lastFaderSeq = h->lastSeq();
        h->queueSettled();

        // A slow unit: each answer only after the frame arrived, 100 ms later.
        unit.onDatagram = [&unit](const QByteArray &d) {
            const quint8 s = quint8(d.at(3));
            QTimer::singleShot(100, &unit, [&unit, s] { unit.send(bareAck(s)); });
        };
        unit.send(bareAck(firstSeq));
        const QByteArray last = sentinel(unit);
        // Every frame settled in turn, none given up.
        const QList<QByteArray> frames = unit.distinct();
        QCOMPARE(frames.size(), 5);
        QCOMPARE(frames.at(1), lastFader);
        QCOMPARE(quint8(frames.at(1).at(3)), lastFaderSeq);
        QCOMPARE(frames.at(2).mid(6, 4), hex("07 00 05 00"));
        QCOMPARE(frames.at(3).mid(6, 4), hex("07 00 05 01"));
        QCOMPARE(frames.at(4), last);
        h->passInLink();
        QVERIFY(h->timeouts.isEmpty());
    }

    // One send and five resends, the time-out, then the next frame (for another unit) at
    // once. (The period itself is a benchmark's figure.)
    void resendsFiveTimesThenTimesOut()
    {
        RawPeer unit("127.0.0.2"), other("127.0.0.3");
        QVERIFY(unit.bound && other.bound);
        h->setResends(BriskMs);
        // The frame after the time-out is never re-sent, so each datagram below is counted.
        auto quiet = connect(
            h->link, &communication::CommunicationExecute::sigWriteTimeout, h->link,
            [this] { h->link->setResendIntervalMs(QuietMs); }, Qt::DirectConnection);
        const QByteArray silent = h->send(unitA, hex("01 01 03 50"));
        const QByteArray next = h->send(unitB, hex("02 01 03 00"));
        QList<QByteArray> got, gotB;
        QTRY_VERIFY_WITH_TIMEOUT(!(gotB += other.drain()).isEmpty(), 10000);
        disconnect(quiet);
        got += unit.drain(); // sent before the next frame, so here by now
        QCOMPARE(got,
                 (QList<QByteArray>() << silent << silent << silent << silent << silent << silent));
        QCOMPARE(gotB, QList<QByteArray>{next});
        h->passInLink();
        QCOMPARE(h->timeouts.size(), 1);
        QCOMPARE(h->timeouts.first().address, unitA);
        QCOMPARE(h->timeouts.first().frame, silent);
        // Its answer settles the next frame: the sentinel follows it, nothing else does.
        other.send(bareAck(quint8(next.at(3))));
        const QByteArray last = sentinel(other, unitB, gotB);
        QCOMPARE(gotB, (QList<QByteArray>{next, last}));
        QCOMPARE(got + unit.drain(), got);
        QCOMPARE(h->timeouts.size(), 1);
    }

    void splitsDatagramsAtThousandBytes()
    {
        UdpPeer unit(unitA);
        h->setResends(QuietMs); // every datagram below is a first send
        QByteArray big = hex("f2 00");
        big.append(QByteArray(2500 - 7 - 2, '\x11'));
        const QByteArray frame = h->send(unitA, big);
        QCOMPARE(frame.size(), 2500);
        QTRY_VERIFY(unit.received.size() >= 3);
        QCOMPARE(unit.received.at(0).data.size(), 1000);
        QCOMPARE(unit.received.at(1).data.size(), 1000);
        QCOMPARE(unit.received.at(2).data.size(), 500);
        QCOMPARE(unit.received.at(0).data + unit.received.at(1).data + unit.received.at(2).data,
                 frame);
        unit.send(bareAck(quint8(frame.at(3))));

        const QByteArray exact = h->send(unitA, hex("f2 00") + QByteArray(1000 - 9, '\x22'));
        QTRY_VERIFY(unit.received.size() >= 4);
        QCOMPARE(unit.received.at(3).data, exact);
        unit.send(bareAck(quint8(exact.at(3))));
        sentinel(unit);
        QCOMPARE(unit.received.size(), 5);
    }

    void dropsCorruptSumsKeepsTheNextFrame()
    {
        UdpPeer unit(unitA);
        h->setResends(BriskMs, Endless);
        const QByteArray frame = h->send(unitA, hex("ff f7"));
        QTRY_VERIFY(!unit.received.isEmpty());
        QByteArray bad = reply(h->lastSeq(), hex("f7 00 00"));
        bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
        unit.send(bad + request(0, hex("f1 00 7f")));
        QTRY_COMPARE(h->payloads.size(), 1);
        QCOMPARE(h->payloads.first().payload, hex("f1 00 7f"));
        // The corrupt answer settled nothing: the frame is sent again after it was read.
        const int before = unit.received.size();
        QTRY_VERIFY(unit.received.size() > before);
        QCOMPARE(unit.distinct(), QList<QByteArray>{frame});
        unit.send(reply(h->lastSeq(), hex("f7 00 00")));
        QTRY_COMPARE(h->payloads.size(), 2);
        QCOMPARE(h->payloads.at(1).payload, hex("f7 00 00"));
        const QByteArray last = sentinel(unit);
        QCOMPARE(unit.distinct(), (QList<QByteArray>{frame, last}));
    }

    // Whether the acknowledgement was on the wire when the payload was emitted is checked
    // in the link thread itself.
    void acknowledgesUnitRequestsBeforeEmitting()
    {
        RawPeer unit("127.0.0.5");
        QVERIFY(unit.bound);
        // Requests are only taken from units the link talks to.
        h->send("127.0.0.5", hex("ff f7"));
        QByteArray query;
        QTRY_VERIFY(!(query += unit.takeOne()).isEmpty());
        unit.send(bareAck(h->lastSeq()));

        QList<QByteArray> seenAtEmit;
        auto c = connect(
            h->link, &communication::CommunicationExecute::sigReadyRead, h->link,
            [&](const QString &, const QByteArray &) { seenAtEmit.append(unit.takeOne()); },
            Qt::DirectConnection);
        unit.send(request(7, hex("f1 00 7e")) + request(0, hex("f1 00 7f")));
        QTRY_COMPARE(h->payloads.size(), 2);
        disconnect(c);
        h->inLink([] {});
        QCOMPARE(h->payloads.at(0).payload, hex("f1 00 7e"));
        QCOMPARE(h->payloads.at(1).payload, hex("f1 00 7f"));
        QCOMPARE(h->payloads.at(0).address, QString("127.0.0.5"));
        // Sequence 7 was acknowledged before its payload left; sequence 0 is never.
        QCOMPARE(seenAtEmit, (QList<QByteArray>{hex("fd 32 e2 07"), QByteArray()}));
        QVERIFY(unit.takeOne().isEmpty());
    }

    // The answer that empties the link does not hold back a unit request behind it.
    void replyAndRequestInOneDatagram()
    {
        UdpPeer unit(unitA);
        h->send(unitA, hex("ff d0"));
        QTRY_VERIFY(!unit.received.isEmpty());
        unit.send(reply(h->lastSeq(), hex("d0 7f")) + request(0, hex("f1 00 7e")));
        QTRY_COMPARE(h->payloads.size(), 2);
        QCOMPARE(h->payloads.at(0).payload, hex("d0 7f"));
        QCOMPARE(h->payloads.at(1).payload, hex("f1 00 7e"));
    }

    void twoUnitsNeverMix()
    {
        UdpPeer a(unitA), b(unitB);
        // Both must have been addressed before they are listened to.
        for (UdpPeer *p : {&a, &b}) {
            h->send(p->host.toString(), hex("ff f7"));
            QTRY_VERIFY(!p->received.isEmpty());
            p->send(bareAck(h->lastSeq()));
        }
        // Each frame in two datagrams, the pieces of the two units interleaved.
        const QByteArray fa = request(0, hex("f2 f5 01 02 03 04 05"));
        const QByteArray fb = request(0, hex("d1 c0 a8 01 58 ff ff ff 00"));
        a.send(fa.left(5));
        b.send(fb.left(8));
        a.send(fa.mid(5));
        b.send(fb.mid(8));
        // Read after them: nothing more came of the pieces.
        a.send(request(0, hex("f1 00 7e")));
        QTRY_COMPARE(h->payloads.size(), 3);
        QCOMPARE(h->payloads.at(2).payload, hex("f1 00 7e"));
        for (const LinkHarness::Payload &p : h->payloads.mid(0, 2))
            QCOMPARE(p.payload,
                     p.address == unitA ? fa.mid(6, fa.size() - 7) : fb.mid(6, fb.size() - 7));
        QVERIFY(h->payloads.at(0).address != h->payloads.at(1).address);

        // B answering A's frame settles nothing, though B's payload is B's.
        h->setResends(BriskMs, Endless);
        const QByteArray toA = h->send(unitA, hex("01 01 00 33"));
        QTRY_COMPARE(a.distinct().size(), 2);
        b.send(reply(h->lastSeq(), hex("d0 7f")));
        QTRY_COMPARE(h->payloads.size(), 4);
        QCOMPARE(h->payloads.at(3).address, unitB);
        const int before = a.received.size();
        QTRY_VERIFY(a.received.size() > before);
        QCOMPARE(a.received.last().data, toA);
        a.send(bareAck(h->lastSeq()));
        const QByteArray last = sentinel(a);
        QCOMPARE(a.distinct().mid(1), (QList<QByteArray>{toA, last}));
    }

    void ignoresAHostNeverAddressed()
    {
        UdpPeer unit(unitA), stranger("127.0.0.4");
        h->setResends(BriskMs, Endless);
        const QByteArray frame = h->send(unitA, hex("01 01 00 44"));
        QTRY_VERIFY(!unit.received.isEmpty());
        stranger.send(bareAck(h->lastSeq()));
        stranger.send(reply(h->lastSeq(), hex("f7 00 00")));
        stranger.send(request(9, hex("f1 00 7f")));
        // Read after the stranger's datagrams.
        unit.send(request(0, hex("f1 00 7e")));
        QTRY_COMPARE(h->payloads.size(), 1);
        QCOMPARE(h->payloads.first().payload, hex("f1 00 7e"));
        // The frame is still in flight: it is sent again.
        const int before = unit.received.size();
        QTRY_VERIFY(unit.received.size() > before);
        QCOMPARE(unit.distinct(), QList<QByteArray>{frame});
        // Not even acknowledged.
        QVERIFY(!stranger.socket.hasPendingDatagrams());
        QVERIFY(stranger.received.isEmpty());
    }

    void closeWhileAFrameIsInFlight()
    {
        RawPeer unit("127.0.0.2");
        h->setResends(BriskMs, Endless);
        const QByteArray inFlight = h->send(unitA, hex("01 01 00 55"));
        const quint8 oldSeq = h->lastSeq();
        h->send(unitA, hex("02 01 00 7f"));
        h->queueSettled(); // both queued before the close
        QList<QByteArray> got;
        QTRY_VERIFY(!(got += unit.drain()).isEmpty());
        h->inLink([this] { h->link->Close(); });
        // What was sent before the close is in the socket by now: the frame in flight, perhaps
        // resent meanwhile.
        for (const QByteArray &d : got + unit.drain())
            QCOMPARE(d, inFlight);
        // No more resends when they would be due, the queued frame is gone, no time-out.
        h->passInLink(3 * BriskMs);
        QVERIFY(unit.drain().isEmpty());
        QVERIFY(h->timeouts.isEmpty());
        // A late answer to the old frame finds nothing to settle; the link is idle and sends
        // the next frame at once.
        unit.send(bareAck(oldSeq));
        const QByteArray after = h->send(unitA, hex("01 01 00 56"));
        QList<QByteArray> next;
        QTRY_VERIFY(!(next += unit.drain()).isEmpty());
        QCOMPARE(next.first(), after);
    }

    // What the main window does on a write time-out: the silent unit's frames go, the other
    // unit's frame leaves at once, and the given-up frame raises no time-out of its own.
    void droppingOneAddressLetsTheOthersGo()
    {
        RawPeer silent("127.0.0.2"), other("127.0.0.3");
        QVERIFY(silent.bound && other.bound);
        // No resend and no time-out can happen here: whatever leaves, leaves for the drop.
        h->setResends(QuietMs);
        const QByteArray inFlight = h->send(unitA, hex("01 01 00 01"));
        h->send(unitA, hex("01 01 01 02"));
        h->send(unitA, hex("01 01 02 03"));
        const QByteArray toB = h->send(unitB, hex("02 01 00 7f"));
        const quint8 seqB = h->lastSeq();
        h->send(unitA, hex("01 01 03 04"));
        h->send(unitA, hex("01 01 04 05"));
        QList<QByteArray> gotA;
        QTRY_VERIFY(!(gotA += silent.drain()).isEmpty());
        h->queueSettled();

        h->inLink([&] { h->link->dropQueued(unitA); });
        QList<QByteArray> gotB;
        QTRY_VERIFY(!(gotB += other.drain()).isEmpty());
        QCOMPARE(gotB.first(), toB);
        {
            QMutexLocker lock(&sendQueueMutex);
            QVERIFY(sendQueue.isEmpty());
            QVERIFY(sendQueueKeys.isEmpty());
        }
        other.send(bareAck(seqB));
        const QByteArray last = sentinel(other, unitB, gotB);
        QCOMPARE(gotB, (QList<QByteArray>{toB, last}));
        // Of the silent unit's frames only the first ever went.
        QCOMPARE(gotA + silent.drain(), QList<QByteArray>{inFlight});
        QVERIFY(h->timeouts.isEmpty());
    }

    void mappedSenderAddress()
    {
        using communication::CommunicationExecute;
        QCOMPARE(CommunicationExecute::ipv4String(QHostAddress("::ffff:127.0.0.3")),
                 QString("127.0.0.3"));
        QCOMPARE(CommunicationExecute::ipv4String(QHostAddress("127.0.0.2")), QString("127.0.0.2"));
        QCOMPARE(CommunicationExecute::makeAck(5), hex("fd 32 e2 05"));
    }
};

QTEST_GUILESS_MAIN(TestLinkUdp)
#include "tst_link_udp.moc"
