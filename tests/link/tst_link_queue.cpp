#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "linkframes.h"

#include <QtTest>

using communication::CommunicationExecute;
using namespace linkframes;

// The queue's coalescing, without a link taking frames out.
class TestLinkQueue : public QObject
{
    Q_OBJECT

    static void clearQueue()
    {
        QMutexLocker lock(&sendQueueMutex);
        sendQueue.clear();
        sendQueueKeys.clear();
    }
    static void put(const char *payloadHex, quint8 seq = 1, const QString &to = "127.0.0.2")
    {
        QMutexLocker lock(&sendQueueMutex);
        VrSendDatahandle::enqueueLocked(to, comData(seq, hex(payloadHex)));
    }
    static QStringList queuedPayloads()
    {
        QMutexLocker lock(&sendQueueMutex);
        [&] { QCOMPARE(sendQueue.size(), sendQueueKeys.size()); }();
        QStringList out;
        for (const SendItem &item : sendQueue)
            out << QString::fromLatin1(item.data.mid(6, item.data.size() - 7).toHex(' '));
        return out;
    }

private slots:
    void init() { clearQueue(); }

    void coalescing_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("queued");
        auto L = [](std::initializer_list<const char *> l) {
            QStringList r;
            for (const char *s : l)
                r << QString::fromLatin1(s);
            return r;
        };
        // Same parameter: the latest value takes the first one's place.
        QTest::newRow("three faders, one entry at the first place")
            << L({"01 01 00 0a", "02 01 00 7f", "01 01 00 14", "01 01 00 1e"})
            << L({"01 01 00 1e", "02 01 00 7f"});
        QTest::newRow("faders of two inputs")
            << L({"01 01 00 0a", "01 01 01 0b"}) << L({"01 01 00 0a", "01 01 01 0b"});
        QTest::newRow("gate threshold vs attack")
            << L({"06 02 01 00 10", "06 03 01 00 20", "06 02 01 00 11"})
            << L({"06 02 01 00 11", "06 03 01 00 20"});
        QTest::newRow("eq bands of one channel")
            << L({"04 07 01 01 00 c8 00 0a e8 03", "04 07 02 01 00 c8 00 0a e8 03"})
            << L({"04 07 01 01 00 c8 00 0a e8 03", "04 07 02 01 00 c8 00 0a e8 03"});
        QTest::newRow("eq band of two channels")
            << L({"04 07 01 01 00 c8 00 0a e8 03", "04 07 01 01 01 c8 00 0a e8 03"})
            << L({"04 07 01 01 00 c8 00 0a e8 03", "04 07 01 01 01 c8 00 0a e8 03"});
        QTest::newRow("low cut of two channels") << L({"04 04 01 00 14 00", "04 04 01 01 14 00"})
                                                 << L({"04 04 01 00 14 00", "04 04 01 01 14 00"});
        QTest::newRow("sends to aux 1 and aux 2") << L({"21 01 00 05 00 64", "21 01 00 05 01 64"})
                                                  << L({"21 01 00 05 00 64", "21 01 00 05 01 64"});
        // Formerly coalesced across channels or destinations, losing the first change.
        QTest::newRow("delay aux 1 and aux 2") << L({"07 00 05 00 c0 12", "07 00 05 01 c0 12"})
                                               << L({"07 00 05 00 c0 12", "07 00 05 01 c0 12"});
        QTest::newRow("delay aux 1 twice")
            << L({"07 00 05 00 c0 12", "07 00 05 00 00 01"}) << L({"07 00 05 00 00 01"});
        QTest::newRow("dynamic bass of two inputs")
            << L({"30 01 01 00 7f", "30 01 01 01 7f"}) << L({"30 01 01 00 7f", "30 01 01 01 7f"});
        QTest::newRow("pre/post to two destinations")
            << L({"22 01 00 05 00 7f", "22 01 00 05 01 00"})
            << L({"22 01 00 05 00 7f", "22 01 00 05 01 00"});
        QTest::newRow("effect preset of FX1 and FX2")
            << L({"bf 01 01 04 00 03", "bf 01 01 04 01 05"})
            << L({"bf 01 01 04 00 03", "bf 01 01 04 01 05"});
        QTest::newRow("effect type changes never merge")
            << L({"bf 02 00 04 00 01", "bf 02 01 04 00 02", "bf 02 00 04 00 03"})
            << L({"bf 02 00 04 00 01", "bf 02 01 04 00 02", "bf 02 00 04 00 03"});
        QTest::newRow("effect section not moved ahead of a type change")
            << L({"bf 06 04 00 01 02 03 04 05 06 07 08 09 0a 0b 0c", "bf 02 03 04 00 02",
                  "bf 06 04 00 0a 02 03 04 05 06 07 08 09 0a 0b 0c"})
            << L({"bf 06 04 00 01 02 03 04 05 06 07 08 09 0a 0b 0c", "bf 02 03 04 00 02",
                  "bf 06 04 00 0a 02 03 04 05 06 07 08 09 0a 0b 0c"});
        QTest::newRow("channel reset of two channels")
            << L({"f4 fb 01 00", "f4 fb 01 01"}) << L({"f4 fb 01 00", "f4 fb 01 01"});
        // A value must not be part of the key: on, off, on would end as on, off.
        QTest::newRow("charge on, off, on") << L({"d0 7f", "d0 00", "d0 7f"}) << L({"d0 7f"});
        // Nothing moves in front of a frame that sets many parameters at once.
        QTest::newRow("fader not moved ahead of a channel reset")
            << L({"01 01 00 0a", "f4 fb 01 00", "01 01 00 14"})
            << L({"01 01 00 0a", "f4 fb 01 00", "01 01 00 14"});
        QTest::newRow("effect section not moved ahead of an effect mode recall")
            << L({"bf 04 04 00 01 02 03 04 05 06 07 08 09", "bf 01 01 04 00 03",
                  "bf 04 04 00 0a 02 03 04 05 06 07 08 09"})
            << L({"bf 04 04 00 01 02 03 04 05 06 07 08 09", "bf 01 01 04 00 03",
                  "bf 04 04 00 0a 02 03 04 05 06 07 08 09"});
        QTest::newRow("fader not moved ahead of a user-mode recall")
            << L({"01 01 00 0a", "f3 01 02", "01 01 00 14"})
            << L({"01 01 00 0a", "f3 01 02", "01 01 00 14"});
        QTest::newRow("fader not moved ahead of a channel copy")
            << L({"01 01 00 0a", "f6 01 03 00 01 02", "01 01 00 14"})
            << L({"01 01 00 0a", "f6 01 03 00 01 02", "01 01 00 14"});
        QTest::newRow("fader not moved ahead of a state upload")
            << L({"01 01 00 0a", "f2 04 01 00 05", "01 01 00 14"})
            << L({"01 01 00 0a", "f2 04 01 00 05", "01 01 00 14"});
        QTest::newRow("fader not moved ahead of an unknown command")
            << L({"01 01 00 0a", "e5 01 00", "e5 01 00", "01 01 00 14"})
            << L({"01 01 00 0a", "e5 01 00", "e5 01 00", "01 01 00 14"});
        QTest::newRow("fader merges across a query")
            << L({"01 01 00 0a", "ff f2 d1", "01 01 00 14"}) << L({"01 01 00 14", "ff f2 d1"});
        QTest::newRow("fader merges across link on")
            << L({"01 01 00 0a", "f0 7f", "01 01 00 14"}) << L({"01 01 00 14", "f0 7f"});
        // A store keeps the values the unit holds when it arrives: a later edit stays behind.
        QTest::newRow("fader not moved ahead of a user-mode store")
            << L({"01 01 00 0a", "f3 00 02", "01 01 00 14", "01 01 00 1e"})
            << L({"01 01 00 0a", "f3 00 02", "01 01 00 1e"});
        QTest::newRow("effect section not moved ahead of an effect-mode store")
            << L({"bf 04 04 00 01 02 03 04 05 06 07 08 09", "bf 01 00 04 00 15",
                  "bf 04 04 00 0a 02 03 04 05 06 07 08 09"})
            << L({"bf 04 04 00 01 02 03 04 05 06 07 08 09", "bf 01 00 04 00 15",
                  "bf 04 04 00 0a 02 03 04 05 06 07 08 09"});
        QTest::newRow("queries never merge") << L({"ff f7", "ff f7"}) << L({"ff f7", "ff f7"});
        QTest::newRow("user slot stores never merge")
            << L({"bf 01 00 04 00 01", "bf 01 00 04 00 02"})
            << L({"bf 01 00 04 00 01", "bf 01 00 04 00 02"});
    }
    void coalescing()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, queued);
        quint8 seq = 1;
        for (const QString &p : sent)
            put(p.toLatin1().constData(), seq++);
        QCOMPARE(queuedPayloads(), queued);
    }

    void latestAddressAndAckTravelWithTheReplacement()
    {
        put("01 01 00 0a", 3, "127.0.0.2");
        put("01 01 00 0b", 4, "127.0.0.3");
        QMutexLocker lock(&sendQueueMutex);
        QCOMPARE(sendQueue.size(), 1);
        QCOMPARE(sendQueue.first().address, QString("127.0.0.3"));
        QCOMPARE(sendQueue.first().ack, ackHeader(4));
    }

    void rejectsShortFramesAndEmptyAddress()
    {
        auto *queue = VrSendDatahandle::getInstance();
        int signals_ = 0;
        connect(
            queue, &VrSendDatahandle::sigUpdateWrite, this, [&] { ++signals_; },
            Qt::DirectConnection);
        queue->onDisposeData("127.0.0.2", ComData{hex("ad 21 56 01 00 00"), ackHeader(1)});
        queue->onDisposeData("", comData(2, hex("01 01 00 0a")));
        QCOMPARE(queuedPayloads(), QStringList());
        QCOMPARE(signals_, 0);
        queue->onDisposeData("127.0.0.2", comData(3, hex("01 01 00 0a")));
        QCOMPARE(signals_, 1);
        disconnect(queue, nullptr, this, nullptr);
    }

    void takeNextItem()
    {
        SendItem none = CommunicationExecute::takeNextItem();
        QCOMPARE(none.address, QString("NULL"));
        QVERIFY(none.data.isEmpty());
        put("01 01 00 0a", 1);
        put("01 01 01 0b", 2);
        SendItem first = CommunicationExecute::takeNextItem();
        QCOMPARE(first.data, request(1, hex("01 01 00 0a")));
        QCOMPARE(queuedPayloads(), QStringList{"01 01 01 0b"});
        // The remaining entry keeps coalescing under its own key.
        put("01 01 01 0c", 3);
        QCOMPARE(queuedPayloads(), QStringList{"01 01 01 0c"});
    }

    void keys()
    {
        QCOMPARE(VrSendDatahandle::parameterKey(request(1, hex("01 01 00 be"))), hex("01 01 00"));
        QCOMPARE(VrSendDatahandle::parameterKey(request(1, hex("04 07 03 05 01 c8 00 0a e8 03"))),
                 hex("04 07 03 05 01"));
        QCOMPARE(VrSendDatahandle::parameterKey(request(1, hex("07 01 05 02 00 00"))),
                 hex("07 01 05 02"));
        // Malformed or truncated frames never coalesce.
        QVERIFY(VrSendDatahandle::parameterKey(request(1, hex("21 01 00"))).isEmpty());
        QVERIFY(VrSendDatahandle::parameterKey(hex("ad 21 56 01 01")).isEmpty());
        QVERIFY(VrSendDatahandle::parameterKey(request(1, hex("f4 fa"))).isEmpty());
        QVERIFY(VrSendDatahandle::parameterKey(request(1, hex("f0 7f"))).startsWith('\0'));
    }

    // The journal keeps what an awaited block needs, however long the show goes on: an effect
    // recall whose block never comes keeps one frame per field set of its return's record; a
    // query's claim ends when the query lands; a dispatched block leaves nothing behind.
    void journalKeepsWhatIsAwaited()
    {
        SendJournal j;
        const QString unit = QStringLiteral("127.0.0.2");
        quint8 seq = 0;
        auto take = [&](const QByteArray &payload, const QString &to) {
            seq = seq > 200 ? 1 : quint8(seq + 1);
            const ComData d = comData(seq, payload);
            j.landed();
            j.taken(SendItem{to, d.data, d.ack});
        };
        const QByteArray recall = hex("bf 01 01 04 00 07"); // FX1 recalls effect mode 7
        take(recall, unit);
        QByteArray wah, type;
        for (int i = 0; i < 5000; ++i) {
            const char v = char(i % 128);
            take(hex("01 01") + char(i % 16) + v, unit); // the faders
            wah = hex("bf 03 04 00") + QByteArray(5, v);
            take(wah, unit);
            take(hex("bf 03 04 01") + QByteArray(5, v), unit); // FX2's wah
            type = hex("bf 02 04 04 00") + char(i % 4);
            take(type, unit);
            take(hex("f6 01 03 00 04 05"), unit); // a copy
            take(hex("f4 fb 0b 00"), unit);       // a DCA group deleted
            take(hex("ff f2 00"), unit);          // a state read, answered
            take(hex("01 01 00 10"), QStringLiteral("127.0.0.3"));
        }
        j.landed();
        QCOMPARE(j.claims.size(), 1);
        QCOMPARE(j.claims.first().laid.payloads, (QList<QByteArray>{wah, type}));

        // The block comes at last: it gets those two, in their order, and leaves nothing.
        const QByteArray report = hex("ad 21 56 09");
        const QByteArray block = hex("f2 bf 04 00 07") + QByteArray(46, '\x01');
        j.markArrival(unit, block, report);
        QVERIFY(j.claims.isEmpty());
        QCOMPARE(j.takeMark(unit, block).payloads, (QList<QByteArray>{wah, type}));
        QVERIFY(j.marks.isEmpty());
        QCOMPARE(j.nextExpiry(), qint64(-1));
    }

    // The unit answers in order: of recalls of one return, each block answers the oldest
    // recall of its mode, and one that a later request replaced (another recall, a user mode,
    // the factory reset), or whose unit was let go or linked anew, shows nothing: it keeps no
    // frame, and its block is dropped when it comes. Replaced claims stay only until their
    // block can no longer come; an open claim whose block never comes is handed out once, so
    // that its unit is asked again.
    void journalMatchesBlocksToTheirRecalls()
    {
        SendJournal j;
        j.blockWaitMs = 3600 * 1000;
        const QString unit = QStringLiteral("127.0.0.2");
        quint8 seq = 0;
        auto take = [&](const QByteArray &payload) {
            seq = quint8(seq + 1);
            const ComData d = comData(seq, payload);
            j.landed();
            j.taken(SendItem{unit, d.data, d.ack});
        };
        auto blockOf = [](int mode) { return hex("f2 bf 04 00") + char(mode) + QByteArray(46, 1); };
        const QByteArray report = hex("ad 21 56 09");
        auto arrive = [&](int mode) {
            j.markArrival(unit, blockOf(mode), report);
            return j.takeMark(unit, blockOf(mode));
        };
        const QByteArray wah = hex("bf 03 04 00 01 02 03 04 05");
        take(hex("bf 01 01 04 00 07"));
        take(wah);
        take(hex("bf 01 01 04 00 09"));
        take(wah);
        take(hex("bf 01 01 04 00 07"));
        take(wah);
        j.landed();
        QCOMPARE(j.claims.size(), 3);
        QVERIFY(j.claims.at(0).laid.stale && j.claims.at(0).laid.payloads.isEmpty());
        QVERIFY(j.claims.at(1).laid.stale && j.claims.at(1).laid.payloads.isEmpty());
        QCOMPARE(j.claims.at(2).laid.payloads, QList<QByteArray>{wah});
        // The second recall's block comes first (the first one's repeats were spoiled): it is
        // that recall's, not the newest.
        QVERIFY(arrive(9).stale);
        QVERIFY(arrive(7).stale);
        const SendJournal::Laid last = arrive(7);
        QVERIFY(!last.stale);
        QCOMPARE(last.payloads, QList<QByteArray>{wah});
        QVERIFY(j.claims.isEmpty());

        // Replaced, let go or linked anew: dropped when the block comes.
        for (const QByteArray &end :
             {hex("f3 01 02"), hex("f4 fa"), hex("f0 7f"), hex("f0 00"), QByteArray()}) {
            take(hex("bf 01 01 04 00 07"));
            if (end.isEmpty())
                j.letGo(unit);
            else
                take(end);
            take(wah);
            j.landed();
            QVERIFY2(arrive(7).stale, end.toHex(' ').constData());
            QVERIFY(j.claims.isEmpty());
        }

        // Blocks that never come: the replaced one goes quietly, the open one once.
        take(hex("bf 01 01 04 00 07"));
        take(hex("bf 01 01 04 00 07"));
        take(hex("bf 01 01 04 01 03")); // FX2
        j.landed();
        QVERIFY(j.nextExpiry() >= 0);
        QVERIFY(j.expire().isEmpty());
        j.blockWaitMs = 0;
        QCOMPARE(j.expire(), QStringList{unit});
        QVERIFY(j.claims.isEmpty());
        QVERIFY(j.expire().isEmpty());
        QCOMPARE(j.nextExpiry(), qint64(-1));
        // The link closed: nothing is asked again.
        take(hex("bf 01 01 04 00 07"));
        j.closed();
        QVERIFY(j.expire().isEmpty());
        QVERIFY(j.claims.isEmpty());
    }

    // A block of the unit's own whose first copy came spoiled is known by its repeat, the same
    // number and bytes: the frames sent since the copy came are laid over it. Another report of
    // the same bytes under another number is the unit's own, made now.
    void journalKnowsTheRepeatOfASpoiledBlock()
    {
        SendJournal j;
        j.blockWaitMs = 3600 * 1000;
        const QString unit = QStringLiteral("127.0.0.2");
        const QByteArray block = hex("f2 bf 04 00 07") + QByteArray(46, 1);
        const QByteArray copy = hex("ad 21 56 05");
        j.spoiledReport(unit, copy, block);
        j.spoiledReport(unit, copy, block); // spoiled again: awaited since the first
        QCOMPARE(j.claims.size(), 1);
        const QByteArray wah = hex("bf 03 04 00 01 02 03 04 05");
        const ComData d = comData(1, wah);
        j.taken(SendItem{unit, d.data, d.ack});
        j.landed();
        j.markArrival(unit, block, hex("ad 21 56 06"));
        QVERIFY(j.takeMark(unit, block).payloads.isEmpty());
        j.markArrival(unit, block, copy);
        QCOMPARE(j.takeMark(unit, block).payloads, QList<QByteArray>{wah});
        QVERIFY(j.claims.isEmpty());
        // A recall's block awaits its recall's claim only.
        const ComData r = comData(2, hex("bf 01 01 04 00 07"));
        j.taken(SendItem{unit, r.data, r.ack});
        j.landed();
        j.spoiledReport(unit, copy, block);
        QCOMPARE(j.claims.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLinkQueue)
#include "tst_link_queue.moc"
