#include "MAIN/areascrollfit.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

AreaScrollFit::AreaScrollFit(QMdiArea *area) : QObject(area), area_(area) {}

void AreaScrollFit::watch(QMdiSubWindow *sub)
{
    sub->installEventFilter(this); // installed again, it is still there once
}

bool AreaScrollFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        refit();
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
