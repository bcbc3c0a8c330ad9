#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// The hand's hold on a control between its press and its release: a fader's knob, a chart's
// point, a press that may end in a click. The release never reaches the control when
// something takes the mouse first: a modal box or window blocks the control's window (Qt
// drops the release), the window is deactivated, the control is hidden or disabled, a pop-up
// opens, or a press lands on another widget. While held, HandHold watches the application's
// events for these and then ends the hold and calls letGo, once: the control lets go as it
// would on a release, shows the model again and sends nothing for the release the user did
// not make. A control whose hold is only isHeld() needs no letGo.
class HandHold : public QObject
{
public:
    explicit HandHold(std::function<void()> letGo = {}, QObject *parent = nullptr);
    ~HandHold() override;

    // The hand took hold of control (at its press).
    void take(QWidget *control);
    // The control got its release: the hand let go itself. Nothing is called.
    void release();
    bool isHeld() const { return control_ != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takesTheMouse(QObject *watched, QEvent *event) const;

    std::function<void()> letGo_;
    QPointer<QWidget> control_;
};
