#pragma once

#include "controls/drawnlabel.h"
#include "controls/handhold.h"
#include "share/chartmath.h"

#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QVector>
#include <QWidget>

struct ChData;
class QPainter;

// Selection values beside the band indexes 0..30.
enum ChartPoint
{
    POINT_NONE = -1,
    POINT_LOW_CUT = 100,
    POINT_HIGH_CUT = 200,
};

// One dragged point: gain in dB and Q (0 for a cut point), whole Hz, band or POINT_*_CUT.
struct GEQ_Param
{
    float gain = 0;
    float q = 0;
    qint16 freq = 0;
    qint16 band = 0;
};
Q_DECLARE_METATYPE(GEQ_Param)

// Frequency-response chart of the EQ and cut editors: three decades (20 Hz..20 kHz) over
// +18..-24 dB, one curve per band, the summed curve with the cut filters, draggable points and
// the values of the selected point. It keeps its own copy of the values and never touches the
// model; dragging reports through valueChange.
class Chartview : public QWidget
{
    Q_OBJECT

public:
    explicit Chartview(QWidget *parent = nullptr);

    // The chart's values for one channel record: the first bandCount bands (at most 15),
    // gains in dB, Q / 10, both cuts. The EQ and the cut editor both build it here.
    static ChartData dataFromRecord(const ChData &record, int bandCount)
    {
        return ChartMath::fromRecord(record, bandCount);
    }

    // ---- data
    // Copies the record and limits the copy: frequencies into their ranges, gains to +-18 dB,
    // Q to 0.3..15, count to -1..31; then the full redraw.
    void setData(ChartData data);
    ChartData chartData() const { return data_; }
    void setBandType(int band, int type);
    int bandType(int band) const;
    void setBandFreq(int band, int hz);
    void setSelectedFreq(float hz);
    void setSelectedGain(float db);
    void setSelectedQ(float q);
    void setLowCutType(int type);
    void setHighCutType(int type);
    // Side 0 low cut, 1 high cut; a type outside 0..9 or another side writes nothing.
    void setCutSections(int type, int side);
    void setLowCutSections(int type) { setCutSections(type, 0); }
    void setHighCutSections(int type) { setCutSections(type, 1); }
    // The four section Qs of a side (0 = absent), or nullptr for another side.
    const float *cutSections(int side) const;
    void setCutFreq(int side, int hz);
    // Cut slider position 0..1000 <-> frequency along the same three decades.
    int cutSliderToFreq(int side, int position);
    int cutFreqToSlider(int side) const;
    void setCutFreqFromX(int side, int x);
    void setSelectedCutFreq(int side, int hz);
    void setBandFreqRange(int min, int max);
    void setLowCutRange(int min, int max);
    void setHighCutRange(int min, int max);

    // ---- selection, shared by every chart
    static int getSelectedPoint() { return selectedPoint; }
    void selectPoint(int point);

    // ---- display flags
    void setPaintEnabled(bool on);
    void setEqOn(bool on);
    void setLowCutVisible(bool on) { lowCutVisible_ = on; }
    void setHighCutVisible(bool on) { highCutVisible_ = on; }
    void setCutPointsSelectable(bool on) { cutPointsSelectable_ = on; }
    void setBandPointsVisible(bool on) { bandPointsVisible_ = on; }
    void setBandCurvesVisible(bool on) { bandCurvesVisible_ = on; }
    // Kept for callers of an older interface; nothing reads these.
    void setGridAnimated(bool on) { gridAnimated_ = on; }
    void setLegendShown(bool on) { legendShown_ = on; }
    void clearMarks() {}

    // ---- geometry and mappings (unclamped)
    using PlotGeometry = ChartMath::PlotGeometry;
    PlotGeometry plotGeometry() const { return geo_; }
    void updateLayout(int w, int h);
    float freqToX(float hz) const;
    float xToFreq(float x) const;
    float gainToY(float db) const;
    float yToGain(float y) const;
    QPointF mapToPlot(float hz, float db) const;
    int plotLeft() const { return int(geo_.x0); }
    int plotRight() const { return int(geo_.x0 + geo_.w); }

    // ---- responses, pure (the chart's math, by its names here)
    static float peakDb(float f, float fc, float gainDb, float q)
    {
        return ChartMath::peakDb(f, fc, gainDb, q);
    }
    static float lowShelfDb(float f, float fc, float gainDb, float q)
    {
        return ChartMath::lowShelfDb(f, fc, gainDb, q);
    }
    static float highShelfDb(float f, float fc, float gainDb, float q)
    {
        return ChartMath::highShelfDb(f, fc, gainDb, q);
    }
    static float highPassDb(float f, float fc, float q) { return ChartMath::highPassDb(f, fc, q); }
    static float lowPassDb(float f, float fc, float q) { return ChartMath::lowPassDb(f, fc, q); }
    static float cutResponse(float f, float lowFc, const float lowQ[4], float highFc,
                             const float highQ[4])
    {
        return ChartMath::cutResponse(f, lowFc, lowQ, highFc, highQ);
    }
    static float bandDb(int type, float f, float fc, float gainDb, float q)
    {
        return ChartMath::bandDb(type, f, fc, gainDb, q);
    }
    static float bandCurveFreq(int k) { return ChartMath::bandCurveFreq(k); }
    static float sumCurveFreq(int k) { return ChartMath::sumCurveFreq(k); }
    static constexpr int BandCurveFirst = ChartMath::BandCurveFirst;
    static constexpr int BandCurveLast = ChartMath::BandCurveLast;
    static constexpr int SumCurveFirst = ChartMath::SumCurveFirst;
    static constexpr int SumCurveLast = ChartMath::SumCurveLast;

    // ---- curves
    void computeBandCurve(int band);
    void updateBandCurve(int band);
    void computeSumCurve();
    const QVector<QPointF> &bandCurve() const { return bandPoints_; }
    const QVector<QPointF> &sumCurve() const { return sumPoints_; }

    // ---- drawing
    void redrawAll();
    void redrawSelected();
    const QPixmap &shownPixmap() const { return shown_; }
    // The axis labels of the grid, where they were drawn (none before the first layout).
    const QVector<DrawnLabel> &labels() const { return labels_; }
    QRect bandHitRect(int band) const;
    QRect cutHitRect(int side) const;

signals:
    void valueChange(GEQ_Param param);
    void selectChang(int point);
    void RangeChange();
    void sizeChange();

public slots:
    void timerPaintIcon();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static int selectedPoint;

    // The selection as this chart may use it: a band at or beyond this chart's count is none.
    int selection() const;
    bool bandSelected() const;
    bool cutSelected() const;
    bool laidOut() const { return lastWidth_ >= 0 && !grid_.isNull(); }

    void drawGrid();
    void rebuildOthers();
    void drawBandCurve(QPainter &p);
    void drawSumCurve(QPainter &p);
    void drawBandPoint(QPainter &p, int band, bool selected);
    void drawCutPoint(QPainter &p, int side, bool selected);
    void drawRing(QPainter &p, const QPointF &centre);
    void drawInfoText(QPainter &p);
    void drawBypassText(QPainter &p);
    int hitTest(const QPoint &pos);
    void extendRect(const QRect &r);
    void applyCutSections();
    // Sets a cut from an x position; false when it already sits at the edge x lies beyond.
    bool moveCutToX(int side, float x);
    float cutFreq(int side) const { return side == 1 ? data_.highCutFreq : data_.lowCutFreq; }
    // Full redraw, or the selection redraw while a point is selected.
    void redraw();
    // The two redraws into the shown picture alone, without a repaint: false where the full
    // one has nothing to draw (painting off, not laid out).
    bool composeAll();
    void composeSelected(int sel);
    // Whether the grid is still at the widget's size and its screen's ratio.
    bool picturesFit() const;
    // Grid, others and shown pictures again at the ratio now, the shown one as last redrawn.
    void renewPictures();

    ChartData data_;
    float lastWidth_ = -1, lastHeight_ = -1;
    ChartMath::FreqRanges ranges_;
    float lowCutQ_[4] = {};
    float highCutQ_[4] = {};
    PlotGeometry geo_;
    QVector<QPointF> bandPoints_;
    QVector<QPointF> sumPoints_;

    bool paintEnabled_ = true;
    bool eqOn_ = false;
    bool lowCutVisible_ = true;
    bool highCutVisible_ = true;
    bool cutPointsSelectable_ = false;
    bool bandPointsVisible_ = true;
    bool bandCurvesVisible_ = true;
    bool gridAnimated_ = false;
    bool legendShown_ = false;

    QPixmap grid_, others_, shown_;
    QVector<DrawnLabel> labels_;
    // The band whose curve others_ leaves out (POINT_NONE: it holds every band's curve).
    int othersWithout_ = POINT_NONE;
    QRect bandRects_[ChartData::MaxBands];
    QRect cutRects_[2];
    QList<int> candidates_;
    QRect candidateRect_;
    QPoint pressPos_;
    // A point is dragged only while the press that took it holds: not after the chart lost
    // the mouse to a box or another window.
    HandHold hold_;
    bool hit_ = false;
    float pressQ_ = 0;
};
