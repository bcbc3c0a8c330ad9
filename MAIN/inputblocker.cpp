/*
 * While active, an application-wide event filter swallows events whose type isInput lists and
 * whose receiver is the area or a widget within it.
 */
#include "MAIN/inputblocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: // a fader reports a move on a key's release too
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::Gesture:
        return true;
    // TouchEnd and TabletRelease land here too, so a touch or pen stroke begun before blocking can
    // still finish.
    default:
        return false;
    }
}

} // namespace

InputBlocker::InputBlocker(QWidget *area, QObject *parent) : QObject(parent), area_(area) {}

InputBlocker::~InputBlocker()
{
    setActive(false);
}

void InputBlocker::setActive(bool active)
{
    // Without an application object there is nothing to filter, so the flag stays unchanged.
    if (active == active_ || !QCoreApplication::instance())
        return;
    active_ = active;
    if (active)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    // The widget check makes the cast below valid; area_ turns null once its widget is deleted,
    // and then everything passes.
    if (!isInput(event->type()) || !watched->isWidgetType() || !area_)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // isAncestorOf is false for the area itself, hence the separate comparison.
    return widget == area_ || area_->isAncestorOf(widget);
}
