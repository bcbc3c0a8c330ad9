#include "controls/ddoublespinbox.h"

#include <QKeyEvent>
#include <QWheelEvent>

DDoubleSpinBox::DDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {}

void DDoubleSpinBox::stepBy(int steps)
{
    QAbstractSpinBox::stepBy(steps);
    emit editingFinished();
}

void DDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    // Left to the parent, so that a scrolling editor still scrolls over the box.
    event->ignore();
}

void DDoubleSpinBox::keyPressEvent(QKeyEvent *event)
{
    enterPressed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QAbstractSpinBox::keyPressEvent(event);
}
