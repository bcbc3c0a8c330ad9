// The four charts' editors on two monitors of different scales (tests/shell/scaledscreens.sh:
// a panel at 1 left, a monitor at 2 right): an editor moved to the other monitor has its chart
// drawn again at that monitor's ratio, and moved back again at the first one's; a chart laid
// out before its window is on a screen is drawn at the ratio of the screen it is shown on.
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
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {

struct Editor
{
    std::unique_ptr<QWidget> window;
    QWidget *chart = nullptr;
};

Editor makeEditor(const QString &name)
{
    const quint16 ch1 = channelWord(CH_INPUT, 0);
    Editor e;
    if (name == QLatin1String("eq")) {
        auto *v = new PeqView;
        v->resize(850, 600);
        v->setChannel(ch1, 15);
        e.window.reset(v);
        e.chart = v->findChild<Chartview *>(QStringLiteral("chartView"));
    } else if (name == QLatin1String("cut")) {
        auto *v = new LHPassView;
        v->resize(560, 330);
        v->setChannel(ch1, 15);
        e.window.reset(v);
        e.chart = v->findChild<Chartview *>(QStringLiteral("chartWidget"));
    } else if (name == QLatin1String("comp")) {
        auto *v = new CompView;
        v->resize(620, 340);
        v->setChannel(ch1);
        e.window.reset(v);
        e.chart = v->findChild<COMP_VIEW *>(QStringLiteral("compwidget"));
    } else {
        auto *v = new GateView;
        v->resize(620, 340);
        v->setChannel(ch1);
        e.window.reset(v);
        e.chart = v->findChild<GATE_VIEW *>(QStringLiteral("gatewidget"));
    }
    return e;
}

// The picture the chart keeps and paints.
QPixmap kept(const QWidget *chart)
{
    if (auto *c = qobject_cast<const Chartview *>(chart))
        return c->shownPixmap();
    return static_cast<const TransferCurveView *>(chart)->shownLayer();
}

QSize deviceSize(const QWidget *w, int ratio)
{
    return w->size() * ratio;
}

} // namespace

class TstChartScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { AllData::applyStartupDefaults(); }
    void movedToAnotherScale_data();
    void movedToAnotherScale();
    void laidOutBeforeItsScreen_data() { movedToAnotherScale_data(); }
    void laidOutBeforeItsScreen();

private:
    QScreen *panel_ = nullptr;
    QScreen *monitor_ = nullptr;
};

void TstChartScreens::initTestCase()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    for (QScreen *s : screens)
        (s->devicePixelRatio() == 1 ? panel_ : monitor_) = s;
    QVERIFY(panel_ && monitor_);
    QCOMPARE(monitor_->devicePixelRatio(), 2.0);
}

void TstChartScreens::movedToAnotherScale_data()
{
    QTest::addColumn<QString>("chart");
    for (const char *c : {"eq", "cut", "comp", "gate"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

// Shown on the panel the chart keeps a picture at 1; moved onto the monitor, at 2 and twice
// the pixels; moved back, at 1 again. What it shows is the picture it keeps at that ratio.
void TstChartScreens::movedToAnotherScale()
{
    QFETCH(QString, chart);
    Editor e = makeEditor(chart);
    QVERIFY(e.chart);
    const QPoint onPanel = panel_->geometry().topLeft() + QPoint(60, 60);
    const QPoint onMonitor = monitor_->geometry().topLeft() + QPoint(60, 60);
    e.window->move(onPanel);
    e.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.window.get()));
    QCOMPARE(e.window->windowHandle()->screen(), panel_);
    QCOMPARE(kept(e.chart).devicePixelRatio(), 1.0);
    QCOMPARE(kept(e.chart).size(), deviceSize(e.chart, 1));
    const qint64 onOne = kept(e.chart).cacheKey();

    e.window->move(onMonitor);
    QTRY_COMPARE(e.window->windowHandle()->screen(), monitor_);
    QTRY_COMPARE(kept(e.chart).devicePixelRatio(), 2.0);
    QCOMPARE(kept(e.chart).size(), deviceSize(e.chart, 2));
    QVERIFY(kept(e.chart).cacheKey() != onOne);
    const QPixmap shot = e.chart->grab();
    QCOMPARE(shot.devicePixelRatio(), 2.0);
    // The response chart is opaque: what it shows is its picture, pixel for pixel.
    if (qobject_cast<Chartview *>(e.chart))
        QCOMPARE(shot.toImage().convertToFormat(QImage::Format_RGB32),
                 kept(e.chart).toImage().convertToFormat(QImage::Format_RGB32));

    e.window->move(onPanel);
    QTRY_COMPARE(e.window->windowHandle()->screen(), panel_);
    QTRY_COMPARE(kept(e.chart).devicePixelRatio(), 1.0);
    QCOMPARE(kept(e.chart).size(), deviceSize(e.chart, 1));
}

// Before its window exists a widget takes the largest ratio of all screens (2): a chart laid
// out then (an editor drawn before it is first shown) and shown on the panel keeps its
// picture at the panel's 1, not a picture of twice the pixels squeezed.
void TstChartScreens::laidOutBeforeItsScreen()
{
    QFETCH(QString, chart);
    Editor e = makeEditor(chart);
    QVERIFY(e.chart);
    QWidget *top = e.window.get();
    // Drawing it lays it out at the size it is shown at: showing it brings no resize.
    top->grab();
    QVERIFY(!top->windowHandle());
    QCOMPARE(e.chart->devicePixelRatioF(), 2.0);
    QVERIFY(!kept(e.chart).isNull());
    QCOMPARE(kept(e.chart).devicePixelRatio(), 2.0);
    const QSize laidOut = e.chart->size();

    top->move(panel_->geometry().topLeft() + QPoint(60, 60));
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    QCOMPARE(top->windowHandle()->screen(), panel_);
    QCOMPARE(e.chart->size(), laidOut);
    QCOMPARE(kept(e.chart).devicePixelRatio(), 1.0);
    QCOMPARE(kept(e.chart).size(), deviceSize(e.chart, 1));
}

QTEST_MAIN(TstChartScreens)
#include "chartscreens.moc"
