#include "communication/receiveparser.h"
#include "linkframes.h"
#include "share/framing.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace linkframes;
using Frame = ReceiveParser::Frame;

// Frames as "R5:f1 00 7f" (reply, seq 5) or "Q0:..." (request), compared as text.
static QStringList describe(const QVector<Frame> &frames)
{
    QStringList out;
    for (const Frame &f : frames)
        out << QString("%1%2:%3")
                   .arg(f.kind == Frame::Reply ? 'R' : 'Q')
                   .arg(f.seq)
                   .arg(QString::fromLatin1(f.payload.toHex(' ')));
    return out;
}

static QStringList feed(QByteArray &buffer, const QList<QByteArray> &chunks)
{
    QStringList out;
    for (const QByteArray &c : chunks)
        out << describe(ReceiveParser::parse(buffer, c));
    return out;
}

class TestLinkParser : public QObject
{
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QByteArray>("left");
        using C = QList<QByteArray>;
        const QByteArray meter = request(0, hex("f2 f5 01 02 03"));
        QByteArray badSum = reply(4, hex("f7 00 00"));
        badSum[badSum.size() - 1] = char(badSum.at(badSum.size() - 1) ^ 0x01);

        QTest::newRow("bare ack") << C{bareAck(9)} << QStringList{"R9:"} << QByteArray();
        QTest::newRow("reply with data")
            << C{reply(3, hex("f7 00 00"))} << QStringList{"R3:f7 00 00"} << QByteArray();
        QTest::newRow("reply found before an earlier request")
            << C{meter + reply(3, hex("d0 7f"))} << QStringList{"R3:d0 7f", "Q0:f2 f5 01 02 03"}
            << QByteArray();
        QTest::newRow("corrupt sum dropped, next frame kept")
            << C{badSum + request(7, hex("f1 00 7f"))} << QStringList{"Q7:f1 00 7f"}
            << QByteArray();
        QTest::newRow("bytes without marker discarded")
            << C{hex("00 11 22 33 44 55 66 77")} << QStringList() << QByteArray();
        // A marker cut by a read boundary survives the clearing of the buffer.
        QTest::newRow("partial request marker kept")
            << C{hex("00 11 ad")} << QStringList() << hex("ad");
        QTest::newRow("partial reply marker kept")
            << C{hex("00 11 fd 32")} << QStringList() << hex("fd 32");
        QTest::newRow("marker completed by next read")
            << C{hex("00 ad 21"), request(5, hex("01 02 03")).mid(2)} << QStringList{"Q5:01 02 03"}
            << QByteArray();
        QTest::newRow("incomplete request waits")
            << C{request(2, hex("01 02 03 04")).left(8)} << QStringList()
            << request(2, hex("01 02 03 04")).left(8);
        QTest::newRow("remains of a broken frame do not stay in front of a waiting one")
            << C{badSum + request(5, hex("01 02 03")).left(8)} << QStringList()
            << request(5, hex("01 02 03")).left(8);
        QTest::newRow("incomplete reply broken by a later marker")
            << C{reply(2, hex("01 02 03 04 05 06")).left(10) + bareAck(8)} << QStringList{"R8:"}
            << QByteArray();
        // The protocol cannot escape markers: the embedded "acknowledgement" wins.
        const QByteArray embedding = request(1, hex("01 fd 32 e2 00 00 00 02"));
        QTest::newRow("reply marker inside a request payload")
            << C{embedding} << QStringList{"R0:"} << embedding.left(7) + embedding.mid(13);
        // A header announcing more than any payload there is: no frame, nothing waits for it.
        auto header = [](const char *marker, int length) {
            return hex(marker) + char(9) + char(length & 0xFF) + char(length >> 8);
        };
        const QByteArray meter2 = request(0, hex("f2 f5 04 05 06"));
        QTest::newRow("request with length FFFF")
            << C{header("ad 21 56", 0xFFFF), meter} << QStringList{"Q0:f2 f5 01 02 03"}
            << QByteArray();
        QTest::newRow("request one byte above the largest payload")
            << C{header("ad 21 56", framing::MaxPayload + 1) + meter}
            << QStringList{"Q0:f2 f5 01 02 03"} << QByteArray();
        QTest::newRow("reply one byte above the largest payload")
            << C{header("fd 32 e2", framing::MaxPayload + 1) + hex("01 02") + meter}
            << QStringList{"Q0:f2 f5 01 02 03"} << QByteArray();
        QTest::newRow("request of the largest payload waits")
            << C{header("ad 21 56", framing::MaxPayload)} << QStringList()
            << header("ad 21 56", framing::MaxPayload);
        // A plausible length cut short: the next frame but one proves it broken (the frame right
        // behind a bare header stands within its first payload bytes).
        QTest::newRow("short request broken by the frames behind it")
            << C{header("ad 21 56", framing::MaxPayload), meter, meter2}
            << QStringList{"Q0:f2 f5 01 02 03", "Q0:f2 f5 04 05 06"} << QByteArray();
        QTest::newRow("short request with payload broken by the next frame")
            << C{request(3, QByteArray(20, '\x33')).left(10) + meter}
            << QStringList{"Q0:f2 f5 01 02 03"} << QByteArray();
        // Requests in front of a reply that waits for its rest do not wait along.
        const QByteArray waiting = reply(6, hex("f7 00 00")).left(5);
        QTest::newRow("request in front of a waiting reply")
            << C{meter + waiting} << QStringList{"Q0:f2 f5 01 02 03"} << waiting;
        QTest::newRow("request reaching into a waiting reply gives way")
            << C{request(2, hex("01 02 03 04 05 06 07 08")).left(10) + waiting} << QStringList()
            << waiting;
        QTest::newRow("empty input changes nothing")
            << C{QByteArray()} << QStringList() << QByteArray();
    }
    void rules()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, frames);
        QFETCH(QByteArray, left);
        QByteArray buffer;
        QCOMPARE(feed(buffer, chunks), frames);
        QCOMPARE(buffer.toHex(' '), left.toHex(' '));
    }

    // A request whole but for its sum is listed as spoiled, with its number and bytes as they
    // came (so that its repeat can be known), and a good frame inside it is still found; a
    // reply with a wrong sum is not listed.
    void spoiledRequestsListed()
    {
        QByteArray block = request(5, hex("f2 bf 04 00 07 01 02"));
        block[block.size() - 1] = char(block.at(block.size() - 1) ^ 0xFF);
        QByteArray answer = reply(4, hex("f7 00 00"));
        answer[answer.size() - 1] = char(answer.at(answer.size() - 1) ^ 0x01);
        QByteArray buffer;
        QVector<Frame> spoiled;
        const QVector<Frame> frames =
            ReceiveParser::parse(buffer, answer + block + request(6, hex("f1 00 7f")), &spoiled);
        QCOMPARE(describe(frames), QStringList{"Q6:f1 00 7f"});
        QCOMPARE(describe(spoiled), QStringList{"Q5:f2 bf 04 00 07 01 02"});
        QCOMPARE(spoiled.first().header, hex("ad 21 56 05"));
    }

    // A stream cut at every position, and fed byte by byte, gives the same frames once (replies
    // are looked for first, so the order between replies and requests depends on the cut).
    void everySplitPosition()
    {
        const QByteArray stream = hex("00 01") + request(7, hex("f2 f5 10 20 30 40")) +
                                  reply(3, hex("f7 00 00")) + bareAck(4) + hex("99") +
                                  request(0, hex("d1 c0 a8 01 58"));
        QStringList expected{"Q7:f2 f5 10 20 30 40", "R3:f7 00 00", "R4:", "Q0:d1 c0 a8 01 58"};
        expected.sort();
        for (int cut = 0; cut <= stream.size(); ++cut) {
            QByteArray buffer;
            QStringList got = feed(buffer, {stream.left(cut), stream.mid(cut)});
            got.sort();
            QVERIFY2(got == expected,
                     qPrintable(QString("cut at %1: %2").arg(cut).arg(got.join(','))));
            QVERIFY(buffer.isEmpty());
        }
        QByteArray buffer;
        QStringList got;
        for (char c : stream)
            got << describe(ReceiveParser::parse(buffer, QByteArray(1, c)));
        got.sort();
        QCOMPARE(got, expected);
    }

    // The largest frame there is, a full state, arrives whole however it is cut: in the
    // 1000-byte datagrams of the unit or at random points of a serial line.
    void largestFrameReassembled()
    {
        QByteArray payload = hex("f2 00");
        for (int i = 0; payload.size() < framing::MaxPayload; ++i)
            payload.append(char(i % 0x7F)); // no marker byte in it
        QRandomGenerator rng(7);
        for (const QByteArray &frame : {reply(4, payload), request(0, payload)}) {
            QByteArray whole;
            const QStringList expected = describe(ReceiveParser::parse(whole, frame));
            QCOMPARE(expected.size(), 1);
            QVERIFY(expected.first().endsWith(QString::fromLatin1(payload.right(4).toHex(' '))));
            QList<QList<int>> cutSets{{1000, 2000, 3000}};
            for (int i = 0; i < 30; ++i) {
                QList<int> cuts;
                for (int n = int(rng.bounded(1, 12)); n > 0; --n)
                    cuts << int(rng.bounded(1, frame.size()));
                std::sort(cuts.begin(), cuts.end());
                cutSets << cuts;
            }
            for (const QList<int> &cuts : cutSets) {
                QList<QByteArray> chunks;
                int from = 0;
                for (int at : cuts) {
                    chunks << frame.mid(from, at - from);
                    from = at;
                }
                chunks << frame.mid(from);
                QByteArray buffer;
                QCOMPARE(feed(buffer, chunks), expected);
                QVERIFY(buffer.isEmpty());
            }
        }
    }

    // Whatever arrives, the buffer never holds more than one frame of the largest plausible
    // length, also when corrupt headers announce any length.
    void bufferStaysBounded()
    {
        QRandomGenerator rng(42);
        QByteArray buffer;
        int maxSize = 0;
        for (int i = 0; i < 20000; ++i) {
            QByteArray chunk(int(rng.bounded(1, 64)), Qt::Uninitialized);
            for (char &c : chunk)
                c = char(rng.bounded(256));
            if (rng.bounded(4) == 0)
                chunk.append(rng.bounded(2) ? request(quint8(i), hex("01 01 00 0a"))
                                            : reply(quint8(i), hex("f2 f5 00")));
            if (rng.bounded(16) == 0) {
                const int length = int(rng.bounded(0x10000));
                chunk.append(request(1, hex("00")).left(4) + char(length & 0xFF) +
                             char(length >> 8));
            }
            ReceiveParser::parse(buffer, chunk);
            maxSize = qMax(maxSize, buffer.size());
        }
        QVERIFY2(maxSize < framing::MaxFrameSize, qPrintable(QString::number(maxSize)));

        // A steady stream whose reads all end inside a frame, with some sums corrupt.
        buffer.clear();
        maxSize = 0;
        QByteArray unsent;
        for (int i = 0; i < 5000; ++i) {
            QByteArray frame = request(0, QByteArray(20, '\x11'));
            if (i % 10 == 0)
                frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x01);
            unsent += frame;
            const int hold = int(rng.bounded(1, 6));
            ReceiveParser::parse(buffer, unsent.left(unsent.size() - hold));
            unsent = unsent.right(hold);
            maxSize = qMax(maxSize, buffer.size());
        }
        QVERIFY2(maxSize < 64, qPrintable(QString::number(maxSize)));
    }
};

QTEST_GUILESS_MAIN(TestLinkParser)
#include "tst_link_parser.moc"
