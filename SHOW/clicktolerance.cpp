#include "SHOW/clicktolerance.h"

#include <QCursor>
#include <QRect>

void ClickTolerance::press()
{
    pressPos = QCursor::pos();
}

bool ClickTolerance::releaseIsClick() const
{
    const QRect box(QPoint(pressPos.x() - 4, pressPos.y() - 4),
                    QPoint(pressPos.x() + 5, pressPos.y() + 5));
    return box.contains(QCursor::pos());
}
