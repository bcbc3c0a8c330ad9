#include "controls/newvumeter1.h"

#include <QPainter>

NewVumeter1::NewVumeter1(QWidget *parent)
    : LevelMeter(parent, QColor(55, 55, 55), QStringLiteral("25"), 445)
{
}

void NewVumeter1::drawFrame(QPainter &p)
{
    drawBody(p, 3);
    drawLabel(p, QRect(20, 475, 60, 50), 38);
}

void NewVumeter1::drawBar(QPainter &p)
{
    static const Column column{17, 65, 65, 21, 79};
    drawSegmentedBars(p, &column, &leftValue, 1);
}
