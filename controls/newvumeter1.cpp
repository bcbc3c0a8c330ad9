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

namespace {
const LevelMeter::Column kColumn{17, 65, 65, 21, 79};
} // namespace

void NewVumeter1::drawBarBack(QPainter &p)
{
    drawSegmentBars(p, &kColumn, 1);
}

void NewVumeter1::drawLevel(QPainter &p)
{
    drawSegmentMasks(p, &kColumn, &leftValue, 1);
}

void NewVumeter1::drawBarFront(QPainter &p)
{
    drawSegmentLines(p, &kColumn, 1);
}
