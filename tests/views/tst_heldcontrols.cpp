// Controls the hand holds (a fader, a wah slider's handle and its groove, a chart's point, a
// press that may end in a click) lose the mouse before the release: a modal box opens, another
// window is activated, the control is hidden or disabled, a pop-up opens, a press lands
// elsewhere. Each lets go at once, shows the model's value, and nothing the hand does before
// its next press (the release, moves with the button down) reaches the unit.
// Mouse events go through the window system layer, as a user's do: a window that a modal box
// blocks gets none of them.
#define QTEST_QPA_MOUSE_HANDLING
#include "SHOW/chartview.h"
#include "SHOW/clicktolerance.h"
#include "SHOW/comp_view.h"
#include "controls/cs_slider.h"
#include "controls/dslider.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with the control and a button beside it, and what takes the mouse from it.
struct Stage
{
    QWidget window;
    QPushButton *neighbour = new QPushButton(QStringLiteral("x"));
    QDialog box;
    QWidget other;
    QMenu menu;

    explicit Stage(QWidget *control)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addWidget(neighbour);
        window.resize(320, 320);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        box.setModal(true);
        other.resize(100, 100);
        menu.addAction(QStringLiteral("x"));
    }

    void take(const QString &kind, QWidget *control)
    {
        if (kind == "modal box") {
            box.show();
        } else if (kind == "another window") {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else if (kind == "hidden") {
            control->hide();
        } else if (kind == "disabled") {
            control->setEnabled(false);
        } else if (kind == "pop-up") {
            menu.popup(window.mapToGlobal(QPoint(10, 10)));
        } else {
            // The release went where this window never saw it; the next press lands beside.
            for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, QPoint(2, 2), neighbour->mapToGlobal(QPoint(2, 2)), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
                QApplication::sendEvent(neighbour, &e);
            }
        }
    }

    // What the hand does before its next press: the release (which Qt drops while a modal box
    // blocks the window) and, had the window system kept sending to the control, a move with
    // the button still down.
    void handGoesOn(QWidget *control, QPoint at, QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, to, control->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control, &move);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, control->mapTo(&window, at));
    }

    // Everything back as it was, the window active again.
    void giveBack(QWidget *control)
    {
        box.hide();
        other.hide();
        menu.hide();
        control->show();
        control->setEnabled(true);
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

struct SliderOption : QSlider
{
    using QSlider::initStyleOption;
};

QRect handleRect(QSlider *s)
{
    QStyleOptionSlider opt;
    (s->*(&SliderOption::initStyleOption))(&opt);
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

// A wah slider as the effects editor has it, at 20.
DSlider *wahSlider()
{
    auto *w = new DSlider;
    w->setOrientation(Qt::Horizontal);
    w->setRange(0, 127);
    w->setPageStep(1);
    w->setValue(20);
    w->setFixedSize(210, 20);
    return w;
}

} // namespace

class TstHeldControls : public QObject
{
    Q_OBJECT
private slots:
    void fader_data() { losses(); }
    void fader();
    void wahHandle_data() { losses(); }
    void wahHandle();
    void wahGroove_data() { losses(); }
    void wahGroove();
    void chartPoint_data() { losses(); }
    void chartPoint();
    void curveClick_data() { losses(); }
    void curveClick();
    void panelClick_data() { losses(); }
    void panelClick();

private:
    static void losses()
    {
        QTest::addColumn<QString>("loss");
        for (const char *kind :
             {"modal box", "another window", "hidden", "disabled", "pop-up", "press elsewhere"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
};

// A fader dragged, the unit's value given while the hand holds it: at the loss the fader
// shows that value, and the next click steps from it.
void TstHeldControls::fader()
{
    QFETCH(QString, loss);
    auto *f = new CS_Slider;
    f->setOrientation(Qt::Vertical);
    f->setRange(0, 250);
    f->setValue(100);
    f->setFixedSize(40, 200);
    Stage stage(f);
    QSignalSpy moved(f, &QSlider::sliderMoved);
    const QPoint at = handleRect(f).center();
    QTest::mousePress(f, Qt::LeftButton, {}, at);
    QTest::mouseMove(f, at - QPoint(0, 10));
    QVERIFY(f->isHeld());
    QVERIFY(f->value() > 100);
    f->setModelValue(60);
    QVERIFY(f->value() > 100);
    const int reported = moved.count();

    stage.take(loss, f);
    QVERIFY(!f->isHeld());
    QCOMPARE(f->value(), 60);
    stage.handGoesOn(f, at - QPoint(0, 10), at - QPoint(0, 40));
    stage.giveBack(f);
    QCOMPARE(f->value(), 60);
    QCOMPARE(moved.count(), reported);

    QTest::mouseClick(f, Qt::LeftButton, {}, handleRect(f).center() - QPoint(0, 8));
    QCOMPARE(f->value(), 61);
    QCOMPARE(moved.count(), reported + 1);
}

// The wah slider is a stock slider underneath: the model's value waits for its release, and
// its own drag state must end too, or the next moves with the button down drag it on.
void TstHeldControls::wahHandle()
{
    QFETCH(QString, loss);
    auto *w = wahSlider();
    Stage stage(w);
    QSignalSpy changed(w, &QSlider::valueChanged);
    const QPoint at = handleRect(w).center();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseMove(w, at + QPoint(10, 0));
    QVERIFY(w->isSliderDown());
    QVERIFY(w->value() > 20);
    CS_Slider::showModelValue(w, 60);
    QVERIFY(w->value() < 60);
    const int reported = changed.count();

    stage.take(loss, w);
    QVERIFY(!w->isSliderDown());
    QCOMPARE(w->value(), 60);
    stage.handGoesOn(w, at + QPoint(10, 0), at + QPoint(80, 0));
    stage.giveBack(w);
    QCOMPARE(w->value(), 60);
    QCOMPARE(changed.count(), reported);
}

// A press on the groove steps a page at once and again after a pause, for as long as it is
// held: after the loss no step comes.
void TstHeldControls::wahGroove()
{
    QFETCH(QString, loss);
    auto *w = wahSlider();
    Stage stage(w);
    QSignalSpy changed(w, &QSlider::valueChanged);
    const QPoint at(w->width() - 3, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QCOMPARE(w->value(), 21);

    stage.take(loss, w);
    // The slider's repeat was started before this timer with a shorter pause: it would step
    // first.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start(600);
    QVERIFY(fired.wait(10000));
    QCOMPARE(w->value(), 21);
    stage.handGoesOn(w, at, at);
    stage.giveBack(w);
    QCOMPARE(w->value(), 21);
    QCOMPARE(changed.count(), 1);
}

// A chart's point dragged: after the loss, moves that still come with the button down move
// no point and report nothing.
void TstHeldControls::chartPoint()
{
    QFETCH(QString, loss);
    auto *c = new Chartview;
    c->setEqOn(true);
    ChartData d;
    d.freq[0] = 1000;
    d.q[0] = 1.0f;
    d.count = 1;
    d.lowCutFreq = 20;
    d.highCutFreq = 20000;
    c->setData(d);
    Stage stage(c);
    QSignalSpy values(c, &Chartview::valueChange);
    const QPoint at = c->mapToPlot(1000, 0).toPoint();
    QTest::mousePress(c, Qt::LeftButton, {}, at);
    QTest::mouseMove(c, at + QPoint(10, 10));
    QCOMPARE(values.count(), 1);
    const ChartData moved = c->chartData();

    stage.take(loss, c);
    stage.handGoesOn(c, at + QPoint(10, 10), at + QPoint(60, 40));
    stage.giveBack(c);
    QCOMPARE(values.count(), 1);
    QCOMPARE(c->chartData().freq[0], moved.freq[0]);
    QCOMPARE(c->chartData().gain[0], moved.gain[0]);
    c->selectPoint(POINT_NONE);
}

// A press on the compressor's curve that lost the mouse is no click, whatever release comes;
// the next click is one.
void TstHeldControls::curveClick()
{
    QFETCH(QString, loss);
    auto *curve = new COMP_VIEW;
    curve->setFixedSize(200, 160);
    Stage stage(curve);
    QSignalSpy clicked(curve, &TransferCurveView::clicked);
    const QPoint at(100, 80);
    QTest::mousePress(curve, Qt::LeftButton, {}, at);
    stage.take(loss, curve);
    stage.handGoesOn(curve, at, at);
    stage.giveBack(curve);
    QCOMPARE(clicked.count(), 0);
    QTest::mouseClick(curve, Qt::LeftButton, {}, at);
    QCOMPARE(clicked.count(), 1);
}

// The strips' panels and the overview meters: a press that lost the mouse is no click.
void TstHeldControls::panelClick()
{
    QFETCH(QString, loss);
    auto *panel = new QWidget;
    panel->setFixedSize(100, 100);
    Stage stage(panel);
    ClickTolerance tolerance;
    tolerance.press(panel);
    stage.take(loss, panel);
    stage.giveBack(panel);
    QVERIFY(!tolerance.releaseIsClick());
    tolerance.press(panel);
    QVERIFY(tolerance.releaseIsClick());
}

QTEST_MAIN(TstHeldControls)
#include "tst_heldcontrols.moc"
