// Request frames around the payloads, and the sequence numbers that tie answers to them.
#include "codecfixture.h"

#include "share/comdata.h"
#include "share/messagetype.h"

#include <QtTest>

using fixture::hex;

namespace {

// Low byte of the byte sum, worked out apart from the frame builder so that the two can be
// compared. FF 02 adds up to 0x101 and gives 0x01.
quint8 sum(const QByteArray &bytes)
{
    unsigned total = 0;
    for (char c : bytes)
        total += quint8(c);
    return quint8(total);
}

} // namespace

class TstFrame : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row. The counter at 0 makes the
    // first built frame number 1, and the copy list has to be emptied because two of the tests
    // fill it.
    void init()
    {
        fixture::clearModel();
        AllData::applyStartupDefaults();
        AllData::FrameSeq = 0;
        AllData::CopyTargets.clear();
    }

    void faderFrame();
    void layout_data();
    void layout();
    void sequenceRule();
    void emptyPayloadConsumesNumber();
};

void TstFrame::faderFrame()
{
    AllData::AllChData[0].Vol = 190;
    ComData frame;
    AllData::buildFrame(frame, MT_VOL, CH_INPUT, 0);
    // Three fixed bytes, sequence number, length with its low byte first, payload, checksum. Here
    // the payload 01 01 00 BE has length 4 and sum 0xC0.
    QCOMPARE(frame.data, hex({0xAD, 0x21, 0x56, 0x01, 0x04, 0x00, 0x01, 0x01, 0x00, 0xBE, 0xC0}));
    // The expected answer repeats the number of the frame just built, which is how an answer is
    // matched to its request.
    QCOMPARE(frame.ack, hex({0xFD, 0x32, 0xE2, 0x01}));
}

void TstFrame::layout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("targets"); // copy targets, to reach long payloads
    QTest::addColumn<QByteArray>("lengthBytes");
    QTest::addColumn<int>("sumByte");
    // A sumByte of -1 in the rows below skips the literal check, leaving the comparison with
    // sum(). This row pins the wrap itself: FF + 02 gives 01.
    QTest::newRow("sum wraps") << int(MT_QUERY) << 2 << -1 << -1 << 0 << hex({0x02, 0x00}) << 0x01;
    QTest::newRow("5 bytes") << int(MT_SEND_PRE) << 1 << 0 << 4 << 0 << hex({0x05, 0x00}) << -1;
    // Four leading bytes and 296 targets make 300, or 0x012C, so both length bytes are in use and
    // their order shows.
    QTest::newRow("300 bytes") << int(MT_COPY) << 1 << 0 << -1 << 296 << hex({0x2C, 0x01}) << -1;
    QTest::newRow("full state") << int(MT_STATE) << 0 << -1 << -1 << 0 << hex({0x47, 0x0D}) << -1;
}

void TstFrame::layout()
{
    QFETCH(int, type);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, targets);
    QFETCH(QByteArray, lengthBytes);
    QFETCH(int, sumByte);
    for (int i = 0; i < targets; ++i)
        AllData::CopyTargets.append(1 + i % 15); // inputs other than the source CH1
    const QByteArray payload = AllData::buildPayload(type, a, b, c, -1);
    // Set after the payload is built on its own, so that the frame must carry 42 whatever came
    // before.
    AllData::FrameSeq = 41;
    ComData frame;
    AllData::buildFrame(frame, type, a, b, c, -1);

    QCOMPARE(frame.data.size(), payload.size() + 7);
    QCOMPARE(frame.data.left(4), hex({0xAD, 0x21, 0x56, 42}));
    QCOMPARE(frame.data.mid(4, 2), lengthBytes);
    QCOMPARE(frame.data.mid(6, payload.size()), payload);
    // The checksum covers the payload alone, not the header, number or length.
    QCOMPARE(quint8(frame.data.back()), sum(payload));
    if (sumByte >= 0)
        QCOMPARE(int(quint8(frame.data.back())), sumByte);
    QCOMPARE(frame.ack, hex({0xFD, 0x32, 0xE2, 42}));
}

void TstFrame::sequenceRule()
{
    ComData frame;
    for (int n = 1; n <= 201; ++n) {
        AllData::buildFrame(frame, MT_METER, 0x7F);
        QCOMPARE(int(quint8(frame.data.at(3))), n);
        QCOMPARE(int(AllData::FrameSeq), n);
    }
    AllData::buildFrame(frame, MT_METER, 0x7F);
    QCOMPARE(int(quint8(frame.data.at(3))), 1); // never 0, and 201 values only

    // nextSeq follows the same rule, from any start (also values the builder never leaves).
    const int cases[][2] = {{0, 1}, {1, 2}, {200, 201}, {201, 1}, {202, 1}, {255, 1}};
    for (const auto &c : cases) {
        AllData::FrameSeq = quint8(c[0]);
        QCOMPARE(int(AllData::nextSeq()), c[1]);
        QCOMPARE(int(AllData::FrameSeq), c[1]);
    }
}

void TstFrame::emptyPayloadConsumesNumber()
{
    ComData frame;
    // Old content shows that a dropped frame clears the buffer instead of leaving bytes that could
    // be sent again.
    frame.data = "stale";
    AllData::buildFrame(frame, MT_DEVICE_INFO);
    QVERIFY(frame.data.isEmpty());
    QCOMPARE(frame.ack, hex({0xFD, 0x32, 0xE2, 0x01}));
    AllData::buildFrame(frame, MT_GAIN, 3, 0); // dropped: kind 3 names no channel
    QVERIFY(frame.data.isEmpty());
    QCOMPARE(frame.ack, hex({0xFD, 0x32, 0xE2, 0x02}));
    AllData::buildFrame(frame, MT_CHARGE);
    // The two dropped requests used up 1 and 2, so the next real frame is number 3.
    QCOMPARE(int(quint8(frame.data.at(3))), 3);

    // A payload the length field cannot announce is not framed either.
    for (int i = 0; i < 0x10000 - 4; ++i) // F6, kind, count, index, targets
        AllData::CopyTargets.append(1);
    // 4 + 65532 bytes is 65536, one more than a 16-bit length can hold. Taking one target away
    // gives 65535, which is framed with length FF FF.
    QCOMPARE(AllData::buildPayload(MT_COPY, 1, 0).size(), 0x10000);
    AllData::buildFrame(frame, MT_COPY, 1, 0);
    QVERIFY(frame.data.isEmpty());
    QCOMPARE(frame.ack, hex({0xFD, 0x32, 0xE2, 0x04}));
    AllData::CopyTargets.removeLast();
    AllData::buildFrame(frame, MT_COPY, 1, 0);
    QCOMPARE(frame.data.size(), 0xFFFF + 7);
    QCOMPARE(frame.data.mid(4, 2), hex({0xFF, 0xFF}));
}

QTEST_GUILESS_MAIN(TstFrame)
#include "tst_frame.moc"
