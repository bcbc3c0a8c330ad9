#include "SHOW/chartview.h"

#include "share/alldata.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

int Chartview::selectedPoint = POINT_NONE;

namespace {

constexpr double kLn20 = 2.995732273553991;
constexpr double kLn20f = double(2.9957323f); // ln 20 as the single-precision constant
constexpr double kLn10 = 2.302585092994046;
constexpr double kBase = 2.71828;            // the frequency law's base, deliberately not e
constexpr float kMinQ = 0.3f, kMaxQ = 15.0f; // the Q box's range
constexpr float kMaxGain = 18.0f;

// Section Qs per cut type (0 = no section): Butterworth alignments of order 2, 4 and 8,
// cascaded Bessel sections, and Linkwitz-Riley as Butterworth pairs.
constexpr float kCutSections[10][4] = {
    {0, 0, 0, 0},
    {0.707f, 0, 0, 0},
    {0.577f, 0, 0, 0},
    {0.5f, 0, 0, 0},
    {1.306f, 0.5412f, 0, 0},
    {0.577f, 0.577f, 0, 0},
    {0.707f, 0.707f, 0, 0},
    {2.563f, 0.9f, 0.601f, 0.51f},
    {0.577f, 0.577f, 0.577f, 0.577f},
    {0.5412f, 1.306f, 0.5412f, 1.306f},
};

const QColor kBandColours[15] = {
    {170, 0, 0},  {0, 85, 0},     {170, 0, 127},  {0, 0, 127},  {85, 0, 0},
    {85, 0, 255}, {170, 85, 0},   {170, 85, 127}, {255, 85, 0}, {0, 170, 127},
    {85, 170, 0}, {85, 170, 127}, {129, 129, 0},  {61, 91, 45}, {94, 62, 94},
};
const QColor kBandFill(255, 0, 0, 80);
const QColor kSumColour(0, 255, 0);
const QColor kFaintWhite(255, 255, 255, 100);

inline double sq(double v)
{
    return v * v;
}

// dB of a magnitude given as its square.
inline float powerToDb(double power)
{
    return float(10.0 * std::log10(power));
}

// A = 10^(G/40), once per band and curve.
inline double gainFactor(float gainDb)
{
    return double(float(std::pow(10.0, double(gainDb) / 40.0)));
}

// |H|^2 of H(s) = (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1) at s = jw.
inline double peakPower(double w, double a, double q)
{
    const double e = 1.0 - w * w;
    return (e * e + sq(w * a / q)) / (e * e + sq(w / (a * q)));
}

// |H|^2 of H(s) = A (s^2 + s sqrt(A)/Q + A) / (A s^2 + s sqrt(A)/Q + 1) at s = jw.
inline double lowShelfPower(double w, double a, double q)
{
    const double w2 = w * w;
    const double m = double(float(1.0 - a * w2));
    const double side = a * w2 / (q * q);
    return a * a * (sq(a - w2) + side) / (m * m + side);
}

// |H|^2 of a band of any type; unknown types are flat.
inline double bandPower(int type, double f, double fc, double a, double q)
{
    switch (type) {
    case EQ_PEAK:
        return peakPower(f / fc, a, q);
    case EQ_LOW_SHELF:
        return lowShelfPower(f / fc, a, q);
    case EQ_HIGH_SHELF:
        return lowShelfPower(fc / f, a, q);
    default:
        return 1.0;
    }
}

// |H|^2 of one second-order cut section, v = fc/f (high pass) or f/fc (low pass).
inline double sectionPower(double v, double q)
{
    return 1.0 / (sq(1.0 - v * v) + sq(v / q));
}

// |H|^2 of both cut cascades at f; sections with Q 0 are absent.
double cutPower(double f, double lowFc, const float lowQ[4], double highFc, const float highQ[4])
{
    double power = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (lowQ[i] != 0.0f)
            power *= sectionPower(lowFc / f, lowQ[i]);
        if (highQ[i] != 0.0f)
            power *= sectionPower(f / highFc, highQ[i]);
    }
    return power;
}

float curveFreq(int k, int perOctave)
{
    const int octave = k / perOctave;
    const int step = k % perOctave;
    const double base = octave > 0 ? 15.625 * double(1 << octave) : 15.625;
    const float f = float(base * std::pow(2.0, double(step) / perOctave));
    return f >= 20000.0f ? 20000.0f : f;
}

// The sample frequencies of a curve and their offsets ln f - ln 20, fixed for the program.
template <int First, int Last, int PerOctave> struct Samples
{
    static constexpr int Count = Last - First + 1;
    float freq[Count];
    double lnOffset[Count];
    Samples()
    {
        for (int i = 0; i < Count; ++i) {
            freq[i] = curveFreq(First + i, PerOctave);
            lnOffset[i] = std::log(double(freq[i])) - kLn20;
        }
    }
};

const Samples<Chartview::BandCurveFirst, Chartview::BandCurveLast, 24> &bandSamples()
{
    static const Samples<Chartview::BandCurveFirst, Chartview::BandCurveLast, 24> s;
    return s;
}

const Samples<Chartview::SumCurveFirst, Chartview::SumCurveLast, 72> &sumSamples()
{
    static const Samples<Chartview::SumCurveFirst, Chartview::SumCurveLast, 72> s;
    return s;
}

// A minimum below the floor only raises the minimum; else a maximum above the ceiling only
// lowers the maximum; else both are taken.
void takeRange(int &min, int &max, int newMin, int newMax, int floor, int ceiling)
{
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
    return int(v);
}

} // namespace

Chartview::Chartview(QWidget *parent) : QWidget(parent)
{
    qRegisterMetaType<GEQ_Param>("GEQ_Param");
    bandPoints_.reserve(BandCurveLast - BandCurveFirst + 1);
    sumPoints_.reserve(SumCurveLast - SumCurveFirst + 1);
    resize(670, 210);
}

ChartData Chartview::dataFromRecord(const ChData &record, int bandCount)
{
    ChartData d;
    const int n = qBound(0, bandCount, 15);
    for (int b = 0; b < n; ++b) {
        d.freq[b] = float(record.EqFreq[b]);
        d.gain[b] = AllData::gainToDb(record.EqGain[b]);
        d.q[b] = float(record.EqQ[b]) / 10.0f;
        d.type[b] = record.EqType[b];
    }
    d.lowCutFreq = float(record.LowCutFreq);
    d.highCutFreq = float(record.HighCutFreq);
    d.lowCutType = record.LowCutType;
    d.highCutType = record.HighCutType;
    d.count = n;
    return d;
}

// ---- data

void Chartview::setData(ChartData d)
{
    // The record can hold anything the unit or a file supplied; the math must not see Q 0,
    // frequencies <= 0 or gains that overflow the gain factor.
    data_ = d;
    data_.count = data_.count < 0 ? -1 : qMin(data_.count, int(ChartData::MaxBands));
    for (int b = 0; b < data_.count; ++b) {
        data_.freq[b] = qBound(float(bandMin_), data_.freq[b], float(bandMax_));
        data_.gain[b] = qBound(-kMaxGain, data_.gain[b], kMaxGain);
        data_.q[b] = qBound(kMinQ, data_.q[b], kMaxQ);
    }
    data_.lowCutFreq = qBound(float(lowCutMin_), data_.lowCutFreq, float(lowCutMax_));
    data_.highCutFreq = qBound(float(highCutMin_), data_.highCutFreq, float(highCutMax_));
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
    return band >= 0 && band < ChartData::MaxBands ? data_.type[band] : -1;
}

void Chartview::setBandFreq(int band, int hz)
{
    if (band < 0 || band >= data_.count)
        return;
    data_.freq[band] = float(qBound(bandMin_, hz, bandMax_));
}

void Chartview::setSelectedFreq(float hz)
{
    if (!bandSelected())
        return;
    setBandFreq(selection(), int(qBound(float(bandMin_), hz, float(bandMax_))));
    redrawSelected();
}

void Chartview::setSelectedGain(float db)
{
    if (!bandSelected())
        return;
    data_.gain[selection()] = qBound(-kMaxGain, db, kMaxGain);
    redrawSelected();
}

void Chartview::setSelectedQ(float q)
{
    if (!bandSelected())
        return;
    data_.q[selection()] = qBound(kMinQ, q, kMaxQ);
    redrawSelected();
}

void Chartview::setLowCutType(int type)
{
    data_.lowCutType = type;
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
    if (type < 0 || type > CUT_LNKWTZ_48 || (side != 0 && side != 1))
        return;
    float *qs = side == 0 ? lowCutQ_ : highCutQ_;
    for (int i = 0; i < 4; ++i)
        qs[i] = kCutSections[type][i];
}

const float *Chartview::cutSections(int side) const
{
    return side == 0 ? lowCutQ_ : side == 1 ? highCutQ_ : nullptr;
}

void Chartview::setCutFreq(int side, int hz)
{
    if (side == 0)
        data_.lowCutFreq = float(qBound(lowCutMin_, hz, lowCutMax_));
    else if (side == 1)
        data_.highCutFreq = float(qBound(highCutMin_, hz, highCutMax_));
}

int Chartview::cutSliderToFreq(int side, int position)
{
    if (!cutSelected())
        return 0;
    int hz;
    if (position == 0) {
        hz = 20;
    } else if (position >= 1000) {
        hz = 20000;
    } else {
        // Before the first layout the plot has no width; the law itself does not depend on it.
        const double perStep =
            geo_.w > 0 ? double(geo_.w / 1000.0f) / double(geo_.sx) : 3.0 * kLn10 / 1000.0;
        const float exponent = float(perStep * qMax(position, 0) + kLn20f);
        hz = int(float(std::pow(kBase, double(exponent))));
    }
    setCutFreq(side, hz);
    redrawSelected();
    return side == 0 || side == 1 ? int(cutFreq(side)) : 0;
}

int Chartview::cutFreqToSlider(int side) const
{
    if (geo_.w <= 0 || (side != 0 && side != 1))
        return -1;
    const float f = side == 0 ? qBound(float(lowCutMin_), data_.lowCutFreq, float(lowCutMax_))
                              : qBound(float(highCutMin_), data_.highCutFreq, float(highCutMax_));
    const float offset = float((std::log(double(f)) - kLn20) * double(geo_.sx));
    return int(offset / (geo_.w / 1000.0f));
}

void Chartview::setCutFreqFromX(int side, int x)
{
    if (cutSelected() && geo_.w > 0 && moveCutToX(side, float(x)))
        redrawSelected();
}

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
    takeRange(bandMin_, bandMax_, min, max, 20, 20000);
}

void Chartview::setLowCutRange(int min, int max)
{
    takeRange(lowCutMin_, lowCutMax_, min, max, bandMin_, bandMax_);
}

void Chartview::setHighCutRange(int min, int max)
{
    takeRange(highCutMin_, highCutMax_, min, max, bandMin_, bandMax_);
}

// ---- selection

int Chartview::selection() const
{
    const int s = selectedPoint;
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
    selectedPoint = point;
    if (!paintEnabled_)
        return;
    if (point == POINT_NONE) {
        redrawAll();
        return;
    }
    rebuildOthers();
    redrawSelected();
}

// ---- display flags

void Chartview::setPaintEnabled(bool on)
{
    paintEnabled_ = on;
    if (!on)
        return;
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
    geo_.x0 = marginLeft_ + 5;
    geo_.y0 = marginTop_ + 5;
    geo_.w = float(w) - marginLeft_ - marginRight_ - 10;
    geo_.h = float(h) - marginTop_ - marginBottom_ - 10;
    geo_.right = truncPx(geo_.x0 + geo_.w);
    geo_.sy = geo_.h / float(std::abs(dbTop_) + std::abs(dbBottom_));
    geo_.sx = geo_.w / 3.0f / float(kLn10);
    geo_.zeroY = geo_.y0 + float(dbTop_) * geo_.sy;
    geo_.info = QPointF(double(geo_.x0 + geo_.sx * float(std::log(1.25))),
                        double(geo_.y0 + 33.0f * geo_.sy));
    drawGrid();
    emit RangeChange();
}

float Chartview::freqToX(float hz) const
{
    return float((std::log(double(hz)) - kLn20) * double(geo_.sx) + double(geo_.x0));
}

float Chartview::xToFreq(float x) const
{
    const float exponent = float((double(x) - double(geo_.x0)) / double(geo_.sx) + kLn20f);
    return float(std::pow(kBase, double(exponent)));
}

float Chartview::gainToY(float db) const
{
    return (float(dbTop_) - db) * geo_.sy + geo_.y0;
}

float Chartview::yToGain(float y) const
{
    return float(dbTop_) - (y - geo_.y0) / geo_.sy;
}

QPointF Chartview::mapToPlot(float hz, float db) const
{
    return QPointF(double(freqToX(hz)), double(gainToY(db)));
}

// ---- responses

float Chartview::peakDb(float f, float fc, float gainDb, float q)
{
    return bandDb(EQ_PEAK, f, fc, gainDb, q);
}

float Chartview::lowShelfDb(float f, float fc, float gainDb, float q)
{
    return bandDb(EQ_LOW_SHELF, f, fc, gainDb, q);
}

float Chartview::highShelfDb(float f, float fc, float gainDb, float q)
{
    return bandDb(EQ_HIGH_SHELF, f, fc, gainDb, q);
}

float Chartview::bandDb(int type, float f, float fc, float gainDb, float q)
{
    if (type < EQ_PEAK || type > EQ_HIGH_SHELF)
        return 0.0f;
    return powerToDb(bandPower(type, f, fc, gainFactor(gainDb), q));
}

float Chartview::highPassDb(float f, float fc, float q)
{
    return powerToDb(sectionPower(double(fc) / double(f), q));
}

float Chartview::lowPassDb(float f, float fc, float q)
{
    return powerToDb(sectionPower(double(f) / double(fc), q));
}

float Chartview::cutResponse(float f, float lowFc, const float lowQ[4], float highFc,
                             const float highQ[4])
{
    return powerToDb(cutPower(f, lowFc, lowQ, highFc, highQ));
}

float Chartview::bandCurveFreq(int k)
{
    return curveFreq(k, 24);
}

float Chartview::sumCurveFreq(int k)
{
    return curveFreq(k, 72);
}

// ---- curves

void Chartview::computeBandCurve(int band)
{
    bandPoints_.clear();
    if (band < 0 || band >= data_.count)
        return;
    const double fc = data_.freq[band];
    const double a = gainFactor(data_.gain[band]);
    const double q = data_.q[band];
    const int type = data_.type[band];
    const auto &samples = bandSamples();
    for (int i = 0; i < samples.Count; ++i) {
        const float db = type >= EQ_PEAK && type <= EQ_HIGH_SHELF
                             ? powerToDb(bandPower(type, samples.freq[i], fc, a, q))
                             : 0.0f;
        bandPoints_.append(
            QPointF(double(float(samples.lnOffset[i] * geo_.sx + geo_.x0)), double(gainToY(db))));
    }
}

void Chartview::updateBandCurve(int band)
{
    if (band >= 0 && band < data_.count)
        computeBandCurve(band);
}

void Chartview::computeSumCurve()
{
    sumPoints_.clear();
    double factors[ChartData::MaxBands];
    for (int b = 0; b < data_.count; ++b)
        factors[b] = gainFactor(data_.gain[b]);
    const auto &samples = sumSamples();
    for (int i = 0; i < samples.Count; ++i) {
        // The bands and cuts multiply as powers, which adds their dB: one logarithm a sample.
        const double f = samples.freq[i];
        double power = cutPower(f, data_.lowCutFreq, lowCutQ_, data_.highCutFreq, highCutQ_);
        for (int b = 0; b < data_.count; ++b)
            power *= bandPower(data_.type[b], f, data_.freq[b], factors[b], data_.q[b]);
        sumPoints_.append(QPointF(double(float(samples.lnOffset[i] * geo_.sx + geo_.x0)),
                                  double(gainToY(powerToDb(power)))));
    }
}

// ---- drawing

void Chartview::drawGrid()
{
    if (width() <= 0 || height() <= 0) {
        grid_ = QPixmap();
        return;
    }
    QPixmap pm(size());
    pm.fill(QColor(25, 25, 25));
    QPainter p(&pm);
    p.setFont(QFont(QStringLiteral("Norasi"), 8, QFont::Normal));
    const int left = truncPx(geo_.x0);
    const int right = truncPx(geo_.x0 + geo_.w);
    const int top = truncPx(geo_.y0);
    const int bottom = truncPx(geo_.y0 + geo_.h);

    float y = geo_.y0;
    for (int v = dbTop_; v >= dbBottom_; v -= 3, y += 3.0f * geo_.sy) {
        const bool strong = v == 0 || v == dbTop_ || v == dbBottom_;
        p.setPen(QPen(strong ? QColor(Qt::white) : kFaintWhite, 0.8));
        p.drawLine(left, truncPx(y), right, truncPx(y));
        if (v % 6 == 0) {
            p.setPen(Qt::white);
            p.drawText(QRect(truncPx(geo_.x0 - 20), truncPx(y - 8), 20, 16),
                       Qt::AlignHCenter | Qt::AlignTop, QString::number(v));
        }
    }

    geo_.bottom = bottom;
    const int labelTop = truncPx(geo_.y0 + geo_.h + 2);
    auto label = [&](int x, const QString &text) {
        p.setPen(Qt::white);
        p.drawText(QRect(x - 15, labelTop, 30, 15), Qt::AlignCenter, text);
    };
    label(left, QStringLiteral("20"));
    p.setPen(QPen(Qt::white, 0.8));
    p.drawLine(left, top, left, bottom);

    p.setPen(QPen(kFaintWhite, 0.8));
    for (int decade = 10; decade <= 1000; decade *= 10)
        for (int m = decade == 10 ? 3 : 2; m <= 10; ++m) {
            const int x = left + truncPx((std::log(double(m * decade)) - kLn20) * double(geo_.sx));
            p.drawLine(x, top, x, bottom);
        }
    p.setPen(QPen(Qt::white, 0.8));
    p.drawLine(right, top, right, bottom);

    const int labelled[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    for (int f : labelled) {
        const int x =
            f == 20000 ? right : left + truncPx((std::log(double(f)) - kLn20) * double(geo_.sx));
        label(x, f < 1000 ? QString::number(f) : QString::number(f / 1000) + QLatin1Char('K'));
    }
    p.end();
    grid_ = pm;
}

void Chartview::rebuildOthers()
{
    if (!laidOut())
        return;
    others_ = grid_;
    if (data_.count <= 0 || !bandCurvesVisible_)
        return;
    QPainter p(&others_);
    p.setRenderHint(QPainter::Antialiasing);
    const int sel = selection();
    for (int b = 0; b < data_.count; ++b) {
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
    double lastX = -1;
    for (const QPointF &pt : bandPoints_) {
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
    bool started = false;
    bool pending = false;
    double pendingX = 0, pendingY = bottom;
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
            if (x >= geo_.right)
                break;
        } else {
            // Leaving through an edge: end the piece there, re-enter from the same edge.
            const double edge = y >= bottom ? bottom : top;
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
    const double x = freqToX(float(int(data_.freq[band])));
    const double y = gainToY(data_.gain[band]);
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
    if (!paintEnabled_ || !laidOut())
        return;
    shown_ = grid_;
    applyCutSections();
    if (data_.count < 0) {
        repaint();
        return;
    }
    QPainter p(&shown_);
    p.setRenderHint(QPainter::Antialiasing);
    for (int b = 0; b < data_.count; ++b) {
        computeBandCurve(b);
        drawBandCurve(p);
    }
    computeSumCurve();
    drawSumCurve(p);
    for (int b = 0; b < data_.count; ++b)
        drawBandPoint(p, b, false);
    drawCutPoint(p, 0, false);
    drawCutPoint(p, 1, false);
    if (!eqOn_)
        drawBypassText(p);
    p.end();
    update();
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
    if (others_.isNull() || others_.size() != grid_.size())
        rebuildOthers();
    shown_ = others_;
    QPainter p(&shown_);
    p.setRenderHint(QPainter::Antialiasing);
    const bool band = sel < POINT_LOW_CUT;
    if (band) {
        computeBandCurve(sel);
        drawBandCurve(p);
    }
    computeSumCurve();
    drawSumCurve(p);
    for (int b = 0; b < data_.count; ++b)
        if (b != sel)
            drawBandPoint(p, b, false);
    if (band) {
        drawCutPoint(p, 0, false);
        drawCutPoint(p, 1, false);
    } else {
        const int side = sel == POINT_HIGH_CUT ? 1 : 0;
        drawCutPoint(p, 1 - side, false);
        drawCutPoint(p, side, true);
    }
    if (band)
        drawBandPoint(p, sel, true);
    drawInfoText(p);
    if (!eqOn_)
        drawBypassText(p);
    p.end();
    repaint();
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
    QPainter p(this);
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
    others_ = QPixmap();
    redrawAll();
    if (selectedPoint != POINT_NONE)
        selectPoint(selectedPoint);
    emit sizeChange();
}

int Chartview::hitTest(const QPoint &pos)
{
    candidates_.clear();
    candidateRect_ = QRect();
    auto consider = [&](int point, const QRect &r) {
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
    pressed_ = true;
    pressPos_ = event->localPos().toPoint();
    int sel;
    if (!candidates_.isEmpty() && candidateRect_.contains(pressPos_))
        sel = candidates_.takeLast();
    else
        sel = hitTest(pressPos_);
    selectedPoint = sel;
    rebuildOthers();
    emit selectChang(sel);
    if (sel == POINT_NONE) {
        redrawAll();
        hit_ = false;
        setFocus();
        return;
    }
    hit_ = true;
    if (sel < POINT_LOW_CUT && sel < data_.count)
        pressQ_ = data_.q[sel];
    redrawSelected();
}

void Chartview::mouseMoveEvent(QMouseEvent *event)
{
    const int sel = selection();
    const Qt::MouseButtons buttons = event->buttons();
    if (!pressed_ || !hit_ || sel == POINT_NONE || geo_.w <= 0 || geo_.sy <= 0)
        return;
    if (buttons != Qt::LeftButton && buttons != Qt::RightButton)
        return;
    const QPoint pos = event->localPos().toPoint();
    const bool band = sel < POINT_LOW_CUT;
    const int side = sel == POINT_HIGH_CUT ? 1 : 0;
    const float x = float(pos.x());
    if (buttons == Qt::LeftButton && band) {
        const int hz = x <= geo_.x0 ? 20 : x >= geo_.x0 + geo_.w ? 20000 : int(xToFreq(x));
        setBandFreq(sel, hz);
        data_.gain[sel] = qBound(-kMaxGain, yToGain(float(pos.y())), kMaxGain);
    } else if (buttons == Qt::LeftButton) {
        if (!moveCutToX(side, x))
            return;
    } else if (band) {
        const int dx = pos.x() - pressPos_.x();
        if (std::abs(dx) > 1)
            data_.q[sel] = qBound(kMinQ, pressQ_ + float(dx) / 10.0f, kMaxQ);
    }
    redrawSelected();
    GEQ_Param param;
    if (band) {
        param.gain = data_.gain[sel];
        param.q = data_.q[sel];
        param.freq = qint16(int(data_.freq[sel]));
    } else {
        param.freq = qint16(int(cutFreq(side)));
    }
    param.band = qint16(sel);
    emit valueChange(param);
}

void Chartview::mouseReleaseEvent(QMouseEvent *)
{
    pressed_ = false;
}
