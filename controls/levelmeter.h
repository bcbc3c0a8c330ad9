#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// Common part of the painted level meters: the value and range slots and the drawing scheme.
// Every drawing step works in a logical 100 x 540 window stretched over the widget, so a meter
// looks the same at any size.
//
// What does not move with the level (body, label, the lit bar, the segment lines) is drawn
// once per size and look into two pictures the meter keeps; a repaint lays the level's dark
// masks between them, which is all that changes 20 times a second.
class LevelMeter : public QWidget
{
    Q_OBJECT

public:
    // One bar of a segmented meter: bar rectangle x/width, mask width, segment line span.
    struct Column
    {
        int x;
        int width;
        int maskWidth;
        int lineFrom;
        int lineTo;
    };

    QSize sizeHint() const override { return QSize(100, 540); }
    QSize minimumSizeHint() const override { return QSize(10, 54); }

    double leftLevel() const { return leftValue; }
    double rightLevel() const { return rightValue; }
    double minLevel() const { return minValue; }
    double maxLevel() const { return maxValue; }
    QString labelText() const { return text; }

signals:
    void valueLChanged(double value);
    void valueRChanged(double value);

public slots:
    void setColorBg(const QColor &c);
    void setColorValue(const QColor &c);
    void setColorHigh(const QColor &c);
    void setColorLow(const QColor &c);
    void setValueDim(int pointSize);
    void setLeftValue(double v);
    void setRightValue(double v);
    void setMinValue(double v);
    void setMaxValue(double v);
    // Shows with the next repaint, which the next level update brings.
    void setText(const QString &label);

protected:
    // barHeight: logical height of the bar, which a full level fills.
    LevelMeter(QWidget *parent, const QColor &bg, const QString &label, int barHeight);

    void paintEvent(QPaintEvent *e) override;
    // Under the level, kept: the body and label, then (with a painter of its own) the bar as a
    // full level lights it.
    virtual void drawFrame(QPainter &p) = 0;
    virtual void drawBarBack(QPainter &p) = 0;
    // Every repaint: the dark masks over the part of the bar the levels leave unlit.
    virtual void drawLevel(QPainter &p) = 0;
    // Over the level, kept: the segment lines.
    virtual void drawBarFront(QPainter &) {}
    // The kept pictures are drawn again with the next repaint (after a change of look).
    void restyle();

    // Painter set up with the logical window and antialiasing.
    void beginPaint(QPainter &p);
    // Logical height of the bar's lit part for a level.
    double fill(double level) const;
    // Body with the side highlight; radius in per cent of the half sizes.
    void drawBody(QPainter &p, int radius) const;
    // Label at the bottom of the body.
    void drawLabel(QPainter &p, const QRect &r, int pointSize) const;
    // Top-red to bottom-green gradient over a bar of the given logical height.
    QBrush barBrush(int height) const;

    // The lit bars of the given columns, their masks for the given levels, the segment lines.
    void drawSegmentBars(QPainter &p, const Column *columns, int count) const;
    void drawSegmentMasks(QPainter &p, const Column *columns, const double *levels,
                          int count) const;
    void drawSegmentLines(QPainter &p, const Column *columns, int count) const;

    // Readout box with the level as a number; not part of the normal painting.
    void drawValueBox();

    double leftValue = 0;
    double rightValue = 0;
    double minValue = 0;
    double maxValue = 127;
    int valueDim = 15;
    QColor colorBg;
    QColor colorValue = Qt::white;
    QColor colorHigh = QColor(255, 0, 0);
    QColor colorMid = QColor(255, 180, 0);
    QColor colorLow = QColor(80, 255, 0);
    QColor labelColor = QColor(210, 210, 210);
    QString text;

private:
    double clamped(double v) const;
    void renderKept(qreal ratio);
    const int barHeight;
    QPixmap under;
    QPixmap over;
};
