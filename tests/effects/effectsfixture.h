#pragma once
// Helpers of the effects editor tests: slider geometry for real mouse input, and the
// messages an editor emitted.

#include "share/messagectl.h"

#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

namespace fxtest {

// QSlider::initStyleOption is protected; its address is taken through an accessor class.
struct SliderOption : QSlider
{
    using QSlider::initStyleOption;
};

inline QRect handleRect(QSlider *s)
{
    QStyleOptionSlider opt;
    (s->*(&SliderOption::initStyleOption))(&opt);
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

// A point on the groove beside the handle: on the maximum side unless the handle is there.
inline QPoint besideHandle(QSlider *s)
{
    const QRect h = handleRect(s);
    const bool up = s->value() < s->maximum();
    return QPoint(up ? h.right() + 6 : h.left() - 6, h.center().y());
}

inline void clickBeside(QSlider *s)
{
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, besideHandle(s));
}

// A press on the handle, moves of dx in steps, release.
inline void drag(QSlider *s, int dx, int steps = 8)
{
    const QPoint from = handleRect(s).center();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx * i / steps, 0)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

inline void wheel(QWidget *w, int notches)
{
    const QPoint at = w->rect().center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

inline MessageCtl message(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<MessageCtl>();
}

// Answers every message box that opens (information, about, question) and keeps its text.
class BoxRecorder : public QObject
{
public:
    BoxRecorder()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible() && !seen.contains(box)) {
                    seen.append(box);
                    texts.append(box->text());
                    box->done(QMessageBox::Ok);
                }
            }
        });
        timer.start();
    }
    QStringList texts;

private:
    QTimer timer;
    QList<QPointer<QMessageBox>> seen;
};

} // namespace fxtest
