#include "controls/vumeter2.h"

#include <QPainter>

namespace {
constexpr int BarHeight = 520;
} // namespace

Vumeter2::Vumeter2(QWidget *parent)
    : LevelMeter(parent, QColor(60, 60, 60), QStringLiteral("Text"), BarHeight)
{
}

int Vumeter2::bodyRadius() const
{
    return 5;
}

void Vumeter2::drawBarBack(QPainter &p)
{
    p.setBrush(barBrush(BarHeight));
    p.drawRoundedRect(QRect(20, 10, 60, BarHeight), 5, 5, Qt::RelativeSize);
}

void Vumeter2::drawLevel(QPainter &p)
{
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(20, 10, 60, BarHeight - fill(leftValue)), 5, 5, Qt::RelativeSize);
}

// The mask's corners are rounded by a share of its height: a new level reshapes all of it.
QRectF Vumeter2::levelChange(int side, double, double) const
{
    return side == 0 ? QRectF(19.5, 9.5, 61, BarHeight + 1) : QRectF();
}
