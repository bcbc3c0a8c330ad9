// The editor frame: binding, refresh, titles, the switch button and the filling guard.
#include "SHOW/channeleditor.h"
#include "share/messagetype.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

const ChannelEditor::TitleRule kEq{"PeqView",      "均衡器  ", "均衡器  声卡",
                                   "均衡器  蓝牙", true,       true};
const ChannelEditor::TitleRule kComp{"CompView",     "压限器  ", "压限器  声卡",
                                     "压限器  蓝牙", false,      true};
const ChannelEditor::TitleRule kGate{"GateView", "噪声门  ", nullptr, nullptr, false, true};
const ChannelEditor::TitleRule kCopy{"CopyWindows", "复制 ", nullptr, nullptr, false, true};
const ChannelEditor::TitleRule kFx{"EffParam", "效果数据 ", nullptr, nullptr, false, false};

class ProbeEditor : public ChannelEditor
{
public:
    ProbeEditor() : ChannelEditor(kComp) {}
    using ChannelEditor::refresh;
    using ChannelEditor::toggleSwitch;
    bool setChannel(quint16 word, int arg = 0) { return bindChannel(word, arg); }
    int fills = 0;
    bool filledWhileFilling = false;
    int lastArgument = -1;

protected:
    void fill() override
    {
        ++fills;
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
    void binding();
    void switchButton();
};

void TstChannelEditor::titles_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("title");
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

// Nothing before the first channel; a word naming no record changes nothing; refresh repeats
// the last binding with its argument, under the filling guard.
void TstChannelEditor::binding()
{
    ProbeEditor e;
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    e.refresh();
    QCOMPARE(e.fills, 0);
    QVERIFY(!e.hasChannel());

    QVERIFY(e.setChannel(channelWord(CH_AUX, 2), 7));
    QCOMPARE(e.flatChannel(), 22);
    QCOMPARE(e.windowTitle(), QString("压限器  辅助输出3"));
    QVERIFY(e.filledWhileFilling);

    QVERIFY(!e.setChannel(channelWord(CH_AUX, 6)));
    QVERIFY(!e.setChannel(channelWord(CH_DCA, 0)));
    QVERIFY(!e.setChannel(0x0309));
    QCOMPARE(e.channelWord(), channelWord(CH_AUX, 2));
    QCOMPARE(e.fills, 1);

    e.refresh();
    QCOMPARE(e.fills, 2);
    QCOMPARE(e.lastArgument, 7);
    QCOMPARE(e.flatChannel(), 22);
    QCOMPARE(spy.count(), 0);
}

// Any non-zero field shows on; the first click sets it to 0; every click sends once.
void TstChannelEditor::switchButton()
{
    ProbeEditor e;
    QVERIFY(e.setChannel(channelWord(CH_INPUT, 4)));
    QToolButton b;
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    quint8 field = 5;
    e.toggleSwitch(&b, field, MT_COMP_ON, 1);
    QCOMPARE(field, quint8(0));
    QCOMPARE(b.text(), QString("关"));
    e.toggleSwitch(&b, field, MT_COMP_ON, 1);
    QCOMPARE(field, quint8(127));
    QCOMPARE(b.text(), QString("开"));
    QVERIFY(b.styleSheet().contains("rgb(41, 83, 41)"));
    QCOMPARE(spy.count(), 2);
    const MessageCtl m = spy.at(1).at(0).value<MessageCtl>();
    QCOMPARE(int(m.type), int(MT_COMP_ON));
    QCOMPARE(int(m.chType), int(CH_INPUT));
    QCOMPARE(int(m.chIndex), 4);
    QCOMPARE(m.value, 1);
}

QTEST_MAIN(TstChannelEditor)
#include "tst_channeleditor.moc"
