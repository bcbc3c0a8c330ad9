#pragma once

#include "communication/senditem.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;
class QUdpSocket;

namespace communication {

// The link to the units, serial line and UDP port 8080, in a thread of its own. One frame of
// the PC is in flight at a time; it is re-sent every 500 ms, five times, then given up.
class CommunicationExecute : public QObject
{
    Q_OBJECT
public:
    static CommunicationExecute *getInstance();
    // The instance if getInstance made it already, else null; from any thread.
    static CommunicationExecute *createdInstance();

    explicit CommunicationExecute(QObject *parent = nullptr);
    ~CommunicationExecute() override;

    static constexpr quint16 kUdpPort = 8080;
    static constexpr int kResendMs = 500;
    static constexpr int kMaxResends = 5;
    static constexpr int kMaxDatagram = 1000;

    // Link-thread operations.
    void writeData(const QString &address, const QByteArray &data);
    void startWrite(const QString &address, const QByteArray &data);
    static SendItem takeNextItem();
    static QByteArray makeAck(quint8 seq);
    static QString ipv4String(const QHostAddress &address);
    void parseData(const QString &address, const QByteArray &bytes);
    QStringList groupAddresses(const QString &group) const;
    QString currentPortName() const;
    // True while a frame is in flight, or frames wait in the queue and a transport exists to
    // send them on.
    bool isSending() const;
    // The network socket bound (now, if it was not), with its status either way:
    // "SOCKET_INIT_DONE", or "SOCKET_INIT_ERROR" when the port is taken.
    void ensureNetwork();
    // Writes frame to address at once, beside the queue and the frame in flight: it is never
    // re-sent and its answer settles nothing.
    void sendOnce(const QString &address, const QByteArray &frame);

signals:
    void sigReadyRead(const QString &address, const QByteArray &payload);
    void sigCheck(const QByteArray &data);
    void CommunicationCheckout(int code);
    void sigDeviceStatus(const QString &status);
    void sigWriteTimeout(const QString &address, const QByteArray &frame);
    void InitStatus(int status);
    void addToIpList(const QHostAddress &address);
    void tip();
    void closeNetFind();
    void deleteAddress(const QList<QHostAddress> &addresses);
    // A unit answered a frame of ours (with a payload or a bare acknowledgement).
    void sigAnswered(const QString &address);

public slots:
    void onUpdateWrite();
    void Close();
    void readData();
    void reWrite();
    void SerialError(QSerialPort::SerialPortError error);
    void onDeviceInit();
    void onDeviceInit(const QString &port, int baud);
    void onAadNetworkGroup(const QString &group, const QString &address);
    // Forgets every frame queued for address, and gives up the frame in flight if it is for
    // address (no sigWriteTimeout for it); the next frame for another address goes at once.
    void dropQueued(const QString &address);

private:
    void takeNextFrame();
    void startItem(const SendItem &item);
    // The address text an answer to the frame in flight must arrive under.
    QString replySource(const QString &address) const;
    bool settles(const QString &address, const QByteArray &header) const;

    QHash<QString, QStringList> networkGroups;
    QByteArray pendingAck;
    QByteArray pendingData;
    QString pendingAddress;
    QString pendingSource;
    int resendCount = 0;
    QSerialPort *serialPort = nullptr;
    QUdpSocket *udpSocket = nullptr;
    QTimer *resendTimer = nullptr;
    QByteArray requestMarker;
    QByteArray replyMarker;
    QHash<QString, QByteArray> receiveBuffers;
    // Network units the link has sent to; datagrams from anyone else are dropped unread.
    QSet<QString> contactedHosts;
    QString portName;
};

} // namespace communication
