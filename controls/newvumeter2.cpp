/*
 * Configures the level meter base with two bar columns and draws one label below them at a point
 * size that can change at run time.
 */
#include "controls/newvumeter2.h"

namespace {
const LevelMeter::Column kColumns[] = {{17, 31, 30, 21, 44}, {50, 31, 30, 52, 79}};
} // namespace

NewVumeter2::NewVumeter2(QWidget *parent)
    : LevelMeter(parent, QColor(55, 55, 55), QStringLiteral("25"), 445)
{
    setColumns(kColumns, 2);
}

void NewVumeter2::setFont(int pointSize)
{
    if (pointSize == fontSize)
        return;
    fontSize = pointSize;
    restyle();
}

void NewVumeter2::drawFrame(QPainter &p)
{
    drawLabel(p, QRect(20, 465, 60, 70), fontSize);
}
