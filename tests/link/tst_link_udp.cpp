#include "linkharness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace linkframes;

namespace {

// A raw socket at a loopback address, port 8080, that the test thread's event loop never
// touches; with kernel receive timestamps, so timing checks do not depend on how soon the
// test thread gets to run.
class RawPeer
{
public:
    struct Datagram
    {
        QByteArray data;
        qint64 wallMs;
    };
    explicit RawPeer(const char *address)
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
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
    QList<Datagram> drain()
    {
        QList<Datagram> out;
        for (;;) {
            char buf[2048];
            char control[256];
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
            if (n < 0)
                return out;
            qint64 wall = QDateTime::currentMSecsSinceEpoch();
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec ts;
                    memcpy(&ts, CMSG_DATA(c), sizeof ts);
                    wall = qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
                }
            }
            out.append({QByteArray(buf, int(n)), wall});
        }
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

} // namespace

// The link over a real UDP socket on loopback, against plain sockets standing in for units.
class TestLinkUdp : public QObject
{
    Q_OBJECT
    LinkHarness *h = nullptr;
    const QString unitA = "127.0.0.2";
    const QString unitB = "127.0.0.3";

private slots:
    void initTestCase()
    {
        h = new LinkHarness;
        h->inLink([this] { h->link->onDeviceInit(); });
        QTRY_COMPARE(h->statuses, QStringList{"SOCKET_INIT_DONE"});
        // The socket is made once per process.
        h->inLink([this] { h->link->onDeviceInit(); });
        QTest::qWait(50);
        QCOMPARE(h->statuses, QStringList{"SOCKET_INIT_DONE"});
    }
    void cleanup() { h->reset(); }

    void coalescesWhileAFrameWaits()
    {
        UdpPeer unit(unitA, h->clock);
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
        QMetaObject::invokeMethod(
            h->queue, [] {}, Qt::BlockingQueuedConnection);

        // A slow unit: each answer only after the frame arrived, 100 ms later.
        unit.onDatagram = [&unit](const QByteArray &d) {
            const quint8 s = quint8(d.at(3));
            QTimer::singleShot(100, &unit, [&unit, s] { unit.send(bareAck(s)); });
        };
        unit.send(bareAck(firstSeq));
        QTRY_COMPARE(unit.distinct().size(), 4);
        const QList<QByteArray> frames = unit.distinct();
        QCOMPARE(frames.at(1), lastFader);
        QCOMPARE(quint8(frames.at(1).at(3)), lastFaderSeq);
        QCOMPARE(frames.at(2).mid(6, 4), hex("07 00 05 00"));
        QCOMPARE(frames.at(3).mid(6, 4), hex("07 00 05 01"));
        const int sent = unit.received.size();
        QTest::qWait(700);
        QCOMPARE(unit.received.size(), sent); // every frame settled, nothing re-sent
        QVERIFY(h->timeouts.isEmpty());
    }

    void resendsFiveTimesThenTimesOut()
    {
        RawPeer unit("127.0.0.2"), other("127.0.0.3");
        QVERIFY(unit.bound && other.bound);
        const QByteArray silent = h->send(unitA, hex("01 01 03 50"));
        h->send(unitA, hex("02 01 03 00")); // dropped with the silent unit
        const QByteArray next = h->send(unitB, hex("02 01 03 00"));
        QList<RawPeer::Datagram> got, gotB;
        QTRY_VERIFY_WITH_TIMEOUT((got += unit.drain()).size() >= 6, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!(gotB += other.drain()).isEmpty(), 5000);
        const qint64 t0 = got.first().wallMs;
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(got.at(i).data, silent);
            const qint64 offset = got.at(i).wallMs - t0;
            QVERIFY2(qAbs(offset - 500 * i) <= 50,
                     qPrintable(QString("send %1 at %2 ms").arg(i).arg(offset)));
        }
        QTRY_COMPARE(h->timeouts.size(), 1);
        QCOMPARE(h->timeouts.first().address, unitA);
        QCOMPARE(h->timeouts.first().frame, silent);
        QVERIFY2(qAbs(h->timeouts.first().wallMs - t0 - 3000) <= 50,
                 qPrintable(QString("time-out at %1 ms").arg(h->timeouts.first().wallMs - t0)));
        // What else was queued for the silent unit is dropped; the next frame for another
        // unit follows the time-out at once.
        QCOMPARE(gotB.first().data, next);
        QVERIFY(gotB.first().wallMs - h->timeouts.first().wallMs <= 20);
        other.send(bareAck(quint8(next.at(3))));
        QTest::qWait(600);
        QCOMPARE(got.size() + unit.drain().size(), 6);
        QCOMPARE(gotB.size() + other.drain().size(), 1);
    }

    void splitsDatagramsAtThousandBytes()
    {
        UdpPeer unit(unitA, h->clock);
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
        QTRY_COMPARE(unit.received.last().data, exact);
        // Before it, only whole copies of the big frame (resends of a slow test thread).
        QCOMPARE((unit.received.size() - 1) % 3, 0);
        unit.send(bareAck(quint8(exact.at(3))));
        QTest::qWait(100);
        QCOMPARE(unit.received.last().data, exact);
    }

    void dropsCorruptSumsKeepsTheNextFrame()
    {
        UdpPeer unit(unitA, h->clock);
        const QByteArray frame = h->send(unitA, hex("ff f7"));
        QTRY_VERIFY(!unit.received.isEmpty());
        QByteArray bad = reply(h->lastSeq(), hex("f7 00 00"));
        bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
        unit.send(bad + request(0, hex("f1 00 7f")));
        QTRY_COMPARE(h->payloads.size(), 1);
        QCOMPARE(h->payloads.first().payload, hex("f1 00 7f"));
        // The corrupt answer settled nothing: the frame is sent again.
        QTRY_VERIFY(unit.received.size() >= 2);
        QCOMPARE(unit.distinct(), QList<QByteArray>{frame});
        unit.send(reply(h->lastSeq(), hex("f7 00 00")));
        QTRY_COMPARE(h->payloads.size(), 2);
        QCOMPARE(h->payloads.at(1).payload, hex("f7 00 00"));
        const int sent = unit.received.size();
        QTest::qWait(600);
        QCOMPARE(unit.received.size(), sent);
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
        UdpPeer unit(unitA, h->clock);
        h->send(unitA, hex("ff d0"));
        QTRY_VERIFY(!unit.received.isEmpty());
        unit.send(reply(h->lastSeq(), hex("d0 7f")) + request(0, hex("f1 00 7e")));
        QTRY_COMPARE(h->payloads.size(), 2);
        QCOMPARE(h->payloads.at(0).payload, hex("d0 7f"));
        QCOMPARE(h->payloads.at(1).payload, hex("f1 00 7e"));
    }

    void twoUnitsNeverMix()
    {
        UdpPeer a(unitA, h->clock), b(unitB, h->clock);
        // Both must have been addressed before they are listened to.
        for (UdpPeer *p : {&a, &b}) {
            h->send(p->host.toString(), hex("ff f7"));
            QTRY_VERIFY(!p->received.isEmpty());
            p->send(bareAck(h->lastSeq()));
        }
        const QByteArray fa = request(0, hex("f2 f5 01 02 03 04 05"));
        const QByteArray fb = request(0, hex("d1 c0 a8 01 58 ff ff ff 00"));
        a.send(fa.left(5));
        b.send(fb.left(8));
        QTest::qWait(20);
        a.send(fa.mid(5));
        b.send(fb.mid(8));
        QTRY_COMPARE(h->payloads.size(), 2);
        QTest::qWait(50);
        QCOMPARE(h->payloads.size(), 2);
        for (const LinkHarness::Payload &p : h->payloads)
            QCOMPARE(p.payload,
                     p.address == unitA ? fa.mid(6, fa.size() - 7) : fb.mid(6, fb.size() - 7));
        QVERIFY(h->payloads.at(0).address != h->payloads.at(1).address);

        // B answering A's frame settles nothing, though B's payload is B's.
        const QByteArray toA = h->send(unitA, hex("01 01 00 33"));
        QTRY_COMPARE(a.distinct().size(), 2);
        const int before = a.received.size();
        b.send(reply(h->lastSeq(), hex("d0 7f")));
        QTRY_COMPARE(h->payloads.size(), 3);
        QCOMPARE(h->payloads.at(2).address, unitB);
        QTRY_VERIFY_WITH_TIMEOUT(a.received.size() > before, 800);
        QCOMPARE(a.received.last().data, toA);
        a.send(bareAck(h->lastSeq()));
        QTest::qWait(100);
        const int settled = a.received.size();
        QTest::qWait(600);
        QCOMPARE(a.received.size(), settled);
    }

    void ignoresAHostNeverAddressed()
    {
        UdpPeer unit(unitA, h->clock), stranger("127.0.0.4", h->clock);
        const QByteArray frame = h->send(unitA, hex("01 01 00 44"));
        QTRY_VERIFY(!unit.received.isEmpty());
        stranger.send(bareAck(h->lastSeq()));
        stranger.send(reply(h->lastSeq(), hex("f7 00 00")));
        stranger.send(request(9, hex("f1 00 7f")));
        QTRY_VERIFY_WITH_TIMEOUT(unit.received.size() >= 2, 800);
        QCOMPARE(unit.distinct(), QList<QByteArray>{frame});
        QVERIFY(h->payloads.isEmpty());
        QVERIFY(stranger.received.isEmpty()); // not even acknowledged
    }

    void closeWhileAFrameIsInFlight()
    {
        RawPeer unit("127.0.0.2");
        const QByteArray inFlight = h->send(unitA, hex("01 01 00 55"));
        const quint8 oldSeq = h->lastSeq();
        h->send(unitA, hex("02 01 00 7f"));
        QList<RawPeer::Datagram> got;
        QTRY_VERIFY(!(got += unit.drain()).isEmpty());
        h->inLink([this] { h->link->Close(); });
        // What was sent before the close is in the socket by now; a slow test thread may have
        // let a resend through, but only of the frame in flight.
        for (const RawPeer::Datagram &d : got + unit.drain())
            QCOMPARE(d.data, inFlight);
        QTest::qWait(1200);
        QVERIFY(unit.drain().isEmpty()); // no more resends, the queued frame is gone
        QVERIFY(h->timeouts.isEmpty());
        // A late answer to the old frame finds nothing to settle; the link is idle and sends
        // the next frame at once.
        unit.send(bareAck(oldSeq));
        const QByteArray after = h->send(unitA, hex("01 01 00 56"));
        QList<RawPeer::Datagram> next;
        QTRY_VERIFY(!(next += unit.drain()).isEmpty());
        QCOMPARE(next.first().data, after);
    }

    // What the main window does on a write time-out: the silent unit's frames go, the other
    // unit's frame leaves at once, and the given-up frame raises no time-out of its own.
    void droppingOneAddressLetsTheOthersGo()
    {
        RawPeer silent("127.0.0.2"), other("127.0.0.3");
        QVERIFY(silent.bound && other.bound);
        const QByteArray inFlight = h->send(unitA, hex("01 01 00 01"));
        h->send(unitA, hex("01 01 01 02"));
        h->send(unitA, hex("01 01 02 03"));
        const QByteArray toB = h->send(unitB, hex("02 01 00 7f"));
        const quint8 seqB = h->lastSeq();
        h->send(unitA, hex("01 01 03 04"));
        h->send(unitA, hex("01 01 04 05"));
        QList<RawPeer::Datagram> gotA;
        QTRY_VERIFY(!(gotA += silent.drain()).isEmpty());
        QMetaObject::invokeMethod(
            h->queue, [] {}, Qt::BlockingQueuedConnection);

        qint64 droppedAt = 0;
        h->inLink([&] {
            droppedAt = QDateTime::currentMSecsSinceEpoch();
            h->link->dropQueued(unitA);
        });
        QList<RawPeer::Datagram> gotB;
        QTRY_VERIFY(!(gotB += other.drain()).isEmpty());
        QCOMPARE(gotB.first().data, toB);
        QVERIFY2(gotB.first().wallMs - droppedAt <= 50,
                 qPrintable(QString::number(gotB.first().wallMs - droppedAt)));
        {
            QMutexLocker lock(&sendQueueMutex);
            QVERIFY(sendQueue.isEmpty());
            QVERIFY(sendQueueKeys.isEmpty());
        }
        other.send(bareAck(seqB));
        QTest::qWait(700);
        // Before the drop only the first frame went (a slow test thread may have let a resend
        // through); nothing of the silent unit's after it, no resend, no time-out.
        for (const RawPeer::Datagram &d : gotA + silent.drain()) {
            QCOMPARE(d.data, inFlight);
            QVERIFY(d.wallMs <= droppedAt);
        }
        QCOMPARE(other.drain().size(), 0);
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
