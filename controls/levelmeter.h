#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

class QPainter;

// Common part of the painted level meters: the value and range slots and the drawing scheme.
// Every drawing step works in a logical 100 x 540 window stretched over the widget, so a meter
// looks the same at any size.
//
// What does not move with the level (body, label, the lit bar, the segment lines) is drawn
// once per size and look into two pictures the meter keeps; a repaint lays the level's dark
// masks between them, which is all that changes 20 times a second. A new level repaints only
// the rows between its old and its new top. Where the parent paints an opaque background
// behind the meter, the kept picture holds that background too and the meter says it is
// opaque, so that its level changes repaint nothing behind it; a segmented meter then also
// keeps, per level, the few rows its mask's edge colours, and shows a level by copying rows.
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
    // On, the meter keeps nothing of its levels or of what is behind it: each level change
    // repaints all of it, over what the window paints behind it, masks drawn in full. The
    // same pixels as the default, with more work (a reference for checks and figures).
    void setDrawsInFull(bool on);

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
    void changeEvent(QEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    // Under the level, kept: the body (with the side highlight, its corners rounded by
    // bodyRadius() per cent of its half sizes), what drawFrame draws over it (a label), then
    // (with a painter of its own) the bar as a full level lights it. A segmented meter's bars
    // are those of its columns.
    virtual int bodyRadius() const { return 3; }
    virtual void drawFrame(QPainter &) {}
    virtual void drawBarBack(QPainter &p);
    // Every repaint: the dark masks over the part of the bar the levels leave unlit.
    virtual void drawLevel(QPainter &p);
    // Over the level, kept: the segment lines.
    virtual void drawBarFront(QPainter &p);
    // The part of the logical window whose pixels change when the level of a side (0 left,
    // 1 right) goes from one value to another; empty for a side the meter does not draw. A
    // segmented meter's: the rows between the two tops of its mask.
    virtual QRectF levelChange(int side, double from, double to) const;
    // The bars of a segmented meter, one per level in the order left, right.
    void setColumns(const Column *columns, int count);
    // The kept pictures are drawn again with the next repaint (after a change of look).
    void restyle();

    // Painter set up with the logical window and antialiasing.
    void beginPaint(QPainter &p);
    // Logical height of the bar's lit part for a level.
    double fill(double level) const;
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
    // The rows of one level of one bar: its mask's bottom edge with the pixels it colours.
    struct LevelRows
    {
        double level;
        int top; // device row
        QPixmap rows;
    };
    // The device columns two bars both colour, for one pair of levels.
    struct LevelPair
    {
        double left, right;
        QPixmap columns;
    };

    double clamped(double v) const;
    void showLevel(int side, double from, double to);
    bool keptFits(qreal ratio) const;
    void renderKept(qreal ratio);
    // The body and the segment lines (under, over), without what is behind the meter.
    void renderPictures(qreal ratio);
    // What is behind the meter taken into under, and the level pictures an opaque meter
    // keeps; once a first paint, which needs neither, is shown (or a level changes).
    void keepBackground(qreal ratio);
    void keepBackgroundDue();
    // The body alone, drawn once for all meters of one size, ratio and look.
    QPixmap bodyPicture(qreal ratio) const;
    void drawBody(QPainter &p) const;
    QPixmap behind(qreal ratio) const;
    // What the window would show with the given masks drawn in full (none: count 0).
    QPixmap composed(qreal ratio, const Column *columns, const double *levels, int count);
    void keepLevelPictures(qreal ratio);
    bool showsKeptLevels(qreal ratio) const;
    const LevelRows &levelRows(int column, double level);
    const QPixmap &sharedColumns(const double *levels);
    void paintKeptLevels(QPainter &p);
    void paintLevelsInFull(QPainter &p, const QRegion &region);

    const int barHeight;
    const Column *columns_ = nullptr;
    int columnCount_ = 0;
    QPixmap under;
    QPixmap over;
    // Logical top of the rows the paint under way shows.
    double paintedTop = 0;
    // Where the parent stood when the background in under was taken from it.
    QRect keptGeometry;
    QSize keptParentSize;
    // Kept per level, on an opaque meter: the body and bars without masks, with every mask
    // at the bottom of the range, the device columns only one bar colours and its rows per
    // level, the columns both colour per pair of levels.
    bool drawsInFull_ = false;
    // A first paint drew the body over what the parent painted behind it; keepBackground is
    // yet to run.
    bool backgroundDue_ = false;
    QPixmap plain_;
    QPixmap dark_;
    QRect spans_[2];
    QVector<LevelRows> rows_[2];
    QRect shared_;
    QVector<LevelPair> pairs_;
};
