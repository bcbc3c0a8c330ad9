/*
 * Bytes from the pseudo-terminal or from feed() gather in one buffer, which parse() cuts into
 * handshake and data frames. The handlers log a frame first, then advance the upload state and
 * reply through answer() to the writer. An opening request resets the upload, a confirming one
 * lets data in, and the end frame completes the image. Fault settings act only after the logging,
 * so received() also shows frames that got no reply.
 */
#include "sim/simupdatemode.h"

#include "communication/updateprotocol.h"

#include "sim/simpty.h"

#include <QFile>
#include <QTimer>

SimUpdateMode::SimUpdateMode(QObject *parent) : QObject(parent)
{
    clock.start();
}

SimUpdateMode::~SimUpdateMode()
{
    closePty();
}

// Takes the place of a writer set earlier; when opening fails, closePty() leaves no writer at all.
// Calling it again drops the old pair and makes a new one.
bool SimUpdateMode::openPty()
{
    closePty();
    pty = new SimPty(this);
    if (!pty->open(nullptr)) {
        closePty();
        return false;
    }
    connect(pty, &SimPty::bytesRead, this, &SimUpdateMode::feed);
    SimPty *line = pty;
    writer = [line](const QByteArray &bytes) { line->write(bytes); };
    return true;
}

QString SimUpdateMode::slavePath() const
{
    return pty ? pty->path() : QString();
}

void SimUpdateMode::closePty()
{
    if (!pty)
        return;
    // The writer made in openPty() holds a raw pointer to the pty, so it must go before the
    // delete. Without a pty the early return leaves a writer from setWriter() in place.
    writer = nullptr;
    delete pty;
    pty = nullptr;
}

void SimUpdateMode::setWriter(Writer w)
{
    writer = std::move(w);
}

void SimUpdateMode::feed(const QByteArray &chunk)
{
    buffer += chunk;
    parse();
}

void SimUpdateMode::readWaiting()
{
    if (pty)
        pty->readWaiting();
}

void SimUpdateMode::say(const QByteArray &bytes)
{
    if (writer)
        writer(bytes);
}

void SimUpdateMode::setImageFile(const QString &path)
{
    imagePath = path;
}

void SimUpdateMode::setBadCheckCount(int n)
{
    badChecksLeft = n;
}

void SimUpdateMode::setSilent(bool on)
{
    silent = on;
}

void SimUpdateMode::setSilentAfterFrames(int n)
{
    silentAfter = n;
}

void SimUpdateMode::setSplitAnswers(bool on)
{
    split = on;
}

void SimUpdateMode::setExtraContinues(int n)
{
    extraContinuesLeft = n;
}

QList<SimUpdateMode::Received> SimUpdateMode::received() const
{
    return log;
}

QList<int> SimUpdateMode::dataSequences() const
{
    // Repeats stay in the list, as do frames that were logged but not taken, so this is the order
    // of arrival and not the make-up of the image.
    QList<int> seqs;
    for (const Received &r : log) {
        if (r.kind == Kind::Data || r.kind == Kind::End)
            seqs.append(r.seq);
    }
    return seqs;
}

QByteArray SimUpdateMode::image() const
{
    return imageBytes;
}

bool SimUpdateMode::complete() const
{
    return done;
}

bool SimUpdateMode::endByteMatched() const
{
    return endByteOk;
}

qint64 SimUpdateMode::elapsedMs() const
{
    return clock.elapsed();
}

// Takes whole frames off the front of the buffer; an incomplete one stays there until the next
// chunk brings the rest.
void SimUpdateMode::parse()
{
    const QByteArray handshakeHead(reinterpret_cast<const char *>(UpdateHandshakeFrame::Prefix), 3);
    const QByteArray dataHead(2, '\x01');
    while (!buffer.isEmpty()) {
        // Comparing only as many bytes as have arrived lets a lone first byte of a prefix count as
        // a possible frame and wait, instead of being thrown away as noise.
        if (buffer.startsWith(handshakeHead.left(qMin(buffer.size(), 3)))) {
            if (buffer.size() < UpdateHandshakeFrame::Size)
                return;
            const QByteArray frame = buffer.left(UpdateHandshakeFrame::Size);
            if (frame == UpdateHandshakeFrame::opening() ||
                frame == UpdateHandshakeFrame::confirming()) {
                buffer.remove(0, frame.size());
                handleHandshake(frame);
            } else {
                // Only one byte goes, so a real frame starting inside the false one is still
                // found.
                buffer.remove(0, 1);
            }
            continue;
        }
        if (buffer.startsWith(dataHead.left(qMin(buffer.size(), 2)))) {
            if (buffer.size() < UpdateDataFrame::HeaderSize)
                return;
            const int length = static_cast<unsigned char>(buffer.at(3));
            // Length 0 marks the end frame, which has a size of its own. Otherwise a check byte
            // follows the payload: length 16 makes HeaderSize + 17 bytes.
            const int size =
                length == 0 ? UpdateEndFrame::Size : UpdateDataFrame::HeaderSize + length + 1;
            if (buffer.size() < size)
                return;
            const QByteArray frame = buffer.left(size);
            buffer.remove(0, size);
            handleData(frame);
            continue;
        }
        // Line noise: resynchronise on the next byte.
        buffer.remove(0, 1);
    }
}

void SimUpdateMode::handleHandshake(const QByteArray &frame)
{
    const bool opening = frame == UpdateHandshakeFrame::opening();
    record(opening ? Kind::Opening : Kind::Confirming, 0, frame);
    if (opening) {
        // A new upload: forget whatever an earlier one left behind.
        inDataPhase = false;
        done = false;
        endByteOk = false;
        imageBytes.clear();
        expectedSeq = 1;
        lastAckedSeq = 0;
        lastCheck = 0;
        // The limit in silentAfter therefore counts afresh for each upload, while badChecksLeft
        // and extraContinuesLeft run on across uploads.
        acksSent = 0;
        answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ContinueStatus));
        return;
    }
    if (extraContinuesLeft > 0) {
        --extraContinuesLeft;
        answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ContinueStatus));
        return;
    }
    // Until this is set, handleData() logs data frames as BadFrame and gives no reply.
    inDataPhase = true;
    answer(UpdateHandshakeReply::build(UpdateHandshakeReply::ReadyStatus));
}

void SimUpdateMode::handleData(const QByteArray &frame)
{
    const int seq = static_cast<unsigned char>(frame.at(2));
    const int length = static_cast<unsigned char>(frame.at(3));
    const bool isEnd = length == 0;
    // The sum covers the frame's own check byte, so an intact data frame gives 0. The end frame is
    // exempt because its last byte is compared with lastCheck further down.
    const bool sumsToZero = UpdateDataFrame::checkByte(frame) == 0;
    if (!inDataPhase || (!isEnd && !sumsToZero)) {
        record(Kind::BadFrame, seq, frame);
        return;
    }
    record(isEnd ? Kind::End : Kind::Data, seq, frame);
    // The frame is in the log but is neither stored nor acknowledged, and repeats are ignored too.
    // With silentAfter at 3, three new frames are acknowledged and the fourth gets nothing; 0 is
    // silent from the first.
    if (silentAfter >= 0 && acksSent >= silentAfter)
        return;

    if (seq == expectedSeq && !done) {
        if (isEnd) {
            // The cast makes the subtraction wrap, so a lastCheck of 0 expects 0xFF. A mismatch is
            // only noted; the upload completes either way.
            endByteOk = static_cast<unsigned char>(frame.at(4)) ==
                        static_cast<unsigned char>(lastCheck - 1);
            done = true;
            if (!imagePath.isEmpty()) {
                QFile out(imagePath);
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    out.write(imageBytes);
            }
        } else {
            imageBytes.append(frame.mid(UpdateDataFrame::HeaderSize, length));
        }
        lastAckedSeq = seq;
        expectedSeq = UpdateDataFrame::nextSequence(seq);
        ++acksSent;
        // The acknowledgement is sent before imageComplete is emitted, so a slot that tears down
        // the line does not cut off an unsplit reply.
        acknowledge(seq, static_cast<unsigned char>(length));
        if (done)
            emit imageComplete();
        return;
    }
    // A repeat of the frame just taken: its acknowledgement was lost or judged wrong.
    if (seq == lastAckedSeq)
        acknowledge(seq, static_cast<unsigned char>(length));
}

void SimUpdateMode::acknowledge(int seq, unsigned char x)
{
    // lastCheck follows only correct check bytes, because the end frame is judged against it. With
    // badChecksLeft at 1, the first acknowledgement of a frame is off by one; when the PC repeats
    // the frame, the second is right and sets lastCheck.
    unsigned char check = UpdateDataAck::expectedCheck(seq, x);
    if (badChecksLeft > 0) {
        --badChecksLeft;
        check = static_cast<unsigned char>(check + 1);
    } else {
        lastCheck = check;
    }
    answer(UpdateDataAck::build(seq, x, check));
}

void SimUpdateMode::answer(const QByteArray &bytes)
{
    if (silent || !writer)
        return;
    if (!split || bytes.size() < 2) {
        writer(bytes);
        return;
    }
    // Integer halving puts the odd byte in the second piece: 5 bytes go as 2, then 3.
    const int half = bytes.size() / 2;
    writer(bytes.left(half));
    const QByteArray rest = bytes.mid(half);
    // The writer is tested again because it may have been cleared during the gap, and using this
    // object as the timer's context cancels the call if the object is destroyed.
    QTimer::singleShot(SplitGapMs, this, [this, rest] {
        if (writer)
            writer(rest);
    });
}

void SimUpdateMode::record(Kind kind, int seq, const QByteArray &bytes)
{
    // Handlers call this before changing state or replying, so a directly connected slot still
    // sees the upload as it was before the frame.
    log.append({kind, seq, bytes, clock.elapsed()});
    emit frameReceived(int(kind), seq);
}
