// The editor at the font DPI its desktop forces with scaling switched off, or at the font
// size it sets (run once per DPI or size; at 96 dpi and 9 pt the same checks hold for the
// forms as drawn for it): the labels the charts and the faders draw themselves stay whole and
// clear of each other and of the scale's lines and the faders' grooves, no control of the
// effects editor runs out of its box, and a click on an overview meter brings the whole strip
// into view.
#include "SHOW/channelstrip.h"
#include "SHOW/chartview.h"
#include "SHOW/effparam.h"
#include "SHOW/homewindow.h"
#include "SHOW/lhpassview.h"
#include "SHOW/peqview.h"
#include "controls/cs_slider.h"
#include "controls/desktopscale.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "share/alldata.h"
#include "share/channel.h"
#include "share/channelkinds.h"
#include "textfit.h"

#include <QApplication>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// The lines of a text check that name a widget of the class.
QStringList about(const QStringList &lines, const char *className)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.contains(QLatin1String(className)))
            out << l;
    return out;
}

// A sub-window of 96 dpi fonts' size at the fonts' size, as the main window opens it.
QSize grownSize(const QMdiSubWindow *sub, QSize size)
{
    QSize want(DesktopScale::grown(size.width()), DesktopScale::grown(size.height()));
    if (DesktopScale::fontGrowth() > 1)
        want = want.expandedTo(sub->minimumSizeHint());
    return want;
}

// The editor in a document area's sub-window of that size.
struct InArea
{
    InArea(QWidget *editor, QSize size)
    {
        sub = area.addSubWindow(editor, Qt::WindowSystemMenuHint);
        sub->resize(grownSize(sub, size));
        area.resize(sub->size() + QSize(20, 20));
        area.show();
    }
    QMdiArea area;
    QMdiSubWindow *sub = nullptr;
};

} // namespace

class TstLargeFonts : public QObject
{
    Q_OBJECT
private slots:
    void chartLabelsWholeAndClear_data();
    void chartLabelsWholeAndClear();
    void faderScalesDrawOnlyClearLabels_data();
    void faderScalesDrawOnlyClearLabels();
    void effectControlsInsideTheirBoxes();
    void overviewMeterShowsTheWholeStrip();
    void laterStripsTakeTheirPlaces_data();
    void laterStripsTakeTheirPlaces();
};

void TstLargeFonts::chartLabelsWholeAndClear_data()
{
    QTest::addColumn<bool>("cuts");
    QTest::addColumn<QSize>("size");
    QTest::newRow("EQ editor") << false << QSize(850, 600);
    QTest::newRow("cut editor") << true << QSize(560, 330);
    QTest::newRow("cut editor at its least size") << true << QSize(300, 300);
}

// Every level and frequency label of the chart whole in the widget and clear of the others:
// the minus signs stay, -24 keeps off 20.
void TstLargeFonts::chartLabelsWholeAndClear()
{
    QFETCH(bool, cuts);
    QFETCH(QSize, size);
    QWidget *editor = nullptr;
    const quint16 word = channelWord(CH_INPUT, 0);
    if (cuts) {
        auto *view = new LHPassView;
        view->setChannel(word, 15);
        editor = view;
    } else {
        auto *view = new PeqView;
        view->setChannel(word, 15);
        editor = view;
    }
    InArea in(editor, size);
    if (cuts)
        in.sub->resize(in.sub->size().expandedTo(in.sub->minimumSizeHint()));
    QVERIFY(QTest::qWaitForWindowExposed(&in.area));
    auto *chart = editor->findChild<Chartview *>();
    QVERIFY(chart);
    QTRY_COMPARE(chart->labels().size(), 8 + 10); // +18..-24 every 6 dB; 20 Hz..20 kHz

    QStringList texts;
    for (const DrawnLabel &l : chart->labels())
        texts << l.text;
    QVERIFY2(texts.contains(QStringLiteral("-24")) && texts.contains(QStringLiteral("20K")),
             qPrintable(texts.join(' ')));
    const QStringList cut = about(textfit::cutTexts(&in.area), "Chartview");
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    const QStringList overlaps = about(textfit::overlappingTexts(&in.area), "Chartview");
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join('\n')));
}

void TstLargeFonts::faderScalesDrawOnlyClearLabels_data()
{
    QTest::addColumn<int>("height");
    // The page's height on a 1366 x 768 screen with a panel and without, and on 1920 x 1080.
    QTest::newRow("1366x768 with a panel") << 660;
    QTest::newRow("1366x768") << 705;
    QTest::newRow("1920x1080") << 1000;
}

// However short the strips, no fader's scale label runs into another, is struck through by a
// line or the groove or runs out of the fader; the 0 dB mark always stands. Where the strips are
// tall, all ten labels stand, as at 96 dpi.
void TstLargeFonts::faderScalesDrawOnlyClearLabels()
{
    QFETCH(int, height);
    HomeWindow home;
    home.resize(DesktopScale::grown(1024), height);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    home.strip(AllData::ChannelCount + AllData::DcaCount - 1); // every strip, all made
    QApplication::processEvents();

    const QStringList overlaps = about(textfit::overlappingTexts(&home), "CS_Slider");
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join('\n')));
    const QStringList cut = about(textfit::cutTexts(&home), "CS_Slider");
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

    int faders = 0, allTen = 0;
    for (CS_Slider *s : home.findChildren<CS_Slider *>()) {
        if (s->scaleValues.isEmpty() || !s->isVisible())
            continue;
        ++faders;
        const QList<int> shown = s->legibleScaleLabels();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(s->scaleValues.at(shown.first()), s->homeValue);
        allTen += shown.size() == 10 ? 1 : 0;
    }
    QVERIFY(faders >= 20);
    if (height >= 1000 || DesktopScale::fontGrowth() == 1)
        QCOMPARE(allTen, faders);
}

// On every page of the effects editor each control stands inside the border of its group box,
// the sliders at their far end too.
void TstLargeFonts::effectControlsInsideTheirBoxes()
{
    auto *view = new EffParam;
    view->setChannel(channelWord(CH_FX, 0), 0);
    InArea in(view, QSize(700, 380));
    in.sub->setFixedSize(in.sub->size());
    QVERIFY(QTest::qWaitForWindowExposed(&in.area));
    // The effect sections' pages (the mode page has tabs of its own): those of the pitch
    // page's box.
    QWidget *tabs = view->findChild<QGroupBox *>(QStringLiteral("groupBox_23"));
    while (tabs && !qobject_cast<QTabWidget *>(tabs))
        tabs = tabs->parentWidget();
    QVERIFY(tabs);
    QStringList outside;
    int boxes = 0;
    auto *sections = static_cast<QTabWidget *>(tabs);
    for (int t = 0; t < sections->count(); ++t) {
        sections->setCurrentIndex(t);
        QApplication::processEvents();
        for (QAbstractSlider *s : sections->widget(t)->findChildren<QAbstractSlider *>())
            s->setValue(s->maximum());
        for (QGroupBox *box : sections->widget(t)->findChildren<QGroupBox *>()) {
            if (!box->isVisible())
                continue;
            ++boxes;
            // Inside its border of one pixel.
            const QRect inner = box->rect().adjusted(1, 1, -1, -1);
            for (QWidget *w : box->findChildren<QWidget *>()) {
                if (!w->isVisible() || !w->findChildren<QWidget *>().isEmpty())
                    continue;
                const QRect r(w->mapTo(box, QPoint(0, 0)), w->size());
                if (!inner.contains(r))
                    outside << QStringLiteral("%1 in %2: %3,%4 %5x%6 outside %7x%8")
                                   .arg(w->objectName(), box->objectName())
                                   .arg(r.x())
                                   .arg(r.y())
                                   .arg(r.width())
                                   .arg(r.height())
                                   .arg(box->width())
                                   .arg(box->height());
            }
        }
    }
    QVERIFY(boxes >= 5);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join('\n')));
}

// A click on an overview meter scrolls its strip area so that the whole strip stands in view:
// the frame's left and right edges inside the area's view.
void TstLargeFonts::overviewMeterShowsTheWholeStrip()
{
    HomeWindow home;
    home.resize(DesktopScale::grown(1024), 720);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QApplication::processEvents();
    auto *in = home.findChild<QScrollArea *>(QStringLiteral("scrollArea_in"));
    auto *out = home.findChild<QScrollArea *>(QStringLiteral("scrollArea_out"));
    QStringList cut;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        const ChannelKind *kind = channelKindOfRecord(f);
        if (kind->type == CH_MAIN)
            continue;
        QScrollArea *area = kind->type == CH_AUX ? out : in;
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() / 2);
        QWidget *meter =
            home.monoMeter(f) ? static_cast<QWidget *>(home.monoMeter(f)) : home.stereoMeter(f);
        QTest::mouseClick(meter, Qt::LeftButton);
        QVERIFY(home.blinking());
        QWidget *frame = home.highlightFrame(f);
        const QRect shown(frame->mapTo(area->viewport(), QPoint(0, 0)), frame->size());
        if (shown.left() < 0 || shown.right() >= area->viewport()->width())
            cut << QStringLiteral("%1 at %2..%3 in a view %4 wide")
                       .arg(frame->objectName())
                       .arg(shown.left())
                       .arg(shown.right())
                       .arg(area->viewport()->width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

namespace {

// Where every widget the page shows stands at its first paint.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(HomeWindow *home) : home_(home) { home->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !taken) {
            taken = true;
            places = placesNow(home_);
            strips = home_->findChildren<ChannelStrip *>().size();
        }
        return false;
    }

    static QHash<QWidget *, QRect> placesNow(HomeWindow *home)
    {
        QHash<QWidget *, QRect> out;
        for (QWidget *w : home->findChildren<QWidget *>())
            if (w->isVisible())
                out.insert(w, QRect(w->mapTo(home, QPoint(0, 0)), w->size()));
        return out;
    }

    bool taken = false;
    QHash<QWidget *, QRect> places;
    int strips = 0;

private:
    HomeWindow *home_;
};

} // namespace

void TstLargeFonts::laterStripsTakeTheirPlaces_data()
{
    QTest::addColumn<QSize>("area");
    QTest::newRow("maximised 1920x1080") << QSize(1920, 1036);
    QTest::newRow("maximised 1366x768") << QSize(1366, 724);
}

// The strips beyond the page's first screen are made after its first paint, in places held
// for them: nothing the first paint showed moves as they come, the rows scroll as they did,
// and none of them would have been in view.
void TstLargeFonts::laterStripsTakeTheirPlaces()
{
    QFETCH(QSize, area);
    QMdiArea mdi;
    mdi.resize(area);
    auto *home = new HomeWindow;
    QMdiSubWindow *sub = mdi.addSubWindow(home, Qt::WindowTitleHint);
    HomeWindow::placeInArea(sub);
    home->refreshAll();
    FirstPaint first(home);
    auto *in = home->findChild<QScrollArea *>(QStringLiteral("scrollArea_in"));
    auto *out = home->findChild<QScrollArea *>(QStringLiteral("scrollArea_out"));
    QList<int> bars;
    mdi.show();
    QTRY_VERIFY(first.taken);
    QVERIFY(first.strips < AllData::ChannelCount + AllData::DcaCount);
    for (QScrollArea *a : {in, out})
        bars << a->horizontalScrollBar()->maximum() << a->horizontalScrollBar()->pageStep();
    QTRY_COMPARE(home->findChildren<ChannelStrip *>().size(),
                 AllData::ChannelCount + AllData::DcaCount);
    QApplication::processEvents();

    QStringList moved;
    const QHash<QWidget *, QRect> now = FirstPaint::placesNow(home);
    for (auto it = first.places.cbegin(); it != first.places.cend(); ++it)
        if (!now.contains(it.key()) || now.value(it.key()) != it.value())
            moved << QStringLiteral("%1 %2: (%3,%4 %5x%6) -> (%7,%8 %9x%10)")
                         .arg(QLatin1String(it.key()->metaObject()->className()),
                              it.key()->objectName())
                         .arg(it.value().x())
                         .arg(it.value().y())
                         .arg(it.value().width())
                         .arg(it.value().height())
                         .arg(now.value(it.key()).x())
                         .arg(now.value(it.key()).y())
                         .arg(now.value(it.key()).width())
                         .arg(now.value(it.key()).height());
    QVERIFY2(moved.isEmpty(), qPrintable(moved.mid(0, 10).join('\n')));
    QList<int> barsNow;
    for (QScrollArea *a : {in, out})
        barsNow << a->horizontalScrollBar()->maximum() << a->horizontalScrollBar()->pageStep();
    QCOMPARE(barsNow, bars);

    QStringList inView;
    for (ChannelStrip *s : home->findChildren<ChannelStrip *>()) {
        if (first.places.contains(s))
            continue;
        QScrollArea *row = in->isAncestorOf(s) ? in : out;
        QCOMPARE(row->horizontalScrollBar()->value(), 0);
        if (QRect(s->mapTo(row->viewport(), QPoint(0, 0)), s->size())
                .intersects(row->viewport()->rect()))
            inView << s->objectName();
    }
    QVERIFY2(inView.isEmpty(), qPrintable(inView.join(' ')));
}

int main(int argc, char **argv)
{
    DesktopScale::prepare(argc, argv);
    QApplication app(argc, argv);
    DesktopScale::fitFormsToFonts(app);
    TstLargeFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_largefonts.moc"
