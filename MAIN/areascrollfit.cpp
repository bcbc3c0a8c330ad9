#include "MAIN/areascrollfit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QScrollBar>

AreaScrollFit::AreaScrollFit(QMdiArea *area) : QObject(area), area_(area), view_(area->viewport())
{
    view_->installEventFilter(this);
}

void AreaScrollFit::watch(QMdiSubWindow *sub)
{
    sub->installEventFilter(this); // installed again, it is still there once
}

bool AreaScrollFit::eventFilter(QObject *watched, QEvent *event)
{
    // The view's own resize comes before the area sets its bars for it. The view is known
    // from the start: it has events still while the area is taken down.
    if (watched == view_) {
        if (event->type() == QEvent::Resize)
            fitDecorations();
    } else if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        refit();
    }
    return QObject::eventFilter(watched, event);
}

void AreaScrollFit::refit()
{
    // Where the area neither scrolls nor needs to, nothing changes.
    const QWidget *view = area_->viewport();
    if (view->rect().contains(view->childrenRect()) && area_->verticalScrollBar()->maximum() <= 0 &&
        area_->horizontalScrollBar()->maximum() <= 0)
        return;
    // A new policy is what makes the area set its bars again, whatever they were.
    const Qt::ScrollBarPolicy policy = area_->verticalScrollBarPolicy();
    area_->setVerticalScrollBarPolicy(policy == Qt::ScrollBarAlwaysOn ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOn);
    area_->setVerticalScrollBarPolicy(policy);
}

void AreaScrollFit::fitDecorations()
{
    // A style's shadow follows its sub-window's moves and resizes, cut to the view as it was
    // then. The page is resized as the area is, before the area lays out a view of the new
    // size: left cut to the old, taller or wider view, the shadow made the area scroll where
    // the page fits (the page slid under the menu bar). A move in place has it fitted to
    // the view as it is now. A hidden sub-window's shadow stays hidden.
    for (QMdiSubWindow *sub : area_->subWindowList()) {
        if (!sub->isVisible())
            continue;
        QMoveEvent inPlace(sub->pos(), sub->pos());
        QCoreApplication::sendEvent(sub, &inPlace);
    }
}
