#pragma once

#include <QPointF>
#include <QtGlobal>

struct ChData;

// Band type of an EQ band; any other value draws flat and adds nothing to the sum.
enum EqBandType
{
    EQ_PEAK = 0,
    EQ_LOW_SHELF = 1,
    EQ_HIGH_SHELF = 2,
};

// Cut filter type: also the index of the cut editor's combo boxes and the model's stored byte.
// 7..9 have no combo entry but are drawn when the model holds them.
enum CutFilterType
{
    CUT_BYPASS = 0,
    CUT_BWORTH_12 = 1,
    CUT_BESSEL_12 = 2,
    CUT_LNKWTZ_12 = 3,
    CUT_BWORTH_24 = 4,
    CUT_BESSEL_24 = 5,
    CUT_LNKWTZ_24 = 6,
    CUT_BWORTH_48 = 7,
    CUT_BESSEL_48 = 8,
    CUT_LNKWTZ_48 = 9,
};

// The values a chart shows. Zero-initialised so that no field is ever read unset; count -1
// means no data yet.
struct ChartData
{
    static constexpr int MaxBands = 31;
    float freq[MaxBands] = {};
    float gain[MaxBands] = {};
    float q[MaxBands] = {};
    qint32 type[MaxBands] = {};
    float lowCutFreq = 0;
    float highCutFreq = 0;
    qint32 lowCutType = 0;
    qint32 highCutType = 0;
    qint32 count = -1;
};

// The response chart's arithmetic, apart from any widget: the analog prototype responses of
// the EQ bands and cut sections, the cut types' sections, the sampling of the curves, the plot
// geometry with its mappings and the cut slider's law, and the limits a record is held to
// before the math sees it.
namespace ChartMath {

constexpr int BandCurveFirst = 8, BandCurveLast = 252;
constexpr int SumCurveFirst = 27, SumCurveLast = 743;
constexpr int BandSampleCount = BandCurveLast - BandCurveFirst + 1; // 245
constexpr int SumSampleCount = SumCurveLast - SumCurveFirst + 1;    // 717
constexpr int DbTop = 18, DbBottom = -24;
constexpr float MinQ = 0.3f, MaxQ = 15.0f; // the Q box's range
constexpr float MaxGain = 18.0f;

// ---- responses in dB
float peakDb(float f, float fc, float gainDb, float q);
float lowShelfDb(float f, float fc, float gainDb, float q);
float highShelfDb(float f, float fc, float gainDb, float q);
// A band of any type (0 dB for unknown types).
float bandDb(int type, float f, float fc, float gainDb, float q);
// One second-order low-cut (high-pass) or high-cut (low-pass) section.
float highPassDb(float f, float fc, float q);
float lowPassDb(float f, float fc, float q);
// Both cut cascades at f; sections with Q 0 are absent.
float cutResponse(float f, float lowFc, const float lowQ[4], float highFc, const float highQ[4]);

// The four section Qs of a cut type (0 = absent); false, and qs untouched, for a type
// outside 0..9.
bool cutSections(int type, float qs[4]);

// ---- sampling: 24 (band) and 72 (sum) samples an octave from 15.625 Hz, capped at 20 kHz
float bandCurveFreq(int k);
float sumCurveFreq(int k);
// The response of one band at each band-curve sample (BandSampleCount values), and of all
// bands with both cuts at each sum-curve sample (SumSampleCount values).
void bandCurveDb(const ChartData &d, int band, float *db);
void sumCurveDb(const ChartData &d, const float lowQ[4], const float highQ[4], float *db);
// ln f - ln 20 of each sample: the x of a sample is its offset times sx plus x0.
const double *bandSampleOffsets();
const double *sumSampleOffsets();

// ---- limits
struct FreqRanges
{
    int bandMin = 20, bandMax = 20000;
    int lowCutMin = 20, lowCutMax = 20000;
    int highCutMin = 20, highCutMax = 20000;
};
// What a record may hold from the unit or a file, held to what the math can take: the count
// to -1..31, frequencies into their ranges, gains to +-18 dB, Q to 0.3..15.
ChartData limited(ChartData d, const FreqRanges &ranges);
// The chart's values for one channel record: the first bandCount bands (at most 15), gains in
// dB, Q / 10, both cuts.
ChartData fromRecord(const ChData &record, int bandCount);

// ---- plot geometry
struct PlotGeometry
{
    float x0 = 0, y0 = 0, w = 0, h = 0, sx = 0, sy = 0, zeroY = 0;
    int right = 0, bottom = 0;
    QPointF info;
};
// Margins 20, 10, 10, 15 px, each times growth to the pixel above (the axis labels they hold
// grow with the fonts), and an inner margin of 5; three decades over the width. The bottom
// edge is left to the grid drawing.
PlotGeometry layout(int width, int height, float growth = 1);
float freqToX(const PlotGeometry &g, float hz);
// Slightly below the frequency the position came from: the base is 2.71828, not e.
float xToFreq(const PlotGeometry &g, float x);
float gainToY(const PlotGeometry &g, float db);
float yToGain(const PlotGeometry &g, float y);
// Cut slider position 0..1000 along the same three decades, and back; the law does not
// depend on the plot's width but for rounding. -1 from freqToSlider without a width.
int sliderToFreq(const PlotGeometry &g, int position);
int freqToSlider(const PlotGeometry &g, float hz);

} // namespace ChartMath
