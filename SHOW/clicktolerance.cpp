/*
 * Turns a press and its release into a click decision: the hold is read, then ended, then the
 * cursor's travel is measured.
 */
#include "SHOW/clicktolerance.h"

#include <QCursor>
#include <QRect>

void ClickTolerance::press(QWidget *widget)
{
    pressPos = QCursor::pos();
    hold_.take(widget);
}

bool ClickTolerance::releaseIsClick()
{
    const bool held = hold_.isHeld();
    hold_.release();
    // A QRect built from two points includes both corners, so a press at x = 100 accepts 96 to
    // 105.
    const QRect box(QPoint(pressPos.x() - 4, pressPos.y() - 4),
                    QPoint(pressPos.x() + 5, pressPos.y() + 5));
    return held && box.contains(QCursor::pos());
}
