#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The unit's serial line: a pseudo-terminal pair in raw mode. The unit reads and writes the
// master side; the application opens the slave side by its path. The unit keeps a slave
// descriptor of its own open, so the line survives the application closing and re-opening
// its port (no hang-up on the master).
class SimPty : public QObject
{
    Q_OBJECT
public:
    explicit SimPty(QObject *parent = nullptr);
    ~SimPty() override;

    bool open(QString *error);
    void close();
    bool isOpen() const { return master_ >= 0; }
    QString path() const { return path_; }
    // Non-blocking; what the line cannot take now is kept and written when it can.
    void write(const QByteArray &bytes);
    // Reads what the application has written so far at once, without waiting for the event
    // loop to notice it.
    void readWaiting();

signals:
    void bytesRead(const QByteArray &bytes);

private:
    void readAll();
    void flush();

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QByteArray pending_;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
};
