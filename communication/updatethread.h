#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

#include <atomic>

class QThread;
class QTimer;

// Uploads a firmware file to the unit over its serial line, in a thread of its own with a
// port of its own. Entry phase: handshake requests until the unit is ready; data phase:
// numbered frames of up to 128 bytes, each acknowledged, then the end frame. Every send is
// repeated after 300 ms without an accepted answer; after 10 sends the unit counts as silent.
class UpdateThread : public QObject
{
    Q_OBJECT
public:
    explicit UpdateThread(QObject *parent = nullptr);
    // Closes the port and ends the worker's thread. Must run in the worker's thread,
    // so delete the worker with deleteLater.
    ~UpdateThread() override;

    static constexpr int RepeatIntervalMs = 300;
    static constexpr int MaxSends = 10;
    static constexpr int ReadyPauseMs = 1000;
    // The percentage is (bytes acknowledged) x 100 in 32 bits: no larger file can be sent.
    static constexpr qint64 MaxFileSize = 21474836;

    // Whether path names a file the worker can send: a regular file, not empty, at most
    // MaxFileSize bytes. Asks the file system only, so a pipe or a device never blocks it.
    static bool isSendableFile(const QString &path);

    // The period of the repetitions and the pause the unit is given before the first data
    // frame: RepeatIntervalMs and ReadyPauseMs unless a test or a benchmark changes them.
    // From any thread; each timer started afterwards takes the new value.
    void setTimings(int repeatIntervalMs, int readyPauseMs);

signals:
    void progress(int percent);
    void error(int code);
    // The port named could not be opened, and why (in place of error UpdateNoResponse, which
    // would say the unit did not answer while it was never reached).
    void portRefused(const QString &port, const QString &reason, bool permission);

public slots:
    void init(const QString &fileName, const QString &portName, int baud);
    void closeSerial();
    void onRewrite();
    void onReadData();
    void onSerialError(QSerialPort::SerialPortError code);

private:
    // A port of its own, opened (the last one was let go before).
    bool openSerial(const QString &portName, int baud);
    QByteArray buildDataFrame(const QByteArray &remainingBytes, int seq, unsigned char endByte);
    int progressPercent(qint64 remainingSize) const;
    void judge();
    void startData();
    void send(const QByteArray &frame);
    void write(const QByteArray &frame);
    void sendAgain();
    void giveUp();
    // Stops the upload and lets the port go; the next start opens one anew.
    void releasePort();

    qint64 totalSize = 0;
    int retryCount = 0;
    int frameSeq = 0;
    QThread *workerThread = nullptr;
    QByteArray remaining;
    QByteArray lastFrame;
    int chunkSize = 0;
    QSerialPort *serialPort = nullptr;
    // Ports let go and not deleted yet (their deletion waits for their own signal to return).
    QList<QPointer<QSerialPort>> releasedPorts_;
    QTimer *rewriteTimer = nullptr;
    // Runs while the unit gets ready for data; what it says meanwhile is not an answer.
    QTimer *readyPauseTimer = nullptr;
    // Bytes of an answer that has begun properly but is not yet whole.
    QByteArray pending;
    std::atomic<int> repeatIntervalMs_{RepeatIntervalMs};
    std::atomic<int> readyPauseMs_{ReadyPauseMs};
};
