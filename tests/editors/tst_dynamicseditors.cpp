// Compressor, gate and dynamic bass editors: real sliders moved with keys, the switch clicked,
// labels, record fields and the one message per change; filling sends nothing.
#include "SHOW/compview.h"
#include "SHOW/dynamicbasswindows.h"
#include "SHOW/gateview.h"
#include "controls/cs_slider.h"
#include "editorfixture.h"
#include "share/messagetype.h"

#include <QLabel>
#include <QToolButton>
#include <cstddef>
#include <functional>
#include <memory>

using namespace editortest;

namespace {

// Tests three channel editors through the shared global records in AllData::AllChData: a test
// writes record bytes, the editor fills its widgets from them, and simulated input must come back
// as changed bytes plus a sigDataChange message. In the table-driven tests a kind number picks the
// editor, which is held behind common callbacks so that one test body serves all three. Order
// matters there: the record is written before setChannel so that the fill picks it up, and the spy
// is attached after the fill when user changes are counted, but before it when the fill itself
// must stay silent. The remaining tests build a concrete editor directly and cover long presses,
// ignored keys, a cleared channel and a refresh during a drag.
enum Kind
{
    Comp,
    Gate,
    Bass
};

// Owns one editor and reaches its setChannel and refresh through stored callbacks. The callbacks
// hold a raw pointer to the same widget, so they must not be called once widget has been reset or
// destroyed. Moving an Editor is fine, because the widget stays at its heap address.
struct Editor
{
    std::unique_ptr<ChannelEditor> widget;
    std::function<void(quint16)> setChannel;
    std::function<void()> refresh;
};

// The lambdas capture the pointer with its concrete type E, so setChannel and refresh resolve on
// the editor class itself while ownership goes to a base class pointer. The editor gets no parent,
// which leaves the unique_ptr as its single owner.
template <class E> Editor wrap()
{
    auto *e = new E;
    return {std::unique_ptr<ChannelEditor>(e), [e](quint16 w) { e->setChannel(w); },
            [e] { e->refresh(); }};
}

// Anything other than Comp or Gate builds the bass editor. switchName and the message type check
// in sliderMoves fall back to bass in the same way, so a further kind has to be added in all three
// places.
Editor make(int kind)
{
    switch (kind) {
    case Comp:
        return wrap<CompView>();
    case Gate:
        return wrap<GateView>();
    default:
        return wrap<DynamicBassWindows>();
    }
}

// Object name of the on/off button, needed because the three editors name it differently. It is
// looked up by child, so it must match the name set in the widget.
const char *switchName(int kind)
{
    return kind == Comp   ? "compSwitchButton"
           : kind == Gate ? "gateSwitchButton"
                          : "bassSwitchButton";
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its _data slot by name, so
// renaming one of a pair means renaming the other.
class TstDynamicsEditors : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and again before each data row. The records are global, so
    // without this reset the bytes written by one row would still be there for the next.
    void init() { clearModel(); }
    void sliderMoves_data();
    void sliderMoves();
    void switchClicks_data();
    void switchClicks();
    void fillingSendsNothing_data();
    void fillingSendsNothing();
    void longPressOnNarrowSliderChangesNothing();
    void keysTheSliderIgnoresWriteNothing();
    void gateClearChannel();
    void refreshLeavesAHeldSlider();
};

void TstDynamicsEditors::sliderMoves_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value"); // MessageCtl::value

    // A channel word carries the type in its low byte and the zero-based index in its high byte,
    // so ch3 has index 2 and a2 has index 1.
    const quint16 ch3 = channelWord(CH_INPUT, 2), ch1 = channelWord(CH_INPUT, 0);
    const quint16 a2 = channelWord(CH_AUX, 1), main = channelWord(CH_MAIN, 0);
    // Streams the cells in the order of the addColumn calls above; QFETCH finds them by name and
    // type, so a new column needs its value at the same position here. The offset is cast to int
    // because the column is declared as int.
    auto row = [](const char *name, int kind, quint16 word, const char *slider, int start,
                  int target, const char *label, const char *text, size_t offset, int value) {
        QTest::newRow(name) << kind << word << QString(slider) << start << target << QString(label)
                            << QString::fromUtf8(text) << int(offset) << value;
    };
    // The record holds the raw slider position and the label shows it minus 50: 40 gives -10dB, 0
    // gives -50dB and 70 gives 20dB. In these rows start differs from target, so the key has a
    // real change to make.
    row("comp threshold -10", Comp, ch3, "thresholdPassSlider", 39, 40, "thresholdlabel", "-10dB",
        offsetof(ChData, CompThreshold), 2);
    row("comp threshold min", Comp, ch3, "thresholdPassSlider", 30, 0, "thresholdlabel", "-50dB",
        offsetof(ChData, CompThreshold), 2);
    row("comp threshold max", Comp, main, "thresholdPassSlider", 30, 70, "thresholdlabel", "20dB",
        offsetof(ChData, CompThreshold), 2);
    // The expected ratios fit 100 / (100 - position): 50 gives 2.00, 0 gives 1.00, and 100 would
    // divide by zero and reads INF.
    row("comp ratio 2:1", Comp, ch3, "ratioPassSlider", 49, 50, "ratiolabel", "2.00：1",
        offsetof(ChData, CompRatio), 3);
    row("comp ratio inf", Comp, ch3, "ratioPassSlider", 49, 100, "ratiolabel", "INF：1",
        offsetof(ChData, CompRatio), 3);
    row("comp ratio 1:1", Comp, ch3, "ratioPassSlider", 49, 0, "ratiolabel", "1.00：1",
        offsetof(ChData, CompRatio), 3);
    // Attack and release times are not proportional to the position: step 1 is 3ms, yet step 127
    // is 500ms rather than 381ms. The rows therefore check both the first step and the top end.
    row("comp attack 3ms", Comp, ch3, "startPassSlider", 0, 1, "startlabel", "3ms",
        offsetof(ChData, CompAttack), 4);
    row("comp attack max", Comp, ch3, "startPassSlider", 0, 127, "startlabel", "500ms",
        offsetof(ChData, CompAttack), 4);
    row("comp release 15ms", Comp, a2, "releasePassSlider", 0, 1, "releaselabel", "15ms",
        offsetof(ChData, CompRelease), 5);
    row("comp release max", Comp, a2, "releasePassSlider", 0, 127, "releaselabel", "2000ms",
        offsetof(ChData, CompRelease), 5);
    // The gate threshold has its own scale, unlike the minus 50 of the compressor: 32 reads -39dB
    // and 0 reads -135dB, which is 96 dB over 32 steps.
    row("gate threshold -39", Gate, ch1, "thresholdPassSlider", 31, 32, "thresholdlabel", "-39dB",
        offsetof(ChData, GateThreshold), 2);
    row("gate threshold min", Gate, ch1, "thresholdPassSlider", 31, 0, "thresholdlabel", "-135dB",
        offsetof(ChData, GateThreshold), 2);
    // For the gate times the expected number of milliseconds equals the position, 127 for 127ms
    // and 10 for 10ms.
    row("gate attack", Gate, ch1, "startPassSlider", 0, 127, "startlabel", "127ms",
        offsetof(ChData, GateAttack), 3);
    row("gate hold", Gate, ch1, "holdPassSlider", 9, 10, "holdlabel", "10ms",
        offsetof(ChData, GateHold), 4);
    row("gate release", Gate, ch1, "releasePassSlider", 0, 127, "releaselabel", "127ms",
        offsetof(ChData, GateRelease), 5);
    // The bass ratio is the second byte of BassParam, hence the + 1, and follows the compressor's
    // ratio scale: 75 gives 100 / 25 = 4.00.
    row("bass ratio 4:1", Bass, a2, "slider_Rate", 74, 75, "ratiolabel", "4.00：1",
        offsetof(ChData, BassParam) + 1, 3);
    row("bass ratio inf", Bass, a2, "slider_Rate", 74, 100, "ratiolabel", "INF：1",
        offsetof(ChData, BassParam) + 1, 3);
    // The bass threshold is the first byte of BassParam and also reads as position minus 50, but
    // its slider ends at 56, so the top is 6dB.
    row("bass threshold 0", Bass, main, "slider_TH", 49, 50, "thresholdlabel", "0dB",
        offsetof(ChData, BassParam), 2);
    row("bass threshold max", Bass, main, "slider_TH", 49, 56, "thresholdlabel", "6dB",
        offsetof(ChData, BassParam), 2);
    row("bass threshold min", Bass, main, "slider_TH", 49, 0, "thresholdlabel", "-50dB",
        offsetof(ChData, BassParam), 2);
}

// One key on the real slider: the label shows the value, the record holds it, one message
// with the row's sub-code and the editor's own channel.
void TstDynamicsEditors::sliderMoves()
{
    QFETCH(int, kind);
    QFETCH(quint16, word);
    QFETCH(QString, slider);
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, value);

    // Turns type and index into the position in AllChData; the second auxiliary output, for
    // example, is record 21. The record is then addressed as plain bytes so that one offset column
    // can reach any of the fields.
    const int flat = joinChannel(word & 0xFF, word >> 8);
    auto *rec = reinterpret_cast<quint8 *>(&AllData::AllChData[flat]);
    rec[offset] = quint8(start);
    Editor e = make(kind);
    e.setChannel(word);
    e.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.widget.get()));
    // Attached after setChannel and show, so that only messages caused by the key are counted.
    QSignalSpy spy(e.widget.get(), &ChannelEditor::sigDataChange);

    auto *s = child<CS_Slider>(e.widget.get(), slider.toLatin1());
    // Confirms that the fill moved the slider to the stored byte before the key is sent; otherwise
    // a wrong starting point could look like a failed key.
    QCOMPARE(s->value(), start);
    keyTo(s, target);
    QCOMPARE(child<QLabel>(e.widget.get(), label.toLatin1())->text(), text);
    QCOMPARE(int(rec[offset]), target);
    // The count is a lower bound, because a key stroke can report on press and on release. The
    // loop then holds every message to the same type, sub-code and channel.
    QVERIFY(spy.count() >= 1);
    for (int i = 0; i < spy.count(); ++i) {
        const MessageCtl m = message(spy, i);
        QCOMPARE(int(m.type), kind == Comp   ? int(MT_COMP)
                              : kind == Gate ? int(MT_GATE)
                                             : int(MT_DYN_BASS));
        QCOMPARE(m.value, value);
        QCOMPARE(int(m.chType), word & 0xFF);
        QCOMPARE(int(m.chIndex), word >> 8);
    }
}

void TstDynamicsEditors::switchClicks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    // Compressor and gate have separate message types for their switch. The bass switch shares
    // MT_DYN_BASS with its sliders and is told apart by value 1, where the threshold uses 2 and
    // the ratio 3.
    QTest::newRow("comp") << int(Comp) << int(MT_COMP_ON) << 1 << int(offsetof(ChData, CompOn));
    QTest::newRow("gate") << int(Gate) << int(MT_GATE_ON) << -1 << int(offsetof(ChData, GateOn));
    QTest::newRow("bass") << int(Bass) << int(MT_DYN_BASS) << 1 << int(offsetof(ChData, BassOn));
}

// A stored 5 shows on; each click flips the field 0/127, shows it at a glance and sends once,
// in both directions.
void TstDynamicsEditors::switchClicks()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(int, offset);
    const quint16 word = channelWord(CH_INPUT, 2);
    auto *rec = reinterpret_cast<quint8 *>(&AllData::AllChData[2]);
    // Any nonzero byte counts as on, so the first click must take 5 to 0 and not to 127. The
    // second click then writes 127, not the old 5.
    rec[offset] = 5;
    Editor e = make(kind);
    e.setChannel(word);
    e.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.widget.get()));
    auto *b = child<QToolButton>(e.widget.get(), switchName(kind));
    QCOMPARE(b->text(), QString("开"));
    QSignalSpy spy(e.widget.get(), &ChannelEditor::sigDataChange);

    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(int(rec[offset]), 0);
    QCOMPARE(b->text(), QString("关"));
    QVERIFY(b->styleSheet().contains("rgb(150,150,150)"));
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(int(rec[offset]), 127);
    QCOMPARE(b->text(), QString("开"));
    QVERIFY(b->styleSheet().contains("rgb(41, 83, 41)"));
    QCOMPARE(spy.count(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(int(message(spy, i).type), type);
        QCOMPARE(message(spy, i).value, value);
        QCOMPARE(int(message(spy, i).chIndex), 2);
    }
}

void TstDynamicsEditors::fillingSendsNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("labels"); // object name, expected text, ...
    // Distinct record bytes: see fillDistinct; the texts follow from them.
    auto byte = [](int flat, size_t offset) { return quint8(7 + 3 * offset + 11 * flat); };
    // Flat record number of the third auxiliary output, whose index within its type is 2.
    const int a3 = 22;
    // The expected texts come from the same AllData formatters, so these rows check which field
    // feeds which label; the literal texts are pinned in sliderMoves_data.
    QTest::newRow("comp aux 3")
        << int(Comp) << channelWord(CH_AUX, 2) << QString("压限器  辅助输出3")
        << QStringList{"thresholdlabel",
                       AllData::offset50Text(byte(a3, offsetof(ChData, CompThreshold))) + "dB",
                       "ratiolabel",
                       AllData::ratioText(byte(a3, offsetof(ChData, CompRatio))) + "：1",
                       "startlabel",
                       AllData::compAttackText(byte(a3, offsetof(ChData, CompAttack))) + "ms",
                       "releaselabel",
                       AllData::compReleaseText(byte(a3, offsetof(ChData, CompRelease))) + "ms"};
    // An empty label list leaves the title, the silence and the unchanged model to be checked. The
    // digital channels have names of their own instead of a number.
    QTest::newRow("comp bluetooth")
        << int(Comp) << channelWord(CH_DIGITAL, 1) << QString("压限器  蓝牙") << QStringList{};
    QTest::newRow("comp sound card")
        << int(Comp) << channelWord(CH_DIGITAL, 0) << QString("压限器  声卡") << QStringList{};
    QTest::newRow("comp main") << int(Comp) << channelWord(CH_MAIN, 0) << QString("压限器  主输出1")
                               << QStringList{};
    QTest::newRow("gate ch5")
        << int(Gate) << channelWord(CH_INPUT, 4) << QString("噪声门  通道5")
        << QStringList{"thresholdlabel",
                       AllData::gateThresholdText(byte(4, offsetof(ChData, GateThreshold))) + "dB",
                       "holdlabel", QString::number(byte(4, offsetof(ChData, GateHold))) + "ms"};
    QTest::newRow("bass aux 2")
        << int(Bass) << channelWord(CH_AUX, 1) << QString("动态低音  辅助输出2")
        << QStringList{"thresholdlabel",
                       AllData::offset50Text(byte(21, offsetof(ChData, BassParam))) + "dB",
                       "ratiolabel",
                       AllData::ratioText(byte(21, offsetof(ChData, BassParam) + 1)) + "：1"};
    QTest::newRow("bass main") << int(Bass) << channelWord(CH_MAIN, 0)
                               << QString("动态低音  主输出1") << QStringList{};
}

// setChannel and refresh on records of distinct values (bytes beyond the sliders' ranges
// among them) fill title and labels from the record and send nothing; the model is untouched.
void TstDynamicsEditors::fillingSendsNothing()
{
    QFETCH(int, kind);
    QFETCH(quint16, word);
    QFETCH(QString, title);
    QFETCH(QStringList, labels);
    for (int f = 0; f < AllData::ChannelCount; ++f)
        fillDistinct(f);
    // Taken before the editor exists, so a slider that limits an out-of-range byte and writes the
    // limited value back would show up in the final comparison.
    const QByteArray before = modelBytes();

    Editor e = make(kind);
    // Attached before setChannel, unlike in sliderMoves, because messages sent during the fill are
    // exactly what must not occur.
    QSignalSpy spy(e.widget.get(), &ChannelEditor::sigDataChange);
    e.refresh(); // no channel yet: nothing
    QCOMPARE(e.widget->windowTitle(), QString("Form"));
    e.setChannel(word);
    e.widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(e.widget.get()));
    e.refresh();
    QCOMPARE(e.widget->windowTitle(), title);
    // Walks the list in pairs of object name and expected text; the i + 1 bound also copes with an
    // empty list.
    for (int i = 0; i + 1 < labels.size(); i += 2)
        QCOMPARE(child<QLabel>(e.widget.get(), labels[i].toLatin1())->text(), labels[i + 1]);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(modelBytes(), before);
}

// The home value 190 lies above every one of these ranges: a press held still past the long
// press changes nothing and sends nothing.
void TstDynamicsEditors::longPressOnNarrowSliderChangesNothing()
{
    AllData::AllChData[0].BassParam[0] = 20;
    DynamicBassWindows e;
    e.setChannel(channelWord(CH_INPUT, 0));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    auto *s = child<CS_Slider>(&e, "slider_TH");
    // A point near the right edge, well away from position 20, so a press that moved the slider
    // there would change the record visibly.
    const QPoint far(s->width() - 3, s->height() / 2);
    // Shortens the hold to one millisecond. The wait below runs the event loop until the slider
    // reports the long press, so the release cannot come too early.
    s->setLongPressMs(1);
    QTest::mousePress(s, Qt::LeftButton, {}, far);
    QTRY_VERIFY(s->isLongPressed());
    QTest::mouseRelease(s, Qt::LeftButton, {}, far);
    QCOMPARE(int(AllData::AllChData[0].BassParam[0]), 20);
    QCOMPARE(spy.count(), 0);
}

// A threshold from the unit above the slider's range stays where it is while the user only
// passes the slider with the keyboard: Tab moves the focus onto it (its release arrives
// there), Shift is pressed on it. Only a key that moves the slider is a change.
void TstDynamicsEditors::keysTheSliderIgnoresWriteNothing()
{
    AllData::AllChData[2].CompThreshold = 90; // +40 dB; the slider stops at 70
    CompView e;
    e.setChannel(channelWord(CH_INPUT, 2));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.activateWindow();
    // Keyboard focus needs an active window; without this wait the focusWidget check after Tab
    // could fail for reasons outside the editor.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    auto *release = child<CS_Slider>(&e, "releasePassSlider");
    auto *threshold = child<CS_Slider>(&e, "thresholdPassSlider");
    release->setFocus();
    QTest::keyPress(release, Qt::Key_Tab);
    // Proves that Tab really went from release to threshold, so that the key release below reaches
    // the slider under test, as it would with a real keyboard.
    QCOMPARE(QApplication::focusWidget(), threshold);
    QTest::keyRelease(threshold, Qt::Key_Tab);
    QTest::keyClick(threshold, Qt::Key_Shift);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(int(AllData::AllChData[2].CompThreshold), 90);
    QCOMPARE(child<QLabel>(&e, "thresholdlabel")->text(), QString("40dB"));
    // A key that moves it is the user's change, reported as before.
    QTest::keyClick(threshold, Qt::Key_Left);
    QVERIFY(spy.count() > 0);
    QCOMPARE(int(AllData::AllChData[2].CompThreshold), 69);
}

// Back to no channel: refresh fills nothing, a click writes nothing.
void TstDynamicsEditors::gateClearChannel()
{
    GateView e;
    e.setChannel(channelWord(CH_INPUT, 3));
    e.clearChannel();
    // Written after clearChannel, so a refresh that still used channel 3 would replace the -135dB
    // left from the zeroed record.
    AllData::AllChData[3].GateThreshold = 30;
    e.refresh();
    auto *label = child<QLabel>(&e, "thresholdlabel");
    QCOMPARE(label->text(), QString("-135dB"));
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    child<QToolButton>(&e, "gateSwitchButton")->click();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(int(AllData::AllChData[3].GateOn), 0);
    // Record 0 is checked as well, so that a missing channel treated as index 0 would be noticed.
    QCOMPARE(int(AllData::AllChData[0].GateOn), 0);
}

// A refresh (a state from the unit) while the hand holds a slider: the label shows the unit's
// value, the slider stays under the hand; let go, the next refresh moves it.
void TstDynamicsEditors::refreshLeavesAHeldSlider()
{
    AllData::AllChData[2].CompThreshold = 40;
    CompView e;
    e.setChannel(channelWord(CH_INPUT, 2));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    auto *threshold = child<CS_Slider>(&e, "thresholdPassSlider");
    const QPoint on = threshold->rect().center();
    QTest::mousePress(threshold, Qt::LeftButton, {}, on);
    // Read after the press, because the press itself may move the slider. The next line picks 10,
    // or 60 if the slider is already at 10, so the new record value differs from the held one.
    const int held = threshold->value();
    AllData::AllChData[2].CompThreshold = held == 10 ? 60 : 10;
    e.refresh();
    QCOMPARE(threshold->value(), held);
    QCOMPARE(child<QLabel>(&e, "thresholdlabel")->text(),
             AllData::offset50Text(AllData::AllChData[2].CompThreshold) + "dB");
    QTest::mouseRelease(threshold, Qt::LeftButton, {}, on + QPoint(0, 3));
    e.refresh();
    // Compares with the record as it stands after the release, so the check does not depend on
    // whether letting go stored a value of its own.
    QCOMPARE(threshold->value(), int(AllData::AllChData[2].CompThreshold));
}

// Supplies main with the application object the widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstDynamicsEditors)
#include "tst_dynamicseditors.moc"
