// The EQ editor with real widgets: the form, filling, every row edit, the chart drag, the
// switch, the reset with its box, and one message per user action.
#include "SHOW/lhpassview.h"
#include "SHOW/peqview.h"
#include "controls/cs_slider.h"
#include "controls/ddoublespinbox.h"
#include "messageboxanswerer.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "widgetdriver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// What the fifteen frequency boxes show before a channel is set: freshForm compares entry n - 1
// with lineEdit_F n. They are not the frequencies a reset writes; those stand in reset_data.
const int kFormFreqs[15] = {70,   150,  310,  470,  695,  935,   1175, 1900,
                            2700, 3500, 4750, 6750, 8750, 10750, 12750};

// A negative i counts from the end, so the default -1 gives the latest signal. The spy must hold
// that entry: with an empty spy the index itself would be -1, which is why expectOne checks the
// count first.
MessageCtl message(const QSignalSpy &spy, int i = -1)
{
    return spy.at(i < 0 ? spy.count() + i : i).at(0).value<MessageCtl>();
}

// Gives the bands of a record different gains and frequencies, and the seed sets records apart, so
// a value taken from the wrong band or channel shows. With seed 0, band 3 gets gain 103 (-7.7 dB),
// Q 8 (0.8), 400 Hz and type 0; with seed 7 it gets gain 110 and 407 Hz.
void fillRecord(int flat, int seed)
{
    ChData &r = AllData::AllChData[flat];
    for (int b = 0; b < 15; ++b) {
        r.EqGain[b] = quint16(100 + seed + b);
        r.EqQ[b] = quint8(5 + b);
        r.EqFreq[b] = 100 * (b + 1) + seed;
        r.EqType[b] = quint8((b + seed) % 3);
    }
    // The same value the switch writes when it turns the EQ on; eqSwitch relies on that.
    r.EqOn = 127;
    r.LowCutType = 4;
    r.LowCutFreq = 80;
    r.HighCutType = 3;
    r.HighCutFreq = 12000;
}

// A shown editor with a spy on its messages. No channel is set yet: a test calls setChannel
// itself, after any change to the record that the first fill should pick up.
struct Editor
{
    PeqView v;
    // Declared after v, because members are built in order of declaration and the spy connects to
    // a finished editor; it also goes before the editor does.
    QSignalSpy spy{&v, &ChannelEditor::sigDataChange};
    Editor()
    {
        v.resize(850, 600);
        v.show();
        if (!QTest::qWaitForWindowExposed(&v))
            qWarning("editor not exposed");
    }
    // Rows count from 1, as the object names do, while record arrays, chart data and message
    // values count from 0: gain(4) shows EqGain[3].
    QLineEdit *gain(int n) { return child<QLineEdit>(v, QString("lineEdit_Gain%1").arg(n)); }
    QLineEdit *freq(int n) { return child<QLineEdit>(v, QString("lineEdit_F%1").arg(n)); }
    DDoubleSpinBox *q(int n)
    {
        return child<DDoubleSpinBox>(v, QString("doubleSpinBox_Q%1").arg(n));
    }
    QComboBox *type(int n) { return child<QComboBox>(v, QString("comboBox_PEQ_TYPE%1").arg(n)); }
    CS_Slider *fader(int n) { return child<CS_Slider>(v, QString("verticalSlider_G%1").arg(n)); }
    Chartview *chart() { return child<Chartview>(v, "chartView"); }
    QToolButton *button(const char *name) { return child<QToolButton>(v, name); }
    // Exactly one message since the last check, of this type and value, for this channel.
    void expectOne(int type, int value, int chType = CH_INPUT, int index = 2)
    {
        // A failed QCOMPARE returns from this helper only, so the calling test runs on, already
        // marked as failed. The count comes first because message() needs an entry to read.
        QCOMPARE(spy.count(), 1);
        const MessageCtl m = message(spy);
        QCOMPARE(int(m.type), type);
        QCOMPARE(m.value, value);
        QCOMPARE(int(m.chType), chType);
        QCOMPARE(int(m.chIndex), index);
        // Emptied so that the next call counts only what came after this one; tests call it once
        // per user action.
        spy.clear();
    }
};

} // namespace

class TstPeqView : public QObject
{
    Q_OBJECT
private slots:
    // The refused texts include a ',', which a locale with the decimal comma takes.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Runs before every test function and every data row. The records are static and the tests
    // write to them, so without this a result would depend on the tests run before.
    void init()
    {
        AllData::applyStartupDefaults();
        AllData::ModelName = "TQ40-2";
        // Records 2 and 3 get different seeds: when an editor goes from one to the other, the
        // shown values must change, for example the first gain from 100 to 107.
        fillRecord(2, 0);
        fillRecord(3, 7);
        fillRecord(17, 3);
    }
    void freshForm();
    void fillSendsNothing();
    void titles();
    void fiveBands();
    void faderAndLongPress();
    void refreshLeavesAHeldFader();
    void typedValues_data();
    void typedValues();
    void refusedText_data();
    void refusedText();
    void qAndType();
    void chartDrag();
    void dragStoresWhatItShows();
    void eqSwitch();
    void curvesAfterTheCutEditorSelected();
    void reset_data();
    void reset();
    void linkedReset();
    void refusedWords();
};

// Checks the form as built, with no channel set and the window never shown, so the values come
// from the form and not from a record.
void TstPeqView::freshForm()
{
    PeqView v;
    QCOMPARE(v.objectName(), QString("PeqView"));
    QCOMPARE(v.minimumSize(), QSize(830, 550));
    QCOMPARE(v.findChildren<QLabel *>().size(), 18);
    QCOMPARE(v.findChildren<CS_Slider *>().size(), 15);
    QCOMPARE(v.findChildren<QComboBox *>().size(), 15);
    QCOMPARE(v.findChildren<DDoubleSpinBox *>().size(), 15);
    QCOMPARE(child<QScrollArea>(v, "scrollArea")->maximumHeight(), 290);
    QCOMPARE(child<QScrollArea>(v, "scrollArea")->minimumHeight(), 290);
    QCOMPARE(child<Chartview>(v, "chartView")->minimumHeight(), 230);
    QCOMPARE(child<QToolButton>(v, "toolButton_EQ_SW")->text(), QString("关"));
    QCOMPARE(child<QToolButton>(v, "toolButton_Reset")->text(), QString("重置"));
    QCOMPARE(child<QLabel>(v, "label_5")->text(), QString("增益(dB):"));
    QCOMPARE(child<QLabel>(v, "label_19")->text(), QString("15"));
    // The focus chain is followed from the reset button, the last control ahead of the first band.
    QWidget *previous = child<QToolButton>(v, "toolButton_Reset");
    for (int n = 1; n <= 15; ++n) {
        auto *fader = child<CS_Slider>(v, QString("verticalSlider_G%1").arg(n));
        auto *type = child<QComboBox>(v, QString("comboBox_PEQ_TYPE%1").arg(n));
        auto *q = child<DDoubleSpinBox>(v, QString("doubleSpinBox_Q%1").arg(n));
        auto *column = child<QWidget>(v, QString("adjust_%1").arg(n));
        QCOMPARE(fader->value(), 120);
        // One fader step is 0.1 dB and raw 180 is 0 dB, so 360 is (360 - 180) / 10 = +18 dB.
        QCOMPARE(fader->maximum(), 360);
        QCOMPARE(fader->pageStep(), 1);
        // Where a long press sends the fader; faderAndLongPress shows it at work.
        QCOMPARE(fader->homeValue, 180);
        QCOMPARE(type->currentText(), QString("PEQ"));
        QCOMPARE(type->itemText(2), QString("高架"));
        QCOMPARE(child<QLineEdit>(v, QString("lineEdit_Gain%1").arg(n))->text(), QString("0.0"));
        QCOMPARE(child<QLineEdit>(v, QString("lineEdit_F%1").arg(n))->text(),
                 QString::number(kFormFreqs[n - 1]));
        QCOMPARE(q->text(), QString("0.3"));
        QCOMPARE(q->maximum(), 15.0);
        QCOMPARE(q->singleStep(), 0.1);
        QCOMPARE(column->size(), QSize(80, 260));
        QCOMPARE(fader->parentWidget(), column);
        // The selector names the column itself, so the style does not spread to the controls
        // inside it.
        QVERIFY(column->styleSheet().startsWith(QString("#adjust_%1{").arg(n)));
        // Created band by band, top to bottom: so runs the focus chain.
        QWidget *w = previous->nextInFocusChain();
        // Accepts faders, combo boxes and free-standing line edits. A spin box has a line edit of
        // its own in the chain; the parent test leaves that one out, or the search after a Q box
        // would stop inside the same box.
        auto control = [](QWidget *x) {
            return qobject_cast<QComboBox *>(x) || qobject_cast<QAbstractSlider *>(x) ||
                   (qobject_cast<QLineEdit *>(x) &&
                    !qobject_cast<QAbstractSpinBox *>(x->parentWidget()));
        };
        // The chain is a ring, so this ends as long as it holds one accepted control. The first
        // one found must be this band's fader.
        while (!control(w))
            w = w->nextInFocusChain();
        QCOMPARE(w, static_cast<QWidget *>(fader));
        // The Q box closes a band, so the search for band 2's fader starts at band 1's Q box.
        previous = q;
    }
    QVERIFY(child<QWidget>(v, "adjust_16")->styleSheet().isEmpty());
}

// Filling raises the combo boxes' index changes; nothing is written or sent.
void TstPeqView::fillSendsNothing()
{
    // The bytes of the records are compared before and after the fills, which also catches a write
    // to a field that no line here names.
    Editor e;
    e.v.refresh(); // before any channel: nothing
    QCOMPARE(e.spy.count(), 0);
    // This constructor copies the bytes, so the snapshot stays as it was whatever the editor
    // writes later.
    const QByteArray before(reinterpret_cast<const char *>(AllData::AllChData),
                            sizeof(ChData) * 27);
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    // The second fill starts from a filled form, so the combo boxes really change index: band 0
    // goes from type 0 to (0 + 7) % 3 = 1.
    e.v.setChannel(channelWord(CH_INPUT, 3), 15);
    e.v.refresh();
    QCOMPARE(e.spy.count(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(AllData::AllChData), sizeof(ChData) * 27),
             before);
    const ChData &r = AllData::AllChData[3];
    for (int b = 0; b < 15; ++b) {
        QCOMPARE(e.fader(b + 1)->value(), int(r.EqGain[b]));
        QCOMPARE(e.gain(b + 1)->text(), QString::number(AllData::gainToDb(r.EqGain[b]), 'f', 1));
        QCOMPARE(e.freq(b + 1)->text(), QString::number(r.EqFreq[b]));
        QCOMPARE(e.q(b + 1)->value(), r.EqQ[b] / 10.0);
        QCOMPARE(e.type(b + 1)->currentIndex(), int(r.EqType[b]));
    }
    QCOMPARE(e.button("toolButton_EQ_SW")->text(), QString("开"));
    const ChartData d = e.chart()->chartData();
    QCOMPARE(d.count, 15);
    QCOMPARE(d.freq[4], float(r.EqFreq[4]));
    QCOMPARE(d.highCutType, 3);
    // The selection is static, shared by the charts, and filling must not select a band.
    QCOMPARE(Chartview::getSelectedPoint(), -1);
}

// Digital channels have names of their own by index, the main output has one title, and inputs are
// numbered from 1: index 2 is shown as 3.
void TstPeqView::titles()
{
    PeqView v;
    v.setChannel(channelWord(CH_MAIN, 0), 15);
    QCOMPARE(v.windowTitle(), QString("均衡器  主输出"));
    v.setChannel(channelWord(CH_DIGITAL, 0), 5);
    QCOMPARE(v.windowTitle(), QString("均衡器  声卡"));
    v.setChannel(channelWord(CH_DIGITAL, 1), 5);
    QCOMPARE(v.windowTitle(), QString("均衡器  蓝牙"));
    v.setChannel(channelWord(CH_INPUT, 2), 15);
    QCOMPARE(v.windowTitle(), QString("均衡器  通道3"));
}

void TstPeqView::fiveBands()
{
    Editor e;
    e.v.setChannel(channelWord(CH_DIGITAL, 1), 5);
    // isVisible() is true only when the parents are shown too, hence the shown Editor and not a
    // bare PeqView. A column that is merely scrolled out of sight still counts as visible.
    for (int n = 1; n <= 15; ++n)
        QCOMPARE(child<QWidget>(e.v, QString("adjust_%1").arg(n))->isVisible(), n <= 5);
    QCOMPARE(e.chart()->chartData().count, 5);
    // The strip holds the legend and five columns only.
    QVERIFY(child<QWidget>(e.v, "widget_main")->sizeHint().width() < 7 * 90);
    // Going back to fifteen bands must bring out the columns that the five-band channel hid.
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    QVERIFY(child<QWidget>(e.v, "adjust_15")->isVisible());
}

void TstPeqView::faderAndLongPress()
{
    Editor e;
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    CS_Slider *f = e.fader(4);
    // Close to the top end and so above the handle, which stands at 103 of 360. A click there
    // steps by one and does not jump to the point clicked.
    const QPoint top(f->width() / 2, 3);
    QTest::mouseClick(f, Qt::LeftButton, {}, top); // one step up
    // From 103 one step up gives 104, and (104 - 180) / 10 is the -7.6 dB in the text box.
    QCOMPARE(int(AllData::AllChData[2].EqGain[3]), 104);
    QCOMPARE(e.gain(4)->text(), QString("-7.6"));
    e.expectOne(MT_EQ, 3);
    // The chart's selection follows the row, and the chart holds the new gain.
    QCOMPARE(Chartview::getSelectedPoint(), 3);
    QCOMPARE(e.chart()->chartData().gain[3], -7.6f);

    // A long press goes to 0 dB (raw 180), not to the level faders' 190.
    f->setLongPressMs(1);
    // Press and release are sent apart, because the long press has to happen between them.
    QTest::mousePress(f, Qt::LeftButton, {}, top);
    // Lets the event loop run until the long-press timer has fired; a single check would come too
    // early.
    QTRY_VERIFY(f->isLongPressed());
    QTest::mouseRelease(f, Qt::LeftButton, {}, top);
    // Exactly 180 also shows that the release after a long press adds no step of its own.
    QCOMPARE(int(AllData::AllChData[2].EqGain[3]), 180);
    QCOMPARE(e.gain(4)->text(), QString("0.0"));
    e.expectOne(MT_EQ, 3);
}

// A refresh while the user holds a gain fader updates the text but leaves the fader under the
// hand; once released, the next refresh moves it.
void TstPeqView::refreshLeavesAHeldFader()
{
    Editor e;
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    CS_Slider *f = e.fader(4);
    const int held = f->value();
    // Always differs from the held value, so the checks below cannot pass by chance: here 103 is
    // held and 300 comes from the unit.
    const int fromUnit = held == 300 ? 60 : 300;
    const QPoint top(f->width() / 2, 3);
    QTest::mousePress(f, Qt::LeftButton, {}, top);
    AllData::AllChData[2].EqGain[3] = quint16(fromUnit);
    e.v.refresh();
    QCOMPARE(f->value(), held);
    QCOMPARE(e.gain(4)->text(), QString::number(AllData::gainToDb(fromUnit), 'f', 1));
    QTest::mouseRelease(f, Qt::LeftButton, {}, top + QPoint(0, 40));
    // Written again because the release is the user's own action and may have stored a fader value
    // over it. The last check then depends on the refresh alone.
    AllData::AllChData[2].EqGain[3] = quint16(fromUnit);
    e.v.refresh();
    QCOMPARE(f->value(), fromUnit);
}

void TstPeqView::typedValues_data()
{
    // The limits themselves are accepted: 20 and 20000 Hz, -18 and +18 dB. A gain is stored as ten
    // times the dB value plus 180, so -3.5 gives 145; a typed plus sign is taken but not shown
    // again.
    QTest::addColumn<bool>("gainBox");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("1234 Hz") << false << "1234" << 1234 << "1234";
    QTest::newRow("20 Hz") << false << "20" << 20 << "20";
    QTest::newRow("20000 Hz") << false << "20000" << 20000 << "20000";
    QTest::newRow("-18 dB") << true << "-18" << 0 << "-18.0";
    QTest::newRow("+18.0 dB") << true << "+18.0" << 360 << "18.0";
    // -0.1 stores 179 (-0.1 dB): the step the user typed, not the one below it.
    QTest::newRow("-0.1 dB") << true << "-0.1" << 179 << "-0.1";
    QTest::newRow("0.1 dB") << true << "0.1" << 181 << "0.1";
    QTest::newRow("-3.5 dB") << true << "-3.5" << 145 << "-3.5";
}

// A typed value in range is stored, shown as stored, told to the chart and sent once; ending
// an unchanged edit sends again.
void TstPeqView::typedValues()
{
    QFETCH(bool, gainBox);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    Editor e;
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    const ChData &r = AllData::AllChData[2];
    QLineEdit *box = gainBox ? e.gain(3) : e.freq(3);
    typeInto(box, typed);
    QCOMPARE(gainBox ? int(r.EqGain[2]) : int(r.EqFreq[2]), stored);
    QCOMPARE(box->text(), shown);
    const ChartData d = e.chart()->chartData();
    // A gain has two displays to keep in step, fader and chart; a frequency has only the chart.
    if (gainBox) {
        QCOMPARE(e.fader(3)->value(), stored);
        QCOMPARE(d.gain[2], AllData::gainToDb(stored));
    } else {
        QCOMPARE(d.freq[2], float(stored));
    }
    e.expectOne(MT_EQ, 2);
    // The text is unchanged, yet Return ends the edit again, and that must send a second message
    // with the same content.
    QTest::keyClick(box, Qt::Key_Return);
    e.expectOne(MT_EQ, 2);
}

void TstPeqView::refusedText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    // Commas, exponents, doubled or trailing signs, too many decimals, values outside -18 to +18,
    // and unfinished input such as "-" or ".".
    const QStringList gain = {"3,5", "1,000", "1e3", "35", "-30", "18.1", "1.25", "--6",
                              "6-",  "1.2.3", "abc", "",   "-",   ".",    " 3"};
    // Whole hertz from 20 to 20000 only, so a decimal is refused as well as 5 and 25000.
    const QStringList freq = {"1e3", "2.55", "1,000", "25000", "5", "-100", "", "-", "."};
    // One decimal at most: 1.55 has two, 0.2 lies below the range and 20 above the maximum of 15.
    const QStringList q = {"1,5", "1e1", "20", "0.2", "1.55", "", "-"};
    for (const QString &t : gain)
        QTest::newRow(qPrintable("gain " + t)) << "lineEdit_Gain" << t;
    for (const QString &t : freq)
        QTest::newRow(qPrintable("freq " + t)) << "lineEdit_F" << t;
    for (const QString &t : q)
        QTest::newRow(qPrintable("Q " + t)) << "doubleSpinBox_Q" << t;
}

// Typed key by key, text that is not one plain number in the box's range keeps every key the
// user typed; Return ends no edit and leaves it for correction; leaving the box shows the
// stored value again. Nothing is stored or sent, and fader and chart keep the stored value.
void TstPeqView::refusedText()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    Editor e;
    // Key focus, and Tab moving it, need an active window; being exposed is not enough.
    e.v.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.v));
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    const QByteArray before(reinterpret_cast<const char *>(&AllData::AllChData[2]), sizeof(ChData));
    QWidget *w = child<QWidget>(e.v, box + "3");
    // The Q box is a spin box and the other two are line edits. The cast holds because the data
    // names no third kind of box.
    auto shown = [w] {
        auto *line = qobject_cast<QLineEdit *>(w);
        return line ? line->text() : static_cast<QAbstractSpinBox *>(w)->text();
    };
    // Band 3 of the record with seed 0: -7.8 dB, 300 Hz or a Q of 0.7.
    const QString stored = shown();
    w->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->selectAll();
    else
        static_cast<QAbstractSpinBox *>(w)->selectAll();
    QTest::keyClick(w, Qt::Key_Backspace);
    // Real key strokes pass the box's validator, which setText() would not. If it refused a key,
    // that key would be missing in the next comparison.
    QTest::keyClicks(w, typed);
    QCOMPARE(shown(), typed);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(shown(), typed);
    // Tab takes the focus away, and that is what brings the stored value back; Return above left
    // the refused text standing.
    QTest::keyClick(w, Qt::Key_Tab);
    QVERIFY(!w->hasFocus());
    QCOMPARE(shown(), stored);
    QCOMPARE(e.spy.count(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&AllData::AllChData[2]), sizeof(ChData)),
             before);
    QCOMPARE(e.fader(3)->value(), int(AllData::AllChData[2].EqGain[2]));
    const ChartData d = e.chart()->chartData();
    QCOMPARE(d.gain[2], AllData::gainToDb(AllData::AllChData[2].EqGain[2]));
    QCOMPARE(d.freq[2], float(AllData::AllChData[2].EqFreq[2]));
    QCOMPARE(d.q[2], AllData::AllChData[2].EqQ[2] / 10.0f);

    // Corrected, the same box takes the value.
    QTest::keyClick(w, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(w->hasFocus());
    e.spy.clear(); // the box that lost the focus ended its (acceptable) edit
    // Coming back by Shift+Tab selects the whole text, so the typing replaces it and no Backspace
    // is needed.
    QTest::keyClicks(w, box == "lineEdit_F" ? "500" : "1.5");
    QTest::keyClick(w, Qt::Key_Return);
    e.expectOne(MT_EQ, 2);
}

void TstPeqView::qAndType()
{
    Editor e;
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    ChData &r = AllData::AllChData[2];
    // Band 5 holds Q 10, that is 1.0; one arrow step is 0.1, so 11 is stored and the chart gets
    // 1.1.
    QTest::keyClick(e.q(6), Qt::Key_Up); // one arrow step: one message
    QCOMPARE(int(r.EqQ[5]), 11);
    QCOMPARE(e.chart()->chartData().q[5], 1.1f);
    e.expectOne(MT_EQ, 5);
    QTest::keyClick(e.q(6), Qt::Key_Down);
    QTest::keyClick(e.q(6), Qt::Key_Down);
    QCOMPARE(int(r.EqQ[5]), 9);
    // Each arrow step sends its own message; two quick steps are not merged into one.
    QCOMPARE(e.spy.count(), 2);
    e.spy.clear();

    const int before = r.EqType[6];
    // Down on the last entry would change nothing and send nothing, so from index 2 the test goes
    // up instead. With this record band 6 starts at (6 + 0) % 3 = 0 and goes to 1.
    QTest::keyClick(e.type(7), before == 2 ? Qt::Key_Up : Qt::Key_Down);
    const int after = before == 2 ? 1 : before + 1;
    QCOMPARE(int(r.EqType[6]), after);
    QCOMPARE(e.chart()->bandType(6), after);
    QCOMPARE(Chartview::getSelectedPoint(), 6);
    // A change of type has a message type of its own, unlike gain, frequency and Q, which share
    // MT_EQ.
    e.expectOne(MT_EQ_TYPE, 6);
}

void TstPeqView::chartDrag()
{
    Editor e;
    // The fill puts the bands 100 Hz apart, this one at 1000 Hz, where a press could pick a
    // neighbour's point. It has to be set before setChannel, which hands the record to the chart.
    AllData::AllChData[2].EqFreq[9] = 8000; // clear of the other points
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    Chartview *c = e.chart();
    const ChartData d = c->chartData();
    const QPoint at = c->mapToPlot(float(int(d.freq[9])), d.gain[9]).toPoint();
    // Right and up, so that frequency and gain both change in one move.
    const QPoint to(at.x() + 40, at.y() - 30);
    QTest::mousePress(c, Qt::LeftButton, {}, at);
    QCOMPARE(Chartview::getSelectedPoint(), 9);
    // Built by hand so that the event says the left button is still down, as it is during a drag.
    QMouseEvent moveEvent(QEvent::MouseMove, to, c->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(c, &moveEvent);
    QTest::mouseRelease(c, Qt::LeftButton, {}, to);
    const ChData &r = AllData::AllChData[2];
    const ChartData now = c->chartData();
    QCOMPARE(int(r.EqFreq[9]), int(now.freq[9]));
    QCOMPARE(int(r.EqGain[9]), AllData::dbToGain(now.gain[9]));
    // 5 + 9 from the fill: a left drag leaves Q alone.
    QCOMPARE(int(r.EqQ[9]), 14);
    QCOMPARE(e.freq(10)->text(), QString::number(r.EqFreq[9]));
    QCOMPARE(e.gain(10)->text(), QString::number(AllData::gainToDb(r.EqGain[9]), 'f', 1));
    QCOMPARE(e.fader(10)->value(), int(r.EqGain[9]));
    // Press, move and release together make one message, the one for the move.
    e.expectOne(MT_EQ, 9);

    // A right drag changes Q only.
    QTest::mousePress(c, Qt::RightButton, {}, to);
    const QPoint right(to.x() + 25, to.y());
    QMouseEvent rightMove(QEvent::MouseMove, right, c->mapToGlobal(right), Qt::NoButton,
                          Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(c, &rightMove);
    // One raw step per pixel to the right: 14 + 25 = 39, shown as 3.9.
    QCOMPARE(int(r.EqQ[9]), 39);
    QCOMPARE(e.q(10)->text(), QString("3.9"));
    e.expectOne(MT_EQ, 9);
}

// A dragged gain of -2.94 dB stores -3.0 and every display shows -3.0; a dragged Q of 0.7999
// stores 8, as the Q box would.
void TstPeqView::dragStoresWhatItShows()
{
    Editor e;
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    // Handed straight to the slot, since a mouse drag could not be made to hit these values
    // exactly.
    GEQ_Param p;
    p.gain = -2.94f;
    p.q = 0.7999f;
    p.freq = 1234;
    p.band = 2;
    e.v.EQ_ValueChange(p);
    const ChData &r = AllData::AllChData[2];
    // -2.94 dB works out at 150.6 raw and goes to the step below, 150. The box must show that
    // stored step, not the -2.9 that formatting the dragged value would give.
    QCOMPARE(int(r.EqGain[2]), 150);
    QCOMPARE(e.gain(3)->text(), QString("-3.0"));
    // 7.999 raw must become 8; cutting off the fraction would store 7.
    QCOMPARE(int(r.EqQ[2]), 8);
    QCOMPARE(e.q(3)->text(), QString("0.8"));
    QCOMPARE(int(r.EqFreq[2]), 1234);
    e.expectOne(MT_EQ, 2);
    p.band = POINT_LOW_CUT; // cut points are not this editor's
    e.v.EQ_ValueChange(p);
    // Beyond the fifteen bands, so it must not be used as an index into the record.
    p.band = 20;
    e.v.EQ_ValueChange(p);
    QCOMPARE(e.spy.count(), 0);
}

void TstPeqView::eqSwitch()
{
    Editor e;
    AllData::AllChData[2].EqOn = 5; // any non-zero value is on
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    QToolButton *sw = e.button("toolButton_EQ_SW");
    QCOMPARE(sw->text(), QString("开"));
    const ChartData before = e.chart()->chartData();
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(int(AllData::AllChData[2].EqOn), 0);
    QCOMPARE(sw->text(), QString("关"));
    // The value is 1 for off as well as for on, so it does not carry the new state; the record
    // does.
    e.expectOne(MT_EQ_ON, 1);
    QCOMPARE(e.chart()->chartData().gain[4], before.gain[4]); // the bands stay
    QTest::mouseClick(sw, Qt::LeftButton);
    // Switching on writes 127, not the 5 that was there before.
    QCOMPARE(int(AllData::AllChData[2].EqOn), 127);
    QVERIFY(sw->styleSheet().contains("rgb(41, 83, 41)"));
    e.expectOne(MT_EQ_ON, 1);
}

void TstPeqView::curvesAfterTheCutEditorSelected()
{
    // The selection is shared with the cut editor's chart: after a cut slider took it, the EQ
    // chart's next redraw (here the switch) must still shade every band, band 4 included.
    Editor e;
    LHPassView cuts;
    cuts.resize(549, 288);
    cuts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cuts));
    // Set before setChannel, so that the chart is filled with it.
    AllData::AllChData[2].EqGain[3] = 300; // +12 dB, a fill well above the 0 dB line
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    cuts.setChannel(channelWord(CH_INPUT, 2), 15);
    QTest::keyClick(e.fader(4), Qt::Key_Up);
    QCOMPARE(Chartview::getSelectedPoint(), 3);
    // Moves the selection to the low cut through the other editor, while the EQ chart is not told
    // to redraw.
    QTest::keyClick(child<CS_Slider>(cuts, "slider_L_F"), Qt::Key_Home);
    QCOMPARE(Chartview::getSelectedPoint(), int(POINT_LOW_CUT));
    QToolButton *sw = e.button("toolButton_EQ_SW");
    // Off and on again: the EQ ends as it began, but its chart has been redrawn with the foreign
    // selection in force.
    QTest::mouseClick(sw, Qt::LeftButton);
    QTest::mouseClick(sw, Qt::LeftButton);
    // Taken before selectPoint draws again, or the picture would be compared with itself.
    const QImage shown = e.chart()->shownPixmap().toImage();
    e.chart()->selectPoint(POINT_LOW_CUT); // the same selection, drawn afresh
    QCOMPARE(shown, e.chart()->shownPixmap().toImage());
}

void TstPeqView::reset_data()
{
    QTest::addColumn<int>("chType");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("bands");
    QTest::addColumn<QList<int>>("freqs");
    QTest::addColumn<int>("q");
    // Q is given in raw tenths: 6 is 0.6 here, and 10 in the next row is 1.0.
    QTest::newRow("digital 2") << int(CH_DIGITAL) << 1 << 5
                               << QList<int>{100, 330, 1000, 3300, 10000} << 6;
    QTest::newRow("input 3") << int(CH_INPUT) << 2 << 15
                             << QList<int>{20,   40,   63,   100,  160,  250,   400,  630,
                                           1000, 1600, 2500, 4000, 6300, 10000, 16000}
                             << 10;
}

// The defaults go in, types, switch and cuts stay; the box comes before the one message.
void TstPeqView::reset()
{
    QFETCH(int, chType);
    QFETCH(int, index);
    QFETCH(int, bands);
    QFETCH(QList<int>, freqs);
    QFETCH(int, q);
    const int flat = joinChannel(chType, index);
    // Seed 1 gives gains from 101 to 115 and frequencies ending in 01, none of which is a default,
    // so a band that was not reset stands out.
    fillRecord(flat, 1);
    const ChData before = AllData::AllChData[flat];
    Editor e;
    e.v.setChannel(channelWord(quint8(chType), quint8(index)), bands);
    // Has to exist before the click, because the box opens while the click is being handled and
    // needs an answer there.
    MessageBoxAnswerer box(QMessageBox::Ok);
    // Starts at -1 so that the check for 0 also fails if the box never appeared.
    int sentWhileOpen = -1;
    box.setOnShown([&](QMessageBox *) { sentWhileOpen = e.spy.count(); });
    QTest::mouseClick(e.button("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(box.texts(), QStringList{"完成!"});
    QCOMPARE(sentWhileOpen, 0);
    // The value is 15 for the five-band channel too; it is not the number of bands that were
    // reset.
    e.expectOne(MT_STATE, 15, chType, index);
    const ChData &r = AllData::AllChData[flat];
    for (int b = 0; b < 15; ++b) {
        // Bands past the channel's own count keep their values: for digital 2, bands 0 to 4 are
        // reset and 5 to 14 stay.
        const bool reset = b < bands;
        QCOMPARE(int(r.EqFreq[b]), reset ? freqs[b] : int(before.EqFreq[b]));
        QCOMPARE(int(r.EqGain[b]), reset ? 180 : int(before.EqGain[b]));
        QCOMPARE(int(r.EqQ[b]), reset ? q : int(before.EqQ[b]));
        QCOMPARE(r.EqType[b], before.EqType[b]);
    }
    QCOMPARE(r.EqOn, before.EqOn);
    QCOMPARE(r.LowCutType, before.LowCutType);
    QCOMPARE(int(r.HighCutFreq), int(before.HighCutFreq));
    QCOMPARE(e.freq(2)->text(), QString::number(freqs[1])); // shown again
    QCOMPARE(e.gain(1)->text(), QString("0.0"));
}

void TstPeqView::linkedReset()
{
    Editor e;
    // An entry holds the number of the partner's record, and the pair is entered both ways.
    AllData::Link[2] = 3;
    AllData::Link[3] = 2;
    const quint8 partnerType = AllData::AllChData[3].EqType[4];
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    MessageBoxAnswerer box(QMessageBox::Ok);
    QTest::mouseClick(e.button("toolButton_Reset"), Qt::LeftButton);
    // Two records change, but only the open channel is reported, and only once.
    e.expectOne(MT_STATE, 15);
    for (int flat : {2, 3}) {
        QCOMPARE(int(AllData::AllChData[flat].EqFreq[14]), 16000);
        QCOMPARE(int(AllData::AllChData[flat].EqQ[0]), 10);
        QCOMPARE(int(AllData::AllChData[flat].EqGain[7]), 180);
    }
    QCOMPARE(AllData::AllChData[3].EqType[4], partnerType);

    // A link entry that names no partner (or any byte from a file) touches no other record.
    fillRecord(3, 7);
    // Record 3 holds the defaults after the linked reset, so it is filled again; otherwise another
    // reset of it would leave no trace.
    fillRecord(9, 2);
    const ChData three = AllData::AllChData[3];
    AllData::Link[2] = 9;
    QTest::mouseClick(e.button("toolButton_Reset"), Qt::LeftButton);
    AllData::Link[2] = 70000;
    QTest::mouseClick(e.button("toolButton_Reset"), Qt::LeftButton);
    // A bad link does not stop the reset of the open channel: each click still sends its one
    // message.
    QCOMPARE(e.spy.count(), 2);
    QCOMPARE(int(AllData::AllChData[3].EqFreq[0]), int(three.EqFreq[0]));
    // The fill's 100 * (0 + 1) + 2; a reset would have left 20.
    QCOMPARE(int(AllData::AllChData[9].EqFreq[0]), 102);
}

// A word naming no record changes nothing; before any channel the slots do nothing.
void TstPeqView::refusedWords()
{
    Editor e;
    QTest::mouseClick(e.button("toolButton_EQ_SW"), Qt::LeftButton);
    QTest::mouseClick(e.button("toolButton_Reset"), Qt::LeftButton);
    typeInto(e.freq(1), "500");
    QCOMPARE(e.spy.count(), 0);
    // Record 0 is the one an editor without a channel would most easily hit by mistake; a click on
    // the switch would have turned its EQ on.
    QCOMPARE(int(AllData::AllChData[0].EqOn), 0);
    e.v.setChannel(channelWord(CH_INPUT, 2), 15);
    e.v.setChannel(channelWord(CH_DCA, 0), 15);
    // One past the last input, whose index is 15.
    e.v.setChannel(channelWord(CH_INPUT, 16), 15);
    // A refused word leaves the editor on the channel it had, title included.
    QCOMPARE(e.v.channelWord(), channelWord(CH_INPUT, 2));
    QCOMPARE(e.v.windowTitle(), QString("均衡器  通道3"));
    QCOMPARE(e.spy.count(), 0);
}

QTEST_MAIN(TstPeqView)
#include "tst_peqview.moc"
