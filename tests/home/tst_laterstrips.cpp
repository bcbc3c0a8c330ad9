// The strips beyond the page's first screen are made after its first paint, one a turn of the
// event loop: they come bound to the model without sending anything, and Tab goes through
// them where they stand, in their own order, as through the strips made with the page.
#include "SHOW/dcaitem.h"
#include "SHOW/digitalitem.h"
#include "SHOW/effectitem.h"
#include "SHOW/inputitem.h"
#include "SHOW/mainputitem.h"
#include "SHOW/outputitem.h"
#include "controls/cs_slider.h"
#include "homefixture.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

using namespace homefixture;

namespace {

constexpr int StripCount = AllData::ChannelCount + AllData::DcaCount;
constexpr int CH10 = 9, DCA1 = AllData::ChannelCount;

int madeStrips(const HomeWindow &home)
{
    return home.findChildren<ChannelStrip *>().size();
}

// The names of the widgets Tab stops at, in the order it does, from `from` on while `within`
// holds them.
QList<QWidget *> tabStops(QWidget *from, QWidget *within)
{
    QList<QWidget *> stops;
    for (QWidget *w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain())
        if (within->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
    return stops;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *w : widgets)
        out << w->objectName();
    return out;
}

// A strip of the same kind made alone: its own Tab order.
std::unique_ptr<QWidget> loneLike(const ChannelStrip *s)
{
    if (qobject_cast<const InputItem *>(s))
        return std::make_unique<InputItem>();
    if (qobject_cast<const DigitalItem *>(s))
        return std::make_unique<DigitalItem>();
    if (qobject_cast<const EffectItem *>(s))
        return std::make_unique<EffectItem>();
    if (qobject_cast<const OutputItem *>(s))
        return std::make_unique<OutputItem>();
    if (qobject_cast<const DcaItem *>(s))
        return std::make_unique<DcaItem>();
    return std::make_unique<MainputItem>();
}

} // namespace

class TstLaterStrips : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { quietLog(); }
    void init() { resetModel(); }
    void madeAfterTheFirstPaintBoundAndQuiet();
    void tabGoesThroughEveryStripWhereItStands();
    void aRowScrolledEarlyShowsItsStripsInPlace();
};

void TstLaterStrips::madeAfterTheFirstPaintBoundAndQuiet()
{
    // Levels the forms' faders do not start at: a DCA group's fader reports every change.
    for (int g = 0; g < AllData::DcaCount; ++g)
        AllData::DCA[g].Vol = quint8(60 + 20 * g);
    AllData::AllChData[CH10].Vol = 77;
    HomeWindow home;
    home.resize(1900, 1000);
    home.refreshAll();
    QSignalSpy sent(&home, &HomeWindow::sigDataChange);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QVERIFY(madeStrips(home) < StripCount); // painted before they are all made
    QTRY_COMPARE(madeStrips(home), StripCount);
    QCOMPARE(sent.count(), 0);
    for (int g = 0; g < AllData::DcaCount; ++g)
        QCOMPARE(child<CS_Slider>(home.dcaStrip(g), "horizontalSlider_Vol")->value(),
                 int(AllData::DCA[g].Vol));
    QCOMPARE(child<CS_Slider>(home.strip(CH10), "horizontalSlider_Vol")->value(), 77);
    QCOMPARE(child<QLabel>(home.strip(CH10), "label_name")->text(), QString("通道10"));
    QCOMPARE(child<QLabel>(home.dcaStrip(3), "label_name")->text(), QString("DCA4"));
    QCOMPARE(home.strip(CH10)->objectName(), QString("widget_10"));
    QCOMPARE(home.dcaStrip(3)->objectName(), QString("widget_DCA4"));

    // A user's move on a late strip is sent as on any other.
    userMove(child<CS_Slider>(home.dcaStrip(2), "horizontalSlider_Vol"), 150);
    QCOMPARE(sent.count(), 1);

    // Asked for before the first paint, every strip is there at once.
    HomeWindow unshown;
    QVERIFY(madeStrips(unshown) < StripCount);
    QVERIFY(unshown.strip(DCA1 + 3));
    QCOMPARE(madeStrips(unshown), StripCount);
}

// Strip by strip as the page's forms stand (the main strip, the inputs, the digital inputs,
// the effect returns, the DCA groups, the aux outputs), each whole before the next and in the
// order a strip of its kind made alone has.
void TstLaterStrips::tabGoesThroughEveryStripWhereItStands()
{
    HomeWindow home;
    home.resize(1900, 1000);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QTRY_COMPARE(madeStrips(home), StripCount);

    QList<int> order;
    QHash<int, QList<QWidget *>> stopsOf;
    for (QWidget *w : tabStops(&home, &home)) {
        int f = 0;
        while (f < StripCount && !home.strip(f)->isAncestorOf(w))
            ++f;
        if (f == StripCount)
            continue; // a link button
        if (order.isEmpty() || order.back() != f) {
            QVERIFY2(!order.contains(f), qPrintable(QString("strip %1 cut in two").arg(f)));
            order << f;
        }
        stopsOf[f] << w;
    }
    QList<int> expected{26};
    for (int f = 0; f < 20; ++f)
        expected << f;
    for (int f = DCA1; f < StripCount; ++f)
        expected << f;
    for (int f = 20; f < 26; ++f)
        expected << f;
    QCOMPARE(order, expected);
    for (int f = 0; f < StripCount; ++f) {
        std::unique_ptr<QWidget> lone = loneLike(home.strip(f));
        QCOMPARE(names(stopsOf.value(f)), names(tabStops(lone.get(), lone.get())));
    }
}

// A row scrolled before the strips are all made shows them made, each laid out where it
// stands (as wide as the first of its kind, inside its row) before anything is painted.
void TstLaterStrips::aRowScrolledEarlyShowsItsStripsInPlace()
{
    HomeWindow home;
    home.resize(1900, 1000);
    home.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home));
    QVERIFY(madeStrips(home) < StripCount);
    auto *row = home.findChild<QScrollArea *>(QStringLiteral("scrollArea_in"));
    QVERIFY(row);
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    QCOMPARE(madeStrips(home), StripCount);
    const QWidget *last = home.dcaStrip(AllData::DcaCount - 1);
    QCOMPARE(last->size(), home.dcaStrip(0)->size());
    QCOMPARE(last->x(),
             home.dcaStrip(2)->geometry().right() + 1 + row->widget()->layout()->spacing());
    QVERIFY(last->mapTo(row->viewport(), QPoint(0, 0)).x() < row->viewport()->width());
    QCOMPARE(home.strip(CH10)->size(), home.strip(0)->size());
}

QTEST_MAIN(TstLaterStrips)
#include "tst_laterstrips.moc"
