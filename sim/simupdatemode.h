#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class SimPty;

// The unit's firmware update mode at byte level: answers the handshake, acknowledges data
// frames, gathers the image and writes it to a file. Fault switches make it acknowledge
// with wrong check bytes, fall silent, or split every answer into two writes.
//
// It either sits behind another serial handler (feed() every incoming chunk, answers go to
// the writer) or owns a pseudo-terminal pair of its own (openPty()).
class SimUpdateMode : public QObject
{
    Q_OBJECT
public:
    enum class Kind
    {
        Opening,
        Confirming,
        Data,
        End,
        BadFrame
    };
    struct Received
    {
        Kind kind;
        int seq;          // data and end frames; 0 otherwise
        QByteArray bytes; // the whole frame as it came
        qint64 atMs;      // arrival, ms since construction
    };
    using Writer = std::function<void(const QByteArray &)>;

    explicit SimUpdateMode(QObject *parent = nullptr);
    ~SimUpdateMode() override;

    bool openPty();
    QString slavePath() const;
    void closePty();

    void setWriter(Writer writer);
    void feed(const QByteArray &chunk);
    // Takes in what the PC has written to the pseudo-terminal so far, at once.
    void readWaiting();
    // Writes bytes to the PC as they are, whatever the fault switches say: what the update
    // mode never says of its own accord.
    void say(const QByteArray &bytes);

    void setImageFile(const QString &path);
    // The next n acknowledgements carry a wrong check byte.
    void setBadCheckCount(int n);
    // Answers nothing at all.
    void setSilent(bool on);
    // Acknowledges n data frames, then answers no data frame; -1 never falls silent.
    void setSilentAfterFrames(int n);
    // Writes every answer in two pieces, a short while apart.
    void setSplitAnswers(bool on);
    // Answers the confirming request n more times with the continue status before ready.
    void setExtraContinues(int n);

    QList<Received> received() const;
    QList<int> dataSequences() const;
    QByteArray image() const;
    bool complete() const;
    // The end frame carried the last acknowledgement's check byte minus 1.
    bool endByteMatched() const;
    // The clock of Received::atMs.
    qint64 elapsedMs() const;

    static constexpr int SplitGapMs = 30;

signals:
    void frameReceived(int kind, int seq);
    void imageComplete();

private:
    void parse();
    void handleHandshake(const QByteArray &frame);
    void handleData(const QByteArray &frame);
    void acknowledge(int seq, unsigned char x);
    void answer(const QByteArray &bytes);
    void record(Kind kind, int seq, const QByteArray &bytes);

    Writer writer;
    SimPty *pty = nullptr;
    QElapsedTimer clock;

    QByteArray buffer;
    QList<Received> log;
    QByteArray imageBytes;
    QString imagePath;
    bool inDataPhase = false;
    bool done = false;
    bool endByteOk = false;
    int expectedSeq = 1;
    int lastAckedSeq = 0;
    unsigned char lastCheck = 0;
    int acksSent = 0;

    int badChecksLeft = 0;
    bool silent = false;
    int silentAfter = -1;
    bool split = false;
    int extraContinuesLeft = 0;
};
