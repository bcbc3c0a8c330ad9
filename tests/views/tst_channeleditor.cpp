// The editor frame: binding, refresh, titles, the switch button and the filling guard.
#include "SHOW/channeleditor.h"
#include "share/messagetype.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Drives the editor frame without a real editor: title rules are checked as plain data, and a
// probe subclass stands in where a bound channel is needed. The title tests compare titleFor()
// with written-out titles, first for the rules below, then for the frame's own table. The switch
// and binding tests work on the probe and watch sigDataChange through a spy. Channel records live
// in AllData's global array, so what one test writes there is still there for the next.
const ChannelEditor::TitleRule kEq{"PeqView",      "均衡器  ", "均衡器  声卡",
                                   "均衡器  蓝牙", true,       true};
// The first flag is false here, so the main output keeps its number: 主输出1, where kEq gives 主输出.
const ChannelEditor::TitleRule kComp{"CompView",     "压限器  ", "压限器  声卡",
                                     "压限器  蓝牙", false,      true};
// With null for both digital titles, the sound card and Bluetooth inputs take the general form,
// type name and number.
const ChannelEditor::TitleRule kGate{"GateView", "噪声门  ", nullptr, nullptr, false, true};
const ChannelEditor::TitleRule kCopy{"CopyWindows", "复制 ", nullptr, nullptr, false, true};
const ChannelEditor::TitleRule kFx{"EffParam", "效果数据 ", nullptr, nullptr, false, false};

// The smallest editor that can be bound. Its fill() shows nothing; it notes the frame's state at
// the moment of the call, so a test can tell how often a binding or refresh got that far and with
// which argument.
class ProbeEditor : public ChannelEditor
{
public:
    ProbeEditor() : ChannelEditor(kComp) {}
    using ChannelEditor::refresh;
    using ChannelEditor::toggleSwitch;
    // Passes on the frame's answer: false means the word was refused, which binding() relies on.
    bool setChannel(quint16 word, int arg = 0) { return bindChannel(word, arg); }
    int fills = 0;
    bool filledWhileFilling = false;
    // No test passes -1, so this value means that fill() has not run yet.
    int lastArgument = -1;

protected:
    void fill() override
    {
        ++fills;
        // Sampled inside the call, because that is the moment for which the guard is promised.
        filledWhileFilling = filling();
        lastArgument = editorArgument();
    }
};

} // namespace

class TstChannelEditor : public QObject
{
    Q_OBJECT
private slots:
    void titles_data();
    void titles();
    void tableRows_data();
    void tableRows();
    void switchRows();
    void binding();
    void switchButton();
};

void TstChannelEditor::titles_data()
{
    // An index into the array in titles(): 0 kEq, 1 kComp, 2 kGate, 3 kCopy, 4 kFx. Both places
    // must keep the same order.
    QTest::addColumn<int>("rule");
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("title");
    // Channel words count from 0 and titles from 1, so index 2 reads 通道3.
    QTest::newRow("EQ input 3") << 0 << channelWord(CH_INPUT, 2) << "均衡器  通道3";
    QTest::newRow("EQ main") << 0 << channelWord(CH_MAIN, 0) << "均衡器  主输出";
    QTest::newRow("EQ sound card") << 0 << channelWord(CH_DIGITAL, 0) << "均衡器  声卡";
    QTest::newRow("EQ bluetooth") << 0 << channelWord(CH_DIGITAL, 1) << "均衡器  蓝牙";
    QTest::newRow("comp main numbered") << 1 << channelWord(CH_MAIN, 0) << "压限器  主输出1";
    QTest::newRow("comp bluetooth") << 1 << channelWord(CH_DIGITAL, 1) << "压限器  蓝牙";
    QTest::newRow("gate digital general")
        << 2 << channelWord(CH_DIGITAL, 1)
        << QString("噪声门  ") + AllData::chTypeName(CH_DIGITAL) + "2";
    QTest::newRow("copy aux 2") << 3 << channelWord(CH_AUX, 1) << "复制 辅助输出2";
    QTest::newRow("effects FX2") << 4 << channelWord(CH_FX, 1)
                                 << QString("效果数据 ") + AllData::chTypeName(CH_FX) + "2";
}

void TstChannelEditor::titles()
{
    QFETCH(int, rule);
    QFETCH(quint16, word);
    QFETCH(QString, title);
    const ChannelEditor::TitleRule *rules[] = {&kEq, &kComp, &kGate, &kCopy, &kFx};
    QCOMPARE(ChannelEditor::titleFor(*rules[rule], word), title);
}

// The frame's own table: every editor's title for the main output, both digital inputs and
// input 3.
void TstChannelEditor::tableRows_data()
{
    using E = ChannelEditor::Editor;
    // Stored as int, so the enum needs no metatype declaration; tableRows() casts it back.
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("mainTitle");
    QTest::addColumn<QString>("soundCard");
    QTest::addColumn<QString>("bluetooth");
    QTest::addColumn<QString>("input3");
    const QString dig = AllData::chTypeName(CH_DIGITAL);
    // Builds the four expected titles from the prefix and two flags. An unnumbered main output
    // drops the "1"; without digital titles the two inputs read type name plus 1 or 2, whatever
    // the prefix.
    auto row = [&](const char *name, E e, const QString &prefix, bool mainUnnumbered,
                   bool digitalTitles) {
        QTest::newRow(name) << int(e) << prefix + "主输出" + (mainUnnumbered ? "" : "1")
                            << (digitalTitles ? prefix + "声卡" : prefix + dig + "1")
                            << (digitalTitles ? prefix + "蓝牙" : prefix + dig + "2")
                            << prefix + "通道3";
    };
    // The row name is part of the test: tableRows() compares it with the rule's context, so it
    // must be spelt exactly as the context is.
    row("PeqView", E::Peq, "均衡器  ", true, true);
    row("LHPassView", E::LHPass, "均衡器高低通  ", true, true);
    row("CompView", E::Comp, "压限器  ", false, true);
    row("SendWindows", E::Send, "send  ", false, true);
    row("GateView", E::Gate, "噪声门  ", false, false);
    row("DynamicBassWindows", E::DynamicBass, "动态低音  ", false, false);
    row("CopyWindows", E::Copy, "复制 ", false, false);
    row("CopyOutView", E::CopyOut, "复制 ", false, false);
    row("EffParam", E::EffParam, "效果数据 ", false, false);
}

void TstChannelEditor::tableRows()
{
    QFETCH(int, editor);
    QFETCH(QString, mainTitle);
    QFETCH(QString, soundCard);
    QFETCH(QString, bluetooth);
    QFETCH(QString, input3);
    const auto &rule = ChannelEditor::titleRule(ChannelEditor::Editor(editor));
    QCOMPARE(QString(rule.context), QString(QTest::currentDataTag()));
    QCOMPARE(ChannelEditor::titleFor(rule, channelWord(CH_MAIN, 0)), mainTitle);
    QCOMPARE(ChannelEditor::titleFor(rule, channelWord(CH_DIGITAL, 0)), soundCard);
    QCOMPARE(ChannelEditor::titleFor(rule, channelWord(CH_DIGITAL, 1)), bluetooth);
    QCOMPARE(ChannelEditor::titleFor(rule, channelWord(CH_INPUT, 2)), input3);
}

// The four switches: field, message and value of each row; the others have none.
void TstChannelEditor::switchRows()
{
    using E = ChannelEditor::Editor;
    struct Row
    {
        E editor;
        // A pointer to member names the byte of a record that the switch owns, without tying the
        // row to one channel.
        quint8 ChData::*field;
        int message;
        int value;
    };
    const Row rows[] = {{E::Peq, &ChData::EqOn, MT_EQ_ON, 1},
                        {E::Comp, &ChData::CompOn, MT_COMP_ON, 1},
                        {E::Gate, &ChData::GateOn, MT_GATE_ON, -1},
                        {E::DynamicBass, &ChData::BassOn, MT_DYN_BASS, 1}};
    for (const Row &r : rows) {
        const ChannelEditor::SwitchRule *s = ChannelEditor::switchRule(r.editor);
        QVERIFY(s);
        QVERIFY(s->field == r.field);
        QCOMPARE(int(s->message), r.message);
        QCOMPARE(s->value, r.value);
    }
    // These editors get a null rule, so a caller has to test the pointer before using it.
    for (E e : {E::LHPass, E::Send, E::Copy, E::CopyOut, E::EffParam})
        QVERIFY(!ChannelEditor::switchRule(e));

    // Toggling by the row works on the bound record.
    ProbeEditor e;
    QVERIFY(e.setChannel(channelWord(CH_AUX, 1)));
    QToolButton b;
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    // Index 1 of the aux outputs is flat channel 21. The 3 is neither 0 nor the 127 a switch
    // writes, so the test shows that any non-zero value counts as on.
    AllData::AllChData[21].GateOn = 3;
    e.toggleSwitch(&b, *ChannelEditor::switchRule(E::Gate));
    QCOMPARE(int(AllData::AllChData[21].GateOn), 0);
    QCOMPARE(spy.count(), 1);
    // The message carries the rule's value, -1, although the field has just become 0: the receiver
    // is not told the new state by this number.
    QCOMPARE(spy.at(0).at(0).value<MessageCtl>().value, -1);
    QCOMPARE(b.text(), QString("关"));
}

// Nothing before the first channel; a word naming no record changes nothing; refresh repeats
// the last binding with its argument, under the filling guard.
void TstChannelEditor::binding()
{
    ProbeEditor e;
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    // With no channel bound there is no record to fill from, so refresh() must stop before fill().
    e.refresh();
    QCOMPARE(e.fills, 0);
    QVERIFY(!e.hasChannel());

    // The 7 is there to be found again after the refresh below, which passes no argument itself.
    QVERIFY(e.setChannel(channelWord(CH_AUX, 2), 7));
    QCOMPARE(e.flatChannel(), 22);
    QCOMPARE(e.windowTitle(), QString("压限器  辅助输出3"));
    QVERIFY(e.filledWhileFilling);

    // Three kinds of refusal: an index past the last aux output, a type without a channel record,
    // and a raw word whose low byte, the type, is 9. Each must leave the binding above untouched.
    QVERIFY(!e.setChannel(channelWord(CH_AUX, 6)));
    QVERIFY(!e.setChannel(channelWord(CH_DCA, 0)));
    QVERIFY(!e.setChannel(0x0309));
    QCOMPARE(e.channelWord(), channelWord(CH_AUX, 2));
    // Still one fill: a refused word must not even redraw the old channel.
    QCOMPARE(e.fills, 1);

    e.refresh();
    QCOMPARE(e.fills, 2);
    QCOMPARE(e.lastArgument, 7);
    QCOMPARE(e.flatChannel(), 22);
    // Filling is not an edit, so neither binding nor refreshing may send anything.
    QCOMPARE(spy.count(), 0);
}

// Any non-zero field shows on; the first click sets it to 0; every click sends once.
void TstChannelEditor::switchButton()
{
    ProbeEditor e;
    QVERIFY(e.setChannel(channelWord(CH_INPUT, 4)));
    QToolButton b;
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    // A local byte instead of a record's field: toggleSwitch() writes through the reference, and
    // the bound channel only supplies the address of the message.
    quint8 field = 5;
    e.toggleSwitch(&b, field, MT_COMP_ON, 1);
    QCOMPARE(field, quint8(0));
    QCOMPARE(b.text(), QString("关"));
    e.toggleSwitch(&b, field, MT_COMP_ON, 1);
    // On is written as 127; the 5 from before the first click is not brought back.
    QCOMPARE(field, quint8(127));
    QCOMPARE(b.text(), QString("开"));
    QVERIFY(b.styleSheet().contains("rgb(41, 83, 41)"));
    QCOMPARE(spy.count(), 2);
    // The second click, which switched on. Type and index come from the bound word, while the
    // value is the 1 passed in, not the 127 now in the field.
    const MessageCtl m = spy.at(1).at(0).value<MessageCtl>();
    QCOMPARE(int(m.type), int(MT_COMP_ON));
    QCOMPARE(int(m.chType), int(CH_INPUT));
    QCOMPARE(int(m.chIndex), 4);
    QCOMPARE(m.value, 1);
}

// The probe and the tool button are widgets, so this test needs a full QApplication.
QTEST_MAIN(TstChannelEditor)
#include "tst_channeleditor.moc"
