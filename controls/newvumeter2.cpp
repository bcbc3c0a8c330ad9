#include "controls/newvumeter2.h"

#include <QPainter>

NewVumeter2::NewVumeter2(QWidget *parent)
    : LevelMeter(parent, QColor(55, 55, 55), QStringLiteral("25"), 445)
{
}

void NewVumeter2::setFont(int pointSize)
{
    fontSize = pointSize;
    update();
}

void NewVumeter2::drawFrame(QPainter &p)
{
    drawBody(p, 3);
    drawLabel(p, QRect(20, 465, 60, 70), fontSize);
}

void NewVumeter2::drawBar(QPainter &p)
{
    static const Column columns[] = {{17, 31, 30, 21, 44}, {50, 31, 30, 52, 79}};
    const double levels[] = {leftValue, rightValue};
    drawSegmentedBars(p, columns, levels, 2);
}
