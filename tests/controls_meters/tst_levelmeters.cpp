#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "controls/vumeter2.h"
#include "tests/support/atratio.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
using Factory = LevelMeter *(*)();
LevelMeter *mono()
{
    return new NewVumeter1;
}
LevelMeter *stereo()
{
    return new NewVumeter2;
}
LevelMeter *plain()
{
    return new Vumeter2;
}

// A meter in the home view's range 0..11 at the logical size.
std::unique_ptr<LevelMeter> meter(Factory make, double max = 11)
{
    std::unique_ptr<LevelMeter> m(make());
    m->resize(100, 540);
    m->setMinValue(0);
    m->setMaxValue(max);
    return m;
}

bool lit(const QColor &c)
{
    return qMax(c.red(), c.green()) > 150;
}
bool dark(const QColor &c)
{
    return c.red() < 90 && c.green() < 90 && c.blue() < 90;
}
} // namespace

Q_DECLARE_METATYPE(Factory)

class TestLevelMeters : public QObject
{
    Q_OBJECT

private slots:
    void levelsAreClamped_data();
    void levelsAreClamped();
    void rangeEndsSwapPastEachOther();
    void defaults();
    void monoFillAtLogicalSize_data();
    void monoFillAtLogicalSize();
    void stereoBarsFollowTheirOwnLevels();
    void plainMeterFill();
    void drawingStretchesOverAnySize();
    void emptyRangeDrawsAnEmptyBar_data();
    void emptyRangeDrawsAnEmptyBar();
    void staleLevelShowsAtTheRangeEnd_data();
    void staleLevelShowsAtTheRangeEnd();
    void keptPicturesFollowEveryChange();
    void everyRatioDrawsAsRatioOne_data();
    void everyRatioDrawsAsRatioOne();
    void levelChangesShowAsDrawingInFull_data();
    void levelChangesShowAsDrawingInFull();
};

void TestLevelMeters::levelsAreClamped_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("stored");

    const QList<QPair<const char *, Factory>> kinds = {
        {"NewVumeter1", mono}, {"NewVumeter2", stereo}, {"Vumeter2", plain}};
    for (const auto &k : kinds) {
        QTest::addRow("%s above", k.first) << k.second << 20.0 << 11.0;
        QTest::addRow("%s below", k.first) << k.second << -3.0 << 0.0;
        QTest::addRow("%s inside", k.first) << k.second << 5.5 << 5.5;
    }
}

void TestLevelMeters::levelsAreClamped()
{
    QFETCH(Factory, make);
    QFETCH(double, level);
    QFETCH(double, stored);
    auto m = meter(make);
    m->setLeftValue(level);
    m->setRightValue(level);
    QCOMPARE(m->leftLevel(), stored);
    QCOMPARE(m->rightLevel(), stored);
}

void TestLevelMeters::rangeEndsSwapPastEachOther()
{
    auto m = meter(mono);
    m->setMinValue(20);
    QCOMPARE(m->minLevel(), 11.0);
    QCOMPARE(m->maxLevel(), 20.0);

    m = meter(mono);
    m->setMaxValue(-5);
    QCOMPARE(m->minLevel(), -5.0);
    QCOMPARE(m->maxLevel(), 0.0);
}

void TestLevelMeters::defaults()
{
    NewVumeter1 m1;
    NewVumeter2 m2;
    Vumeter2 v;
    QCOMPARE(m1.sizeHint(), QSize(100, 540));
    QCOMPARE(m1.minimumSizeHint(), QSize(10, 54));
    QCOMPARE(m1.maxLevel(), 127.0);
    QCOMPARE(m1.labelText(), QString("25"));
    QCOMPARE(m2.labelText(), QString("25"));
    QCOMPARE(v.labelText(), QString("Text"));
    QCOMPARE(QString(m2.metaObject()->className()), QString("NewVumeter2"));
}

void TestLevelMeters::monoFillAtLogicalSize_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("litFrom"); // first lit row at x = 50; rows above are masked

    QTest::newRow("silent") << 0.0 << 461;
    QTest::newRow("half") << 5.5 << 238;
    QTest::newRow("full") << 11.0 << 15;
}

void TestLevelMeters::monoFillAtLogicalSize()
{
    QFETCH(double, level);
    QFETCH(int, litFrom);
    auto m = meter(mono);
    m->setLeftValue(level);
    const QImage img = m->grab().toImage();
    QCOMPARE(img.size(), QSize(100, 540));

    // Rows clear of the segment lines (419, 379, 338, 298, 257, 217, 176, 136, 95, 55, 15).
    for (int y : {30, 120, 200, 230, 245, 280, 320, 400, 440, 455}) {
        const QColor c = img.pixelColor(50, y);
        if (y >= litFrom + 2)
            QVERIFY2(lit(c), qPrintable(QString("row %1 should be lit: %2").arg(y).arg(c.name())));
        else if (y <= litFrom - 2)
            QVERIFY2(dark(c),
                     qPrintable(QString("row %1 should be dark: %2").arg(y).arg(c.name())));
    }
    // Top red, bottom green.
    if (level == 11.0) {
        QVERIFY(img.pixelColor(50, 30).red() > 200 && img.pixelColor(50, 30).green() < 100);
        QVERIFY(img.pixelColor(50, 440).green() > 200 && img.pixelColor(50, 440).red() < 120);
        // A segment line crosses the lit bar; the bar's edge columns are clear of it.
        QVERIFY(dark(img.pixelColor(50, 419)));
        QVERIFY(lit(img.pixelColor(18, 419)));
    }
    // The body around the bar and the label below it.
    QVERIFY(!lit(img.pixelColor(12, 300)));
    int labelPixels = 0;
    for (int y = 475; y < 525; ++y)
        for (int x = 20; x < 80; ++x)
            labelPixels += img.pixelColor(x, y).lightness() > 150;
    QVERIFY(labelPixels > 20);
}

void TestLevelMeters::stereoBarsFollowTheirOwnLevels()
{
    auto m = meter(stereo);
    m->setLeftValue(11);
    m->setRightValue(0);
    QImage img = m->grab().toImage();
    QVERIFY(lit(img.pixelColor(32, 400)));
    QVERIFY(lit(img.pixelColor(32, 100)));
    QVERIFY(dark(img.pixelColor(65, 400)));
    QVERIFY(dark(img.pixelColor(65, 100)));
    // The gap between the two bars' segment lines.
    QVERIFY(lit(img.pixelColor(46, 419)));

    m->setLeftValue(0);
    m->setRightValue(5.5);
    img = m->grab().toImage();
    QVERIFY(dark(img.pixelColor(32, 400)));
    QVERIFY(lit(img.pixelColor(65, 400)));
    QVERIFY(dark(img.pixelColor(65, 200)));

    // A mono meter keeps the right level but never draws it.
    auto mono1 = meter(mono);
    mono1->setRightValue(11);
    QCOMPARE(mono1->rightLevel(), 11.0);
    QVERIFY(dark(mono1->grab().toImage().pixelColor(65, 400)));
}

void TestLevelMeters::plainMeterFill()
{
    auto m = meter(plain);
    m->setLeftValue(5.5); // lit from 10 + 520 - 260 = 270 down
    const QImage img = m->grab().toImage();
    QVERIFY(dark(img.pixelColor(50, 100)));
    QVERIFY(dark(img.pixelColor(50, 260)));
    QVERIFY(lit(img.pixelColor(50, 280)));
    QVERIFY(lit(img.pixelColor(50, 500)));
}

void TestLevelMeters::drawingStretchesOverAnySize()
{
    auto m = meter(mono);
    m->resize(30, 270);
    m->setLeftValue(5.5);
    const QImage img = m->grab().toImage();
    QCOMPARE(img.size(), QSize(30, 270));
    QVERIFY(dark(img.pixelColor(15, 60)));
    QVERIFY(lit(img.pixelColor(15, 200)));
}

void TestLevelMeters::emptyRangeDrawsAnEmptyBar_data()
{
    QTest::addColumn<Factory>("make");
    QTest::newRow("NewVumeter1") << Factory(mono);
    QTest::newRow("NewVumeter2") << Factory(stereo);
    QTest::newRow("Vumeter2") << Factory(plain);
}

void TestLevelMeters::emptyRangeDrawsAnEmptyBar()
{
    QFETCH(Factory, make);
    auto m = meter(make, 11);
    m->setMinValue(11);
    QCOMPARE(m->minLevel(), m->maxLevel());
    m->setLeftValue(11);
    m->setRightValue(20);
    const QImage img = m->grab().toImage();
    for (int y : {30, 200, 400})
        QVERIFY2(dark(img.pixelColor(50, y)), qPrintable(QString::number(y)));

    // A zero top value draws no segment lines at all.
    auto z = meter(make, 0);
    z->setLeftValue(0);
    QVERIFY(dark(z->grab().toImage().pixelColor(50, 300)));
}

void TestLevelMeters::staleLevelShowsAtTheRangeEnd_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("newMin");
    QTest::addColumn<double>("newMax");

    // Levels set under the default 0..127 scale, then the range narrowed under them.
    QTest::newRow("above the new top") << 100.0 << 0.0 << 11.0;
    QTest::newRow("below the new bottom") << 5.0 << 11.0 << 127.0;
}

void TestLevelMeters::staleLevelShowsAtTheRangeEnd()
{
    QFETCH(double, level);
    QFETCH(double, newMin);
    QFETCH(double, newMax);

    NewVumeter1 stale;
    stale.resize(100, 540);
    stale.setLeftValue(level);
    stale.setMaxValue(newMax);
    stale.setMinValue(newMin);
    QCOMPARE(stale.leftLevel(), level); // not re-clamped

    NewVumeter1 clamped;
    clamped.resize(100, 540);
    clamped.setMaxValue(newMax);
    clamped.setMinValue(newMin);
    clamped.setLeftValue(level);
    QVERIFY(clamped.leftLevel() != level);

    QCOMPARE(stale.grab().toImage(), clamped.grab().toImage());
}

// A meter keeps what does not move with the level: after each change of label, range, colour,
// label size or size it looks exactly like a meter made with those settings.
void TestLevelMeters::keptPicturesFollowEveryChange()
{
    struct Settings
    {
        QString label = QStringLiteral("C1");
        double max = 11;
        QColor high = QColor(255, 0, 0);
        int labelSize = 38;
        QSize size = QSize(100, 540);
    } now;
    const auto apply = [](NewVumeter2 &m, const Settings &s) {
        m.resize(s.size);
        m.setMinValue(0);
        m.setMaxValue(s.max);
        m.setText(s.label);
        m.setColorHigh(s.high);
        m.setFont(s.labelSize);
        m.setLeftValue(7);
        m.setRightValue(3);
    };
    NewVumeter2 kept;
    apply(kept, now);
    const QImage first = kept.grab().toImage();
    const QList<std::function<void()>> changes = {
        [&] { now.label = QStringLiteral("B1"); }, [&] { now.max = 20; },
        [&] { now.high = QColor(0, 0, 255); },     [&] { now.labelSize = 20; },
        [&] { now.size = QSize(40, 200); },
    };
    for (int i = 0; i < changes.size(); ++i) {
        changes[i]();
        apply(kept, now);
        NewVumeter2 fresh;
        apply(fresh, now);
        const QImage got = kept.grab().toImage();
        QVERIFY2(got == fresh.grab().toImage(), qPrintable(QString("change %1").arg(i)));
        QVERIFY(got != first);
    }
}

namespace ratios {

// The meters a screen of any scale shows, each unlit and at a known level, as the home view
// sizes them. The pictures are made in a program of their own, since the ratio is the
// screen's, fixed when the application starts.
constexpr QSize kMeterSize(40, 216);
struct Picture
{
    const char *name;
    Factory make;
    double left, right;
};
const Picture kPictures[] = {
    {"mono-unlit", mono, 0, 0},     {"mono-six", mono, 6, 0},
    {"stereo-unlit", stereo, 0, 0}, {"stereo-six-three", stereo, 6, 3},
    {"plain-unlit", plain, 0, 0},   {"plain-half", plain, 5.5, 0},
};

int renderAll(const QString &dir)
{
    for (const Picture &p : kPictures) {
        std::unique_ptr<LevelMeter> m(p.make());
        m->resize(kMeterSize);
        m->setText(QStringLiteral("C1"));
        m->setMaxValue(11);
        m->setMinValue(0);
        m->setLeftValue(p.left);
        m->setRightValue(p.right);
        m->show();
        const QPixmap shot = m->grab();
        if (!shot.toImage().save(QStringLiteral("%1/%2.png").arg(dir, QLatin1String(p.name))))
            return 1;
    }
    return 0;
}

// Segments lit along the bar at logical x: the middle row of each of the eleven.
int litSegments(const QImage &img, int x)
{
    const double r = img.width() / double(kMeterSize.width());
    const double sx = kMeterSize.width() / 100.0, sy = kMeterSize.height() / 540.0;
    int count = 0;
    for (int k = 1; k <= 11; ++k) {
        const double y = 460 - 445 / 11.0 * (k - 0.5);
        count += lit(img.pixelColor(int(x * sx * r), int(y * sy * r)));
    }
    return count;
}

// Lit pixels anywhere in the picture (the bar's colours, not the grey label): an unlit meter
// has none.
int litPixels(const QImage &img)
{
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            count += lit(c) && c.blue() < 100;
        }
    return count;
}

// Rows of the plain meter's bar that are lit, in logical units.
int litRows(const QImage &img)
{
    const double r = img.width() / double(kMeterSize.width());
    const double sx = kMeterSize.width() / 100.0, sy = kMeterSize.height() / 540.0;
    int rows = 0;
    for (int y = 12; y < 530; y += 2)
        rows += lit(img.pixelColor(int(50 * sx * r), int(y * sy * r))) ? 2 : 0;
    return rows;
}

// Bounding box of the label's light pixels, in logical units of the 100 x 540 drawing.
QRectF labelBox(const QImage &img)
{
    const double r = img.width() / double(kMeterSize.width());
    const double sx = kMeterSize.width() / 100.0 * r, sy = kMeterSize.height() / 540.0 * r;
    QRectF box;
    for (int y = int(462 * sy); y < int(535 * sy); ++y)
        for (int x = int(12 * sx); x < int(88 * sx); ++x)
            if (img.pixelColor(x, y).lightness() > 150)
                box |= QRectF(x / sx, y / sy, 1 / sx, 1 / sy);
    return box;
}

} // namespace ratios

void TestLevelMeters::everyRatioDrawsAsRatioOne_data()
{
    QTest::addColumn<QString>("ratio");
    for (const char *r : {"1.25", "1.5", "2"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

// At ratio 1.25, 1.5 and 2 an unlit meter shows no lit segment (no green block), the label
// stands where it stands at ratio 1, and a level lights as many segments as at ratio 1.
void TestLevelMeters::everyRatioDrawsAsRatioOne()
{
    QFETCH(QString, ratio);
    QMap<QString, QMap<QString, QImage>> shots;
    for (const QString &r : {QStringLiteral("1"), ratio}) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(runAtRatio(r, {QStringLiteral("--render-meters"), dir.path()}));
        for (const ratios::Picture &p : ratios::kPictures) {
            const QImage img(dir.filePath(QLatin1String(p.name) + QStringLiteral(".png")));
            QVERIFY(!img.isNull());
            QCOMPARE(img.width(), qRound(ratios::kMeterSize.width() * r.toDouble()));
            shots[r][QLatin1String(p.name)] = img;
        }
    }
    const QMap<QString, QImage> &one = shots[QStringLiteral("1")], &at = shots[ratio];
    // Columns of the bars: mono middle, stereo left and right.
    const struct
    {
        const char *name;
        int x, segments;
    } bars[] = {{"mono-unlit", 50, 0},   {"mono-six", 50, 6},         {"stereo-unlit", 32, 0},
                {"stereo-unlit", 65, 0}, {"stereo-six-three", 32, 6}, {"stereo-six-three", 65, 3}};
    for (const auto &b : bars) {
        const QString name = QLatin1String(b.name);
        QCOMPARE(ratios::litSegments(one[name], b.x), b.segments);
        QVERIFY2(ratios::litSegments(at[name], b.x) == b.segments,
                 qPrintable(QStringLiteral("%1 at x %2: %3 lit")
                                .arg(name)
                                .arg(b.x)
                                .arg(ratios::litSegments(at[name], b.x))));
    }
    for (const char *name : {"mono-unlit", "stereo-unlit", "plain-unlit"}) {
        QCOMPARE(ratios::litPixels(one[QLatin1String(name)]), 0);
        QVERIFY2(ratios::litPixels(at[QLatin1String(name)]) == 0, name);
    }
    QVERIFY(qAbs(ratios::litRows(at[QStringLiteral("plain-half")]) -
                 ratios::litRows(one[QStringLiteral("plain-half")])) <= 4);
    QVERIFY(ratios::litRows(one[QStringLiteral("plain-half")]) > 250);

    for (const char *name : {"mono-unlit", "mono-six", "stereo-unlit", "stereo-six-three"}) {
        const QRectF want = ratios::labelBox(one[QLatin1String(name)]);
        const QRectF got = ratios::labelBox(at[QLatin1String(name)]);
        QVERIFY2(want.width() > 10 && want.height() > 10, name);
        const auto near = [](qreal a, qreal b) { return qAbs(a - b) <= 4; };
        QVERIFY2(near(got.left(), want.left()) && near(got.right(), want.right()) &&
                     near(got.top(), want.top()) && near(got.bottom(), want.bottom()),
                 qPrintable(QStringLiteral("%1: label at %2,%3 %4x%5, at ratio 1 %6,%7 %8x%9")
                                .arg(QLatin1String(name))
                                .arg(got.x())
                                .arg(got.y())
                                .arg(got.width())
                                .arg(got.height())
                                .arg(want.x())
                                .arg(want.y())
                                .arg(want.width())
                                .arg(want.height())));
    }
}

namespace kept {

// A row of meters on an opaque panel, as the home view's meter bar holds them, at sizes the
// bar gives them at 96 dpi and others; at 150 % some stand on half device pixels.
struct Bar
{
    QWidget window;
    QVector<LevelMeter *> meters;
    explicit Bar(bool inFull)
    {
        auto *outer = new QHBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("panel"));
        panel->setStyleSheet(QStringLiteral("QWidget#panel{background-color: rgb(80, 80,80);}"));
        outer->addWidget(panel);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(3, 3, 2, 3);
        row->setSpacing(0);
        const struct
        {
            Factory make;
            QSize size;
        } kinds[] = {{mono, {34, 157}},   {mono, {35, 157}}, {stereo, {34, 157}},
                     {stereo, {35, 157}}, {mono, {27, 131}}, {stereo, {41, 217}},
                     {mono, {100, 540}}};
        for (const auto &k : kinds) {
            LevelMeter *m = k.make();
            m->setFixedSize(k.size);
            m->setText(QStringLiteral("C1"));
            m->setMaxValue(11);
            m->setMinValue(0);
            m->setDrawsInFull(inFull);
            row->addWidget(m, 0, Qt::AlignTop);
            meters << m;
        }
        window.show();
    }
    QImage shown() const { return window.screen()->grabWindow(window.winId()).toImage(); }
};

// The same levels after the same changes: the meters that repaint only the rows a change
// moves, from what they keep, and those drawing all of themselves over the panel at each
// change give the same pixels. Returns the number of steps that differ.
int compareAll()
{
    Bar kept(false), full(true);
    if (!QTest::qWaitForWindowExposed(&kept.window) || !QTest::qWaitForWindowExposed(&full.window))
        return -1;
    QVector<QPair<double, double>> steps;
    for (int t = 0; t < 30; ++t) // the simulated unit's pattern
        steps.push_back({double((t % 22) <= 11 ? t % 22 : 22 - t % 22),
                         double(((t + 2) % 22) <= 11 ? (t + 2) % 22 : 22 - (t + 2) % 22)});
    steps += {{11, 0}, {0, 11}, {11, 11}, {11, 11}, {0, 0}, {5.5, 3}, {20, -3}, {7, 7}, {0, 1}};
    int differing = 0;
    // As first shown, before any level: the kept meters have not taken what is behind them
    // yet.
    if (kept.shown() != full.shown()) {
        ++differing;
        fprintf(stderr, "the first paint differs\n");
    }
    for (int i = 0; i < steps.size(); ++i) {
        for (Bar *b : {&kept, &full})
            for (LevelMeter *m : b->meters) {
                m->setLeftValue(steps[i].first + (m->width() % 2));
                m->setRightValue(steps[i].second);
            }
        QApplication::processEvents();
        for (LevelMeter *m : full.meters)
            m->repaint();
        const QImage a = kept.shown(), b = full.shown();
        if (a.isNull() || a != b) {
            ++differing;
            fprintf(stderr, "step %d (%g, %g) differs\n", i, steps[i].first, steps[i].second);
        }
    }
    return differing;
}

} // namespace kept

void TestLevelMeters::levelChangesShowAsDrawingInFull_data()
{
    QTest::addColumn<QString>("ratio");
    for (const char *r : {"1", "1.5", "2"})
        QTest::newRow(r) << QString::fromLatin1(r);
}

// At each screen ratio, in a program of its own.
void TestLevelMeters::levelChangesShowAsDrawingInFull()
{
    QFETCH(QString, ratio);
    QByteArray errors;
    QVERIFY2(runAtRatio(ratio, {QStringLiteral("--compare-kept")}, &errors), errors.constData());
}

// Run with --render-meters DIR, the program draws the meters into DIR at its screen's ratio;
// with --compare-kept it compares kept and fully drawn level changes at that ratio.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--render-meters") == 0) {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        return ratios::renderAll(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 2 && qstrcmp(argv[1], "--compare-kept") == 0) {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        return kept::compareAll() == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLevelMeters test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_levelmeters.moc"
