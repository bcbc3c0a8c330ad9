// The four charts (the EQ editor's and the cut editor's response charts, the compressor's and
// the gate's transfer curves) on screens of scale 1.5 and 2, against scale 1: each is drawn at
// the device's pixels, not drawn at scale 1 and stretched. The ratio is the screen's, fixed when
// the application starts, so each scale is drawn by this program run again under
// QT_SCALE_FACTOR; it keeps a grab of each chart, the size and ratio of the picture the chart
// keeps, and the labels the chart drew.
#include "SHOW/chartview.h"
#include "SHOW/comp_view.h"
#include "SHOW/compview.h"
#include "SHOW/gate_view.h"
#include "SHOW/gateview.h"
#include "SHOW/lhpassview.h"
#include "SHOW/peqview.h"
#include "share/alldata.h"
#include "share/channelkinds.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>
#include <memory>

// The labels go from the drawing run to the checking one; found by argument-dependent lookup
// from Qt's container streaming, so beside DrawnLabel's own namespace.
static QDataStream &operator<<(QDataStream &s, const DrawnLabel &l)
{
    return s << l.text << l.box << l.flags << l.font;
}

static QDataStream &operator>>(QDataStream &s, DrawnLabel &l)
{
    return s >> l.text >> l.box >> l.flags >> l.font;
}

namespace {

// What a chart shows for the checks: a filled channel, a point selected (its info text).
struct Shown
{
    std::unique_ptr<QWidget> editor;
    QWidget *chart = nullptr;
};

void fillRecord(ChData &r)
{
    const struct
    {
        int type, gain, q, freq;
    } bands[] = {{EQ_LOW_SHELF, 220, 7, 100},
                 {EQ_PEAK, 120, 40, 400},
                 {EQ_PEAK, 210, 10, 3000},
                 {EQ_HIGH_SHELF, 160, 7, 10000}};
    for (int b = 0; b < 4; ++b) {
        r.EqType[b] = quint8(bands[b].type);
        r.EqGain[b] = quint16(bands[b].gain);
        r.EqQ[b] = quint8(bands[b].q);
        r.EqFreq[b] = bands[b].freq;
    }
    r.EqOn = 127;
    r.LowCutType = 4;
    r.LowCutFreq = 120;
    r.HighCutType = 1;
    r.HighCutFreq = 8000;
    r.CompThreshold = 30; // -20 dB
    r.CompRatio = 60;     // 2.5:1
    r.GateThreshold = 20; // -75 dB
}

template <class Editor> Editor *sizedEditor(QSize size)
{
    auto *e = new Editor;
    e->resize(size);
    return e;
}

Shown makeChart(const QString &name)
{
    AllData::applyStartupDefaults();
    fillRecord(AllData::AllChData[0]);
    const quint16 ch1 = channelWord(CH_INPUT, 0);
    Shown s;
    if (name == QLatin1String("eq")) {
        auto *e = sizedEditor<PeqView>({850, 600});
        e->setChannel(ch1, 15);
        s.editor.reset(e);
        s.chart = e->findChild<Chartview *>(QStringLiteral("chartView"));
    } else if (name == QLatin1String("cut")) {
        auto *e = sizedEditor<LHPassView>({560, 330});
        e->setChannel(ch1, 15);
        s.editor.reset(e);
        s.chart = e->findChild<Chartview *>(QStringLiteral("chartWidget"));
    } else if (name == QLatin1String("comp")) {
        auto *e = sizedEditor<CompView>({620, 340});
        e->setChannel(ch1);
        s.editor.reset(e);
        s.chart = e->findChild<COMP_VIEW *>(QStringLiteral("compwidget"));
    } else {
        auto *e = sizedEditor<GateView>({620, 340});
        e->setChannel(ch1);
        s.editor.reset(e);
        s.chart = e->findChild<GATE_VIEW *>(QStringLiteral("gatewidget"));
    }
    s.editor->show();
    if (!QTest::qWaitForWindowExposed(s.editor.get()))
        qWarning("editor not exposed");
    // A selected point shows its ring and the info text: glyphs drawn over the curves.
    if (auto *c = qobject_cast<Chartview *>(s.chart))
        c->selectPoint(name == QLatin1String("eq") ? 1 : POINT_LOW_CUT);
    return s;
}

const char *const kCharts[] = {"eq", "cut", "comp", "gate"};

// What one run keeps of a chart.
struct Rendering
{
    QImage grab;
    QSize logical;
    qreal keptRatio = 0;
    QSize keptSize;
    QVector<DrawnLabel> labels;
};

// The child's part: every chart at the screen's ratio into dir.
int renderAll(const QString &dir)
{
    for (const char *name : kCharts) {
        Shown s = makeChart(QLatin1String(name));
        if (!s.chart)
            return 2;
        const QPixmap shot = s.chart->grab();
        QPixmap kept;
        QVector<DrawnLabel> labels;
        if (auto *c = qobject_cast<Chartview *>(s.chart)) {
            kept = c->shownPixmap();
            labels = c->labels();
        } else {
            auto *t = static_cast<TransferCurveView *>(s.chart);
            kept = t->shownLayer();
            labels = t->labels();
        }
        const QString base = dir + QLatin1Char('/') + QLatin1String(name);
        if (!shot.toImage().save(base + QStringLiteral(".png")))
            return 1;
        QFile f(base + QStringLiteral(".dat"));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QDataStream out(&f);
        out << s.chart->size() << kept.devicePixelRatio() << kept.size() << labels;
    }
    return 0;
}

bool renderAt(const QString &ratio, QMap<QString, Rendering> &out)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--render-charts"), dir.path()});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return false;
    for (const char *name : kCharts) {
        const QString base = dir.filePath(QLatin1String(name));
        Rendering r;
        r.grab = QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        QFile f(base + QStringLiteral(".dat"));
        if (r.grab.isNull() || !f.open(QIODevice::ReadOnly))
            return false;
        QDataStream in(&f);
        in >> r.logical >> r.keptRatio >> r.keptSize >> r.labels;
        out.insert(QLatin1String(name), r);
    }
    return true;
}

// The renderings at each ratio, made once for all test functions.
QMap<QString, QMap<QString, Rendering>> &renderings()
{
    static QMap<QString, QMap<QString, Rendering>> all;
    return all;
}

const QStringList kRatios = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};

int lightness(QRgb c)
{
    return QColor(c).lightness();
}

bool greyish(QRgb c)
{
    return qMax(qMax(qRed(c), qGreen(c)), qBlue(c)) - qMin(qMin(qRed(c), qGreen(c)), qBlue(c)) < 16;
}

// The widths, in device pixels, of the grey lines a row (or a column) of the picture crosses
// between from and to; a run that touches a coloured pixel (a curve) is left out.
QVector<int> lineWidths(const QImage &img, bool row, int at, int from, int to, int background)
{
    QVector<int> widths;
    int run = 0;
    bool clean = true;
    for (int i = from; i <= to; ++i) {
        const QRgb c = row ? img.pixel(i, at) : img.pixel(at, i);
        const bool lit = lightness(c) > background + 20;
        if (lit) {
            ++run;
            clean = clean && greyish(c);
            continue;
        }
        if (run > 0 && clean)
            widths << run;
        run = 0;
        clean = greyish(c);
    }
    return widths;
}

// The label as it is drawn at the device's pixels: on the chart's background, in its font
// and box, at the ratio.
QImage labelAtDevice(const DrawnLabel &l, QSize device, qreal ratio, QRgb background)
{
    QImage img(device, QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(background);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setFont(l.font);
    p.drawText(l.box, l.flags, l.text);
    return img;
}

// Pixels of the label's box where the grab holds the label's ink (lighter than the background)
// and how many of them match the device rendering to within a few steps of lightness.
struct InkMatch
{
    int ink = 0;
    int matching = 0;
};

InkMatch matchLabel(const Rendering &r, const DrawnLabel &l, qreal ratio)
{
    const QRect inBox = QRectF(l.box.topLeft() * ratio, l.box.size() * ratio)
                            .toAlignedRect()
                            .intersected(r.grab.rect());
    const QRgb background = r.grab.pixel(inBox.topLeft());
    const QImage want = labelAtDevice(l, r.grab.size(), ratio, background);
    // Around the glyphs only: a grid line may end at the box's edge.
    QRect box;
    for (int y = inBox.top(); y <= inBox.bottom(); ++y)
        for (int x = inBox.left(); x <= inBox.right(); ++x)
            if (lightness(want.pixel(x, y)) >= lightness(background) + 40)
                box |= QRect(x, y, 1, 1);
    box = box.adjusted(-1, -1, 1, 1).intersected(inBox);
    InkMatch m;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int got = lightness(r.grab.pixel(x, y)), ref = lightness(want.pixel(x, y));
            if (qMax(got, ref) < lightness(background) + 40)
                continue;
            ++m.ink;
            m.matching += qAbs(got - ref) <= 24;
        }
    return m;
}

} // namespace

class TstChartRatios : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keptAtTheScreensRatio_data();
    void keptAtTheScreensRatio();
    void labelsDrawnAtDevicePixels_data();
    void labelsDrawnAtDevicePixels();
    void thinLinesOneDevicePixel_data();
    void thinLinesOneDevicePixel();
    void curvesNotStretched();
};

void TstChartRatios::initTestCase()
{
    for (const QString &r : kRatios)
        QVERIFY2(renderAt(r, renderings()[r]), qPrintable(QStringLiteral("ratio ") + r));
}

namespace {
void chartsAtRatios()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("ratio");
    for (const char *c : kCharts)
        for (const QString &r : kRatios)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(c), r)))
                << QString::fromLatin1(c) << r;
}
} // namespace

void TstChartRatios::keptAtTheScreensRatio_data()
{
    chartsAtRatios();
}

// The picture a chart keeps, and so what it shows, has the screen's ratio and covers the
// widget at the device's pixels; the chart is laid out as at scale 1.
void TstChartRatios::keptAtTheScreensRatio()
{
    QFETCH(QString, chart);
    QFETCH(QString, ratio);
    const qreal r = ratio.toDouble();
    const Rendering &at = renderings()[ratio][chart];
    const Rendering &one = renderings()[QStringLiteral("1")][chart];
    QCOMPARE(at.logical, one.logical);
    QCOMPARE(at.keptRatio, r);
    QCOMPARE(at.keptSize, QSize(qCeil(at.logical.width() * r), qCeil(at.logical.height() * r)));
    QCOMPARE(at.grab.size(),
             QSize(qRound(at.logical.width() * r), qRound(at.logical.height() * r)));
    QCOMPARE(at.labels.size(), one.labels.size());
    for (int i = 0; i < at.labels.size(); ++i) {
        QCOMPARE(at.labels[i].text, one.labels[i].text);
        QCOMPARE(at.labels[i].box, one.labels[i].box);
    }
}

void TstChartRatios::labelsDrawnAtDevicePixels_data()
{
    chartsAtRatios();
}

// Every axis label in the grab is the label as drawn at the device's pixels, glyph edges and
// all; a label drawn at scale 1 and stretched has blocks for edges and matches only in part.
void TstChartRatios::labelsDrawnAtDevicePixels()
{
    QFETCH(QString, chart);
    QFETCH(QString, ratio);
    const Rendering &at = renderings()[ratio][chart];
    QVERIFY(at.labels.size() >= 7);
    for (const DrawnLabel &l : at.labels) {
        const InkMatch m = matchLabel(at, l, ratio.toDouble());
        QVERIFY2(m.ink > 10, qPrintable(l.text));
        QVERIFY2(m.matching >= m.ink * 95 / 100,
                 qPrintable(QStringLiteral("label %1: %2 of %3 ink pixels as at the device")
                                .arg(l.text)
                                .arg(m.matching)
                                .arg(m.ink)));
    }
}

void TstChartRatios::thinLinesOneDevicePixel_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QVector<int>>("widths");
    // Response charts: the four faint dB lines of 0.8 px from +15 to +6 dB (the curves run
    // below), drawn on whole device pixels: one at scale 1 and 1.5, two at 2.
    // Transfer curves: the inner grid lines of 0.5 px, one device pixel at every scale, and
    // the border lines of 1 px, two at 1.5 and 2 (the gate's right border is beyond the curve).
    const QVector<int> faint1(4, 1), faint2(4, 2);
    const QVector<int> comp1(7, 1), compWide{2, 1, 1, 1, 1, 1, 2};
    const QVector<int> gate1(9, 1), gateWide = QVector<int>{2} << QVector<int>(8, 1);
    const struct
    {
        const char *chart, *ratio;
        const QVector<int> &widths;
    } rows[] = {{"eq", "1", faint1},  {"eq", "1.5", faint1},     {"eq", "2", faint2},
                {"cut", "1", faint1}, {"cut", "1.5", faint1},    {"cut", "2", faint2},
                {"comp", "1", comp1}, {"comp", "1.5", compWide}, {"comp", "2", compWide},
                {"gate", "1", gate1}, {"gate", "1.5", gateWide}, {"gate", "2", gateWide}};
    for (const auto &r : rows)
        QTest::newRow(
            qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(r.chart), QLatin1String(r.ratio))))
            << QString::fromLatin1(r.chart) << QString::fromLatin1(r.ratio) << r.widths;
}

// A thin grid line is as wide as the device draws it: a line of one device pixel at scale 2
// is one pixel wide, not the two of a stretched picture, and at 1.5 lines of one width stay
// of one width.
void TstChartRatios::thinLinesOneDevicePixel()
{
    QFETCH(QString, chart);
    QFETCH(QString, ratio);
    QFETCH(QVector<int>, widths);
    const qreal r = ratio.toDouble();
    const Rendering &at = renderings()[ratio][chart];
    const QImage &img = at.grab;
    QVector<int> got;
    if (chart == QLatin1String("eq") || chart == QLatin1String("cut")) {
        // Down between the 30 and 40 Hz lines, from +16.5 dB to +4.5 dB: the lines of +15..+6.
        const float w = at.logical.width() - 40, h = at.logical.height() - 35;
        const float sx = w / 3 / std::log(10.0f), sy = h / 42;
        const int x = qRound((25 + std::log(35.0f / 20) * sx) * r);
        const int top = qRound((15 + 1.5f * sy) * r), bottom = qRound((15 + 13.5f * sy) * r);
        got = lineWidths(img, false, x, top, bottom, lightness(img.pixel(x, top)));
    } else {
        // Across the plot half a grid step below its top, where the curve does not come: the
        // compressor's left to right, the gate's from its left short of the curve.
        const bool gate = chart == QLatin1String("gate");
        const int left = gate ? 33 : 30, steps = gate ? 9 : 6;
        const double pw = at.logical.width() - left - 9, ph = at.logical.height() - 29;
        const int y = qRound((11 + ph / steps / 2) * r);
        const int to = qRound((left + pw * (gate ? 8.25 / 9 : 1)) * r) + 2;
        const int from = qRound((left - 3) * r);
        got = lineWidths(img, true, y, from, qMin(to, img.width() - 1),
                         lightness(img.pixel(from, y)));
    }
    QCOMPARE(got, widths);
}

// Curves, rings and glyphs drawn at scale 2 have detail within each 2 x 2 block of device
// pixels; a picture drawn at scale 1 and stretched has none.
void TstChartRatios::curvesNotStretched()
{
    for (const char *name : kCharts) {
        const QImage &img = renderings()[QStringLiteral("2")][QLatin1String(name)].grab;
        const QImage &one = renderings()[QStringLiteral("1")][QLatin1String(name)].grab;
        int detailed = 0;
        for (int y = 0; y + 1 < img.height(); y += 2)
            for (int x = 0; x + 1 < img.width(); x += 2) {
                const QRgb c = img.pixel(x, y);
                detailed += img.pixel(x + 1, y) != c || img.pixel(x, y + 1) != c ||
                            img.pixel(x + 1, y + 1) != c;
            }
        // About as many blocks have detail as the picture at scale 1 has edges between
        // neighbouring pixels; half as many at least.
        int edges = 0;
        for (int y = 0; y + 1 < one.height(); ++y)
            for (int x = 0; x + 1 < one.width(); ++x)
                edges += one.pixel(x + 1, y) != one.pixel(x, y);
        QVERIFY2(detailed > edges / 2, qPrintable(QStringLiteral("%1: %2 detailed blocks, %3 edges")
                                                      .arg(QLatin1String(name))
                                                      .arg(detailed)
                                                      .arg(edges)));
    }
}

// Run with --render-charts DIR, the program draws the charts into DIR at its screen's ratio.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--render-charts") == 0) {
        QApplication app(argc, argv);
        return renderAll(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TstChartRatios test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chartratios.moc"
