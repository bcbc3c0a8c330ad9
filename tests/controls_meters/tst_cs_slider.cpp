// Mouse events go through the window system layer, as real ones do, so that moves carry the
// pressed buttons and the press grabs the mouse.
#define QTEST_QPA_MOUSE_HANDLING
#include "controls/cs_slider.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

namespace {
// The style sheet of the strips' volume faders.
const char *FaderStyle =
    "QSlider::groove:vertical{width:4px;background:rgb(0,0,0);border-radius:2px;margin:20 0px;}"
    "QSlider::handle:vertical{height:40px;width:10px;margin:-20 -11px;"
    "image:url(:/img/image/Fader.png);}"
    "QSlider::handle:vertical:hover,QSlider::handle:vertical:focus{"
    "image:url(:/img/image/Fader_hover .png);}";

class Fader : public CS_Slider
{
public:
    using CS_Slider::CS_Slider;
    QRect handle() const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        return style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this);
    }
    int centreY() const { return (handle().top() + handle().bottom()) / 2; }
    int centreX() const { return (handle().left() + handle().right()) / 2; }
    // Widget coordinate along the slider at which the handle of value v would be centred.
    int centreOfValue(int v) const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        const QRect g =
            style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, this);
        const bool horizontal = orientation() == Qt::Horizontal;
        return valueToPixelPos(o, v) +
               (horizontal ? g.left() + handle().width() / 2 : g.top() + handle().height() / 2);
    }
};

// A shown top-level window holding one slider, so that real mouse events reach it.
struct Rig
{
    QWidget window;
    Fader *slider;
    QSignalSpy *moved;

    Rig(Qt::Orientation o, int min, int max, int value, int home = 190)
    {
        auto *layout = new QVBoxLayout(&window);
        slider = new Fader(&window);
        slider->setOrientation(o);
        slider->setRange(min, max);
        slider->setPageStep(1);
        slider->setValue(value);
        slider->homeValue = home;
        if (o == Qt::Vertical) {
            slider->setStyleSheet(FaderStyle);
            slider->setFixedSize(60, 250);
        } else {
            slider->setFixedSize(200, 24);
        }
        layout->addWidget(slider);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        moved = new QSignalSpy(slider, &QAbstractSlider::sliderMoved);
    }
    ~Rig() { delete moved; }
    bool exposed = false;

    QList<int> movedValues() const
    {
        QList<int> r;
        for (const auto &args : *moved)
            r << args.at(0).toInt();
        return r;
    }
};

// Runs events until every timer started so far to run at most ms has fired: a precise timer of
// ms started now expires after each of them, and expired timers fire in the order they expire.
bool timersUpTo(int ms)
{
    QObject guard;
    bool passed = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, &guard, [&] { passed = true; });
    return QTest::qWaitFor([&] { return passed; }, 10000 + ms);
}

// A mouse event straight to the slider, with no event processing around it (QTest's runs the
// event loop after each event, where a short long press could fire between two of them).
void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

enum Where
{
    Above,
    Below,
    OnCentre,
    OnHandleAbove,
    Far
};
} // namespace

class TestCsSlider : public QObject
{
    Q_OBJECT

private slots:
    void shortClickStepsOneTowardThePointer_data();
    void shortClickStepsOneTowardThePointer();
    void longPressGoesHomeOrToMinimum_data();
    void longPressGoesHomeOrToMinimum();
    void afterLongPressMovesAndReleaseDoNothing();
    void longPressOutsideRangeFreezesThePress();
    void dragKeepsTheGrabOffset();
    void moveAndBackMeansNoStep();
    void disabledWhileHeldIsLetGo();
    void autoRepeatStopsAtThePointer();
    void programChangesDoNotEmitSliderMoved();
    void wheelAndKeysEmitSliderMoved();
    void scaleIsDrawnOnlyOnVerticalTicksBothSides_data();
    void scaleIsDrawnOnlyOnVerticalTicksBothSides();
    void shortFaderLeavesOutCrowdedLabels();
    void labelsKeepClearOfTheGroove_data();
    void labelsKeepClearOfTheGroove();
    void zeroBarRunsFromHomeToTheHandle_data();
    void zeroBarRunsFromHomeToTheHandle();
    void valueText_data();
    void valueText();
};

void TestCsSlider::shortClickStepsOneTowardThePointer_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("where");
    QTest::addColumn<int>("expected");

    QTest::newRow("above the handle") << int(Qt::Vertical) << 100 << int(Above) << 101;
    QTest::newRow("below the handle") << int(Qt::Vertical) << 100 << int(Below) << 99;
    QTest::newRow("on the handle, upper half")
        << int(Qt::Vertical) << 100 << int(OnHandleAbove) << 101;
    QTest::newRow("on the centre: no step, still reported")
        << int(Qt::Vertical) << 100 << int(OnCentre) << 100;
    QTest::newRow("above at the maximum") << int(Qt::Vertical) << 250 << int(Above) << 250;
    QTest::newRow("below at the minimum") << int(Qt::Vertical) << 0 << int(Below) << 0;
    QTest::newRow("horizontal, right of the handle")
        << int(Qt::Horizontal) << 100 << int(Above) << 101;
    QTest::newRow("horizontal, left of the handle")
        << int(Qt::Horizontal) << 100 << int(Below) << 99;
}

void TestCsSlider::shortClickStepsOneTowardThePointer()
{
    QFETCH(int, orientation);
    QFETCH(int, start);
    QFETCH(int, where);
    QFETCH(int, expected);

    Rig rig(Qt::Orientation(orientation), 0, 250, start);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    s->setPageStep(10); // the click step is one unit whatever the page step
    const QRect h = s->handle();
    QPoint pos;
    if (orientation == Qt::Vertical) {
        const int x = s->width() / 2;
        switch (where) {
        case Above:
            pos = QPoint(x, qMax(0, h.top() - 10));
            break;
        case Below:
            pos = QPoint(x, qMin(s->height() - 1, h.bottom() + 10));
            break;
        case OnHandleAbove:
            pos = QPoint(x, s->centreY() - 5);
            break;
        default:
            pos = QPoint(x, s->centreY());
            break;
        }
    } else {
        const int y = s->height() / 2;
        pos = where == Above ? QPoint(h.right() + 20, y) : QPoint(h.left() - 20, y);
    }
    QSignalSpy pressed(s, &QAbstractSlider::sliderPressed);
    QTest::mousePress(s, Qt::LeftButton, {}, pos);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(rig.moved->count(), 0);
    QTest::mouseRelease(s, Qt::LeftButton, {}, pos);
    QCOMPARE(s->value(), expected);
    QCOMPARE(rig.movedValues(), QList<int>{expected});
}

void TestCsSlider::longPressGoesHomeOrToMinimum_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("home");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pointerValue"); // value whose handle is centred under the pointer
    QTest::addColumn<int>("expected");

    QTest::newRow("above the handle") << int(Qt::Vertical) << 190 << 100 << 150 << 190;
    QTest::newRow("above the handle and above home")
        << int(Qt::Vertical) << 190 << 100 << 240 << 190;
    QTest::newRow("below handle and home") << int(Qt::Vertical) << 190 << 100 << 40 << 0;
    QTest::newRow("below the handle, above home") << int(Qt::Vertical) << 190 << 250 << 210 << 190;
    QTest::newRow("on the handle below home") << int(Qt::Vertical) << 190 << 100 << 100 << 190;
    QTest::newRow("on the handle above home") << int(Qt::Vertical) << 190 << 230 << 230 << 190;
    QTest::newRow("pan: left of handle and centre") << int(Qt::Horizontal) << 100 << 150 << 20 << 0;
    QTest::newRow("pan: right of the handle") << int(Qt::Horizontal) << 100 << 20 << 180 << 100;
    QTest::newRow("pan: on the handle") << int(Qt::Horizontal) << 100 << 30 << 30 << 100;
}

void TestCsSlider::longPressGoesHomeOrToMinimum()
{
    QFETCH(int, orientation);
    QFETCH(int, home);
    QFETCH(int, start);
    QFETCH(int, pointerValue);
    QFETCH(int, expected);

    const bool vertical = orientation == Qt::Vertical;
    Rig rig(Qt::Orientation(orientation), 0, vertical ? 250 : 200, start, home);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    QCOMPARE(s->longPressMs(), 700);
    s->setLongPressMs(1);
    QPoint pos;
    if (vertical)
        pos = QPoint(s->width() / 2, s->centreOfValue(pointerValue));
    else
        pos = QPoint(s->centreOfValue(pointerValue), s->height() / 2);
    QTest::mousePress(s, Qt::LeftButton, {}, pos);
    QTRY_COMPARE_WITH_TIMEOUT(rig.moved->count(), 1, 10000);
    QVERIFY(s->isLongPressed());
    QCOMPARE(s->value(), expected);
    QCOMPARE(rig.movedValues(), QList<int>{expected});
    QTest::mouseRelease(s, Qt::LeftButton, {}, pos);
    QCOMPARE(s->value(), expected); // no click step after a long press
    QCOMPARE(rig.moved->count(), 1);
}

void TestCsSlider::afterLongPressMovesAndReleaseDoNothing()
{
    Rig rig(Qt::Vertical, 0, 250, 100);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    s->setLongPressMs(1);
    const QPoint pos(30, s->centreOfValue(150));
    QTest::mousePress(s, Qt::LeftButton, {}, pos);
    QTRY_COMPARE_WITH_TIMEOUT(s->value(), 190, 10000);
    QTest::mouseMove(s, pos + QPoint(0, 60));
    QTest::mouseMove(s, pos + QPoint(0, -60));
    QCOMPARE(s->value(), 190);
    QTest::mouseRelease(s, Qt::LeftButton, {}, pos + QPoint(0, -60));
    QCOMPARE(s->value(), 190);
    QCOMPARE(rig.movedValues(), QList<int>{190});

    // The next press drags again.
    const int top = s->handle().top();
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(30, top + 10));
    QTest::mouseMove(s, QPoint(30, top + 40));
    QVERIFY(s->value() < 190);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(30, top + 40));
}

void TestCsSlider::longPressOutsideRangeFreezesThePress()
{
    // An input gain slider: its range ends below the default home value.
    Rig rig(Qt::Horizontal, 0, 63, 30);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    s->setLongPressMs(1);
    const QPoint pos(s->centreX() + 3, s->height() / 2);
    QTest::mousePress(s, Qt::LeftButton, {}, pos);
    QTRY_VERIFY_WITH_TIMEOUT(s->isLongPressed(), 10000);
    QCOMPARE(s->value(), 30);
    QTest::mouseMove(s, pos + QPoint(60, 0));
    QCOMPARE(s->value(), 30);
    QTest::mouseRelease(s, Qt::LeftButton, {}, pos);
    QCOMPARE(s->value(), 30);
    QCOMPARE(rig.moved->count(), 0);
}

void TestCsSlider::dragKeepsTheGrabOffset()
{
    Rig rig(Qt::Vertical, 0, 250, 60);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    s->setLongPressMs(1);
    const int offset = 7; // grab below the handle's top edge
    const QPoint grab(30, s->handle().top() + offset);
    QVERIFY(!s->isHeld());
    send(s, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QVERIFY(s->isHeld());
    for (int dy : {-20, -55, -90, -40}) {
        send(s, QEvent::MouseMove, grab + QPoint(0, dy), Qt::LeftButton);
        QVERIFY2(
            qAbs(s->handle().top() + offset - (grab.y() + dy)) <= 1,
            qPrintable(
                QString("handle top %1 at pointer %2").arg(s->handle().top()).arg(grab.y() + dy)));
    }
    QVERIFY(s->value() > 60);
    QCOMPARE(rig.movedValues().last(), s->value());
    QCOMPARE(rig.moved->count(), 4);
    // Held still after a drag: the long press no longer fires.
    QVERIFY(timersUpTo(5));
    QVERIFY(!s->isLongPressed());
    const int dragged = s->value();
    QCOMPARE(rig.moved->count(), 4);
    send(s, QEvent::MouseButtonRelease, grab + QPoint(0, -40), Qt::NoButton);
    QVERIFY(!s->isHeld());
    QCOMPARE(s->value(), dragged);
    QCOMPARE(rig.moved->count(), 4);
}

// A fader disabled under the hand never sees its release: it lets go at once, as the base
// class does with its own slider-down state, so that a refresh moves it again once enabled.
void TestCsSlider::disabledWhileHeldIsLetGo()
{
    Rig rig(Qt::Horizontal, 0, 127, 40);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    s->homeValue = 100; // within range: a long press would move it
    s->setLongPressMs(1);
    const QPoint grab(s->centreX(), s->centreY());
    send(s, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    QVERIFY(s->isHeld());
    s->setEnabled(false);
    QVERIFY(!s->isHeld());
    QTest::mouseRelease(s, Qt::LeftButton, {}, grab);
    s->setEnabled(true);
    QVERIFY(!s->isHeld());
    QVERIFY(timersUpTo(5)); // nor does a long press fire for the press it lost
    QVERIFY(!s->isLongPressed());
    QCOMPARE(s->value(), 40);
    QCOMPARE(rig.moved->count(), 0);
}

void TestCsSlider::moveAndBackMeansNoStep()
{
    Rig rig(Qt::Vertical, 0, 250, 100);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    const QPoint pos(30, s->handle().top() - 30);
    QTest::mousePress(s, Qt::LeftButton, {}, pos);
    QTest::mouseMove(s, pos + QPoint(1, 0)); // sideways: same value, no report
    QTest::mouseMove(s, pos);
    QTest::mouseRelease(s, Qt::LeftButton, {}, pos);
    QCOMPARE(s->value(), 100);
    QCOMPARE(rig.moved->count(), 0);
}

void TestCsSlider::autoRepeatStopsAtThePointer()
{
    Rig rig(Qt::Vertical, 0, 250, 0, -1);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    s->setPageStep(10);
    s->setLongPressMs(1);
    const QPoint pos(30, s->centreOfValue(120));
    QTest::mousePress(s, Qt::LeftButton, {}, pos);
    QTRY_VERIFY_WITH_TIMEOUT(s->value() >= 110, 10000);
    // While it repeats, a step comes every 50 ms: a value that outlasts a longer wait is where
    // the repeat stopped.
    int reached = -1;
    for (int i = 0; i < 30 && s->value() != reached; ++i) {
        reached = s->value();
        QVERIFY(timersUpTo(100));
    }
    QCOMPARE(s->value(), reached);
    QVERIFY2(reached >= 110 && reached <= 130, qPrintable(QString::number(reached)));
    QCOMPARE(rig.moved->count(), reached / 10);
    QTest::mouseRelease(s, Qt::LeftButton, {}, pos);
    QCOMPARE(s->value(), reached);
}

void TestCsSlider::programChangesDoNotEmitSliderMoved()
{
    CS_Slider s;
    s.setRange(0, 250);
    QSignalSpy moved(&s, &QAbstractSlider::sliderMoved);
    QSignalSpy changed(&s, &QAbstractSlider::valueChanged);
    s.setValue(190);
    s.setSliderPosition(20);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(s.homeValue, 190);
}

void TestCsSlider::wheelAndKeysEmitSliderMoved()
{
    Rig rig(Qt::Vertical, 0, 250, 100);
    QVERIFY(rig.exposed);
    Fader *s = rig.slider;
    QSignalSpy changed(s, &QAbstractSlider::valueChanged);
    const QPoint pos(30, 30);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(pos), QPointF(s->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &e);
        return e.isAccepted();
    };
    QVERIFY(wheel(120));
    QVERIFY(s->value() > 100);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rig.movedValues(), QList<int>{s->value()});

    // At the end of the range the turn changes nothing and is still reported.
    s->setValue(250);
    changed.clear();
    rig.moved->clear();
    QVERIFY(wheel(120));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rig.movedValues(), QList<int>{250});

    // One key stroke: reported on press and again on release.
    s->setFocus();
    rig.moved->clear();
    QTest::keyClick(s, Qt::Key_Down);
    QCOMPARE(s->value(), 249);
    QCOMPARE(rig.movedValues(), (QList<int>{249, 249}));

    // A key it does not step by is no move: neither Shift nor a Tab released on it.
    QTest::keyClick(s, Qt::Key_Shift);
    QTest::keyRelease(s, Qt::Key_Tab);
    QCOMPARE(rig.movedValues(), (QList<int>{249, 249}));
}

// A fader too short for all ten labels draws those that keep clear of one another and of the
// lines, the 0 dB mark among them; every line stays, one without a label right of the labels.
// At full height every label is drawn on its full line. The font is the forms' 9 pt at 96 dpi,
// whatever the platform's default.
void TestCsSlider::shortFaderLeavesOutCrowdedLabels()
{
    QWidget back;
    back.resize(80, 260);
    Fader s(&back);
    QFont font = s.font();
    font.setPixelSize(12);
    s.setFont(font);
    s.setRange(0, 250);
    s.setTickPosition(QSlider::TicksBothSides);
    s.setStyleSheet(FaderStyle);
    s.scaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
    s.scaleTexts = QStringList{"-5", "-10", "-20", "-30", "-40", "-50", "-120", "0", "5", "10"};
    s.setGeometry(0, 0, 60, 250);
    QCOMPARE(s.legibleScaleLabels().size(), 10);
    for (const QLineF &line : s.scaleLines())
        QCOMPARE(line.x1(), 0.0);

    s.setGeometry(0, 0, 60, 120);
    const QList<int> shown = s.legibleScaleLabels();
    QVERIFY2(shown.size() >= 3 && shown.size() < 10, qPrintable(QString::number(shown.size())));
    QCOMPARE(s.scaleTexts.at(shown.first()), QString("0"));
    const QVector<DrawnLabel> labels = s.scaleLabels();
    const QVector<QLineF> lines = s.scaleLines();
    QCOMPARE(labels.size(), shown.size());
    QCOMPARE(lines.size(), 10);
    const QFontMetrics fm(s.font());
    QVector<QRect> inks;
    for (const DrawnLabel &l : labels)
        inks << fm.tightBoundingRect(l.text).translated(
            l.box.topLeft().toPoint() + QPoint(0, qRound(QFontMetricsF(l.font).ascent())));
    for (int a = 0; a < inks.size(); ++a) {
        for (int b = a + 1; b < inks.size(); ++b)
            QVERIFY2(!inks[a].adjusted(-1, -1, 1, 1).intersects(inks[b]),
                     qPrintable(labels[a].text + " " + labels[b].text));
        for (const QLineF &line : lines) {
            const bool inRows = line.y1() >= inks[a].top() && line.y1() <= inks[a].bottom() + 1;
            QVERIFY2(!inRows || line.x1() > inks[a].right(),
                     qPrintable(labels[a].text + " struck at " + QString::number(line.y1())));
        }
    }
    // The values left without a label keep a short line.
    int shortLines = 0;
    for (const QLineF &line : lines)
        shortLines += line.x1() > 0 ? 1 : 0;
    QCOMPARE(shortLines, 10 - int(shown.size()));
}

// The groove is drawn over the scale: a label wider than the room left of it ("-120" in a
// larger font on a fader of the forms' width) is left out, not drawn under the groove.
// grooveRect() is where the groove's black stands.
void TestCsSlider::labelsKeepClearOfTheGroove_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("all");
    QTest::newRow("the forms' 12 px font") << 12 << true;
    QTest::newRow("a 16 px font (12 pt)") << 16 << false;
    QTest::newRow("a 22 px font") << 22 << false;
}

void TestCsSlider::labelsKeepClearOfTheGroove()
{
    QFETCH(int, pixels);
    QFETCH(bool, all);
    QWidget back;
    back.setObjectName("back");
    back.setStyleSheet("#back{background:rgb(60,60,60);}");
    back.resize(80, 260);
    Fader s(&back);
    QFont font = s.font();
    font.setPixelSize(pixels);
    s.setFont(font);
    s.setRange(0, 250);
    s.setValue(250); // the handle at the top, clear of the lower labels
    s.setTickPosition(QSlider::TicksBothSides);
    s.setStyleSheet(FaderStyle);
    s.scaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
    s.scaleTexts = QStringList{"-5", "-10", "-20", "-30", "-40", "-50", "-120", "0", "5", "10"};
    s.setGeometry(0, 0, 60, 250);
    back.show();
    QVERIFY(QTest::qWaitForWindowExposed(&back));

    const QImage img = back.grab().toImage();
    const QRect groove = s.grooveRect();
    // Half-way down, below the handle: black exactly across the groove's columns.
    const int y = groove.center().y() + 40;
    QVERIFY(groove.height() > 150);
    for (int x = 0; x < 60; ++x)
        QVERIFY2((img.pixelColor(x, y) == QColor(0, 0, 0)) ==
                     (x >= groove.left() && x <= groove.right()),
                 qPrintable(QString::number(x)));

    const QVector<DrawnLabel> labels = s.scaleLabels();
    QStringList texts;
    for (const DrawnLabel &l : labels)
        texts << l.text;
    QCOMPARE(texts.size() == 10, all);
    QCOMPARE(texts.contains("-120"), all);
    QVERIFY(texts.contains("0"));
    const QFontMetrics fm(font);
    for (const DrawnLabel &l : labels) {
        const QRect ink = fm.tightBoundingRect(l.text).translated(
            l.box.topLeft().toPoint() + QPoint(0, qRound(QFontMetricsF(l.font).ascent())));
        QVERIFY2(ink.right() + 1 < groove.left(), qPrintable(l.text));
    }
}

void TestCsSlider::scaleIsDrawnOnlyOnVerticalTicksBothSides_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("vertical, both sides, filled")
        << int(Qt::Vertical) << int(QSlider::TicksBothSides) << true << true;
    QTest::newRow("empty scale") << int(Qt::Vertical) << int(QSlider::TicksBothSides) << false
                                 << false;
    QTest::newRow("ticks on one side")
        << int(Qt::Vertical) << int(QSlider::TicksLeft) << true << false;
    QTest::newRow("horizontal") << int(Qt::Horizontal) << int(QSlider::TicksBothSides) << true
                                << false;
}

void TestCsSlider::scaleIsDrawnOnlyOnVerticalTicksBothSides()
{
    QFETCH(int, orientation);
    QFETCH(int, ticks);
    QFETCH(bool, filled);
    QFETCH(bool, drawn);

    QWidget back;
    back.setObjectName("back");
    back.setStyleSheet("#back{background:rgb(30,30,30);}");
    back.resize(80, 260);
    Fader s(&back);
    s.setOrientation(Qt::Orientation(orientation));
    s.setRange(0, 250);
    s.setTickPosition(QSlider::TickPosition(ticks));
    s.setStyleSheet(FaderStyle);
    s.setGeometry(0, 0, 60, 250);
    if (filled) {
        s.scaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
        s.scaleTexts = QStringList{"-5", "-10", "-20", "-30", "-40", "-50", "-120", "0", "5", "10"};
    }
    const QImage img = back.grab().toImage();
    // Each line runs across the whole widget: look at its right edge, clear of the labels.
    int whiteRows = 0;
    for (int y = 0; y < 250; ++y) {
        const QColor c = img.pixelColor(58, y);
        if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
            ++whiteRows;
    }
    if (drawn) {
        QCOMPARE(whiteRows, 10);
        const int y190 = s.centreOfValue(190);
        QCOMPARE(img.pixelColor(58, y190), QColor(255, 255, 255));
        // The labels sit at the left edge above their lines.
        int labelPixels = 0;
        for (int y = y190 - 14; y < y190 - 1; ++y)
            for (int x = 0; x < 12; ++x)
                labelPixels += img.pixelColor(x, y).lightness() > 150;
        QVERIFY(labelPixels > 3);
    } else {
        QCOMPARE(whiteRows, 0);
    }
}

void TestCsSlider::zeroBarRunsFromHomeToTheHandle_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("value");
    QTest::newRow("vertical, below home") << int(Qt::Vertical) << 100;
    QTest::newRow("vertical, above home") << int(Qt::Vertical) << 240;
    QTest::newRow("horizontal, below home") << int(Qt::Horizontal) << 40;
    QTest::newRow("horizontal, above home") << int(Qt::Horizontal) << 240;
}

void TestCsSlider::zeroBarRunsFromHomeToTheHandle()
{
    QFETCH(int, orientation);
    QFETCH(int, value);
    const bool vertical = orientation == Qt::Vertical;
    Fader s;
    s.setOrientation(Qt::Orientation(orientation));
    s.setRange(0, 250);
    s.setValue(value);
    s.showZeroBar = true;
    s.setFixedSize(vertical ? QSize(60, 500) : QSize(250, 30));
    // The bar is three pixels narrower than the groove: give it a groove wide enough.
    if (vertical)
        s.setStyleSheet("QSlider::groove:vertical{width:12px;background:black;margin:20 0px;}"
                        "QSlider::handle:vertical{height:40px;margin:-20 -4px;background:gray;}");
    const QImage img = s.grab().toImage();
    const auto green = [&](int along) {
        const QPoint p = vertical ? QPoint(s.width() / 2, along) : QPoint(along, s.height() / 2);
        const QColor c = img.pixelColor(p);
        return c.green() > 200 && c.red() < 80 && c.blue() < 80;
    };
    const int home = s.centreOfValue(190);
    const int here = s.centreOfValue(value);
    const int handleHalf = (vertical ? s.handle().height() : s.handle().width()) / 2;
    // Between the two handle positions, clear of both handles.
    const int from = qMin(home, here) + handleHalf + 2;
    const int to = qMax(home, here) - handleHalf - 2;
    QVERIFY(from < to);
    for (int a = from; a <= to; a += 3)
        QVERIFY2(green(a), qPrintable(QString::number(a)));
    // Nothing beyond the handle on the far side from home.
    const int beyond = here < home ? here - handleHalf - 4 : here + handleHalf + 4;
    QVERIFY(!green(beyond));
}

void TestCsSlider::valueText_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("off") << 250 << 0 << QString("-") + QChar(0x221E);
    QTest::newRow("bottom segment") << 250 << 1 << "-118.0";
    QTest::newRow("segment 2 start") << 250 << 35 << "-50.0";
    QTest::newRow("segment 2 end") << 250 << 134 << "-10.4";
    QTest::newRow("segment 3 end") << 250 << 159 << "-5.2";
    QTest::newRow("segment 4 end") << 250 << 189 << "-0.2";
    QTest::newRow("0 dB") << 250 << 190 << "0dB";
    QTest::newRow("+4.8") << 250 << 214 << "+4.8";
    QTest::newRow("+5") << 250 << 215 << "+5.0";
    QTest::newRow("+10") << 250 << 250 << "+10.0";
    QTest::newRow("240 low") << 240 << 0 << "-12.0";
    QTest::newRow("240 centre") << 240 << 120 << "0.0";
    QTest::newRow("240 high") << 240 << 240 << "+12.0";
    QTest::newRow("other range") << 100 << 50 << "";
}

void TestCsSlider::valueText()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, text);
    CS_Slider s;
    s.setRange(0, maximum);
    QCOMPARE(s.valueText(value), text);
}

QTEST_MAIN(TestCsSlider)
#include "tst_cs_slider.moc"
