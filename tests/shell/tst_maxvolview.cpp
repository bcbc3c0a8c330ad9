// The output level limits: real faders and line edits driven with QTest. Mouse events go
// through the window system layer, so that moves carry the pressed button.
#define QTEST_QPA_MOUSE_HANDLING
#include "SHOW/maxvolview.h"
#include "controls/cs_slider.h"
#include "share/alldata.h"
#include "share/messagetype.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Where the handle of a vertical fader starts for its current value (within a pixel): the
// lowest point still read as that value or above.
int handleTop(const CS_Slider *s)
{
    // Walks the whole height and keeps the last y that still reads at or above the value, which
    // relies on readings falling as y grows. It stays 0 if no point qualifies.
    int top = 0;
    for (int y = 0; y < s->height(); ++y) {
        if (s->pixelPosToValue(y) >= s->value())
            top = y;
    }
    return top;
}

} // namespace

// Each test builds its own window in a Rig, but the limits live in the static table
// AllData::MaxVol, so init() puts that table back before every test function and data row. The
// tests act on the widgets and then compare three things: the table, the widgets and the signals
// sent.
class TestMaxVolView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registers the compiled-in resources by hand, which Qt needs when they are linked from a
        // static library.
        Q_INIT_RESOURCE(resources);
        // QSignalSpy stores signal arguments as QVariant, so the message type must be known to the
        // meta-type system before the first spy is made.
        qRegisterMetaType<MessageCtl>("MessageCtl");
    }
    void init();
    void opensAtStoredLimitsSilently();
    void dragSendsOneMessagePerValue();
    void typedLimit_data();
    void typedLimit();
    void editLeftWithoutReturnIsDiscarded();
    void rowsOutsideTheTableHaveNoWidgets();

private:
    // A shown window with its signals recorded from before it is resized and shown, so anything
    // sent while it opens is counted too. The limits a test wants at opening must be in
    // AllData::MaxVol before the Rig is built.
    struct Rig
    {
        MaxVolView view;
        // The spies take the address of view, so view has to stay declared ahead of them.
        QSignalSpy changes{&view, &MaxVolView::sigDataChange};
        QSignalSpy limits{&view, &MaxVolView::sigMaxVolChange};
        // Each entry: which signal came, in order ("L20" limit, "M20" message).
        QStringList order;
        Rig()
        {
            QObject::connect(&view, &MaxVolView::sigMaxVolChange,
                             [this](int f) { order << QString("L%1").arg(f); });
            // joinChannel turns the type and index of a message back into the flat channel number,
            // so both kinds of entry can be compared: CH_AUX with index 1 gives "M21".
            QObject::connect(&view, &MaxVolView::sigDataChange, [this](const MessageCtl &m) {
                order << QString("M%1").arg(joinChannel(m.chType, m.chIndex));
            });
            view.resize(550, 370);
            view.show();
        }
    };
};

void TestMaxVolView::init()
{
    // 250 is shown as +10.0dB. A test that changes one row can therefore check that another still
    // holds 250.
    for (int f = 0; f < AllData::ChannelCount; ++f)
        AllData::MaxVol[f] = 250;
}

void TestMaxVolView::opensAtStoredLimitsSilently()
{
    // Three rows get their own limit and row 21 keeps 250 from init(), so four points of the scale
    // are checked: 190 is 0dB, 0 is -120.0dB, 160 is -5.0dB and 250 is +10.0dB.
    AllData::MaxVol[20] = 190;
    AllData::MaxVol[23] = 0;
    AllData::MaxVol[26] = 160;
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    QCOMPARE(rig.view.windowTitle(), QString("最大音量"));
    QCOMPARE(rig.view.sliderOf(20)->value(), 190);
    QCOMPARE(rig.view.editOf(20)->text(), QString("0dB"));
    QCOMPARE(rig.view.editOf(23)->text(), QString("-120.0dB"));
    QCOMPARE(rig.view.editOf(26)->text(), QString("-5.0dB"));
    QCOMPARE(rig.view.editOf(21)->text(), QString("+10.0dB"));
    QCOMPARE(rig.view.findChild<QLabel *>("label_7")->text(), QString("主输出"));
    QCOMPARE(rig.changes.count(), 0);
    QCOMPARE(rig.limits.count(), 0);
    // A refresh after the unit changed the limits sends nothing either.
    AllData::MaxVol[20] = 100;
    // refresh() moves the fader from 190 to 100 in code. That must not look like a user's change,
    // or a limit just received would be sent straight back.
    rig.view.refresh();
    QCOMPARE(rig.view.sliderOf(20)->value(), 100);
    QCOMPARE(rig.changes.count(), 0);
}

void TestMaxVolView::dragSendsOneMessagePerValue()
{
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    CS_Slider *s = rig.view.sliderOf(21);
    // Ten pixels below the start of the handle, so that the press takes hold of the handle itself
    // and the moves drag it.
    const QPoint grab(s->width() / 2, handleTop(s) + 10);
    QTest::mousePress(s, Qt::LeftButton, {}, grab);
    // Ten moves of 4 pixels each, down to 40. The release happens at the last position, so it adds
    // no further travel.
    for (int dy = 4; dy <= 40; dy += 4)
        QTest::mouseMove(s, grab + QPoint(0, dy));
    QTest::mouseRelease(s, Qt::LeftButton, {}, grab + QPoint(0, 40));
    QVERIFY(s->value() < 250);
    QCOMPARE(AllData::MaxVol[21], s->value());
    // The exact count depends on the fader's height, so the test asks for at least two: a fader
    // that reported just once, on release, would fail here.
    QVERIFY(rig.changes.count() >= 2);
    QCOMPARE(rig.changes.count(), rig.limits.count());
    // With equal counts, order holds two entries per change: change i has its limit at 2i and its
    // message at 2i + 1. The limit signal must come first each time.
    for (int i = 0; i < rig.changes.count(); ++i) {
        QCOMPARE(rig.order.at(2 * i), QString("L21"));
        QCOMPARE(rig.order.at(2 * i + 1), QString("M21"));
        const auto m = rig.changes.at(i).at(0).value<MessageCtl>();
        QCOMPARE(m.type, qint16(MT_MAX_VOL));
        QCOMPARE(m.chType, quint8(CH_AUX));
        QCOMPARE(m.chIndex, quint8(1));
        // value stays -1 wherever the fader stands, so a receiver can't take the new limit from
        // this field; the table already holds it.
        QCOMPARE(m.value, -1);
    }
    QCOMPARE(rig.view.editOf(21)->text(), AllData::faderToDbText(s->value()) + "dB");
    // Only that row changed.
    QCOMPARE(AllData::MaxVol[20], 250);
}

// Row 26 starts at 160 (-5.0dB) in typedLimit(), which is why the refused inputs expect 160,
// "-5.0dB" and no message.
void TestMaxVolView::typedLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("sent");
    // The expected limit and text come from the same AllData conversions, so this row checks that
    // the view agrees with them, not a fixed number.
    QTest::newRow("-6") << "-6" << AllData::dbTextToFader("-6")
                        << AllData::faderToDbText(AllData::dbTextToFader("-6")) + "dB" << true;
    QTest::newRow("with unit") << "-10dB" << 135 << "-10.0dB" << true;
    QTest::newRow("zero") << "0" << 190 << "0dB" << true;
    // Fields without a number keep the limit (an emptied field used to give 0 dB).
    QTest::newRow("emptied") << "" << 160 << "-5.0dB" << false;
    QTest::newRow("letters") << "abc" << 160 << "-5.0dB" << false;
    QTest::newRow("sign only") << "-" << 160 << "-5.0dB" << false;
    QTest::newRow("two dots") << "1.2.3" << 160 << "-5.0dB" << false;
}

void TestMaxVolView::typedLimit()
{
    QFETCH(QString, typed);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QFETCH(bool, sent);
    AllData::MaxVol[26] = 160;
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    QLineEdit *edit = rig.view.editOf(26);
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(edit->text(), QString("-5.0")); // the bare number for editing
    edit->selectAll();
    // Empties the field first, so that typed stands alone. For the "emptied" row keyClicks then
    // sends nothing and Return commits an empty field.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(AllData::MaxVol[26], limit);
    QCOMPARE(rig.view.sliderOf(26)->value(), limit);
    QCOMPARE(edit->text(), shown);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(rig.changes.count(), sent ? 1 : 0);
    // Comparing the whole list also proves that no other row reported anything. Channel 26 is
    // CH_MAIN with index 0.
    QCOMPARE(rig.order, sent ? QStringList({"L26", "M26"}) : QStringList());
    if (sent) {
        const auto m = rig.changes.at(0).at(0).value<MessageCtl>();
        QCOMPARE(m.type, qint16(MT_MAX_VOL));
        QCOMPARE(m.chType, quint8(CH_MAIN));
        QCOMPARE(m.chIndex, quint8(0));
    }
}

void TestMaxVolView::editLeftWithoutReturnIsDiscarded()
{
    AllData::MaxVol[22] = 190;
    Rig rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.view));
    QLineEdit *edit = rig.view.editOf(22);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, "5");
    // Clicking another row's field takes the focus away without Return. The typed 5 must be
    // dropped, the unit text must come back, and the newly entered field must send nothing.
    QTest::mouseClick(rig.view.editOf(20), Qt::LeftButton);
    QCOMPARE(edit->text(), QString("0dB"));
    QCOMPARE(AllData::MaxVol[22], 190);
    QCOMPARE(rig.changes.count(), 0);
}

void TestMaxVolView::rowsOutsideTheTableHaveNoWidgets()
{
    MaxVolView view;
    // The rows run from 20 to 26. The neighbours on both sides, 19 and 27, must give null rather
    // than a widget of some other row.
    QVERIFY(!view.editOf(19));
    QVERIFY(!view.sliderOf(19));
    QVERIFY(!view.editOf(27));
    QVERIFY(!view.sliderOf(27));
    QVERIFY(view.editOf(20) && view.sliderOf(26));
}

QTEST_MAIN(TestMaxVolView)
#include "tst_maxvolview.moc"
