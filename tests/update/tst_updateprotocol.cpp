/*
 * Checks the update protocol's frame building and answer judging as pure functions on byte arrays,
 * with no port, thread or event loop. Table rows pair raw bytes with the verdict expected from the
 * judges, and built frames are compared by length, content and byte sum. The verdicts keep apart
 * an answer that may still be completed, one that can no longer match, and an acknowledgement
 * whose check byte alone is wrong. No state passes from one test to the next.
 */
#include "communication/updateprotocol.h"

#include <QtTest>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typo in a row shortens the
// bytes instead of failing.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

int sum(const QByteArray &bytes)
{
    int s = 0;
    // Counts a byte as 0 to 255: 0xF0 adds 240, not -16 where char is signed.
    for (char c : bytes)
        s += static_cast<unsigned char>(c);
    return s;
}

} // namespace

class TestUpdateProtocol : public QObject
{
    Q_OBJECT
private slots:
    void ackJudge_data();
    void ackJudge();
    void dataFrame_data();
    void dataFrame();
    void fixedFrames();
    void handshake_data();
    void handshake();
};

void TestUpdateProtocol::ackJudge_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("seq");
    QTest::addColumn<int>("expected");
    const int accepted = int(UpdateAnswer::Accepted);
    // The check byte is 256 - t, where t adds the two head bytes, the sequence and the status: 1 +
    // 1 + 5 + 0 = 7 gives 249, F9.
    QTest::newRow("2+5+0 -> F9") << hex("01010500F9") << 5 << accepted;
    // Here t is 2 + 5 + 255 = 262. Above 256 the check is fixed at FF; plain wrapping would give
    // FA, so this row tells the two apart, while t = 257 gives FF either way.
    QTest::newRow("t over 256 -> FF") << hex("010105FFFF") << 5 << accepted;
    QTest::newRow("t exactly 256 -> 00") << hex("0101FE0000") << 254 << accepted;
    QTest::newRow("t 257 -> FF") << hex("0101FF00FF") << 255 << accepted;
    QTest::newRow("trailing bytes ignored") << hex("01010500F9AABB") << 5 << accepted;
    QTest::newRow("wrong check") << hex("01010500FA") << 5 << int(UpdateAnswer::BadCheck);
    QTest::newRow("FF where 256-t is due") << hex("01010500FF") << 5 << int(UpdateAnswer::BadCheck);
    // FA is the right check for sequence 4, so the sequence alone makes this answer wrong.
    QTest::newRow("other sequence") << hex("01010400FA") << 5 << int(UpdateAnswer::Wrong);
    QTest::newRow("bad head") << hex("01020500F9") << 5 << int(UpdateAnswer::Wrong);
    QTest::newRow("head only") << hex("010105") << 5 << int(UpdateAnswer::Incomplete);
    QTest::newRow("four bytes") << hex("01010500") << 5 << int(UpdateAnswer::Incomplete);
    QTest::newRow("first byte") << hex("01") << 5 << int(UpdateAnswer::Incomplete);
    // A mismatch is final even in a short answer; only bytes that match so far count as
    // incomplete.
    QTest::newRow("wrong first byte") << hex("02") << 5 << int(UpdateAnswer::Wrong);
}

void TestUpdateProtocol::ackJudge()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, seq);
    QFETCH(int, expected);
    QCOMPARE(int(UpdateDataAck::judge(bytes, seq)), expected);
}

void TestUpdateProtocol::dataFrame_data()
{
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("length");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("128") << 128 << 128;
    QTest::newRow("129") << 129 << 128;
    QTest::newRow("300") << 300 << 128;
    QTest::newRow("44") << 44 << 44;
}

void TestUpdateProtocol::dataFrame()
{
    QFETCH(int, remaining);
    QFETCH(int, length);
    QByteArray file(remaining, '\0');
    // Varied bytes, so a payload taken from the wrong offset would show.
    for (int i = 0; i < remaining; ++i)
        file[i] = char(0xF0 + i * 7);
    const QByteArray frame = UpdateDataFrame::build(file, 7);
    // Four head bytes, at most 128 of payload and a check byte: 300 remaining bytes give 133.
    QCOMPARE(frame.size(), 4 + length + 1);
    QCOMPARE(frame.left(4), QByteArray::fromHex("010107") + char(length));
    QCOMPARE(frame.mid(4, length), file.left(length));
    QCOMPARE(sum(frame) % 256, 0);
}

void TestUpdateProtocol::fixedFrames()
{
    // After an acknowledgement with check F9 the end frame carries F8.
    QCOMPARE(UpdateEndFrame::build(4, 0xF9 - 1), hex("01010400F8"));
    QCOMPARE(UpdateDataFrame::nextSequence(1), 2);
    QCOMPARE(UpdateDataFrame::nextSequence(254), 255);
    // Wraps to 1, so 0 is not used as a following sequence.
    QCOMPARE(UpdateDataFrame::nextSequence(255), 1);
    // The two requests are distinct 9-byte frames that sum to 0.
    QCOMPARE(UpdateHandshakeFrame::opening().size(), 9);
    QVERIFY(UpdateHandshakeFrame::opening() != UpdateHandshakeFrame::confirming());
    QCOMPARE(sum(UpdateHandshakeFrame::confirming()) % 256, 0);
}

void TestUpdateProtocol::handshake_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    const QByteArray cont = UpdateHandshakeReply::build(UpdateHandshakeReply::ContinueStatus);
    const QByteArray ready = UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus);
    QTest::newRow("continue") << cont << int(UpdateAnswer::Continue);
    QTest::newRow("ready") << ready << int(UpdateAnswer::Ready);
    QTest::newRow("ready, trailing") << ready + "xyz" << int(UpdateAnswer::Ready);
    QTest::newRow("prefix only") << ready.left(3) << int(UpdateAnswer::Incomplete);
    // Three prefix bytes come before the status, so this one is complete but unknown.
    QTest::newRow("other status") << ready.left(3) + '\x09' << int(UpdateAnswer::Wrong);
    QTest::newRow("wrong prefix") << hex("55AA7E02") << int(UpdateAnswer::Wrong);
    QTest::newRow("a data ack") << hex("01010500F9") << int(UpdateAnswer::Wrong);
}

void TestUpdateProtocol::handshake()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(int(UpdateHandshakeReply::judge(bytes)), expected);
}

QTEST_APPLESS_MAIN(TestUpdateProtocol)
#include "tst_updateprotocol.moc"
