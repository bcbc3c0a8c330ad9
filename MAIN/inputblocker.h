#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the user's input away from the widgets under an overlay: while active, keyboard,
// mouse, wheel and context-menu events for the area or any widget inside it are dropped, so
// that no view takes an edit the window is not ready for (the keyboard reaches a focused
// view under an overlay that only covers it). Mouse releases still pass, so that no control
// is left held down by a press made before. Windows of their own (boxes, pop-ups) are not
// inside the area.
class InputBlocker : public QObject
{
public:
    explicit InputBlocker(QWidget *area, QObject *parent = nullptr);
    ~InputBlocker() override;

    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> area_;
    bool active_ = false;
};
