/*
 * Checks how a slider and a spin box answer the wheel, mouse and keys, and which signals tell a
 * user's action from a change made by code. The slider cases compare its value with the recorded
 * valueChanged and sliderMoved signals, and one reads the painted scale pixel by pixel. The spin
 * box cases follow an edit from the typed text through Return or loss of focus to the held value.
 * Most of them rely on the C locale set at the start; the last one switches to the system's locale
 * and puts the C locale back at its end.
 */
#include "controls/ddoublespinbox.h"
#include "controls/dslider.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

namespace {
// Sends one wheel event to the middle of w. The pixel delta is left empty, so the angle alone
// carries the direction and amount.
void sendWheel(QWidget *w, QPoint angle)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at.toPoint()), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered as the window system's events are (as QTest does for keys), so that the
    // application propagates it to the parent when the widget ignores it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(w, &event);
}

class WheelCounter : public QWidget
{
public:
    int wheels = 0;

protected:
    // A wheel event arrives accepted and is not ignored here, so it stops at this widget and is
    // counted once.
    void wheelEvent(QWheelEvent *) override { ++wheels; }
};
} // namespace

class TestSliderSpin : public QObject
{
    Q_OBJECT

private slots:
    // The refused texts include a ',', which a locale with the decimal comma takes.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void sliderWheel_data();
    void sliderWheel();
    void sliderDoubleClick();
    void sliderScale();
    void sliderLimit();
    void spinWheel();
    void spinArrowEndsEdit();
    void spinReturn();
    void spinRefusedText_data();
    void spinRefusedText();
    void spinSystemLocale();
};

// One event moves the slider by one whatever its size: 15 and 480 both take 50 to 51, and only the
// sign matters. With (-120, 30) the horizontal part decides and gives 49. At either end the value
// stays but sliderMoved is still emitted with it, while a zero delta emits nothing.
void TestSliderSpin::sliderWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("moved");
    QTest::newRow("notch up") << 50 << QPoint(0, 120) << 51 << QList<int>{51};
    QTest::newRow("notch down") << 50 << QPoint(0, -120) << 49 << QList<int>{49};
    QTest::newRow("four notches") << 50 << QPoint(0, 480) << 51 << QList<int>{51};
    QTest::newRow("fine touchpad") << 50 << QPoint(0, 15) << 51 << QList<int>{51};
    QTest::newRow("horizontal") << 50 << QPoint(-120, 30) << 49 << QList<int>{49};
    QTest::newRow("down at minimum") << 0 << QPoint(0, -120) << 0 << QList<int>{0};
    QTest::newRow("up at maximum") << 127 << QPoint(0, 120) << 127 << QList<int>{127};
    QTest::newRow("zero delta") << 50 << QPoint(0, 0) << 50 << QList<int>{};
}

void TestSliderSpin::sliderWheel()
{
    QFETCH(int, start);
    QFETCH(QPoint, angle);
    QFETCH(int, value);
    QFETCH(QList<int>, moved);

    DSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 127);
    // The two steps differ on purpose: a notch from 50 has to end at 51, where the single step
    // would give 60.
    slider.setSingleStep(10);
    slider.setPageStep(1);
    slider.resize(150, 20);
    slider.setValue(start);
    QSignalSpy movedSpy(&slider, &QSlider::sliderMoved);

    sendWheel(&slider, angle);
    QCOMPARE(slider.value(), value);
    QList<int> got;
    for (const auto &args : movedSpy)
        got << args.at(0).toInt();
    QCOMPARE(got, moved);
}

void TestSliderSpin::sliderDoubleClick()
{
    DSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 127);
    slider.resize(150, 20);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    QSignalSpy changed(&slider, &QSlider::valueChanged);
    QSignalSpy moved(&slider, &QSlider::sliderMoved);

    // Sent alone, without the presses and releases of a full double click, so that any change of
    // value comes from this event.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(10, 10),
                    slider.mapToGlobal(QPoint(10, 10)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&slider, &dbl);
    QVERIFY(dbl.isAccepted());
    QCOMPARE(slider.value(), DSlider::DoubleClickPosition);
    QCOMPARE(changed.count(), 1);
    // The jump reports valueChanged once with 120 but no sliderMoved, unlike the wheel, so a
    // listener to sliderMoved alone does not hear it.
    QCOMPARE(changed.at(0).at(0).toInt(), 120);
    QCOMPARE(moved.count(), 0);

    // From code: no sliderMoved either.
    slider.setValue(3);
    QCOMPARE(moved.count(), 0);
}

void TestSliderSpin::sliderScale()
{
    DSlider slider;
    slider.setOrientation(Qt::Vertical);
    slider.setRange(0, 100);
    slider.setTickPosition(QSlider::TicksBothSides);
    slider.resize(60, 100);
    QPalette palette = slider.palette();
    // A black background gives each pixel the scale leaves unpainted a known colour.
    palette.setColor(QPalette::Window, Qt::black);
    slider.setPalette(palette);
    slider.setAutoFillBackground(true);
    const QImage image = slider.grab().toImage();
    // The rows below are widget coordinates, so the grab must have one image pixel to each of
    // them.
    QCOMPARE(image.height(), 100);

    const QColor major(150, 150, 150), minor(100, 100, 100);
    // The long marks fit eight equal steps from 20 to 80, that is 7.5 rows each, rounded down:
    // 27.5 gives 27 and 42.5 gives 42.
    for (int y : {20, 27, 35, 42, 50, 57, 65, 72, 80}) {
        QCOMPARE(image.pixelColor(1, y), major);
        QCOMPARE(image.pixelColor(59, y), major);
    }
    // The short marks quarter a step, 1.875 rows each: 21.875, 23.75 and 25.625 give 21, 23 and
    // 25. The rows between them and those beyond 80 stay black.
    for (int y : {21, 23, 25, 74, 76, 78}) {
        QCOMPARE(image.pixelColor(1, y), minor);
        QCOMPARE(image.pixelColor(59, y), minor);
    }
    for (int y : {19, 22, 24, 26, 81, 90})
        QCOMPARE(image.pixelColor(1, y), QColor(Qt::black));

    // Without the tick position no scale is drawn.
    slider.setTickPosition(QSlider::NoTicks);
    QCOMPARE(slider.grab().toImage().pixelColor(1, 20), QColor(Qt::black));
}

void TestSliderSpin::sliderLimit()
{
    DSlider slider;
    slider.setRange(0, 127);
    slider.setValue(100);
    slider.setLimitValue(60);
    // Setting a limit below the current value pulls the value down at once, from 100 to 60.
    QCOMPARE(slider.value(), 60);

    QSignalSpy changed(&slider, &QSlider::valueChanged);
    slider.setValue(90);
    // A later value above the limit may be pulled back only from the event loop, so this waits.
    // Listeners see two changes, 90 and then 60.
    QTRY_COMPARE(slider.value(), 60);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toInt(), 60);

    // Without a limit nothing pulls it back: a zero timer started after the change has run,
    // and with it any pull-back the change would have queued.
    slider.setLimitValue(-1);
    slider.setValue(90);
    bool ran = false;
    QTimer::singleShot(0, &slider, [&] { ran = true; });
    QTRY_VERIFY(ran);
    QCOMPARE(slider.value(), 90);
}

void TestSliderSpin::spinWheel()
{
    WheelCounter parent;
    auto *box = new DDoubleSpinBox(&parent);
    box->setRange(0.1, 10.0);
    box->setValue(2.0);
    QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);
    sendWheel(box, QPoint(0, 120));
    // A double notch is still one event, so the parent counts 2 in all.
    sendWheel(box, QPoint(0, -240));
    QCOMPARE(box->value(), 2.0);
    QCOMPARE(finished.count(), 0);
    // The wheel goes on to the parent, so that a scrolling editor still scrolls.
    QCOMPARE(parent.wheels, 2);
}

void TestSliderSpin::spinArrowEndsEdit()
{
    DDoubleSpinBox box;
    box.setRange(0.1, 10.0);
    box.setSingleStep(0.1);
    box.setValue(2.0);
    box.resize(100, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // Both signals write to one list because their order matters: the new value has to be out
    // before the edit is reported finished. QString::number keeps six significant digits, which
    // hides binary rounding in 2.1.
    QStringList order;
    connect(&box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [&order](double v) { order << QString::number(v); });
    connect(&box, &QAbstractSpinBox::editingFinished, this, [&order] { order << "finished"; });

    // Filled in by hand because the box's own initStyleOption is protected; the style needs it to
    // say where the up arrow lies.
    QStyleOptionSpinBox opt;
    opt.initFrom(&box);
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    opt.buttonSymbols = box.buttonSymbols();
    const QRect up =
        box.style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, &box);
    QVERIFY(up.isValid());
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, up.center());
    QCOMPARE(order, QStringList({"2.1", "finished"}));

    order.clear();
    QTest::keyClick(&box, Qt::Key_Down);
    // Page Up is ten single steps, so 2 becomes 3.
    QTest::keyClick(&box, Qt::Key_PageUp);
    QCOMPARE(order, QStringList({"2", "finished", "3", "finished"}));

    order.clear();
    // A value set from code is reported as changed but ends no edit.
    box.setValue(5.0);
    QCOMPARE(order, QStringList({"5"}));
}

void TestSliderSpin::spinReturn()
{
    DDoubleSpinBox box;
    box.setRange(0.1, 10.0);
    box.setValue(2.0);
    QSignalSpy finished(&box, &QAbstractSpinBox::editingFinished);
    QVERIFY(!box.isEnterPressed());

    box.selectAll();
    QTest::keyClicks(&box, "4.5");
    QVERIFY(!box.isEnterPressed());
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(box.isEnterPressed());
    QCOMPARE(box.value(), 4.5);
    QCOMPARE(finished.count(), 1);

    // The keypad's Enter is a different key from Return and also leaves the flag set; the next
    // edit clears it.
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(box.isEnterPressed());
    QTest::keyClick(&box, Qt::Key_Backspace);
    QVERIFY(!box.isEnterPressed());
}

void TestSliderSpin::spinRefusedText_data()
{
    QTest::addColumn<QString>("typed");
    // With one decimal and a range of 0.3 to 15.0, each text fails in its own way. For example,
    // 1e1 would be 10 and in range but is not plain digits, and 1.55 has one place too many.
    for (const char *t : {"1,5", "1e1", "20", "0.05", "1.55", "-1", "", "."})
        QTest::newRow(t) << QString(t);
}

// Text that is not one plain number in range with the box's places keeps every key typed and
// ends no edit: Return leaves it, leaving the box shows the held value. A '.' for the decimals
// whatever the system's language.
void TestSliderSpin::spinRefusedText()
{
    QFETCH(QString, typed);
    QWidget window;
    auto *box = new DDoubleSpinBox(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    box->setDecimals(1);
    box->setRange(0.3, 15.0);
    box->setValue(2.5);
    QCOMPARE(box->text(), QString("2.5"));
    window.show();
    // Focus changes reach the widgets only in an active window, and the case depends on the box
    // gaining and then losing focus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);
    QSignalSpy changed(box, qOverload<double>(&QDoubleSpinBox::valueChanged));
    box->selectAll();
    // Empties the field first, so that the row with no text really presses Return on an empty box.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), typed);
    QVERIFY(box->isEnterPressed());
    other->setFocus();
    QCOMPARE(box->text(), QString("2.5"));
    QCOMPARE(box->value(), 2.5);
    // Leaving a spin box normally ends the edit; here the refused text must be dropped without
    // either signal.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(changed.count(), 0);
}

// Where the program sets no locale, the box reads what is typed as the system's locale writes
// decimals: with a comma (ctest runs this again as tst_sliderspin_de_DE, LC_ALL=de_DE.UTF-8)
// the keypad's ',' is the decimal point and the box shows its own "1.5"; with a point the
// ',' is refused.
void TestSliderSpin::spinSystemLocale()
{
    // Set before the box is built, since a widget takes the default locale when it is created.
    QLocale::setDefault(QLocale::system());
    const QString expected = qEnvironmentVariable("TQ_EXPECT_SYSTEM_LOCALE");
    // When the variable is set, a run in which the wanted locale did not take effect fails here
    // instead of testing the wrong branch.
    if (!expected.isEmpty())
        QCOMPARE(QLocale::system().name(), expected);
    const bool comma = QLocale::system().decimalPoint() == QLatin1Char(',');
    QWidget window;
    auto *box = new DDoubleSpinBox(&window);
    box->setDecimals(1);
    box->setRange(0.3, 15.0);
    box->setValue(2.5);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_1);
    QTest::keyClick(box, Qt::Key_Comma, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_5);
    QTest::keyClick(box, Qt::Key_Return);
    // With a comma locale 1,5 is taken as 1.5 and shown with a point; otherwise the box holds 2.5
    // and keeps the typed text on show.
    QCOMPARE(box->value(), comma ? 1.5 : 2.5);
    QCOMPARE(box->text(), QString(comma ? "1.5" : "1,5"));
    QCOMPARE(finished.count(), comma ? 1 : 0);
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(TestSliderSpin)
#include "tst_sliderspin.moc"
