#include "share/chartmath.h"

#include "share/alldata.h"

#include <cmath>

namespace ChartMath {

namespace {

constexpr double kLn20 = 2.995732273553991;
constexpr double kLn20f = double(2.9957323f); // ln 20 as the single-precision constant
constexpr double kLn10 = 2.302585092994046;
constexpr double kBase = 2.71828; // the frequency law's base, deliberately not e
constexpr float kMarginLeft = 20, kMarginRight = 10, kMarginTop = 10, kMarginBottom = 15;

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

inline bool knownType(int type)
{
    return type >= EQ_PEAK && type <= EQ_HIGH_SHELF;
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
            power *= sectionPower(lowFc / f, double(lowQ[i]));
        if (highQ[i] != 0.0f)
            power *= sectionPower(f / highFc, double(highQ[i]));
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

const Samples<BandCurveFirst, BandCurveLast, 24> &bandSamples()
{
    static const Samples<BandCurveFirst, BandCurveLast, 24> s;
    return s;
}

const Samples<SumCurveFirst, SumCurveLast, 72> &sumSamples()
{
    static const Samples<SumCurveFirst, SumCurveLast, 72> s;
    return s;
}

template <typename T> T bound(T lo, T v, T hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

// ---- responses

float peakDb(float f, float fc, float gainDb, float q)
{
    return bandDb(EQ_PEAK, f, fc, gainDb, q);
}

float lowShelfDb(float f, float fc, float gainDb, float q)
{
    return bandDb(EQ_LOW_SHELF, f, fc, gainDb, q);
}

float highShelfDb(float f, float fc, float gainDb, float q)
{
    return bandDb(EQ_HIGH_SHELF, f, fc, gainDb, q);
}

float bandDb(int type, float f, float fc, float gainDb, float q)
{
    if (!knownType(type))
        return 0.0f;
    return powerToDb(bandPower(type, double(f), double(fc), gainFactor(gainDb), double(q)));
}

float highPassDb(float f, float fc, float q)
{
    return powerToDb(sectionPower(double(fc) / double(f), double(q)));
}

float lowPassDb(float f, float fc, float q)
{
    return powerToDb(sectionPower(double(f) / double(fc), double(q)));
}

float cutResponse(float f, float lowFc, const float lowQ[4], float highFc, const float highQ[4])
{
    return powerToDb(cutPower(double(f), double(lowFc), lowQ, double(highFc), highQ));
}

bool cutSections(int type, float qs[4])
{
    if (type < CUT_BYPASS || type > CUT_LNKWTZ_48)
        return false;
    for (int i = 0; i < 4; ++i)
        qs[i] = kCutSections[type][i];
    return true;
}

// ---- sampling

float bandCurveFreq(int k)
{
    return curveFreq(k, 24);
}

float sumCurveFreq(int k)
{
    return curveFreq(k, 72);
}

void bandCurveDb(const ChartData &d, int band, float *db)
{
    const auto &samples = bandSamples();
    const bool known = band >= 0 && band < d.count && knownType(d.type[band]);
    if (!known) {
        for (int i = 0; i < samples.Count; ++i)
            db[i] = 0.0f;
        return;
    }
    const double fc = double(d.freq[band]);
    const double a = gainFactor(d.gain[band]);
    const double q = double(d.q[band]);
    for (int i = 0; i < samples.Count; ++i)
        db[i] = powerToDb(bandPower(d.type[band], double(samples.freq[i]), fc, a, q));
}

void sumCurveDb(const ChartData &d, const float lowQ[4], const float highQ[4], float *db)
{
    double factors[ChartData::MaxBands];
    const int count = bound(0, int(d.count), int(ChartData::MaxBands));
    for (int b = 0; b < count; ++b)
        factors[b] = gainFactor(d.gain[b]);
    const auto &samples = sumSamples();
    for (int i = 0; i < samples.Count; ++i) {
        // The bands and cuts multiply as powers, which adds their dB: one logarithm a sample.
        const double f = double(samples.freq[i]);
        double power = cutPower(f, double(d.lowCutFreq), lowQ, double(d.highCutFreq), highQ);
        for (int b = 0; b < count; ++b)
            power *= bandPower(d.type[b], f, double(d.freq[b]), factors[b], double(d.q[b]));
        db[i] = powerToDb(power);
    }
}

const double *bandSampleOffsets()
{
    return bandSamples().lnOffset;
}

const double *sumSampleOffsets()
{
    return sumSamples().lnOffset;
}

// ---- limits

ChartData limited(ChartData d, const FreqRanges &r)
{
    // Q 0, frequencies <= 0 or gains that overflow the gain factor must not reach the math.
    d.count = d.count < 0 ? -1 : qMin(int(d.count), int(ChartData::MaxBands));
    for (int b = 0; b < d.count; ++b) {
        d.freq[b] = bound(float(r.bandMin), d.freq[b], float(r.bandMax));
        d.gain[b] = bound(-MaxGain, d.gain[b], MaxGain);
        d.q[b] = bound(MinQ, d.q[b], MaxQ);
    }
    d.lowCutFreq = bound(float(r.lowCutMin), d.lowCutFreq, float(r.lowCutMax));
    d.highCutFreq = bound(float(r.highCutMin), d.highCutFreq, float(r.highCutMax));
    return d;
}

ChartData fromRecord(const ChData &record, int bandCount)
{
    ChartData d;
    const int n = bound(0, bandCount, 15);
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

// ---- geometry

PlotGeometry layout(int width, int height, float growth)
{
    const auto grown = [growth](float margin) { return std::ceil(margin * growth); };
    const float left = grown(kMarginLeft), right = grown(kMarginRight);
    const float top = grown(kMarginTop), bottom = grown(kMarginBottom);
    PlotGeometry g;
    g.x0 = left + 5;
    g.y0 = top + 5;
    g.w = float(width) - left - right - 10;
    g.h = float(height) - top - bottom - 10;
    g.right = int(g.x0 + g.w);
    g.sy = g.h / float(std::abs(DbTop) + std::abs(DbBottom));
    g.sx = g.w / 3.0f / float(kLn10);
    g.zeroY = g.y0 + float(DbTop) * g.sy;
    g.info = QPointF(double(g.x0 + g.sx * float(std::log(1.25))), double(g.y0 + 33.0f * g.sy));
    return g;
}

float freqToX(const PlotGeometry &g, float hz)
{
    return float((std::log(double(hz)) - kLn20) * double(g.sx) + double(g.x0));
}

float xToFreq(const PlotGeometry &g, float x)
{
    const float exponent = float((double(x) - double(g.x0)) / double(g.sx) + kLn20f);
    return float(std::pow(kBase, double(exponent)));
}

float gainToY(const PlotGeometry &g, float db)
{
    return (float(DbTop) - db) * g.sy + g.y0;
}

float yToGain(const PlotGeometry &g, float y)
{
    return float(DbTop) - (y - g.y0) / g.sy;
}

int sliderToFreq(const PlotGeometry &g, int position)
{
    if (position <= 0)
        return 20;
    if (position >= 1000)
        return 20000;
    // Before the first layout the plot has no width; the law itself does not depend on it.
    const double perStep = g.w > 0 ? double(g.w / 1000.0f) / double(g.sx) : 3.0 * kLn10 / 1000.0;
    const float exponent = float(perStep * position + kLn20f);
    return int(float(std::pow(kBase, double(exponent))));
}

int freqToSlider(const PlotGeometry &g, float hz)
{
    if (g.w <= 0)
        return -1;
    const float offset = float((std::log(double(hz)) - kLn20) * double(g.sx));
    return int(offset / (g.w / 1000.0f));
}

} // namespace ChartMath
