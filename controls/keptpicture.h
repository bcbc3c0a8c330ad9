#pragma once

#include <QColor>
#include <QPen>
#include <QPixmap>
#include <QSize>

class QWidget;

// A picture a widget keeps of its own drawing (a chart's grid, a meter's body) so that a
// repaint only copies it. It is made at the device pixel ratio of the screen the widget is
// shown on, so that lines and texts land on the device's pixels and are not stretched; a
// painter on it works in the widget's logical pixels. A picture that no longer fits (another
// size, or the window moved to a screen of another scale) is made again before it is shown.
class KeptPicture
{
public:
    // Device pixels of a picture over a widget of that logical size at that ratio.
    static QSize deviceSize(const QSize &logical, qreal ratio);
    // A picture over a widget of that logical size at that ratio, filled; null for an empty
    // size.
    static QPixmap make(const QSize &logical, qreal ratio, const QColor &fill = Qt::transparent);
    // The same over the widget as it is shown now.
    static QPixmap make(const QWidget &widget, const QColor &fill = Qt::transparent);
    // Whether a kept picture is the one make() would give now: a null picture never fits.
    static bool fits(const QPixmap &kept, const QSize &logical, qreal ratio);
    static bool fits(const QPixmap &kept, const QWidget &widget);
    // A pen for lines drawn without antialiasing on whole pixels (a grid): a width of one
    // device pixel or more taken to the nearest whole number of them, so that lines of one
    // width stay of one width at 150 % instead of alternating between one and two pixels.
    static QPen crisp(QPen pen, qreal ratio);
};
