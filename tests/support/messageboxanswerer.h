#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the message boxes a test brings up: every few milliseconds it looks for a visible
// QMessageBox, records its title and text, and presses the given button (the box's escape
// button when it has no such button). Works while the box runs its own event loop, so a test
// can drive code that shows a modal box:
//
//   MessageBoxAnswerer answerer(QMessageBox::Ok);
//   window.onSomething();                       // shows a box and returns once it is closed
//   QCOMPARE(answerer.seen().size(), 1);
//   QCOMPARE(answerer.seen().first().text, QString("复制成功"));
class MessageBoxAnswerer : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
    };

    explicit MessageBoxAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok,
                                QObject *parent = nullptr);

    void setButton(QMessageBox::StandardButton button) { button_ = button; }
    // Called with each box while it is still open, after it was recorded and before it is
    // answered: for a test that looks at what happens (or must not) while the box waits.
    void setOnShown(std::function<void(QMessageBox *)> onShown) { onShown_ = std::move(onShown); }
    const QList<Seen> &seen() const { return seen_; }
    // The texts of the boxes seen, in order.
    QStringList texts() const
    {
        QStringList t;
        for (const Seen &s : seen_)
            t << s.text;
        return t;
    }
    void clear() { seen_.clear(); }

private:
    void poll();

    QMessageBox::StandardButton button_;
    QList<Seen> seen_;
    std::function<void(QMessageBox *)> onShown_;
    QTimer timer_;
};
