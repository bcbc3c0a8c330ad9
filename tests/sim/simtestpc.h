#pragma once

// A bare PC end for the simulated unit's tests: sends request frames over UDP and cuts what
// comes back into frames, keeping the datagrams as they arrived. Like the PC it acknowledges
// the unit's own requests with a non-zero sequence number, unless told not to.
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>
#include <functional>

inline QByteArray requestFrame(quint8 seq, const QByteArray &payload)
{
    QByteArray f = QByteArray::fromHex("AD2156");
    f.append(char(seq));
    f.append(char(payload.size() & 0xFF));
    f.append(char(payload.size() >> 8));
    f.append(payload);
    quint8 sum = 0;
    for (char c : payload)
        sum = quint8(sum + quint8(c));
    f.append(char(sum));
    return f;
}

inline QByteArray replyFrame(quint8 seq, const QByteArray &payload)
{
    QByteArray f = requestFrame(seq, payload);
    f.replace(0, 3, QByteArray::fromHex("FD32E2"));
    return payload.isEmpty() ? f.left(6) : f;
}

// Payload of a frame whose sum is right; empty for a bare acknowledgement or a broken frame.
inline QByteArray payloadOf(const QByteArray &frame)
{
    if (frame.size() <= 6)
        return QByteArray();
    const QByteArray p = frame.mid(6, frame.size() - 7);
    quint8 sum = 0;
    for (char c : p)
        sum = quint8(sum + quint8(c));
    return sum == quint8(frame.back()) ? p : QByteArray();
}

class SimTestPc
{
public:
    SimTestPc(const QHostAddress &unit, quint16 port) : unit_(unit), port_(port)
    {
        socket_.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    void send(quint8 seq, const QByteArray &payload) { sendRaw(requestFrame(seq, payload)); }
    void sendRaw(const QByteArray &bytes)
    {
        for (int from = 0; from < bytes.size(); from += 1000)
            socket_.writeDatagram(bytes.mid(from, 1000), unit_, port_);
    }

    // Waits until n frames have come (or ms passed); returns whether they did.
    bool waitFrames(int n, int ms = 10000)
    {
        return waitUntil([&] { return frames.size() >= n; }, ms);
    }
    // Takes in datagrams as they come until done() holds (true) or ms passed (false). Events
    // of this thread are not run meanwhile; ms only bounds a hang.
    bool waitUntil(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            pump();
            if (done())
                return true;
            if (t.elapsed() >= ms)
                return false;
            if (!socket_.hasPendingDatagrams())
                socket_.waitForReadyRead(int(qBound<qint64>(1, ms - t.elapsed(), 50)));
        }
    }
    // Takes in what has come so far, without waiting.
    void takeWaiting() { pump(); }
    // Waits until a datagram equal to this one has come (or ms passed); returns whether it did.
    bool waitDatagram(const QByteArray &datagram, int ms = 10000)
    {
        return waitUntil([&] { return datagrams.contains(datagram); }, ms);
    }
    // Waits until a frame equal to this one has come (or ms passed); returns its index, or -1.
    int waitFor(const QByteArray &frame, int ms = 10000)
    {
        waitUntil([&] { return frames.contains(frame); }, ms);
        return frames.indexOf(frame);
    }
    void clear()
    {
        pump();
        frames.clear();
        datagrams.clear();
        buffer_.clear();
    }
    // Frames other than meter blocks.
    QList<QByteArray> answers() const
    {
        QList<QByteArray> out;
        for (const QByteArray &f : frames)
            if (!f.startsWith(QByteArray::fromHex("AD21560022")))
                out.append(f);
        return out;
    }

    QList<QByteArray> datagrams;
    QList<QByteArray> frames;
    bool autoAck = true;

private:
    void pump()
    {
        while (socket_.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket_.receiveDatagram();
            datagrams.append(d.data());
            buffer_.append(d.data());
        }
        for (;;) {
            const int r = buffer_.indexOf(QByteArray::fromHex("FD32E2"));
            const int q = buffer_.indexOf(QByteArray::fromHex("AD2156"));
            const int at = r < 0 ? q : (q < 0 ? r : qMin(r, q));
            if (at < 0 || buffer_.size() - at < 6)
                return;
            const int n = quint8(buffer_[at + 4]) | (quint8(buffer_[at + 5]) << 8);
            const int size = (at == r && n == 0) ? 6 : n + 7;
            if (buffer_.size() - at < size)
                return;
            const QByteArray frame = buffer_.mid(at, size);
            frames.append(frame);
            buffer_.remove(0, at + size);
            if (autoAck && at == q && frame[3] != 0)
                sendRaw(QByteArray::fromHex("FD32E2") + frame[3]);
        }
    }

    QUdpSocket socket_;
    QHostAddress unit_;
    quint16 port_;
    QByteArray buffer_;
};
