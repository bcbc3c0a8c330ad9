/*
 * Gives the base meter one column, so only the left level shows.
 */
#include "controls/newvumeter1.h"

namespace {
const LevelMeter::Column kColumn{17, 65, 65, 21, 79};
} // namespace

NewVumeter1::NewVumeter1(QWidget *parent)
    : LevelMeter(parent, QColor(55, 55, 55), QStringLiteral("25"), 445)
{
    // The base keeps the pointer: the column must outlive the meter.
    setColumns(&kColumn, 1);
}

void NewVumeter1::drawFrame(QPainter &p)
{
    drawLabel(p, QRect(20, 475, 60, 50), 38);
}
