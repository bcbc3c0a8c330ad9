#pragma once

#include "communication/senditem.h"
#include "share/comdata.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

// Shared by the send-queue thread (producer) and the link thread (consumer).
// Both lists always have the same length and order; every access holds sendQueueMutex.
extern QList<SendItem> sendQueue;
extern QList<QByteArray> sendQueueKeys;
extern QMutex sendQueueMutex;

// The send queue: keeps at most one waiting frame per parameter, so that edits made while
// the link waits for an answer collapse onto the latest value instead of piling up.
class VrSendDatahandle : public QObject
{
    Q_OBJECT
public:
    static VrSendDatahandle *getInstance();
    // The instance if getInstance made it already, else null; from any thread.
    static VrSendDatahandle *createdInstance();

    explicit VrSendDatahandle(QObject *parent = nullptr);

    // The bytes that name the parameter a frame sets: the command byte and its whole
    // addressing (kind, index, sub-code, band or destination), never the value.
    // Frames that change no parameter (queries, link on/off) never coalesce; their key starts
    // with a 00 byte and matches nothing.
    // Empty for frames that change many parameters at once (resets, recalls, copies, block
    // uploads), for stores (they take the values the unit holds when they arrive) and for
    // malformed frames: those never coalesce, and no later frame coalesces across them.
    static QByteArray parameterKey(const QByteArray &frame);

    // Puts one frame into the queue (or in place of the waiting frame for the same
    // parameter). Returns false and leaves the queue alone for a frame of 6 bytes or fewer
    // or an empty address. The caller holds sendQueueMutex.
    static bool enqueueLocked(const QString &address, const ComData &data);

signals:
    void sigUpdateWrite();

public slots:
    void onDisposeData(const QString &address, const ComData &data);
};
