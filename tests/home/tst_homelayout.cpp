// The mixer page in its sub-window at the sizes it meets: 1024 x 600, and as tall as the
// document area of the window maximised on a 1366 x 768 and on a 1920 x 1080 screen. Every
// strip stands whole inside the page with its fader, the faders take the height there is, and
// neither strip row scrolls vertically. The sub-window follows the area as the window opens,
// until the user places it.
#include "SHOW/channelstrip.h"
#include "homefixture.h"
#include "stripcheck.h"
#include "tests/views/variedstate.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPair>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

using namespace homefixture;

namespace {

// The document area of the main window maximised under a window manager with a title bar:
// the screen less the title bar (19 px under openbox) and the menu bar.
constexpr int kFrameAndMenu = 44;

struct Shown
{
    QMdiArea area;
    HomeWindow *home = new HomeWindow;
    QMdiSubWindow *sub = nullptr;
    explicit Shown(QSize areaSize)
    {
        area.resize(areaSize);
        sub = area.addSubWindow(home, Qt::WindowTitleHint);
        HomeWindow::placeInArea(sub);
        home->refreshAll();
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QApplication::processEvents();
    }
};

CS_Slider *fader(QWidget *strip)
{
    return strip->findChild<CS_Slider *>(QStringLiteral("horizontalSlider_Vol"));
}

// The rows of a widget the page shows, in the page's coordinates: inside the page and inside
// the viewport of every scroll area that holds it (sideways scrolling aside).
QPair<int, int> shownRows(QWidget *w, HomeWindow *home)
{
    const int top = w->mapTo(home, QPoint(0, 0)).y();
    int from = qMax(top, 0), to = qMin(top + w->height(), home->height());
    for (QWidget *p = w->parentWidget(); p && p != home; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            const int viewTop = area->viewport()->mapTo(home, QPoint(0, 0)).y();
            from = qMax(from, viewTop);
            to = qMin(to, viewTop + area->viewport()->height());
        }
    return {from, qMax(from, to)};
}

} // namespace

class TstHomeLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The desktop's default font, which the offscreen platform does not take by itself:
        // the texts are measured as the editor shows them.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        quietLog();
        resetModel();
        loadState(variedState());
    }
    void everyStripWhole_data();
    void everyStripWhole();
    void placementFollowsTheAreaUntilMoved();
    void linkLookRestylesOnlyItsFrame();
    void effectTextsWhole();
    void everyStripTextWhole();
};

void TstHomeLayout::everyStripWhole_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("subHeight");
    QTest::addColumn<int>("leastFader");
    // At 1024 x 600 the faders take what the strips leave them; maximised on a large screen
    // they grow to their most.
    QTest::newRow("1024x600") << QSize(1024, 600) << 600 << 110;
    QTest::newRow("maximised 1366x768")
        << QSize(1366, 768 - kFrameAndMenu) << 768 - kFrameAndMenu << 200;
    QTest::newRow("maximised 1920x1080")
        << QSize(1920, 1080 - kFrameAndMenu) << 1080 - kFrameAndMenu << 250;
}

void TstHomeLayout::everyStripWhole()
{
    QFETCH(QSize, area);
    QFETCH(int, subHeight);
    QFETCH(int, leastFader);
    Shown s(area);
    QCOMPARE(s.sub->geometry(), QRect(0, 0, 1024, subHeight));
    qInfo() << "page" << s.home->size();

    QStringList faults;
    for (const char *name : {"scrollArea_in", "scrollArea_out"}) {
        auto *scroll = s.home->findChild<QScrollArea *>(QString::fromLatin1(name));
        QVERIFY(scroll);
        QVERIFY(scroll->widgetResizable());
        QVERIFY(scroll->horizontalScrollBar()->isVisible());
        if (scroll->verticalScrollBar()->maximum() != 0 || scroll->verticalScrollBar()->isVisible())
            faults << QStringLiteral("%1 scrolls vertically").arg(QLatin1String(name));
    }

    QMap<QString, QVector<int>> heights;
    for (int f = 0; f < AllData::ChannelCount + AllData::DcaCount; ++f) {
        ChannelStrip *strip = s.home->strip(f);
        const int top = strip->mapTo(s.home, QPoint(0, 0)).y();
        const auto rows = shownRows(strip, s.home);
        if (rows.first != top || rows.second != top + strip->height())
            faults << QStringLiteral("strip %1: rows %2..%3 of %4..%5 shown")
                          .arg(f)
                          .arg(rows.first)
                          .arg(rows.second)
                          .arg(top)
                          .arg(top + strip->height());
        CS_Slider *v = fader(strip);
        QVERIFY(v);
        const auto faderRows = shownRows(v, s.home);
        const int shown = faderRows.second - faderRows.first;
        if (shown != v->height() || v->height() < leastFader)
            faults << QStringLiteral("strip %1: fader %2 px, %3 shown, least %4")
                          .arg(f)
                          .arg(v->height())
                          .arg(shown)
                          .arg(leastFader);
        heights[QString::fromLatin1(strip->metaObject()->className())] << shown;
    }
    QStringList line;
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        const auto [lo, hi] = std::minmax_element(it.value().begin(), it.value().end());
        line << QStringLiteral("%1 %2").arg(it.key()).arg(
            *lo == *hi ? QString::number(*lo) : QStringLiteral("%1..%2").arg(*lo).arg(*hi));
    }
    qInfo().noquote() << "fader heights shown:" << line.join(QStringLiteral(", "));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// As the window opens maximised its area grows: the page grows with it; a small area keeps the
// page at 600 and scrolls to the rest. Once the user has moved the sub-window it stays where
// it is put; scrolling the area does not count as a move.
void TstHomeLayout::placementFollowsTheAreaUntilMoved()
{
    QCOMPARE(HomeWindow::homeGeometry(QSize(800, 480)), QRect(0, 0, 1024, 600));
    QCOMPARE(HomeWindow::homeGeometry(QSize(1920, 1028)), QRect(0, 0, 1024, 1028));

    Shown s(QSize(640, 480));
    QCOMPARE(s.sub->geometry(), QRect(0, 0, 1024, 600));
    s.area.resize(1366, 700);
    QApplication::processEvents();
    QCOMPARE(s.sub->geometry(), QRect(0, 0, 1024, 700));
    s.area.resize(1920, 1000);
    QApplication::processEvents();
    QCOMPARE(s.sub->geometry(), QRect(0, 0, 1024, 1000));
    s.area.resize(1024, 590);
    QApplication::processEvents();
    QCOMPARE(s.sub->geometry(), QRect(0, 0, 1024, 600));

    s.sub->move(30, 20);
    s.area.resize(1920, 1000);
    QApplication::processEvents();
    QCOMPARE(s.sub->geometry(), QRect(30, 20, 1024, 600));

    // Scrolled down in a low area, the page has not been placed by the user: it still follows.
    Shown low(QSize(1200, 400));
    low.area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded); // as the main window's
    QScrollBar *bar = low.area.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCOMPARE(low.sub->y(), -bar->maximum());
    low.area.resize(1366, 700);
    QApplication::processEvents();
    QCOMPARE(low.sub->geometry(), QRect(0, 0, 1024, 700));
}

// A pair linked by a full state: its frame turns orange, and nothing inside the frame is
// restyled (a new sheet on the frame would re-polish both strips in it).
void TstHomeLayout::linkLookRestylesOnlyItsFrame()
{
    Shown s(QSize(1024, 600));
    QFrame *frame = s.home->linkFrame(2);
    const QList<QWidget *> inside = frame->findChildren<QWidget *>();
    QVERIFY(inside.size() > 50);
    QVERIFY(!stripcheck::linkedLook(frame));

    struct StyleChanges : QObject
    {
        QSet<QObject *> restyled;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::StyleChange)
                restyled.insert(o);
            return false;
        }
    } changes;
    qApp->installEventFilter(&changes);
    AllData::Link[4] = 5;
    AllData::Link[5] = 4;
    s.home->refreshAll();
    qApp->removeEventFilter(&changes);
    AllData::Link[4] = AllData::Link[5] = AllData::NotLinked;

    QVERIFY(stripcheck::linkedLook(frame));
    for (QWidget *w : inside)
        QVERIFY2(!changes.restyled.contains(w), qPrintable(w->objectName()));
    s.home->refreshAll();
    QVERIFY(!stripcheck::linkedLook(frame));
}

// The effect returns' longest texts stand whole inside their widgets and inside the strip:
// the preset button's PARTY HOUSE1, the pitch shift's Medium Detune and the feedback
// suppressor, the longest reverb and modulation names.
void TstHomeLayout::effectTextsWhole()
{
    const ChData saved[2] = {AllData::AllChData[18], AllData::AllChData[19]};
    const struct
    {
        int preset, pitch;
    } returns[] = {{41, 1}, {42, 4}};
    for (int i = 0; i < 2; ++i) {
        FxParamData &fx = AllData::AllChData[18 + i].FxParam;
        fx.Preset = quint8(returns[i].preset);
        fx.Mode[0] = 2; // 低频振荡器1
        fx.Mode[2] = quint8(returns[i].pitch);
        fx.Mode[3] = 9; // 双延时+混响
        fx.Mode[4] = 6; // 步进移相器
    }
    Shown s(QSize(1024, 600));
    for (int i = 0; i < 2; ++i) {
        ChannelStrip *strip = s.home->strip(18 + i);
        const QWidget *frame = strip->findChild<QWidget *>(QStringLiteral("frame_16"));
        const QRect inside(frame->mapTo(strip, QPoint(0, 0)), frame->size());
        auto *mode = strip->findChild<QToolButton *>(QStringLiteral("toolButton_mode"));
        QCOMPARE(mode->text(), QString(i == 0 ? "PARTY HOUSE1" : "PARTY HOUSE2"));
        QList<QWidget *> texts{mode};
        for (const char *name : {"label_T%1", "label_Param%1"})
            for (int k = 1; k <= 5; ++k)
                texts << strip->findChild<QLabel *>(QString::fromLatin1(name).arg(k));
        for (QWidget *w : texts) {
            const QString text = w == mode ? mode->text() : static_cast<QLabel *>(w)->text();
            // A button keeps a few pixels of its frame and margin on each side.
            const int room = w == mode ? w->width() - 6 : w->width();
            QVERIFY2(w->fontMetrics().horizontalAdvance(text) <= room,
                     qPrintable(QStringLiteral("%1 \"%2\": %3 px in %4")
                                    .arg(w->objectName(), text)
                                    .arg(w->fontMetrics().horizontalAdvance(text))
                                    .arg(room)));
            const QRect r(w->mapTo(strip, QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(r), qPrintable(w->objectName()));
        }
    }
    AllData::AllChData[18] = saved[0];
    AllData::AllChData[19] = saved[1];
}

// Every label and button text of every strip fits its widget at 1024 x 600, in the varied
// state (pan and gain texts, phase texts, DCA members, the longest channel names).
void TstHomeLayout::everyStripTextWhole()
{
    for (int f = 0; f < 16; ++f) { // the widest texts each field can give
        AllData::AllChData[f].Pan = quint8(f % 2 ? 0 : 200);
        AllData::AllChData[f].Gain = 63;
        AllData::AllChData[f].MF = 5;
    }
    for (int f : {16, 17})
        AllData::AllChData[f].Pan = 0;
    AllData::AllChData[26].Balance = 200;
    AllData::AllChData[26].Delay = 4800;
    AllData::AllChData[26].DelayR = 4800;
    for (int f = 20; f < 26; ++f)
        AllData::AllChData[f].Delay = 4800;
    Shown s(QSize(1024, 600));
    QStringList cut;
    for (int f = 0; f < AllData::ChannelCount + AllData::DcaCount; ++f) {
        ChannelStrip *strip = s.home->strip(f);
        const auto check = [&](QWidget *w, const QString &text, int padding) {
            if (!w->isVisible() || text.isEmpty())
                return;
            const int need = w->fontMetrics().horizontalAdvance(text);
            if (need > w->width() - padding)
                cut << QStringLiteral("strip %1 %2 \"%3\": %4 px in %5")
                           .arg(f)
                           .arg(w->objectName(), text)
                           .arg(need)
                           .arg(w->width() - padding);
        };
        // A text keeps clear of a border: one that touches it reads as cut, and the glyphs
        // drawn run a few pixels wider than their advance.
        for (QLabel *l : strip->findChildren<QLabel *>())
            check(l, l->text(), l->frameWidth() > 0 ? 2 * l->frameWidth() + 6 : 0);
        for (QToolButton *b : strip->findChildren<QToolButton *>())
            check(b, b->text(), 4);
    }
    loadState(variedState());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TstHomeLayout)
#include "tst_homelayout.moc"
