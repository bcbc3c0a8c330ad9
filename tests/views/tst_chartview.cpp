// The response chart as a widget: geometry, the cut slider law, setters, the shared selection,
// real mouse events and the pixels it paints.
#include "SHOW/chartview.h"
#include "share/alldata.h"

#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

// Mouse events as the window system delivers them: moves carry the buttons held.
void press(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), button, button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void move(QWidget *w, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void release(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), button, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

ChartData bands(std::initializer_list<float> freqs, float q = 1.0f)
{
    ChartData d;
    int b = 0;
    for (float f : freqs) {
        d.freq[b] = f;
        d.q[b] = q;
        ++b;
    }
    d.count = b;
    d.lowCutFreq = 20;
    d.highCutFreq = 20000;
    return d;
}

QPoint centre(const Chartview &c, int band)
{
    const ChartData d = c.chartData();
    return c.mapToPlot(float(int(d.freq[band])), d.gain[band]).toPoint();
}

GEQ_Param lastParam(const QSignalSpy &spy)
{
    return spy.last().at(0).value<GEQ_Param>();
}

// A chart of the default size, laid out, EQ on.
struct Shown
{
    Chartview c;
    Shown()
    {
        c.setEqOn(true);
        c.show();
        if (!QTest::qWaitForWindowExposed(&c))
            qWarning("chart not exposed");
        c.selectPoint(POINT_NONE);
    }
};

} // namespace

class TstChartview : public QObject
{
    Q_OBJECT
private slots:
    void init() { Chartview().selectPoint(POINT_NONE); }
    void geometry();
    void sliderLaw_data();
    void sliderLaw();
    void samples();
    void setters();
    void recordIsLimited();
    void sharedSelection();
    void foreignBandSelected();
    void drawsOnlyWhenLaidOut();
    void leftDrag();
    void rightDrag();
    void bothButtons();
    void overlappingBands();
    void cutPoints();
    void emptyPress();
    void pixels();
};

void TstChartview::geometry()
{
    Shown s;
    QCOMPARE(s.c.size(), QSize(670, 210));
    const Chartview::PlotGeometry g = s.c.plotGeometry();
    QCOMPARE(g.x0, 25.0f);
    QCOMPARE(g.y0, 15.0f);
    QCOMPARE(g.w, 630.0f);
    QCOMPARE(g.h, 175.0f);
    QVERIFY(qAbs(g.sx - 91.2011f) < 1e-3f);
    QVERIFY(qAbs(g.sy - 4.16667f) < 1e-4f);
    QCOMPARE(g.zeroY, 90.0f);
    QCOMPARE(g.right, 655);
    QCOMPARE(g.bottom, 190);
    QVERIFY(qAbs(g.info.y() - 152.5) < 1e-4);
    QVERIFY(qAbs(g.info.x() - double(s.c.freqToX(25))) < 1e-3);
    QCOMPARE(s.c.plotLeft(), 25);
    QCOMPARE(s.c.plotRight(), 655);
    QCOMPARE(s.c.freqToX(20), 25.0f);
    QVERIFY(qAbs(s.c.freqToX(20000) - 655.0f) < 1e-3f);
    QCOMPARE(s.c.gainToY(18), 15.0f);
    QCOMPARE(s.c.gainToY(-24), 190.0f);
    // The position law lies just below: the edges are given exactly by the callers.
    QVERIFY(s.c.xToFreq(25) < 20.0f && s.c.xToFreq(25) > 19.99f);
    QVERIFY(qAbs(s.c.xToFreq(s.c.freqToX(1000)) - 1000.0f) < 0.01f);

    QSignalSpy range(&s.c, &Chartview::RangeChange);
    QSignalSpy sized(&s.c, &Chartview::sizeChange);
    s.c.resize(830, 310);
    QTRY_COMPARE(sized.count(), 1);
    QCOMPARE(range.count(), 1);
    QCOMPARE(s.c.plotGeometry().w, 790.0f);
    QCOMPARE(s.c.shownPixmap().size(), QSize(830, 310));
}

void TstChartview::sliderLaw_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("hz");
    QTest::addColumn<bool>("toFreq"); // position -> frequency, else frequency -> position
    for (auto [p, f] : {std::pair{0, 20},
                        {1, 20},
                        {250, 112},
                        {500, 632},
                        {750, 3556},
                        {900, 10023},
                        {999, 19862},
                        {1000, 20000}})
        QTest::addRow("%d -> %d Hz", p, f) << p << f << true;
    for (auto [f, p] : {std::pair{100, 232}, {632, 499}, {1000, 566}, {10000, 899}, {20, 0}})
        QTest::addRow("%d Hz -> %d", f, p) << p << f << false;
}

void TstChartview::sliderLaw()
{
    QFETCH(int, position);
    QFETCH(int, hz);
    QFETCH(bool, toFreq);
    Chartview unlaid;
    QCOMPARE(unlaid.cutFreqToSlider(0), -1);

    Shown s;
    s.c.setData(bands({}));
    s.c.selectPoint(POINT_LOW_CUT);
    if (toFreq) {
        QCOMPARE(s.c.cutSliderToFreq(0, position), hz);
        QCOMPARE(int(s.c.chartData().lowCutFreq), hz);
        QCOMPARE(s.c.cutSliderToFreq(1, position), hz);
    } else {
        s.c.setCutFreq(1, hz);
        QCOMPARE(s.c.cutFreqToSlider(1), position);
    }
}

// Every sum sample is the bands plus the cuts at its frequency; the curves have 245 and 717
// points starting at k 8 and 27.
void TstChartview::samples()
{
    Shown s;
    ChartData d = bands({100, 400, 3000});
    d.type[0] = EQ_LOW_SHELF;
    d.gain[0] = 4;
    d.gain[1] = -6;
    d.q[1] = 4;
    d.type[2] = EQ_HIGH_SHELF;
    d.gain[2] = 3;
    d.lowCutFreq = 80;
    d.lowCutType = CUT_BWORTH_24;
    d.highCutFreq = 12000;
    d.highCutType = CUT_LNKWTZ_12;
    s.c.setData(d);
    s.c.computeSumCurve();
    const QVector<QPointF> &sum = s.c.sumCurve();
    QCOMPARE(sum.size(), 717);
    for (int i = 0; i < sum.size(); ++i) {
        const float f = Chartview::sumCurveFreq(Chartview::SumCurveFirst + i);
        float want = 0;
        for (int b = 0; b < 3; ++b)
            want += Chartview::bandDb(d.type[b], f, d.freq[b], d.gain[b], d.q[b]);
        want += Chartview::cutResponse(f, 80, s.c.cutSections(0), 12000, s.c.cutSections(1));
        QCOMPARE(sum[i].x(), double(s.c.freqToX(f)));
        QVERIFY(qAbs(sum[i].y() - double(s.c.gainToY(want))) < 1e-3);
    }
    s.c.computeBandCurve(1);
    const QVector<QPointF> &band = s.c.bandCurve();
    QCOMPARE(band.size(), 245);
    QCOMPARE(band.first().x(), double(s.c.freqToX(Chartview::bandCurveFreq(8))));
    QCOMPARE(band.last().x(), double(s.c.freqToX(20000)));
    // The notch reaches -6 dB near its centre.
    const auto deepest =
        std::max_element(band.begin(), band.end(), [](auto a, auto b) { return a.y() < b.y(); });
    QVERIFY(qAbs(deepest->y() - double(s.c.gainToY(-6))) < 0.5);
}

void TstChartview::setters()
{
    Shown s;
    s.c.setData(bands({100, 1000}));
    s.c.setBandFreq(0, 5);
    QCOMPARE(s.c.chartData().freq[0], 20.0f);
    s.c.setBandFreq(1, 30000);
    QCOMPARE(s.c.chartData().freq[1], 20000.0f);
    s.c.setCutFreq(0, 5);
    QCOMPARE(s.c.chartData().lowCutFreq, 20.0f);
    s.c.setCutFreq(1, 30000);
    QCOMPARE(s.c.chartData().highCutFreq, 20000.0f);
    const ChartData before = s.c.chartData();
    s.c.setCutFreq(2, 500);
    QCOMPARE(s.c.chartData().lowCutFreq, before.lowCutFreq);
    QCOMPARE(s.c.chartData().highCutFreq, before.highCutFreq);

    // Nothing selected, or a cut selected: the band setters change nothing.
    s.c.setSelectedGain(6);
    s.c.selectPoint(POINT_LOW_CUT);
    s.c.setSelectedGain(6);
    s.c.setSelectedQ(3);
    s.c.setSelectedFreq(500);
    QCOMPARE(s.c.chartData().gain[0], 0.0f);
    QCOMPARE(s.c.chartData().gain[1], 0.0f);
    QCOMPARE(s.c.chartData().q[1], 1.0f);

    // A band selected: frequency truncated, gain and Q stored within their ranges.
    s.c.selectPoint(1);
    s.c.setSelectedFreq(1234.9f);
    s.c.setSelectedGain(-4.5f);
    s.c.setSelectedQ(2.5f);
    QCOMPARE(s.c.chartData().freq[1], 1234.0f);
    QCOMPARE(s.c.chartData().gain[1], -4.5f);
    QCOMPARE(s.c.chartData().q[1], 2.5f);
    s.c.setSelectedQ(0);
    QCOMPARE(s.c.chartData().q[1], 0.3f);

    // No cut selected: the slider law returns 0 and the cut stays.
    s.c.setCutFreq(0, 300);
    QCOMPARE(s.c.cutSliderToFreq(0, 500), 0);
    QCOMPARE(s.c.chartData().lowCutFreq, 300.0f);

    // A band type beyond the count neither stores nor redraws.
    const qint64 key = s.c.shownPixmap().cacheKey();
    s.c.setBandType(2, EQ_HIGH_SHELF);
    QCOMPARE(s.c.shownPixmap().cacheKey(), key);
    QCOMPARE(s.c.bandType(2), 0);
    s.c.setBandType(1, EQ_HIGH_SHELF);
    QCOMPARE(s.c.bandType(1), int(EQ_HIGH_SHELF));
    QVERIFY(s.c.shownPixmap().cacheKey() != key);

    // The unused ranges.
    s.c.setBandFreqRange(10, 30000);
    s.c.setBandFreq(0, 15);
    QCOMPARE(s.c.chartData().freq[0], 20.0f);
    s.c.setBandFreqRange(100, 10000);
    s.c.setBandFreq(0, 50000);
    QCOMPARE(s.c.chartData().freq[0], 10000.0f);
    s.c.setLowCutRange(50, 5000);
    s.c.setCutFreq(0, 60);
    QCOMPARE(s.c.chartData().lowCutFreq, 100.0f); // the minimum went to the band minimum
}

// The chart holds what a record from the unit or a file may carry to the math's limits and
// draws it with finite curves; a 48 dB type that no combo offers is drawn as well.
void TstChartview::recordIsLimited()
{
    ChData rec{};
    rec.EqGain[1] = 65535;
    rec.EqFreq[2] = 0;
    rec.EqFreq[3] = 1000000;
    rec.HighCutFreq = -5;
    const ChartData d = Chartview::dataFromRecord(rec, 5);
    Shown s;
    s.c.setData(d);
    const ChartData want = ChartMath::limited(d, ChartMath::FreqRanges());
    const ChartData kept = s.c.chartData();
    QCOMPARE(kept.count, 5);
    for (int b = 0; b < 5; ++b) {
        QCOMPARE(kept.freq[b], want.freq[b]);
        QCOMPARE(kept.gain[b], want.gain[b]);
        QCOMPARE(kept.q[b], want.q[b]);
    }
    QCOMPARE(kept.q[0], 0.3f);
    QCOMPARE(kept.highCutFreq, 20.0f);
    s.c.setLowCutType(CUT_BWORTH_48);
    QCOMPARE(s.c.chartData().lowCutType, int(CUT_BWORTH_48));
    QCOMPARE(s.c.cutSections(0)[3], 0.51f);
    s.c.selectPoint(0);
    auto finite = [](const QVector<QPointF> &pts) {
        return std::all_of(pts.begin(), pts.end(), [](const QPointF &p) {
            return std::isfinite(p.x()) && std::isfinite(p.y());
        });
    };
    QVERIFY(finite(s.c.sumCurve()));
    for (int b = 0; b < 5; ++b) {
        s.c.computeBandCurve(b);
        QVERIFY(finite(s.c.bandCurve()));
    }
    s.c.selectPoint(POINT_HIGH_CUT);
    QCOMPARE(s.c.cutFreqToSlider(1), 0);
    ChartData wide;
    wide.count = 40;
    s.c.setData(wide);
    QCOMPARE(s.c.chartData().count, 31);
}

void TstChartview::sharedSelection()
{
    Shown eq, cut;
    eq.c.setData(bands({100, 1000, 5000}));
    cut.c.setData(bands({100, 1000, 5000}));
    eq.c.selectPoint(2);
    QCOMPARE(Chartview::getSelectedPoint(), 2);
    cut.c.selectPoint(POINT_HIGH_CUT);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_HIGH_CUT));
    eq.c.setSelectedGain(5); // the EQ chart sees the cut editor's selection
    QCOMPARE(eq.c.chartData().gain[2], 0.0f);
    cut.c.setPaintEnabled(false);
    cut.c.setPaintEnabled(true); // clears the selection for every chart
    QCOMPARE(Chartview::getSelectedPoint(), -1);
}

// Band 11 selected in a 15-band chart is nothing of a 5-band chart: its redraws, setters and
// mouse read no band beyond its count.
void TstChartview::foreignBandSelected()
{
    Shown wide, narrow;
    ChartData d;
    d.count = 15;
    for (int b = 0; b < 15; ++b) {
        d.freq[b] = 100.0f * float(b + 1);
        d.q[b] = 1;
    }
    wide.c.setData(d);
    narrow.c.setData(bands({100, 200, 300, 400, 500}));
    wide.c.selectPoint(11);
    narrow.c.setEqOn(false);
    narrow.c.setSelectedGain(12);
    narrow.c.setSelectedQ(0);
    narrow.c.redrawSelected();
    narrow.c.selectPoint(11);
    QCOMPARE(Chartview::getSelectedPoint(), 11);
    for (int b = 0; b < 5; ++b)
        QCOMPARE(narrow.c.chartData().gain[b], 0.0f);
    QSignalSpy values(&narrow.c, &Chartview::valueChange);
    move(&narrow.c, QPoint(300, 50), Qt::LeftButton);
    QCOMPARE(values.count(), 0);
    const QImage img = narrow.c.grab().toImage();
    QCOMPARE(img.pixelColor(3, 3), QColor(25, 25, 25));
}

void TstChartview::drawsOnlyWhenLaidOut()
{
    Chartview c;
    c.setData(bands({1000}));
    QVERIFY(c.shownPixmap().isNull());
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QVERIFY(!c.shownPixmap().isNull());
    const QPointF at = c.mapToPlot(1000, 0);
    QCOMPARE(c.bandHitRect(0), QRect(int(at.x()) - 10, int(at.y()) - 10, 20, 20));

    // count 0: no band points, the sum is the flat cut response; nothing is hittable.
    c.setData(bands({}));
    press(&c, QPoint(300, 90));
    QCOMPARE(Chartview::getSelectedPoint(), -1);
}

void TstChartview::leftDrag()
{
    Shown s;
    s.c.setData(bands({100, 1000}));
    QSignalSpy values(&s.c, &Chartview::valueChange);
    QSignalSpy selected(&s.c, &Chartview::selectChang);
    press(&s.c, centre(s.c, 1));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), 1);

    move(&s.c, QPoint(400, 60), Qt::LeftButton);
    QCOMPARE(values.count(), 1);
    GEQ_Param p = lastParam(values);
    QCOMPARE(int(p.band), 1);
    QCOMPARE(int(p.freq), int(s.c.xToFreq(400)));
    QCOMPARE(p.gain, 18.0f - (60.0f - 15.0f) / s.c.plotGeometry().sy);
    QCOMPARE(p.q, 1.0f);
    QCOMPARE(s.c.chartData().freq[1], float(int(s.c.xToFreq(400))));

    move(&s.c, QPoint(25, 0), Qt::LeftButton); // left edge, above the plot
    p = lastParam(values);
    QCOMPARE(int(p.freq), 20);
    QCOMPARE(p.gain, 18.0f);
    move(&s.c, QPoint(700, 400), Qt::LeftButton); // right of the plot, far below
    p = lastParam(values);
    QCOMPARE(int(p.freq), 20000);
    QCOMPARE(p.gain, -18.0f);

    release(&s.c, QPoint(700, 400));
    move(&s.c, QPoint(300, 60), Qt::LeftButton); // released: no drag
    QCOMPARE(values.count(), 3);
    QCOMPARE(Chartview::getSelectedPoint(), 1);
}

void TstChartview::rightDrag()
{
    Shown s;
    s.c.setData(bands({1000}));
    QSignalSpy values(&s.c, &Chartview::valueChange);
    const QPoint at = centre(s.c, 0);
    press(&s.c, at, Qt::RightButton);
    move(&s.c, at + QPoint(25, 30), Qt::RightButton);
    QCOMPARE(lastParam(values).q, 3.5f);
    QCOMPARE(int(lastParam(values).freq), 1000); // the position does not move the band
    QCOMPARE(lastParam(values).gain, 0.0f);
    move(&s.c, at + QPoint(1, 0), Qt::RightButton); // within a pixel: the last Q stays
    QCOMPARE(lastParam(values).q, 3.5f);
    move(&s.c, at - QPoint(300, 0), Qt::RightButton);
    QCOMPARE(lastParam(values).q, 0.3f);
    move(&s.c, at + QPoint(300, 0), Qt::RightButton);
    QCOMPARE(lastParam(values).q, 15.0f);
    QCOMPARE(values.count(), 4);
}

void TstChartview::bothButtons()
{
    Shown s;
    s.c.setData(bands({1000}));
    QSignalSpy values(&s.c, &Chartview::valueChange);
    press(&s.c, centre(s.c, 0));
    move(&s.c, QPoint(200, 40), Qt::LeftButton | Qt::RightButton);
    move(&s.c, QPoint(200, 40), Qt::MiddleButton);
    QCOMPARE(values.count(), 0);
    QCOMPARE(s.c.chartData().freq[0], 1000.0f);
}

// Bands 3 and 5 share a spot: 5 (drawn later) first, then 3 inside the candidates' rectangle,
// then a fresh hit test gives 5 again.
void TstChartview::overlappingBands()
{
    Shown s;
    s.c.setData(bands({50, 100, 200, 1000, 6000, 1050}));
    QSignalSpy selected(&s.c, &Chartview::selectChang);
    const QPoint at = centre(s.c, 5);
    QVERIFY(s.c.bandHitRect(3).contains(at));
    for (int expected : {5, 3, 5, 3}) {
        press(&s.c, at);
        release(&s.c, at);
        QCOMPARE(selected.last().at(0).toInt(), expected);
    }
    // New data drops the candidates left from the last press: band 3 is gone, nothing is hit.
    press(&s.c, at);
    QCOMPARE(Chartview::getSelectedPoint(), 5);
    s.c.setData(bands({50, 100}));
    press(&s.c, at);
    QCOMPARE(Chartview::getSelectedPoint(), -1);
}

void TstChartview::cutPoints()
{
    Shown s;
    s.c.setBandPointsVisible(false);
    s.c.setBandCurvesVisible(false);
    s.c.setCutPointsSelectable(true);
    ChartData d = bands({1000, 2000});
    d.lowCutFreq = 1000;
    d.highCutFreq = 1000;
    s.c.setData(d);
    QVERIFY(s.c.bandHitRect(0).isNull()); // hidden band points cannot be hit
    QSignalSpy values(&s.c, &Chartview::valueChange);
    const QPoint at(int(s.c.freqToX(1000)), 90);
    press(&s.c, at);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_HIGH_CUT));
    press(&s.c, at);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_LOW_CUT));

    move(&s.c, QPoint(300, 20), Qt::LeftButton);
    QCOMPARE(int(lastParam(values).band), int(POINT_LOW_CUT));
    QCOMPARE(int(lastParam(values).freq), int(s.c.xToFreq(300)));
    QCOMPARE(lastParam(values).gain, 0.0f);
    move(&s.c, QPoint(3, 20), Qt::LeftButton);
    QCOMPARE(int(lastParam(values).freq), 20);
    const int before = values.count();
    move(&s.c, QPoint(0, 20), Qt::LeftButton); // already at 20 Hz: nothing
    QCOMPARE(values.count(), before);

    // A right drag reports the unchanged frequency with gain and Q 0.
    release(&s.c, QPoint(0, 20));
    press(&s.c, QPoint(int(s.c.freqToX(1000)), 90), Qt::RightButton);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_HIGH_CUT));
    move(&s.c, QPoint(500, 90), Qt::RightButton);
    QCOMPARE(int(lastParam(values).freq), 1000);
    QCOMPARE(lastParam(values).q, 0.0f);
    QCOMPARE(int(lastParam(values).band), int(POINT_HIGH_CUT));

    // In the EQ editor's mode the cut points are never drawn, so never hit.
    Shown eq;
    eq.c.setLowCutVisible(false);
    eq.c.setHighCutVisible(false);
    eq.c.setCutPointsSelectable(true);
    d.freq[0] = 5000;
    d.freq[1] = 8000;
    eq.c.setData(d);
    press(&eq.c, at);
    QCOMPARE(Chartview::getSelectedPoint(), -1);
}

void TstChartview::emptyPress()
{
    Shown s;
    s.c.setData(bands({1000}));
    s.c.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s.c));
    s.c.clearFocus();
    press(&s.c, centre(s.c, 0));
    QCOMPARE(Chartview::getSelectedPoint(), 0);
    QSignalSpy selected(&s.c, &Chartview::selectChang);
    press(&s.c, QPoint(600, 30));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), -1);
    QCOMPARE(Chartview::getSelectedPoint(), -1);
    QVERIFY(s.c.hasFocus());
    QSignalSpy values(&s.c, &Chartview::valueChange);
    move(&s.c, QPoint(500, 30), Qt::LeftButton);
    QCOMPARE(values.count(), 0);
}

void TstChartview::pixels()
{
    Shown s;
    QImage img = s.c.grab().toImage(); // no data yet: the grid alone
    QCOMPARE(img.pixelColor(3, 3), QColor(25, 25, 25));
    // Lines of width 0.8 on whole pixels: the strong ones light, the others faint.
    auto strong = [&](int x, int y) { return img.pixelColor(x, y).red() > 190; };
    QVERIFY(strong(300, 90));                     // 0 dB
    QVERIFY(strong(300, 15));                     // +18
    QVERIFY(strong(300, 190));                    // -24
    QVERIFY(strong(25, 120));                     // 20 Hz
    QVERIFY(strong(655, 120));                    // 20 kHz
    QVERIFY(img.pixelColor(300, 65).red() < 150); // +6, faint
    QVERIFY(img.pixelColor(300, 65).red() > 60);
    QCOMPARE(img.pixelColor(300, 100), QColor(25, 25, 25));

    auto whiteInPlotCentre = [&](const QImage &im) {
        int n = 0;
        for (int y = 60; y < 120; ++y)
            for (int x = 150; x < 530; ++x)
                if (im.pixelColor(x, y).lightness() > 240)
                    ++n;
        return n;
    };
    s.c.setData(bands({1000}));
    const int on = whiteInPlotCentre(s.c.grab().toImage());
    s.c.setEqOn(false);
    const int off = whiteInPlotCentre(s.c.grab().toImage());
    QVERIFY2(off > on + 1000, qPrintable(QString("%1 vs %2").arg(off).arg(on)));

    s.c.setEqOn(true);
    s.c.selectPoint(0);
    img = s.c.grab().toImage();
    const QPoint c = centre(s.c, 0);
    const QColor ring = img.pixelColor(c + QPoint(0, -11));
    QVERIFY2(ring.green() > 150 && ring.red() < 100, qPrintable(ring.name()));
    QVERIFY(img.pixelColor(c + QPoint(0, -10)).lightness() < 100); // black inside the ring
}

QTEST_MAIN(TstChartview)
#include "tst_chartview.moc"
