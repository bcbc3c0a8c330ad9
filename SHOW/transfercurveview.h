#pragma once

#include "controls/drawnlabel.h"
#include "controls/handhold.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QVector>
#include <QWidget>

class QPainter;

// The drawing of a static transfer curve (output level over input level) shared by the
// compressor and the gate: a square plot of spanDb on each axis with a grid line every stepDb,
// drawn off-screen into a grid layer at each resize; the curve, two straight segments, goes on
// a copy of it. paintEvent only copies the finished picture. A press released near where it
// started is a click.
class TransferCurveView : public QWidget
{
    Q_OBJECT

public:
    struct Axes
    {
        int spanDb;
        int stepDb;
        int top, bottom, left, right;
    };

    // An axis label of the grid layer.
    using Label = DrawnLabel;

    // What paintEvent shows: the grid with the curve on it (null before the first resize).
    const QPixmap &shownLayer() const { return shown_; }
    // The labels on it, where they were drawn.
    const QVector<Label> &labels() const { return labels_; }

signals:
    void clicked();

public slots:
    // Stored only; nothing reads it.
    void setColor(QColor c);

protected:
    TransferCurveView(const Axes &axes, QWidget *parent);

    void updateScale();
    void drawGrid();
    void drawCurve();
    // The curve on a copy of the grid layer, without a repaint; false before the first resize.
    bool composeCurve();
    // Whether the grid layer is still at the widget's size and its screen's ratio.
    bool layersFit() const;
    // Both layers again at the ratio now.
    void renewLayers();
    // The three steps every setter runs.
    void redraw();

    // Axis labels of grid step k (0 at the top row and the left column), dx and dy its offsets.
    virtual void drawLabels(QPainter &p, int k, double dx, double dy) = 0;
    // One of them, drawn with the painter's font and kept in labels().
    void drawLabel(QPainter &p, const QRectF &box, int flags, const QString &text);
    // The curve's start, knee and end, in widget pixels.
    virtual void curvePoints(QPoint &start, QPoint &knee, QPoint &end) const = 0;

    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    // A length of the layout made for 96 dpi fonts at the fonts' size: the margins and the
    // labels' boxes grow with the labels' font.
    double grown(double length) const { return length * growth_; }

    // Plot size without the margins.
    int plotWidth() const { return w_ - left_ - right_; }
    int plotHeight() const { return h_ - top_ - bottom_; }

    const Axes axes_;
    const double growth_;
    int labelWidth_ = 30;
    int w_ = -1, h_ = -1;
    int x0_ = 0, y0_ = 0;
    double yScale_ = 0, xScale_ = 0;
    bool labelsShown_ = true;
    int top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
    int pressX_ = 0, pressY_ = 0;
    // A release is a click only for a press that still holds.
    HandHold hold_;
    QPixmap grid_;
    QPixmap shown_;
    QVector<Label> labels_;
    QColor color_{25, 25, 25};
    QColor gridColor_{255, 255, 255, 100};
};
