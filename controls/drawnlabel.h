#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

// A text a widget draws itself (a chart's axis label, a fader's scale label), as
// QPainter::drawText(box, flags, text) places it in font; the widget keeps where it drew each,
// so that the labels can be measured against each other and against the widget.
struct DrawnLabel
{
    QString text;
    QRectF box;
    int flags = 0;
    QFont font;
};
