// The transfer curves as drawn: the widgets are grabbed at 300 x 250 and the green curve is
// looked for where the dB laws put it, and not where it must not be.
#include "SHOW/comp_view.h"
#include "SHOW/gate_view.h"

#include <QImage>
#include <QPointF>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int W = 300, H = 250;

bool isGreen(QRgb c)
{
    return qGreen(c) >= 120 && qGreen(c) - qRed(c) >= 80 && qGreen(c) - qBlue(c) >= 80;
}

// Green anywhere within one pixel of p.
bool greenNear(const QImage &img, QPointF p)
{
    const int x = qRound(p.x()), y = qRound(p.y());
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(x + dx, y + dy) && isGreen(img.pixel(x + dx, y + dy)))
                return true;
    return false;
}

// Pixel of an (input, output) level pair on a plot of span dB whose top-left level is
// (inLeft, outTop), with the widget's margins.
struct Plot
{
    double span, inLeft, outTop;
    int top, bottom, left, right;
    QPointF at(double in, double out) const
    {
        const double pw = W - left - right, ph = H - top - bottom;
        return {left + (in - inLeft) * pw / span, top + (outTop - out) * ph / span};
    }
};
const Plot kComp{120, -80, 40, 11, 18, 30, 9};
const Plot kGate{135, -135, 0, 11, 18, 33, 9};

QPointF mid(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

template <class V> QImage shot(V &v)
{
    v.resize(W, H);
    return v.grab().toImage();
}

// Compressor output above the threshold: thr + (in - thr) * (100 - r) / 100, r at most 100.
double compOut(double in, double thr, int r)
{
    const int rr = qBound(0, r, 100);
    return in <= thr ? in : thr + (in - thr) * (100 - rr) / 100.0;
}

} // namespace

class TstTransferCurves : public QObject
{
    Q_OBJECT
private slots:
    void compCurve_data();
    void compCurve();
    void compIssuePoints();
    void gateCurve_data();
    void gateCurve();
    void nothingBeforeFirstResize();
    void gateBorderColour();
    void gateLeftLabelsWhole();
    void clickRule_data();
    void clickRule();
};

void TstTransferCurves::compCurve_data()
{
    QTest::addColumn<int>("rawThr");
    QTest::addColumn<int>("ratio");
    QTest::newRow("-10 dB 2:1") << 40 << 50;
    QTest::newRow("-10 dB 1:1") << 40 << 0;
    QTest::newRow("-10 dB inf") << 40 << 100;
    QTest::newRow("-10 dB ratio 150 from the unit") << 40 << 150;
    QTest::newRow("-50 dB 4:1") << 0 << 75;
    QTest::newRow("+20 dB 2:1") << 70 << 50;
}

// Green at start, knee, end and the midpoints of both segments; none where a steeper line
// would run: the 1:1 continuation for any ratio above 0, and below the flat line for a ratio
// byte above 100.
void TstTransferCurves::compCurve()
{
    QFETCH(int, rawThr);
    QFETCH(int, ratio);
    COMP_VIEW v;
    v.setLiLeVal(rawThr);
    v.setLiRaVal(ratio);
    const QImage img = shot(v);
    const double thr = rawThr - 50;
    const QPointF start = kComp.at(-80, -80), knee = kComp.at(thr, thr),
                  end = kComp.at(40, compOut(40, thr, ratio));
    for (QPointF p : {start, knee, end, mid(start, knee), mid(knee, end)})
        QVERIFY2(greenNear(img, p), qPrintable(QString("no curve at %1,%2").arg(p.x()).arg(p.y())));
    if (ratio > 0 && thr < 30) {
        const QPointF onDiagonal = kComp.at((thr + 40) / 2, (thr + 40) / 2);
        QVERIFY(!greenNear(img, onDiagonal));
    }
    if (ratio > 100) {
        // As the unit's raw value would draw it: output falling with rising input.
        const QPointF falling = kComp.at(40, thr + (40 - thr) * (100 - ratio) / 100.0);
        QVERIFY(!greenNear(img, falling));
        QCOMPARE(v.getLiRaVal(), ratio); // kept as given; only the drawing is limited
    }
}

// The coordinates worked out for -10 dB 2:1 at 300 x 250.
void TstTransferCurves::compIssuePoints()
{
    COMP_VIEW v;
    v.setLiLeVal(40);
    v.setLiRaVal(50);
    const QImage img = shot(v);
    for (QPoint p : {QPoint(30, 232), QPoint(182, 103), QPoint(291, 57)})
        QVERIFY(greenNear(img, p));
    QCOMPARE(v.getLiLeVal(), -10);
}

void TstTransferCurves::gateCurve_data()
{
    QTest::addColumn<int>("raw");
    QTest::newRow("-60 dB") << 25;
    QTest::newRow("-135 dB") << 0;
    QTest::newRow("-39 dB") << 32;
}

// 1:1 from 0 dB down to the threshold, then straight down to the bottom edge; nothing on the
// diagonal below the threshold.
void TstTransferCurves::gateCurve()
{
    QFETCH(int, raw);
    GATE_VIEW v;
    v.setLiLeVal(raw);
    const QImage img = shot(v);
    const double thr = 3 * raw - 135;
    const QPointF top = kGate.at(0, 0), knee = kGate.at(thr, thr), drop = kGate.at(thr, -135);
    for (QPointF p : {top, knee, drop, mid(top, knee), mid(knee, drop)})
        QVERIFY2(greenNear(img, p), qPrintable(QString("no curve at %1,%2").arg(p.x()).arg(p.y())));
    if (raw > 5)
        QVERIFY(!greenNear(img, kGate.at((thr - 135) / 2, (thr - 135) / 2)));
    if (raw == 25) {
        QVERIFY(greenNear(img, QPoint(176, 109)));
        QVERIFY(greenNear(img, QPoint(176, 232)));
        QCOMPARE(v.getLiLeVal(), -60);
        QCOMPARE(v.getLiRaVal(), 100);
    }
}

// A setter before the first resize only stores; the first resize draws from what was stored.
void TstTransferCurves::nothingBeforeFirstResize()
{
    COMP_VIEW v;
    v.setLiLeVal(40);
    v.setLiRaVal(50);
    QVERIFY(v.shownLayer().isNull());
    const QImage img = shot(v);
    QVERIFY(!v.shownLayer().isNull());
    QVERIFY(greenNear(img, kComp.at(-10, -10)));
}

// The gate's grid takes its border colour and redraws; the curve stays green.
void TstTransferCurves::gateBorderColour()
{
    GATE_VIEW v;
    v.setLiLeVal(25);
    QImage img = shot(v);
    const QPoint onTopLine(60, 11); // the 0 dB line, 1 px wide
    QVERIFY(qRed(img.pixel(onTopLine)) == qGreen(img.pixel(onTopLine)));
    v.setBorderColor(QColor(255, 0, 0));
    img = v.grab().toImage();
    QVERIFY(qRed(img.pixel(onTopLine)) > 150 && qGreen(img.pixel(onTopLine)) < 80);
    QVERIFY(greenNear(img, kGate.at(-60, -60)));
}

// The four-character output labels keep their minus sign: each of -105, -120 and the corner's
// -135 spans a digit more than -90, and no label runs off the widget's left edge.
void TstTransferCurves::gateLeftLabelsWhole()
{
    GATE_VIEW v;
    QPalette dark = v.palette(); // white labels on the editor's dark background
    dark.setColor(QPalette::Window, Qt::black);
    v.setPalette(dark);
    v.setAutoFillBackground(true);
    const QImage img = shot(v);
    const double ys = (H - 29) / 135.0;
    // Lit columns left of the axis in the band of a label whose middle is at y.
    auto span = [&](double y) {
        int from = -1, to = -1;
        for (int x = 0; x < 33 - 3; ++x)
            for (int yy = int(y) - 5; yy <= int(y) + 5; ++yy) {
                const QColor c = img.pixelColor(x, yy);
                if (c.red() > 120 && c.green() > 120 && c.blue() > 120) {
                    from = from < 0 ? x : from;
                    to = x;
                    break;
                }
            }
        return std::pair{from, to - from + 1};
    };
    auto row = [&](int k) { return span(11 + k * 15 * ys); };
    const auto ninety = row(6);
    QVERIFY(ninety.first > 0);
    for (const auto &label : {row(7), row(8), span(H - 18 - 2 + 8)}) {
        QVERIFY2(label.first > 0, "a label runs off the left edge");
        QVERIFY2(label.second >= ninety.second + 4,
                 qPrintable(QString("%1 px against %2").arg(label.second).arg(ninety.second)));
    }
}

void TstTransferCurves::clickRule_data()
{
    QTest::addColumn<int>("gate");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("clicks");
    for (int g = 0; g < 2; ++g) {
        const char *n = g ? "gate " : "comp ";
        QTest::addRow("%s+10/+10", n) << g << QPoint(110, 110) << true;
        QTest::addRow("%s-9/-9", n) << g << QPoint(91, 91) << true;
        QTest::addRow("%s-10 left", n) << g << QPoint(90, 100) << false;
        QTest::addRow("%s-10 above", n) << g << QPoint(100, 90) << false;
        QTest::addRow("%s+11 right", n) << g << QPoint(111, 100) << false;
    }
}

void TstTransferCurves::clickRule()
{
    QFETCH(int, gate);
    QFETCH(QPoint, release);
    QFETCH(bool, clicks);
    COMP_VIEW c;
    GATE_VIEW g;
    TransferCurveView *v = gate ? static_cast<TransferCurveView *>(&g) : &c;
    v->resize(W, H);
    QSignalSpy spy(v, &TransferCurveView::clicked);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(v, Qt::LeftButton, {}, release);
    QCOMPARE(spy.count(), clicks ? 1 : 0);
}

QTEST_MAIN(TstTransferCurves)
#include "tst_transfercurves.moc"
