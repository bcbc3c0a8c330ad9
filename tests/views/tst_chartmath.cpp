// Response chart math, without any widget: band and cut responses against the analog
// transfer functions, the curve sampling, the plot geometry and the cut slider's law, and the
// limits of what a record can hold.
#include "share/alldata.h"
#include "share/chartmath.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;

// The transfer functions the chart draws, evaluated independently at s = j f / fc.
double referenceBandDb(int type, double f, double fc, double g, double q)
{
    // The square root of the linear gain, so the formulas reach the full gain as a * a. For a peak
    // of +12 dB a is 1.995; at the centre s * s + 1 vanishes and a * a = 3.98 is left, which is 12
    // dB again.
    const double a = std::pow(10.0, g / 40.0);
    const double ra = std::sqrt(a);
    // Relative to the corner, so s * s is -1 at f = fc whatever fc is.
    const Complex s(0.0, f / fc);
    Complex h;
    switch (type) {
    case EQ_PEAK:
        h = (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0);
        break;
    case EQ_LOW_SHELF:
        // Far below the corner this tends to a * a, the full gain, and far above it to 1, which is
        // 0 dB. The high shelf is its mirror image.
        h = a * (s * s + s * ra / q + a) / (a * s * s + s * ra / q + 1.0);
        break;
    case EQ_HIGH_SHELF:
        h = a * (a * s * s + s * ra / q + 1.0) / (s * s + s * ra / q + a);
        break;
    default:
        // An unknown type is flat, not an error; the random test draws such types on purpose.
        return 0.0;
    }
    return 20.0 * std::log10(std::abs(h));
}

// Section Qs of each cut type, written out here as the filter designs give them.
const double kSections[10][4] = {
    {0, 0, 0, 0},
    {0.707, 0, 0, 0},
    {0.577, 0, 0, 0},
    {0.5, 0, 0, 0},
    {1.306, 0.5412, 0, 0},
    {0.577, 0.577, 0, 0},
    {0.707, 0.707, 0, 0},
    {2.563, 0.9, 0.601, 0.51},
    {0.577, 0.577, 0.577, 0.577},
    {0.5412, 1.306, 0.5412, 1.306},
};

// Multiplies the sections of both cuts into one response, so their dB values add up. A type
// indexes kSections directly and must be 0 to 9.
double referenceCutDb(double f, double lowFc, int lowType, double highFc, int highType)
{
    Complex h = 1.0;
    for (double q : kSections[lowType]) {
        // Zero marks an unused section and has to be skipped, since the Q is a divisor below.
        if (q == 0)
            continue;
        const Complex s(0.0, f / lowFc);
        // At the corner the section's magnitude is simply its Q: 0.707 gives -3.01 dB and 0.5
        // gives -6.02 dB.
        h *= s * s / (s * s + s / q + 1.0);
    }
    for (double q : kSections[highType]) {
        if (q == 0)
            continue;
        const Complex s(0.0, f / highFc);
        h *= 1.0 / (s * s + s / q + 1.0);
    }
    return 20.0 * std::log10(std::abs(h));
}

// Runs the code under test from type numbers, as referenceCutDb() does for the reference.
float cutDb(float f, float lowFc, int lowType, float highFc, int highType)
{
    // Zeroed first, because cutSections() leaves the array alone for a type it does not know.
    float low[4] = {}, high[4] = {};
    ChartMath::cutSections(lowType, low);
    ChartMath::cutSections(highType, high);
    return ChartMath::cutResponse(f, lowFc, low, highFc, high);
}

// Spreads the draws evenly over octaves; a plain uniform draw would put hardly any at low
// frequencies. From 20 to 20000, a draw of 0.5 gives 632 Hz.
double logUniform(QRandomGenerator &r, double lo, double hi)
{
    return lo * std::pow(hi / lo, r.generateDouble());
}

} // namespace

class TstChartMath : public QObject
{
    Q_OBJECT
private slots:
    void handValues_data();
    void handValues();
    void bandsAgainstTransferFunctions();
    void cutsAgainstTransferFunctions();
    void sampling();
    void sectionTable();
    void geometryAndSliderLaw();
    void recordIsLimited();
};

void TstChartMath::handValues_data()
{
    QTest::addColumn<float>("got");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    auto row = [](const char *name, float got, double expected, double tol = 0.01) {
        QTest::newRow(name) << got << expected << tol;
    };
    row("peak +12 at fc", ChartMath::peakDb(1000, 1000, 12, 1), 12, 0.001);
    row("peak -18 at fc, Q 15", ChartMath::peakDb(250, 250, -18, 15), -18, 0.001);
    row("peak 0 is flat", ChartMath::peakDb(3700, 1000, 0, 4), 0, 1e-5);
    // At a shelf's corner the two quadratics are equal in magnitude and only the factor a remains,
    // which is half the gain in dB: 8 gives 4.
    row("low shelf G/2 at fc", ChartMath::lowShelfDb(100, 100, 8, 0.7f), 4, 0.001);
    row("low shelf ~G three decades below", ChartMath::lowShelfDb(20, 20000, 8, 0.7f), 8);
    row("low shelf ~0 three decades above", ChartMath::lowShelfDb(20000, 20, 8, 0.7f), 0);
    row("high shelf G/2 at fc", ChartMath::highShelfDb(5000, 5000, -6, 1), -3, 0.001);
    row("high shelf ~G three decades above", ChartMath::highShelfDb(20000, 20, -6, 1), -6);
    row("high shelf ~0 three decades below", ChartMath::highShelfDb(20, 20000, -6, 1), 0);
    // The expected values at the corner are 20 log10 of the product of the section Qs. The 24 dB
    // Butterworth has 1.306 and 0.5412, whose product is again 0.707, hence the same -3.01.
    row("Bworth-12 at fc", cutDb(80, 80, CUT_BWORTH_12, 20000, CUT_BYPASS), -3.01);
    row("Bessel-12 at fc", cutDb(80, 80, CUT_BESSEL_12, 20000, CUT_BYPASS), -4.78);
    row("Lnkwtz-12 at fc", cutDb(80, 80, CUT_LNKWTZ_12, 20000, CUT_BYPASS), -6.02);
    row("Bworth-24 at fc", cutDb(80, 80, CUT_BWORTH_24, 20000, CUT_BYPASS), -3.01);
    row("Lnkwtz-24 at fc", cutDb(80, 80, CUT_LNKWTZ_24, 20000, CUT_BYPASS), -6.02);
    row("Bworth-24 high cut at fc", cutDb(12000, 20, CUT_BYPASS, 12000, CUT_BWORTH_24), -3.01);
    // At half the corner frequency the section is 0.25 / |0.75 + 0.707j| = 0.2425, which is -12.30
    // dB.
    row("Bworth-12 low cut an octave below", cutDb(500, 1000, CUT_BWORTH_12, 20000, 0), -12.30);
    // Tolerance 0: with no section in use the result has to be exactly 0, not merely close.
    row("both bypass flat", cutDb(20, 1000, CUT_BYPASS, 1000, CUT_BYPASS), 0, 0);
    row("type 3 flat", ChartMath::bandDb(3, 1000, 1000, 12, 1), 0, 0);
    row("type -1 flat", ChartMath::bandDb(-1, 1000, 1000, 12, 1), 0, 0);
}

void TstChartMath::handValues()
{
    QFETCH(float, got);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    QVERIFY2(std::abs(double(got) - expected) <= tolerance,
             qPrintable(QString("got %1, expected %2").arg(double(got)).arg(expected)));
}

void TstChartMath::bandsAgainstTransferFunctions()
{
    // A fixed seed gives the same cases on each run, so a failure can be repeated.
    QRandomGenerator r(20230220);
    for (int i = 0; i < 20000; ++i) {
        // The upper bound is exclusive, so types run from -1 to 4.
        const int type = int(r.bounded(-1, 5)); // includes the flat unknown types
        const float fc = float(logUniform(r, 20, 20000));
        const float g = float(r.generateDouble() * 36 - 18);
        const float q = float(logUniform(r, 0.3, 15));
        // Starts below 20 Hz because the band curve's first sample lies at 19.686 Hz.
        const float f = float(logUniform(r, 19, 20000));
        const float got = ChartMath::bandDb(type, f, fc, g, q);
        const double want = referenceBandDb(type, f, fc, g, q);
        // The message is put together only on failure, which spares building 20000 strings.
        if (std::abs(double(got) - want) > 0.001)
            QFAIL(qPrintable(QString("type %1 fc %2 G %3 Q %4 f %5: %6 vs %7")
                                 .arg(type)
                                 .arg(double(fc))
                                 .arg(double(g))
                                 .arg(double(q))
                                 .arg(double(f))
                                 .arg(double(got))
                                 .arg(want)));
    }
    // The named statics are the same curves.
    QCOMPARE(ChartMath::peakDb(300, 1000, 5, 2), ChartMath::bandDb(EQ_PEAK, 300, 1000, 5, 2));
    QCOMPARE(ChartMath::lowShelfDb(300, 1000, 5, 2),
             ChartMath::bandDb(EQ_LOW_SHELF, 300, 1000, 5, 2));
    QCOMPARE(ChartMath::highShelfDb(300, 1000, 5, 2),
             ChartMath::bandDb(EQ_HIGH_SHELF, 300, 1000, 5, 2));
}

void TstChartMath::cutsAgainstTransferFunctions()
{
    QRandomGenerator r(4711);
    float low[4], high[4];
    for (int i = 0; i < 5000; ++i) {
        // All ten types, 0 to 9, independently on each side, bypass included.
        const int lowType = int(r.bounded(10)), highType = int(r.bounded(10));
        const float lowFc = float(logUniform(r, 20, 20000));
        const float highFc = float(logUniform(r, 20, 20000));
        const float f = float(logUniform(r, 19, 20000));
        // The arrays are reused from turn to turn, so a successful call must write all four
        // values; a Q left over from the previous type would show as a mismatch below.
        QVERIFY(ChartMath::cutSections(lowType, low));
        QVERIFY(ChartMath::cutSections(highType, high));
        const float got = ChartMath::cutResponse(f, lowFc, low, highFc, high);
        const double want = referenceCutDb(f, lowFc, lowType, highFc, highType);
        QVERIFY2(std::abs(double(got) - want) <= 0.001,
                 qPrintable(QString("%1/%2 %3/%4 at %5: %6 vs %7")
                                .arg(lowType)
                                .arg(double(lowFc))
                                .arg(highType)
                                .arg(double(highFc))
                                .arg(double(f))
                                .arg(double(got))
                                .arg(want)));
    }
    // A single section alone.
    QVERIFY(std::abs(double(ChartMath::highPassDb(40, 80, 0.707f)) -
                     referenceCutDb(40, 80, CUT_BWORTH_12, 1e9, 0)) < 0.001);
    // The low cut is type 0 here, so its corner of 1e-9 never enters the result.
    QVERIFY(std::abs(double(ChartMath::lowPassDb(160, 80, 0.5f)) -
                     referenceCutDb(160, 1e-9, 0, 80, CUT_LNKWTZ_12)) < 0.001);
}

// 24 band samples and 72 sum samples per octave from 15.625 Hz; the band curve caps at 20 kHz.
void TstChartMath::sampling()
{
    // Band samples run from index 8 to 252. The indices do not start at 0 because sample 0 would
    // lie at 15.625 Hz, left of the axis.
    QCOMPARE(ChartMath::BandCurveLast - ChartMath::BandCurveFirst + 1, 245);
    QCOMPARE(ChartMath::SumCurveLast - ChartMath::SumCurveFirst + 1, 717);
    // Sample k lies at 15.625 * 2^(k/24) Hz, so 8 gives 19.686, the last one below 20 Hz.
    QVERIFY(qAbs(ChartMath::bandCurveFreq(8) - 19.686f) < 0.001f);
    // Index 247 is the last below the cap, at about 19584 Hz; 248 would come to 20158.
    QVERIFY(ChartMath::bandCurveFreq(247) < 20000.0f);
    for (int k = 248; k <= 252; ++k)
        QCOMPARE(ChartMath::bandCurveFreq(k), 20000.0f);
    QVERIFY(qAbs(ChartMath::bandCurveFreq(24) - 31.25f) < 1e-4f);
    // The sum curve has 72 steps to the octave: 15.625 * 2^(27/72) = 20.263. Its last sample, 743,
    // stays under 20 kHz without a cap.
    QVERIFY(qAbs(ChartMath::sumCurveFreq(27) - 20.263f) < 0.001f);
    QVERIFY(qAbs(ChartMath::sumCurveFreq(743) - 19965.0f) < 1.0f);
    QVERIFY(ChartMath::sumCurveFreq(743) < 20000.0f);
    for (int k = 9; k <= 252; ++k)
        QVERIFY(ChartMath::bandCurveFreq(k) >= ChartMath::bandCurveFreq(k - 1));
}

// Tells two cases apart that are easily confused: a refused type returns false and writes nothing,
// while bypass is a valid type that returns true and overwrites all four sections with 0.
void TstChartMath::sectionTable()
{
    float qs[4] = {};
    QVERIFY(ChartMath::cutSections(CUT_BWORTH_48, qs));
    const float bw48[4] = {2.563f, 0.9f, 0.601f, 0.51f};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(qs[i], bw48[i]);
    // No such type: the sections stay.
    QVERIFY(!ChartMath::cutSections(10, qs));
    QVERIFY(!ChartMath::cutSections(-1, qs));
    QCOMPARE(qs[3], 0.51f);
    QVERIFY(ChartMath::cutSections(CUT_BYPASS, qs));
    for (float q : qs)
        QCOMPARE(q, 0.0f);
}

// The default 670 x 210 plot, and the slider's law at its marks (independent of the width but
// for rounding).
void TstChartMath::geometryAndSliderLaw()
{
    // The plot spans +18 to -24 dB, 42 dB over 175 pixels. Zero therefore lies 18 * 175 / 42 = 75
    // pixels below the top at 15, at y 90.
    const ChartMath::PlotGeometry g = ChartMath::layout(670, 210);
    QCOMPARE(g.x0, 25.0f);
    QCOMPARE(g.y0, 15.0f);
    QCOMPARE(g.w, 630.0f);
    QCOMPARE(g.h, 175.0f);
    QCOMPARE(g.zeroY, 90.0f);
    QCOMPARE(g.right, 655);
    QVERIFY(qAbs(g.info.y() - 152.5) < 1e-4);
    QCOMPARE(ChartMath::freqToX(g, 20), 25.0f);
    QCOMPARE(ChartMath::gainToY(g, -24), 190.0f);
    QCOMPARE(ChartMath::yToGain(g, 15), 18.0f);
    // The way back is not exact in float: x 25 comes out slightly under 20 Hz, so a narrow band is
    // asked for, not equality.
    QVERIFY(ChartMath::xToFreq(g, 25) < 20.0f && ChartMath::xToFreq(g, 25) > 19.99f);

    const struct
    {
        // Position p stands for 20 * 1000^(p/1000) Hz, cut to whole Hz: 750 gives 3556.6 and so
        // 3556. At the low end steps are finer than 1 Hz, so 0 and 1 both read 20.
        int position, hz;
    } marks[] = {{0, 20},     {1, 20},      {250, 112},   {500, 632},
                 {750, 3556}, {900, 10023}, {999, 19862}, {1000, 20000}};
    // Even a default-constructed geometry must give these marks, so the slider works before a
    // layout.
    for (const ChartMath::PlotGeometry &plot :
         {g, ChartMath::layout(830, 310), ChartMath::PlotGeometry()}) {
        for (const auto &m : marks)
            QCOMPARE(ChartMath::sliderToFreq(plot, m.position), m.hz);
    }
    const struct
    {
        // Positions are cut down as well: 632 Hz works out at 499.9 and gives 499, although
        // position 500 reads 632. A round trip can lose a step, so do not feed one result into the
        // other repeatedly.
        int hz, position;
    } back[] = {{100, 232}, {632, 499}, {1000, 566}, {10000, 899}, {20, 0}};
    for (const auto &b : back)
        QCOMPARE(ChartMath::freqToSlider(g, float(b.hz)), b.position);
    // In this direction a default geometry yields -1, which is not a slider position and must be
    // checked for.
    QCOMPARE(ChartMath::freqToSlider(ChartMath::PlotGeometry(), 1000), -1);
}

// What a record may hold from the unit or a file never reaches the math unlimited; the record
// itself stays as it was.
void TstChartMath::recordIsLimited()
{
    ChData rec{};
    rec.EqQ[0] = 0;          // would divide by zero
    rec.EqGain[1] = 65535;   // would overflow the gain factor
    rec.EqFreq[2] = 0;       // log 0
    rec.EqFreq[3] = -5;      // log of a negative
    rec.EqFreq[4] = 1000000; // past the axis
    rec.LowCutFreq = 0;
    rec.HighCutFreq = -5;
    rec.EqType[4] = 200;
    for (int b = 0; b < 15; ++b)
        if (b != 0)
            rec.EqQ[b] = 10;
    // fromRecord() only converts units and copies; the impossible values pass through it, as the
    // unclamped gain below shows. Limiting is the separate step after it.
    const ChartData d = ChartMath::fromRecord(rec, 5);
    QCOMPARE(d.count, 5);
    QCOMPARE(d.gain[1], AllData::gainToDb(65535));
    QCOMPARE(d.freq[5], 0.0f); // beyond the count nothing is filled

    // The result is a new value with default ranges of 20 to 20000 Hz; the curves below must be
    // given this one, not d.
    const ChartData kept = ChartMath::limited(d, ChartMath::FreqRanges());
    QCOMPARE(kept.q[0], 0.3f);
    QCOMPARE(kept.gain[1], 18.0f);
    QCOMPARE(kept.freq[2], 20.0f);
    QCOMPARE(kept.freq[3], 20.0f);
    QCOMPARE(kept.freq[4], 20000.0f);
    QCOMPARE(kept.lowCutFreq, 20.0f);
    QCOMPARE(kept.highCutFreq, 20.0f);
    // Every curve value is finite.
    float low[4] = {}, high[4] = {};
    // The two 48 dB types use all four sections, so no term of the sum is skipped.
    ChartMath::cutSections(CUT_BWORTH_48, low);
    ChartMath::cutSections(CUT_LNKWTZ_48, high);
    float sum[ChartMath::SumSampleCount];
    ChartMath::sumCurveDb(kept, low, high, sum);
    QVERIFY(std::all_of(std::begin(sum), std::end(sum), [](float v) { return std::isfinite(v); }));
    for (int b = 0; b < 5; ++b) {
        float band[ChartMath::BandSampleCount];
        ChartMath::bandCurveDb(kept, b, band);
        QVERIFY(std::all_of(std::begin(band), std::end(band),
                            [](float v) { return std::isfinite(v); }));
    }
    const int q0 = rec.EqQ[0], gain1 = rec.EqGain[1]; // packed: compare copies
    QCOMPARE(q0, 0);
    QCOMPARE(gain1, 65535);

    ChartData wide;
    wide.count = 40;
    // Two different caps: chart data may hold 31 bands, a record only 15. A negative count becomes
    // 0, so loops over the bands do not run at all.
    QCOMPARE(ChartMath::limited(wide, ChartMath::FreqRanges()).count, 31);
    QCOMPARE(ChartMath::fromRecord(rec, 99).count, 15);
    QCOMPARE(ChartMath::fromRecord(rec, -3).count, 0);
}

// Only numbers and geometry are tested, so no GUI application or display is needed.
QTEST_GUILESS_MAIN(TstChartMath)
#include "tst_chartmath.moc"
