#include "communication/updatethread.h"

#include "communication/serialline.h"
#include "communication/updateprotocol.h"
#include "share/safefile.h"

#include <QDebug>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QPointer>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUpdate, "tq.update", QtInfoMsg)

UpdateThread::UpdateThread(QObject *parent) : QObject(parent)
{
    // The caller may hand in its dialog, but an object with a parent cannot change threads.
    setParent(nullptr);
    workerThread = new QThread;
    moveToThread(workerThread);
    rewriteTimer = new QTimer;
    rewriteTimer->moveToThread(workerThread);
    rewriteTimer->setSingleShot(true);
    rewriteTimer->setTimerType(Qt::PreciseTimer);
    connect(rewriteTimer, &QTimer::timeout, this, &UpdateThread::onRewrite);
    readyPauseTimer = new QTimer;
    readyPauseTimer->moveToThread(workerThread);
    readyPauseTimer->setSingleShot(true);
    readyPauseTimer->setTimerType(Qt::PreciseTimer);
    connect(readyPauseTimer, &QTimer::timeout, this, &UpdateThread::startData);
    connect(workerThread, &QThread::finished, workerThread, &QObject::deleteLater);
    workerThread->start(QThread::InheritPriority);
}

UpdateThread::~UpdateThread()
{
    closeSerial();
    delete rewriteTimer;
    delete readyPauseTimer;
    workerThread->quit();
}

void UpdateThread::setTimings(int repeatIntervalMs, int readyPauseMs)
{
    repeatIntervalMs_ = repeatIntervalMs > 0 ? repeatIntervalMs : RepeatIntervalMs;
    readyPauseMs_ = readyPauseMs >= 0 ? readyPauseMs : ReadyPauseMs;
}

bool UpdateThread::isSendableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 && info.size() <= MaxFileSize;
}

void UpdateThread::init(const QString &fileName, const QString &portName, int baud)
{
    // A new start begins afresh whatever the state, with a port of its own: the last one may
    // hold a line that is gone. The last one is closed first: while it holds the device (its
    // lock), the same device does not open again.
    closeSerial();
    frameSeq = 0;
    if (!openSerial(portName, baud)) {
        if (portName.isEmpty()) {
            emit error(UpdateNoResponse); // no adapter was ever found
            return;
        }
        const SerialLine::Refusal refused = SerialLine::refusal(*serialPort, portName);
        closeSerial();
        emit portRefused(portName, refused.reason, refused.permission);
        return;
    }

    // Read only: a write-protected firmware file must upload too. The file may have changed
    // since the dialog looked at it, so it is judged again on what is read.
    remaining.clear();
    totalSize = 0;
    const SafeFile::ReadResult file = SafeFile::readRegular(fileName, MaxFileSize);
    if (file.ok && !file.tooLong)
        remaining = file.bytes;
    if (remaining.isEmpty()) {
        // Nothing to send but the end frame, and no base for a percentage.
        closeSerial();
        emit error(UpdateHeaderError);
        return;
    }
    totalSize = remaining.size();

    lastFrame = UpdateHandshakeFrame::opening();
    send(lastFrame);
}

void UpdateThread::closeSerial()
{
    // Closed at once: the dialog and a new start ask from outside any signal of a port. So
    // are the ports let go before, inside their own signals, whose deletion has not come yet.
    releasePort();
    for (const QPointer<QSerialPort> &released : qAsConst(releasedPorts_))
        delete released.data();
    releasedPorts_.clear();
}

void UpdateThread::onRewrite()
{
    sendAgain();
}

void UpdateThread::onReadData()
{
    if (!serialPort)
        return;
    QByteArray bytes = serialPort->readAll();
    while (serialPort->bytesAvailable() > 0)
        bytes += serialPort->readAll();
    if (retryCount == 0 || readyPauseTimer->isActive()) {
        pending.clear();
        return;
    }
    // A serial read may end anywhere inside an answer, so the pieces are gathered
    // until the answer can be judged.
    pending += bytes;
    judge();
}

void UpdateThread::onSerialError(QSerialPort::SerialPortError code)
{
    // Errors while opening are reported by init as a silent unit.
    if (code == QSerialPort::NoError || !serialPort || !serialPort->isOpen())
        return;
    qCDebug(lcUpdate) << "UpdateThread::onSerialError"
                      << QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(code);
    // An open port only reports errors when the line is gone (a read or write failed, the
    // adapter was pulled); repeating on it would raise the same error again and again, and
    // a port left open on it would be reported readable without end. Only an upload that
    // was under way is told of it.
    const bool uploading = retryCount != 0 || readyPauseTimer->isActive();
    releasePort();
    if (uploading)
        emit error(UpdateDeviceError);
}

bool UpdateThread::openSerial(const QString &portName, int baud)
{
    serialPort = new QSerialPort;
    connect(serialPort, &QSerialPort::readyRead, this, &UpdateThread::onReadData);
    connect(serialPort, &QSerialPort::errorOccurred, this, &UpdateThread::onSerialError);
    return SerialLine::open(*serialPort, portName, baud);
}

void UpdateThread::releasePort()
{
    rewriteTimer->stop();
    readyPauseTimer->stop();
    retryCount = 0;
    pending.clear();
    if (!serialPort)
        return;
    // Unhooked at once, so that nothing the port raises reaches the worker any more; closed
    // (by its deletion) once its own signal, if this runs inside one, has returned.
    QSerialPort *port = serialPort;
    serialPort = nullptr;
    port->disconnect(this);
    port->deleteLater();
    releasedPorts_.append(port);
}

QByteArray UpdateThread::buildDataFrame(const QByteArray &remainingBytes, int seq,
                                        unsigned char endByte)
{
    chunkSize = qMin(int(remainingBytes.size()), UpdateDataFrame::MaxChunk);
    if (chunkSize == 0)
        return UpdateEndFrame::build(seq, endByte);
    return UpdateDataFrame::build(remainingBytes, seq);
}

int UpdateThread::progressPercent(qint64 remainingSize) const
{
    if (totalSize <= 0)
        return 0;
    return int((totalSize - remainingSize) * 100 / totalSize);
}

void UpdateThread::judge()
{
    if (frameSeq == 0) {
        switch (UpdateHandshakeReply::judge(pending)) {
        case UpdateAnswer::Incomplete:
            return;
        case UpdateAnswer::Continue:
            pending.clear();
            if (lastFrame == UpdateHandshakeFrame::confirming()) {
                sendAgain();
            } else {
                lastFrame = UpdateHandshakeFrame::confirming();
                send(lastFrame);
            }
            return;
        case UpdateAnswer::Ready:
            // The unit is given a moment before the first data frame; the thread stays free
            // meanwhile, so a close or a new start is taken at once.
            rewriteTimer->stop();
            pending.clear();
            readyPauseTimer->start(readyPauseMs_);
            return;
        default:
            break;
        }
    } else {
        switch (UpdateDataAck::judge(pending, frameSeq)) {
        case UpdateAnswer::Incomplete:
            return;
        case UpdateAnswer::BadCheck:
            // Left to the timer: the frame goes again when it expires.
            pending.clear();
            return;
        case UpdateAnswer::Accepted: {
            const auto check = static_cast<unsigned char>(pending.at(4));
            pending.clear();
            emit progress(progressPercent(remaining.size()));
            if (remaining.isEmpty()) {
                // The end frame is acknowledged: the upload is complete.
                rewriteTimer->stop();
                retryCount = 0;
                return;
            }
            remaining.remove(0, chunkSize);
            frameSeq = UpdateDataFrame::nextSequence(frameSeq);
            lastFrame = buildDataFrame(remaining, frameSeq, static_cast<unsigned char>(check - 1));
            send(lastFrame);
            return;
        }
        default:
            break;
        }
    }
    // Any other answer: the frame goes again at once.
    pending.clear();
    sendAgain();
}

void UpdateThread::startData()
{
    if (!serialPort)
        return;
    // Whatever the unit said before it saw the first data frame cannot acknowledge it.
    pending.clear();
    serialPort->clear(QSerialPort::Input);
    frameSeq = 1;
    lastFrame = buildDataFrame(remaining, frameSeq, 0);
    send(lastFrame);
}

void UpdateThread::send(const QByteArray &frame)
{
    retryCount = 1;
    write(frame);
}

void UpdateThread::write(const QByteArray &frame)
{
    // Started first: a line error raised by the write stops it for good.
    rewriteTimer->start(repeatIntervalMs_);
    serialPort->write(frame);
    // On the line now rather than at the port's next turn of the event loop, so that the
    // repetition period counts from when the frame really left.
    serialPort->flush();
}

void UpdateThread::sendAgain()
{
    if (!serialPort)
        return;
    if (retryCount >= MaxSends) {
        giveUp();
        return;
    }
    ++retryCount;
    write(lastFrame);
}

void UpdateThread::giveUp()
{
    // The port is given back: the user may pull the adapter or start anew, and a new start
    // opens it again.
    releasePort();
    emit error(UpdateNoResponse);
}
