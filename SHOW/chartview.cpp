/*
 * Draws an equaliser chart from layered pictures and lets the mouse drag its points. drawGrid
 * makes the base layer, rebuildOthers adds the fills of the bands not selected, and composeAll or
 * composeSelected copies a layer into shown_ and adds curves, points and text; paintEvent then
 * puts shown_ on the widget. A press selects a point, and moves change data_, redraw and emit
 * valueChange. The selected point is static and shared by all charts, so a chart must check that
 * its layer leaves out the right band before using it. Setters work on data_, and some leave the
 * redraw to their caller.
 */
#include "SHOW/chartview.h"

#include "controls/desktopscale.h"
#include "controls/keptpicture.h"
#include "share/alldata.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

// A press in one chart changes this for the others without redrawing them. Read it through
// selection(), which drops bands that this chart does not have.
int Chartview::selectedPoint = POINT_NONE;

namespace {

// The natural logarithm of 20, the frequency at the left edge. Subtracting it from ln(f) gives the
// distance from that edge, which geo_.sx turns into pixels.
constexpr double kLn20 = 2.995732273553991;
using ChartMath::MaxGain;
using ChartMath::MaxQ;
using ChartMath::MinQ;

// drawBandPoint takes the band modulo 15, so band 15 has the colour of band 0 again.
const QColor kBandColours[15] = {
    {170, 0, 0},  {0, 85, 0},     {170, 0, 127},  {0, 0, 127},  {85, 0, 0},
    {85, 0, 255}, {170, 85, 0},   {170, 85, 127}, {255, 85, 0}, {0, 170, 127},
    {85, 170, 0}, {85, 170, 127}, {129, 129, 0},  {61, 91, 45}, {94, 62, 94},
};
// The alpha of 80 out of 255 lets the grid and overlapping fills show through.
const QColor kBandFill(255, 0, 0, 80);
const QColor kSumColour(0, 255, 0);
const QColor kFaintWhite(255, 255, 255, 100);

// A minimum below the floor only raises the minimum; else a maximum above the ceiling only
// lowers the maximum; else both are taken.
void takeRange(int &min, int &max, int newMin, int newMax, int floor, int ceiling)
{
    // With floor 20 and ceiling 20000, a request for 10 to 5000 sets the minimum to 20 and leaves
    // the old maximum, and 100 to 30000 sets the maximum to 20000 and leaves the old minimum.
    if (newMin < floor)
        min = floor;
    else if (newMax > ceiling)
        max = ceiling;
    else {
        min = newMin;
        max = newMax;
    }
}

inline int truncPx(double v)
{
    // Cuts toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
    return int(v);
}

} // namespace

Chartview::Chartview(QWidget *parent) : QWidget(parent)
{
    // Qt has to know the type by name before valueChange can carry it through a queued connection.
    qRegisterMetaType<GEQ_Param>("GEQ_Param");
    bandPoints_.reserve(BandCurveLast - BandCurveFirst + 1);
    sumPoints_.reserve(SumCurveLast - SumCurveFirst + 1);
    resize(670, 210);
}

// ---- data

void Chartview::setData(ChartData d)
{
    // The data is limited by the ranges as they are now, so the ranges have to be set first;
    // changing them later does not touch stored frequencies.
    data_ = ChartMath::limited(d, ranges_);
    // The remembered candidates belong to points at their old places, so the next press has to
    // test afresh.
    candidates_.clear();
    candidateRect_ = QRect();
    redrawAll();
}

void Chartview::setBandType(int band, int type)
{
    if (band < 0 || band >= data_.count)
        return;
    data_.type[band] = type;
    redraw();
}

int Chartview::bandType(int band) const
{
    // Tested against the array size and not the count, so a band beyond the count still answers
    // with its stored type.
    return band >= 0 && band < ChartData::MaxBands ? data_.type[band] : -1;
}

// Stores without drawing, because its callers change more values first or redraw themselves.
void Chartview::setBandFreq(int band, int hz)
{
    if (band < 0 || band >= data_.count)
        return;
    data_.freq[band] = float(qBound(ranges_.bandMin, hz, ranges_.bandMax));
}

void Chartview::setSelectedFreq(float hz)
{
    if (!bandSelected())
        return;
    // Limited while still a float, since converting a float outside the int range is undefined.
    // The fraction is then cut: 1234.7 becomes 1234 Hz.
    setBandFreq(selection(), int(qBound(float(ranges_.bandMin), hz, float(ranges_.bandMax))));
    redrawSelected();
}

void Chartview::setSelectedGain(float db)
{
    if (!bandSelected())
        return;
    data_.gain[selection()] = qBound(-MaxGain, db, MaxGain);
    redrawSelected();
}

void Chartview::setSelectedQ(float q)
{
    if (!bandSelected())
        return;
    data_.q[selection()] = qBound(MinQ, q, MaxQ);
    redrawSelected();
}

void Chartview::setLowCutType(int type)
{
    data_.lowCutType = type;
    // The sections must be renewed before the redraw. With a point selected, redraw() takes a path
    // that does not recompute them, and the sum curve would keep the old filter.
    setCutSections(type, 0);
    redraw();
}

void Chartview::setHighCutType(int type)
{
    data_.highCutType = type;
    setCutSections(type, 1);
    redraw();
}

void Chartview::setCutSections(int type, int side)
{
    if (side == 0 || side == 1)
        ChartMath::cutSections(type, side == 0 ? lowCutQ_ : highCutQ_);
}

const float *Chartview::cutSections(int side) const
{
    // The pointer leads to this chart's own array, so it lives as long as the chart and its
    // contents change with the cut type.
    return side == 0 ? lowCutQ_ : side == 1 ? highCutQ_ : nullptr;
}

void Chartview::setCutFreq(int side, int hz)
{
    if (side == 0)
        data_.lowCutFreq = float(qBound(ranges_.lowCutMin, hz, ranges_.lowCutMax));
    else if (side == 1)
        data_.highCutFreq = float(qBound(ranges_.highCutMin, hz, ranges_.highCutMax));
}

// Returns the frequency after limiting, which may differ from the one at the slider's position.
// The result is 0 when no cut point is selected, and then nothing is changed.
int Chartview::cutSliderToFreq(int side, int position)
{
    if (!cutSelected())
        return 0;
    setCutFreq(side, ChartMath::sliderToFreq(geo_, position));
    redrawSelected();
    return side == 0 || side == 1 ? int(cutFreq(side)) : 0;
}

int Chartview::cutFreqToSlider(int side) const
{
    // Limited once more because setLowCutRange may have narrowed the range after the frequency was
    // stored.
    if (side == 0)
        return ChartMath::freqToSlider(
            geo_, qBound(float(ranges_.lowCutMin), data_.lowCutFreq, float(ranges_.lowCutMax)));
    if (side == 1)
        return ChartMath::freqToSlider(
            geo_, qBound(float(ranges_.highCutMin), data_.highCutFreq, float(ranges_.highCutMax)));
    return -1;
}

void Chartview::setCutFreqFromX(int side, int x)
{
    // The tests run from left to right, so moveCutToX changes the data just when a cut point is
    // selected and the plot has a width.
    if (cutSelected() && geo_.w > 0 && moveCutToX(side, float(x)))
        redrawSelected();
}

// Tells the caller whether a redraw is needed. With the pointer left of the plot and the cut
// already at 20 Hz the answer is false, and a drag then emits no signal either.
bool Chartview::moveCutToX(int side, float x)
{
    // At an edge the frequency is exactly the edge's; already there, nothing moves.
    if (x <= geo_.x0) {
        if (cutFreq(side) == 20.0f)
            return false;
        setCutFreq(side, 20);
    } else if (x >= geo_.x0 + geo_.w) {
        if (cutFreq(side) == 20000.0f)
            return false;
        setCutFreq(side, 20000);
    } else {
        // Between the edges the fraction of a hertz is cut off, as for the bands.
        setCutFreq(side, int(xToFreq(x)));
    }
    return true;
}

void Chartview::setSelectedCutFreq(int side, int hz)
{
    if (!cutSelected())
        return;
    setCutFreq(side, hz);
    redrawSelected();
}

void Chartview::setBandFreqRange(int min, int max)
{
    // The cut ranges take their floor and ceiling from this one, so set it before them.
    takeRange(ranges_.bandMin, ranges_.bandMax, min, max, 20, 20000);
}

void Chartview::setLowCutRange(int min, int max)
{
    takeRange(ranges_.lowCutMin, ranges_.lowCutMax, min, max, ranges_.bandMin, ranges_.bandMax);
}

void Chartview::setHighCutRange(int min, int max)
{
    takeRange(ranges_.highCutMin, ranges_.highCutMax, min, max, ranges_.bandMin, ranges_.bandMax);
}

// ---- selection

int Chartview::selection() const
{
    const int s = selectedPoint;
    // If another chart selected band 12 and this one has 10 bands, this chart reports no
    // selection. Cut points are passed on, as they are not counted among the bands.
    if (s >= 0 && s < POINT_LOW_CUT && s >= data_.count)
        return POINT_NONE; // a band of a wider chart: nothing of ours is selected
    return s;
}

bool Chartview::bandSelected() const
{
    const int s = selection();
    return s >= 0 && s < POINT_LOW_CUT;
}

bool Chartview::cutSelected() const
{
    const int s = selection();
    return s >= POINT_LOW_CUT && s <= POINT_HIGH_CUT;
}

void Chartview::selectPoint(int point)
{
    // Stored even while painting is off. selectChang is not emitted here, but only by a mouse
    // press, so a caller reacting to that signal can call this without a loop.
    selectedPoint = point;
    if (!paintEnabled_)
        return;
    if (point == POINT_NONE) {
        redrawAll();
        return;
    }
    // The others layer must first leave out the new band, or its old fill would stay beneath the
    // moving one.
    rebuildOthers();
    redrawSelected();
}

// ---- display flags

void Chartview::setPaintEnabled(bool on)
{
    paintEnabled_ = on;
    if (!on)
        return;
    // Turning painting on clears the selection for every chart, since it is shared; turning it off
    // leaves the last picture standing.
    selectedPoint = POINT_NONE;
    if (laidOut())
        redrawAll();
}

void Chartview::setEqOn(bool on)
{
    eqOn_ = on;
    redraw();
}

void Chartview::timerPaintIcon() {}

// ---- geometry

void Chartview::updateLayout(int w, int h)
{
    // The geometry has to be set before drawGrid, which reads it throughout. The layers above the
    // grid are not renewed here; resizeEvent sees to that.
    geo_ = ChartMath::layout(w, h, float(DesktopScale::fontGrowth()));
    drawGrid();
    emit RangeChange();
}

float Chartview::freqToX(float hz) const
{
    return ChartMath::freqToX(geo_, hz);
}

float Chartview::xToFreq(float x) const
{
    return ChartMath::xToFreq(geo_, x);
}

float Chartview::gainToY(float db) const
{
    return ChartMath::gainToY(geo_, db);
}

float Chartview::yToGain(float y) const
{
    return ChartMath::yToGain(geo_, y);
}

QPointF Chartview::mapToPlot(float hz, float db) const
{
    return QPointF(double(freqToX(hz)), double(gainToY(db)));
}

// ---- curves

void Chartview::computeBandCurve(int band)
{
    // One buffer serves all bands, so drawBandCurve must follow before the next band is computed.
    // An invalid band leaves it empty, and nothing is then drawn.
    bandPoints_.clear();
    if (band < 0 || band >= data_.count)
        return;
    float db[ChartMath::BandSampleCount];
    ChartMath::bandCurveDb(data_, band, db);
    const double *offsets = ChartMath::bandSampleOffsets();
    // The offsets are distances from the left edge on the logarithmic frequency axis: offset 0
    // falls on geo_.x0, and each unit adds geo_.sx pixels.
    for (int i = 0; i < ChartMath::BandSampleCount; ++i)
        bandPoints_.append(QPointF(double(float(offsets[i] * double(geo_.sx) + double(geo_.x0))),
                                   double(gainToY(db[i]))));
}

void Chartview::updateBandCurve(int band)
{
    // Unlike computeBandCurve, an invalid band leaves the points of the last curve as they are.
    if (band >= 0 && band < data_.count)
        computeBandCurve(band);
}

void Chartview::computeSumCurve()
{
    sumPoints_.clear();
    float db[ChartMath::SumSampleCount];
    // Uses the stored cut sections, so these have to match the cut types in data_ before this is
    // called.
    ChartMath::sumCurveDb(data_, lowCutQ_, highCutQ_, db);
    const double *offsets = ChartMath::sumSampleOffsets();
    for (int i = 0; i < ChartMath::SumSampleCount; ++i)
        sumPoints_.append(QPointF(double(float(offsets[i] * double(geo_.sx) + double(geo_.x0))),
                                  double(gainToY(db[i]))));
}

// ---- drawing

void Chartview::drawGrid()
{
    labels_.clear();
    // A widget without area gets a null picture.
    if (width() <= 0 || height() <= 0) {
        grid_ = QPixmap();
        return;
    }
    QPixmap pm = KeptPicture::make(*this, QColor(25, 25, 25));
    const auto line = [ratio = pm.devicePixelRatioF()](const QColor &c) {
        return KeptPicture::crisp(QPen(c, 0.8), ratio);
    };
    QPainter p(&pm);
    p.setFont(QFont(QStringLiteral("Norasi"), 8, QFont::Normal));
    // The edges are cut to whole pixels once and shared by all grid lines, so that the lines meet
    // at the frame.
    const int left = truncPx(geo_.x0);
    const int right = truncPx(geo_.x0 + geo_.w);
    const int top = truncPx(geo_.y0);
    const int bottom = truncPx(geo_.y0 + geo_.h);
    // The labels' boxes, laid out for 96 dpi fonts, grow with the fonts as the margins do.
    const int levelWidth = DesktopScale::grown(20), levelRise = DesktopScale::grown(8),
              levelHeight = DesktopScale::grown(16);
    const int freqHalf = DesktopScale::grown(15), freqGap = DesktopScale::grown(2);
    // Drawing and recording happen together, which keeps labels_ in step with the text in the
    // picture.
    auto label = [&](const QRect &box, int flags, const QString &text) {
        p.setPen(Qt::white);
        p.drawText(box, flags, text);
        labels_.append({text, box, flags, p.font()});
    };

    float y = geo_.y0;
    // The level and its height move together: after two steps v is 6 dB below the top and y lies 6
    // times geo_.sy further down. y stays a float and is cut just for drawing, so rounding does
    // not add up.
    for (int v = ChartMath::DbTop; v >= ChartMath::DbBottom; v -= 3, y += 3.0f * geo_.sy) {
        const bool strong = v == 0 || v == ChartMath::DbTop || v == ChartMath::DbBottom;
        p.setPen(line(strong ? QColor(Qt::white) : kFaintWhite));
        p.drawLine(left, truncPx(y), right, truncPx(y));
        // Multiples of 6 get a number; a level such as 3 dB gets its line alone.
        if (v % 6 == 0)
            label(QRect(truncPx(geo_.x0 - levelWidth), truncPx(y - levelRise), levelWidth,
                        levelHeight),
                  Qt::AlignHCenter | Qt::AlignTop, QString::number(v));
    }

    // Replaces the exact bottom by the pixel of the drawn line, so curves clipped to it end on
    // that line. A new layout therefore needs drawGrid before any curve is drawn.
    geo_.bottom = bottom;
    const int labelTop = truncPx(geo_.y0 + geo_.h + freqGap);
    auto freqLabel = [&](int x, const QString &text) {
        label(QRect(x - freqHalf, labelTop, 2 * freqHalf, freqHalf), Qt::AlignCenter, text);
    };
    freqLabel(left, QStringLiteral("20"));
    p.setPen(line(Qt::white));
    p.drawLine(left, top, left, bottom);

    p.setPen(line(kFaintWhite));
    // Runs through 30 to 100, then 200 to 1000, then 2000 to 10000. The first decade starts at 3
    // because 20 Hz is the left edge, drawn above.
    for (int decade = 10; decade <= 1000; decade *= 10)
        for (int m = decade == 10 ? 3 : 2; m <= 10; ++m) {
            // For 200 Hz the difference of the logarithms is about 2.303, so the line stands 2.303
            // times geo_.sx pixels right of the edge.
            const int x = left + truncPx((std::log(double(m * decade)) - kLn20) * double(geo_.sx));
            p.drawLine(x, top, x, bottom);
        }
    p.setPen(line(Qt::white));
    p.drawLine(right, top, right, bottom);

    const int labelled[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (int f : labelled) {
        // 20000 takes the edge itself, so its label is centred under the drawn line even if the
        // separate calculation would be cut to a neighbouring pixel.
        const int x =
            f == 20000 ? right : left + truncPx((std::log(double(f)) - kLn20) * double(geo_.sx));
        // The division is whole, which suits the listed values: 5000 becomes "5K".
        freqLabel(x, f < 1000 ? QString::number(f) : QString::number(f / 1000) + QLatin1Char('K'));
    }
    // Ended before the copy, because a pixmap with an active painter cannot be shared and would be
    // duplicated.
    p.end();
    grid_ = pm;
}

void Chartview::rebuildOthers()
{
    if (!laidOut())
        return;
    // The copy shares its pixels with the grid until the painter below writes to it, so grid_
    // stays unchanged.
    others_ = grid_;
    const int sel = selection();
    // Recorded before the early return, so that composeSelected can tell for which selection this
    // layer was made even when it holds no fills. With a cut point selected no band is left out.
    othersWithout_ = sel >= 0 && sel < POINT_LOW_CUT ? sel : POINT_NONE;
    if (data_.count <= 0 || !bandCurvesVisible_)
        return;
    QPainter p(&others_);
    p.setRenderHint(QPainter::Antialiasing);
    for (int b = 0; b < data_.count; ++b) {
        // The selected band changes with each step of a drag, so composeSelected draws its fill on
        // top of this layer.
        if (b == sel)
            continue;
        computeBandCurve(b);
        drawBandCurve(p);
    }
}

void Chartview::drawBandCurve(QPainter &p)
{
    if (!bandCurvesVisible_ || bandPoints_.isEmpty())
        return;
    const double x0 = geo_.x0, zero = geo_.zeroY;
    const double top = geo_.y0, bottom = geo_.bottom;
    QPainterPath path;
    // Starts left of the plot, so the first sample always opens the path.
    double lastX = -1;
    for (const QPointF &pt : bandPoints_) {
        // Limiting the height keeps the fill from running over the labels above and below the
        // plot.
        const QPointF clipped(pt.x(), qBound(top, pt.y(), bottom));
        if (lastX <= x0) {
            // Until the curve is inside the plot every sample starts afresh at the 0 dB line.
            if (clipped.y() == zero) {
                path.moveTo(clipped);
            } else {
                path.moveTo(x0, zero);
                path.lineTo(clipped);
            }
            lastX = pt.x();
        } else if (pt.x() > lastX) {
            path.lineTo(clipped);
            lastX = pt.x();
        }
    }
    // Brings the outline back to the 0 dB line at the right edge. fillPath closes the shape along
    // that line, so the area between curve and 0 dB is filled.
    if (bandPoints_.last().y() != zero)
        path.lineTo(geo_.right, zero);
    p.fillPath(path, QBrush(kBandFill, Qt::Dense3Pattern));
}

void Chartview::drawSumCurve(QPainter &p)
{
    // Drawn as segments with flat caps: the same 2 px line as one polyline, without the
    // stroker's joins, which cost a drag most of its time.
    p.setPen(QPen(kSumColour, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QVector<QLineF> segments;
    const double top = geo_.y0, bottom = geo_.bottom;
    QPolygonF line;
    // started says that the curve has been inside the plot; pending says that the last sample lay
    // outside, with its place on the edge in pendingX and pendingY.
    bool started = false;
    bool pending = false;
    double pendingX = 0, pendingY = bottom;
    // A piece of n points gives n - 1 segments, so a single point draws nothing. The piece is
    // emptied so that the next one does not join up with it across the gap.
    auto flush = [&] {
        segments.clear();
        for (int i = 1; i < line.size(); ++i)
            segments.append(QLineF(line[i - 1], line[i]));
        p.drawLines(segments);
        line.clear();
    };
    for (const QPointF &pt : sumPoints_) {
        const double x = pt.x(), y = pt.y();
        if (!started) {
            // Before the curve enters, each outside sample replaces the one remembered. With
            // samples below the plot at x 40, 41 and 42 and one inside at 43, the line starts at
            // 42 on the bottom edge.
            if (y > bottom || y < top) {
                pending = true;
                pendingX = x;
                pendingY = y > bottom ? bottom : top;
                continue;
            }
            started = true;
            line.clear();
            if (pending)
                line << QPointF(pendingX, pendingY);
            line << pt;
            pending = false;
            continue;
        }
        if (y > top && y < bottom) {
            if (line.isEmpty() && pending)
                line << QPointF(pendingX, pendingY);
            pending = false;
            line << pt;
            // Nothing beyond the right edge is drawn; the piece collected so far is drawn after
            // the loop.
            if (x >= geo_.right)
                break;
        } else {
            // Leaving through an edge: end the piece there, re-enter from the same edge.
            const double edge = y >= bottom ? bottom : top;
            // Updated for each sample outside, not just the first, so the curve comes back in from
            // the place directly before its return.
            pending = true;
            pendingX = x;
            pendingY = edge;
            if (!line.isEmpty()) {
                line << QPointF(x, edge);
                flush();
            }
        }
    }
    if (!line.isEmpty())
        flush();
}

void Chartview::drawRing(QPainter &p, const QPointF &centre)
{
    // The ring is a filled disc of radius 11, so it has to be drawn before the point of radius 8
    // that lies on it.
    p.setPen(QPen(Qt::green, 2));
    p.setBrush(Qt::black);
    p.drawEllipse(centre, 11.0, 11.0);
}

void Chartview::drawBandPoint(QPainter &p, int band, bool selected)
{
    if (!bandPointsVisible_) {
        bandRects_[band] = QRect(); // what is not drawn cannot be hit
        return;
    }
    // Placed by the whole hertz that the info text also shows.
    const double x = freqToX(float(int(data_.freq[band])));
    const double y = gainToY(data_.gain[band]);
    // The hit box is 20 pixels wide around a circle of 16, so a near miss still counts. A centre
    // at 100.7 gives a left edge of 90.
    bandRects_[band] = QRect(truncPx(x) - 10, truncPx(y) - 10, 20, 20);
    const QPointF c(x, y);
    if (selected)
        drawRing(p, c);
    p.setPen(Qt::white);
    p.setBrush(kBandColours[band % 15]);
    p.drawEllipse(c, 8.0, 8.0);
    p.setFont(QFont(QStringLiteral("Norasi"), 8, QFont::Normal));
    p.drawText(QRectF(x - 8, y - 8, 16, 16), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(band + 1));
}

void Chartview::drawCutPoint(QPainter &p, int side, bool selected)
{
    const bool visible = side == 0 ? lowCutVisible_ : highCutVisible_;
    if (!visible || data_.count < side) {
        cutRects_[side] = QRect();
        return;
    }
    const double x = freqToX(cutFreq(side));
    // A cut has no gain, so its point sits on the 0 dB line and moves sideways only.
    const double y = geo_.zeroY;
    cutRects_[side] = QRect(truncPx(x) - 10, truncPx(y) - 10, 20, 20);
    const QPointF c(x, y);
    if (selected)
        drawRing(p, c);
    QRadialGradient g(c, 8);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.895735, side == 0 ? Qt::red : Qt::green);
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::white);
    p.setBrush(g);
    p.drawEllipse(c, 8.0, 8.0);
}

void Chartview::drawInfoText(QPainter &p)
{
    const int s = selection();
    QString text;
    if (s >= 0 && s < POINT_LOW_CUT) {
        // The gain the editor stores: the 0.1 dB step at or below the shown value.
        const float stored = AllData::gainToDb(AllData::dbToGain(data_.gain[s]));
        text = QStringLiteral("F:%1  G:%2  Q:%3")
                   .arg(int(data_.freq[s]))
                   .arg(double(stored), 0, 'f', 1)
                   .arg(double(data_.q[s]), 0, 'f', 1);
    } else if (s >= POINT_LOW_CUT && s <= POINT_HIGH_CUT) {
        text = QStringLiteral("F:%1").arg(int(cutFreq(s == POINT_HIGH_CUT ? 1 : 0)));
    } else {
        return;
    }
    QFont font(QStringLiteral("Norasi"));
    font.setBold(true);
    // The text is as high as 3 dB on the scale: 4 pixels per dB give 12 pixels. The lower bound of
    // 1 is needed because QFont rejects a pixel size of 0.
    font.setPixelSize(qMax(1, truncPx(3.0f * geo_.sy)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(geo_.info, text);
}

void Chartview::drawBypassText(QPainter &p)
{
    QFont font(QStringLiteral("Norasi"));
    font.setBold(true);
    font.setPixelSize(qMax(1, truncPx(12.0f * geo_.sy)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(geo_.x0, geo_.y0, geo_.w, geo_.h), Qt::AlignCenter,
               QStringLiteral("EQ BYPASS"));
}

void Chartview::applyCutSections()
{
    // setData replaces the cut types without touching the sections, so a full composition brings
    // them in line before the sum curve is computed.
    setCutSections(data_.lowCutType, 0);
    setCutSections(data_.highCutType, 1);
}

void Chartview::redraw()
{
    if (selection() != POINT_NONE)
        redrawSelected();
    else
        redrawAll();
}

void Chartview::redrawAll()
{
    if (!composeAll())
        return;
    // Without data the grid alone shows at once; a full picture waits for the next paint.
    if (data_.count < 0)
        repaint();
    else
        update();
}

bool Chartview::composeAll()
{
    // False means that no picture was made, and redrawAll then asks for no paint.
    if (!paintEnabled_ || !laidOut())
        return false;
    shown_ = grid_;
    applyCutSections();
    // A negative count stands for no data, and the grid is the whole picture. A count of 0 goes
    // on, since the sum curve and the bypass text do not depend on bands.
    if (data_.count < 0)
        return true;
    QPainter p(&shown_);
    p.setRenderHint(QPainter::Antialiasing);
    for (int b = 0; b < data_.count; ++b) {
        computeBandCurve(b);
        drawBandCurve(p);
    }
    computeSumCurve();
    drawSumCurve(p);
    // Points come after the curves so that they stay visible, bands before cuts. hitTest collects
    // them in the same order and relies on the last being on top.
    for (int b = 0; b < data_.count; ++b)
        drawBandPoint(p, b, false);
    drawCutPoint(p, 0, false);
    drawCutPoint(p, 1, false);
    if (!eqOn_)
        drawBypassText(p);
    return true;
}

void Chartview::redrawSelected()
{
    if (!paintEnabled_ || !laidOut())
        return;
    const int sel = selection();
    if (sel == POINT_NONE || data_.count < 0) {
        redrawAll();
        return;
    }
    composeSelected(sel);
    // Paints at once rather than waiting for the event loop, so the picture keeps up with a drag.
    repaint();
}

void Chartview::composeSelected(int sel)
{
    const bool band = sel < POINT_LOW_CUT;
    // The selection is shared by every chart: another chart may have moved it since this one
    // left a band out of its others layer, whose curve would then be missing.
    if (others_.isNull() || others_.size() != grid_.size() ||
        othersWithout_ != (band ? sel : POINT_NONE))
        rebuildOthers();
    // Grid and resting fills come ready made; just the selected fill, the sum curve, the points
    // and the text are drawn anew for each step.
    shown_ = others_;
    QPainter p(&shown_);
    p.setRenderHint(QPainter::Antialiasing);
    if (band) {
        computeBandCurve(sel);
        drawBandCurve(p);
    }
    computeSumCurve();
    drawSumCurve(p);
    // The layer holds fills but no points, so all points are drawn here. The selected one follows
    // last, which keeps its ring above its neighbours.
    for (int b = 0; b < data_.count; ++b)
        if (b != sel)
            drawBandPoint(p, b, false);
    if (band) {
        drawCutPoint(p, 0, false);
        drawCutPoint(p, 1, false);
    } else {
        const int side = sel == POINT_HIGH_CUT ? 1 : 0;
        // 1 - side is the other cut: 1 for the low cut and 0 for the high cut.
        drawCutPoint(p, 1 - side, false);
        drawCutPoint(p, side, true);
    }
    if (band)
        drawBandPoint(p, sel, true);
    drawInfoText(p);
    if (!eqOn_)
        drawBypassText(p);
}

bool Chartview::picturesFit() const
{
    return KeptPicture::fits(grid_, *this);
}

void Chartview::renewPictures()
{
    // Runs inside a paint event, so it calls the compose functions directly; the redraw functions
    // would ask for another paint from within this one.
    drawGrid();
    others_ = QPixmap();
    const int sel = selection();
    if (sel != POINT_NONE && data_.count >= 0 && paintEnabled_ && laidOut())
        composeSelected(sel);
    else
        composeAll();
}

QRect Chartview::bandHitRect(int band) const
{
    return band >= 0 && band < ChartData::MaxBands ? bandRects_[band] : QRect();
}

QRect Chartview::cutHitRect(int side) const
{
    return side == 0 || side == 1 ? cutRects_[side] : QRect();
}

// ---- events

void Chartview::paintEvent(QPaintEvent *)
{
    // Pictures made at another ratio are made again before anything stretched is shown: the
    // window went to a screen of another scale (Qt repaints it at once), or the chart was
    // laid out before its window was on a screen.
    if (laidOut() && !picturesFit())
        renewPictures();
    QPainter p(this);
    // Until a first picture exists the widget shows the grid's background colour.
    if (shown_.isNull())
        p.fillRect(rect(), QColor(25, 25, 25));
    else
        p.drawPixmap(0, 0, shown_);
}

void Chartview::resizeEvent(QResizeEvent *event)
{
    lastWidth_ = float(event->size().width());
    lastHeight_ = float(event->size().height());
    updateLayout(event->size().width(), event->size().height());
    // The old layer has the old size; dropping it makes the next selected drawing build a new one.
    others_ = QPixmap();
    redrawAll();
    // redrawAll draws no point as selected, so selecting again brings back the ring and the info
    // text.
    if (selectedPoint != POINT_NONE)
        selectPoint(selectedPoint);
    emit sizeChange();
}

int Chartview::hitTest(const QPoint &pos)
{
    // Collects every point under the pointer and returns the last. If bands 2 and 5 overlap, the
    // first press gives 5 and keeps 2, the next press inside gives 2, and the one after that finds
    // the list empty and tests afresh, giving 5 again.
    candidates_.clear();
    candidateRect_ = QRect();
    auto consider = [&](int point, const QRect &r) {
        // Points that were not drawn have a null box and are passed over.
        if (!r.isNull() && r.contains(pos)) {
            candidates_.append(point);
            extendRect(r);
        }
    };
    for (int b = 0; b < data_.count; ++b)
        consider(b, bandRects_[b]);
    if (cutPointsSelectable_) {
        consider(POINT_LOW_CUT, cutRects_[0]);
        consider(POINT_HIGH_CUT, cutRects_[1]);
    }
    // The point drawn last lies on top; the others stay for the next presses inside.
    return candidates_.isEmpty() ? POINT_NONE : candidates_.takeLast();
}

void Chartview::extendRect(const QRect &r)
{
    if (candidateRect_.isNull()) {
        candidateRect_ = r;
        return;
    }
    if (r.left() < candidateRect_.left())
        candidateRect_.setLeft(r.left());
    else if (r.top() < candidateRect_.top())
        candidateRect_.setTop(r.top());
    else if (r.right() > candidateRect_.right())
        candidateRect_.setRight(r.right());
    else if (r.bottom() > candidateRect_.bottom())
        candidateRect_.setBottom(r.bottom());
}

void Chartview::mousePressEvent(QMouseEvent *event)
{
    hold_.take(this);
    pressPos_ = event->localPos().toPoint();
    int sel;
    // Points left over from the last hit test come first, which is how repeated presses step down
    // through a stack.
    if (!candidates_.isEmpty() && candidateRect_.contains(pressPos_))
        sel = candidates_.takeLast();
    else
        sel = hitTest(pressPos_);
    selectedPoint = sel;
    rebuildOthers();
    // The selection is already set when listeners run, so they can read and change the selected
    // point's values before it is drawn.
    emit selectChang(sel);
    if (sel == POINT_NONE) {
        redrawAll();
        hit_ = false;
        setFocus();
        return;
    }
    hit_ = true;
    // A right drag changes Q relative to this starting value rather than step by step.
    if (sel < POINT_LOW_CUT && sel < data_.count)
        pressQ_ = data_.q[sel];
    redrawSelected();
}

void Chartview::mouseMoveEvent(QMouseEvent *event)
{
    const int sel = selection();
    const Qt::MouseButtons buttons = event->buttons();
    // Moves count just between a press that hit a point and its release, and the plot needs a size
    // before pixels can be turned into values.
    if (!hold_.isHeld() || !hit_ || sel == POINT_NONE || geo_.w <= 0 || geo_.sy <= 0)
        return;
    // Compares the whole button set, so a drag with both buttons held does nothing.
    if (buttons != Qt::LeftButton && buttons != Qt::RightButton)
        return;
    const QPoint pos = event->localPos().toPoint();
    const bool band = sel < POINT_LOW_CUT;
    const int side = sel == POINT_HIGH_CUT ? 1 : 0;
    const float x = float(pos.x());
    if (buttons == Qt::LeftButton && band) {
        // At or beyond an edge the exact end of the scale is used instead of a converted position;
        // setBandFreq then applies the band range.
        const int hz = x <= geo_.x0 ? 20 : x >= geo_.x0 + geo_.w ? 20000 : int(xToFreq(x));
        setBandFreq(sel, hz);
        data_.gain[sel] = qBound(-MaxGain, yToGain(float(pos.y())), MaxGain);
    } else if (buttons == Qt::LeftButton) {
        if (!moveCutToX(side, x))
            return;
    } else if (band) {
        const int dx = pos.x() - pressPos_.x();
        // One pixel of movement is ignored, so a plain right click keeps Q. Ten pixels make 1.0:
        // starting from 2.0, a drag of 15 pixels to the right gives 3.5 before limiting.
        if (std::abs(dx) > 1)
            data_.q[sel] = qBound(MinQ, pressQ_ + float(dx) / 10.0f, MaxQ);
    }
    redrawSelected();
    GEQ_Param param;
    if (band) {
        param.gain = data_.gain[sel];
        param.q = data_.q[sel];
        // The upper end of 20000 Hz fits a signed 16-bit value, whose maximum is 32767.
        param.freq = qint16(int(data_.freq[sel]));
    } else {
        // A cut fills in its frequency alone; gain and q keep what a new GEQ_Param holds.
        param.freq = qint16(int(cutFreq(side)));
    }
    // Carries the point number, so a receiver tells cuts from bands by POINT_LOW_CUT and
    // POINT_HIGH_CUT.
    param.band = qint16(sel);
    emit valueChange(param);
}

void Chartview::mouseReleaseEvent(QMouseEvent *)
{
    // hit_ keeps its value, so it is the released hold that stops later moves from editing.
    hold_.release();
}
