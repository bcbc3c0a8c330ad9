#pragma once

#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "linkframes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QObject>
#include <QUdpSocket>
#include <QtTest>

#include <functional>

// The process-wide link and queue, wired as the main window wires them, with every signal
// recorded in the test thread.
class LinkHarness : public QObject
{
public:
    struct Payload
    {
        QString address;
        QByteArray payload;
    };
    struct Timeout
    {
        QString address;
        QByteArray frame;
        qint64 at;     // harness clock, ms
        qint64 wallMs; // wall clock, ms since the epoch, to compare with kernel timestamps
        QList<QByteArray> dropped; // frames queued for the address, dropped with it
    };

    LinkHarness()
    {
        link = communication::CommunicationExecute::getInstance();
        queue = VrSendDatahandle::getInstance();
        connect(queue, &VrSendDatahandle::sigUpdateWrite, link,
                &communication::CommunicationExecute::onUpdateWrite);
        connect(link, &communication::CommunicationExecute::sigReadyRead, this,
                [this](const QString &a, const QByteArray &p) {
                    payloads.append({a, p});
                });
        connect(link, &communication::CommunicationExecute::sigDeviceStatus, this,
                [this](const QString &s) { statuses.append(s); });
        // Stamped in the link thread when emitted, so a busy test thread cannot skew it.
        connect(
            link, &communication::CommunicationExecute::sigWriteTimeout, link,
            [this](const QString &a, const QByteArray &f) {
                Timeout t{a, f, clock.elapsed(), QDateTime::currentMSecsSinceEpoch(), {}};
                QMutexLocker lock(&sendQueueMutex);
                for (const SendItem &item : sendQueue)
                    if (item.address == a)
                        t.dropped.append(item.data);
                QMetaObject::invokeMethod(this, [this, t] { timeouts.append(t); });
            },
            Qt::DirectConnection);
        clock.start();
    }

    // Runs f in the link thread and waits for it.
    void inLink(const std::function<void()> &f)
    {
        QMetaObject::invokeMethod(link, f, Qt::BlockingQueuedConnection);
    }

    // A frame as the main window hands it over; returns the whole frame.
    QByteArray send(const QString &address, const QByteArray &payload)
    {
        const quint8 s = nextSeq();
        const ComData data = linkframes::comData(s, payload);
        QMetaObject::invokeMethod(queue,
                                  [this, address, data] { queue->onDisposeData(address, data); });
        return data.data;
    }
    quint8 nextSeq()
    {
        seq = seq >= 200 ? 1 : quint8(seq + 1);
        return seq;
    }
    quint8 lastSeq() const { return seq; }

    void reset()
    {
        inLink([this] { link->Close(); });
        // Let queued sends from the queue thread land before clearing the records.
        QMetaObject::invokeMethod(
            queue, [] {}, Qt::BlockingQueuedConnection);
        inLink([] {});
        payloads.clear();
        statuses.clear();
        timeouts.clear();
    }

    communication::CommunicationExecute *link = nullptr;
    VrSendDatahandle *queue = nullptr;
    QList<Payload> payloads;
    QStringList statuses;
    QList<Timeout> timeouts;
    QElapsedTimer clock;
    quint8 seq = 0;
};

// A plain UDP socket standing in for a unit at one loopback address, port 8080.
class UdpPeer : public QObject
{
public:
    struct Datagram
    {
        QByteArray data;
        qint64 at;
    };

    UdpPeer(const QString &address, QElapsedTimer &clock) : host(address), clock(clock)
    {
        const bool bound = socket.bind(host, 8080, QAbstractSocket::ShareAddress);
        if (!bound)
            qWarning() << "peer bind failed" << address << socket.errorString();
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                received.append({d.data(), this->clock.elapsed()});
                if (onDatagram)
                    onDatagram(d.data());
            }
        });
    }
    bool isBound() const { return socket.state() == QAbstractSocket::BoundState; }
    void send(const QByteArray &bytes)
    {
        socket.writeDatagram(bytes, QHostAddress::LocalHost, 8080);
    }
    // The datagrams received, a resend of the datagram before it counted once.
    QList<QByteArray> distinct() const
    {
        QList<QByteArray> out;
        for (const Datagram &d : received)
            if (out.isEmpty() || out.last() != d.data)
                out.append(d.data);
        return out;
    }

    QHostAddress host;
    QElapsedTimer &clock;
    QUdpSocket socket;
    QList<Datagram> received;
    std::function<void(const QByteArray &)> onDatagram;
};
