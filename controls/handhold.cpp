/*
 * Works through an application-wide event filter, installed by take and removed by release. Each
 * event is tested against the held control; a match ends the hold and runs the callback, and the
 * event still goes on to its receiver.
 */
#include "controls/handhold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

HandHold::HandHold(std::function<void()> letGo, QObject *parent)
    : QObject(parent), letGo_(std::move(letGo))
{
}

HandHold::~HandHold()
{
    release();
}

void HandHold::take(QWidget *control)
{
    control_ = control;
    // Watched only while held: most of the time nothing is.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void HandHold::release()
{
    control_ = nullptr;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool HandHold::eventFilter(QObject *watched, QEvent *event)
{
    if (control_ && takesTheMouse(watched, event)) {
        // Ending the hold first keeps events raised inside the callback, such as a Hide, from
        // calling it again.
        release();
        if (letGo_)
            letGo_();
    }
    return false;
}

bool HandHold::takesTheMouse(QObject *watched, QEvent *event) const
{
    // The application's filter also sees events of objects that are no widgets, for which the cast
    // below would be wrong.
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowDeactivate:
        return widget == control_->window();
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        return widget == control_;
    case QEvent::EnabledChange:
        // This event comes for enabling too, so the control's state tells which way it went.
        return widget == control_ && !control_->isEnabled();
    case QEvent::Show:
        return widget->windowType() == Qt::Popup;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press on the control, or passed on to a widget around it, is the hand's own.
        return widget != control_ && !widget->isAncestorOf(control_) &&
               !control_->isAncestorOf(widget);
    default:
        return false;
    }
}
