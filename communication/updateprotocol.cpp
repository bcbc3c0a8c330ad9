/*
 * Turns update requests, data and acknowledgements into bytes, and sorts gathered bytes into an
 * UpdateAnswer. Nothing is kept between calls: UpdateThread holds the sequence number, the
 * remaining file bytes and the pending answer, and passes them in. Both judge functions test the
 * fixed head first, then the length, then the deciding bytes, so a caller can ask again as pieces
 * arrive.
 */
#include "communication/updateprotocol.h"

namespace {

QByteArray bytesOf(const unsigned char *data, int size)
{
    return QByteArray(reinterpret_cast<const char *>(data), size);
}

// True when bytes could still grow into something that starts with head.
bool isBeginningOf(const QByteArray &bytes, const QByteArray &head)
{
    // Only the shorter length is compared, so empty input counts as a beginning and 55 AA still
    // fits 55 AA 7F, while 55 AB fails at once.
    const int n = qMin(bytes.size(), head.size());
    return bytes.left(n) == head.left(n);
}

QByteArray handshake(unsigned char command)
{
    QByteArray frame = bytesOf(UpdateHandshakeFrame::Prefix, 3);
    frame.append(char(command));
    frame.append(bytesOf(UpdateHandshakeFrame::Tag, 4));
    // Summed before it is appended: the opening request adds up to 287 hex so far, so its check
    // byte is 79 hex.
    frame.append(char(UpdateDataFrame::checkByte(frame)));
    return frame;
}

QByteArray ackHead(int seq)
{
    QByteArray head(3, '\x01');
    head[2] = char(seq);
    return head;
}

} // namespace

QByteArray UpdateHandshakeFrame::opening()
{
    return handshake(OpeningCommand);
}

QByteArray UpdateHandshakeFrame::confirming()
{
    return handshake(ConfirmingCommand);
}

QByteArray UpdateHandshakeReply::build(unsigned char status)
{
    return bytesOf(Prefix, 3) + char(status);
}

UpdateAnswer UpdateHandshakeReply::judge(const QByteArray &bytes)
{
    const QByteArray prefix = bytesOf(Prefix, 3);
    if (!isBeginningOf(bytes, prefix))
        return UpdateAnswer::Wrong;
    if (bytes.size() < MinSize)
        return UpdateAnswer::Incomplete;
    switch (static_cast<unsigned char>(bytes.at(3))) {
    case ContinueStatus:
        return UpdateAnswer::Continue;
    case ReadyStatus:
        return UpdateAnswer::Ready;
    default:
        return UpdateAnswer::Wrong;
    }
}

unsigned char UpdateDataFrame::checkByte(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    return static_cast<unsigned char>(256u - (sum & 0xFFu));
}

int UpdateDataFrame::nextSequence(int seq)
{
    // UpdateThread takes number 0 for the handshake phase, so 255 must be followed by 1.
    return seq >= 255 ? 1 : seq + 1;
}

QByteArray UpdateDataFrame::build(const QByteArray &remaining, int seq)
{
    const int length = qMin(int(remaining.size()), MaxChunk);
    QByteArray frame = ackHead(seq);
    frame.append(char(length));
    frame.append(remaining.constData(), length);
    frame.append(char(checkByte(frame)));
    return frame;
}

QByteArray UpdateEndFrame::build(int seq, unsigned char endByte)
{
    QByteArray frame = ackHead(seq);
    frame.append('\0');
    frame.append(char(endByte));
    return frame;
}

unsigned char UpdateDataAck::expectedCheck(int seq, unsigned char x)
{
    const int t = 2 + (seq & 0xFF) + x;
    // Past 256 the result stays at FF instead of wrapping: seq 200 with x 100 gives t = 302 and
    // FF, where modulo 256 would give D2.
    return t <= 256 ? static_cast<unsigned char>(256 - t) : 0xFF;
}

bool UpdateDataAck::checkValid(int seq, unsigned char x, unsigned char check)
{
    return check == expectedCheck(seq, x);
}

QByteArray UpdateDataAck::build(int seq, unsigned char x, unsigned char check)
{
    QByteArray ack = ackHead(seq);
    ack.append(char(x));
    ack.append(char(check));
    return ack;
}

UpdateAnswer UpdateDataAck::judge(const QByteArray &bytes, int seq)
{
    // A different sequence number is Wrong, which makes the worker send again at once; BadCheck
    // leaves the repeat to its timer.
    if (!isBeginningOf(bytes, ackHead(seq)))
        return UpdateAnswer::Wrong;
    if (bytes.size() < MinSize)
        return UpdateAnswer::Incomplete;
    const auto x = static_cast<unsigned char>(bytes.at(3));
    const auto c = static_cast<unsigned char>(bytes.at(4));
    return checkValid(seq, x, c) ? UpdateAnswer::Accepted : UpdateAnswer::BadCheck;
}
