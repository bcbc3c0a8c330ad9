// The send editor: rows per source kind, faders moved with keys, pre/post clicked, the
// message's source and destination, and filling that sends nothing.
#include "SHOW/sendwindows.h"
#include "controls/cs_slider.h"
#include "editorfixture.h"
#include "share/messagetype.h"

#include <QLineEdit>
#include <QToolButton>

using namespace editortest;

class TstSendWindows : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearModel(); }
    void rowsPerKind_data();
    void rowsPerKind();
    void faderMoves_data();
    void faderMoves();
    void prePost();
    void fillingSendsNothing();
};

void TstSendWindows::rowsPerKind_data()
{
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("fx");
    QTest::addColumn<bool>("main");
    QTest::newRow("input 3") << channelWord(CH_INPUT, 2) << "send  通道3" << true << false;
    QTest::newRow("FX1") << channelWord(CH_FX, 0) << "send  效果1" << false << true;
    QTest::newRow("sound card") << channelWord(CH_DIGITAL, 0) << "send  声卡" << false << false;
    QTest::newRow("bluetooth") << channelWord(CH_DIGITAL, 1) << "send  蓝牙" << false << false;
}

// The rows a kind has are shown, the others hidden; rebinding the same window from another
// kind shows and hides them again.
void TstSendWindows::rowsPerKind()
{
    QFETCH(quint16, word);
    QFETCH(QString, title);
    QFETCH(bool, fx);
    QFETCH(bool, main);
    SendWindows e;
    e.show();
    for (quint16 before : {channelWord(CH_FX, 1), channelWord(CH_INPUT, 0)}) {
        e.setChannel(before);
        e.setChannel(word);
        QCOMPARE(e.windowTitle(), title);
        QCOMPARE(child<QWidget>(&e, "widget_F1")->isVisible(), fx);
        QCOMPARE(child<QWidget>(&e, "widget_F2")->isVisible(), fx);
        QCOMPARE(child<QWidget>(&e, "widget_main")->isVisible(), main);
        QVERIFY(child<QWidget>(&e, "widget_OTG")->isVisible());
        QVERIFY(child<CS_Slider>(&e, "horizontalSlider_A6")->isVisible());
    }
}

void TstSendWindows::faderMoves_data()
{
    QTest::addColumn<quint16>("word");
    QTest::addColumn<QString>("row"); // object name suffix
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("dstType");
    QTest::addColumn<int>("dstIndex");
    const quint16 ch1 = channelWord(CH_INPUT, 0);
    QTest::newRow("CH1 F2") << ch1 << "F2" << int(offsetof(ChData, FxSend) + 1) << int(MT_SEND_38)
                            << int(CH_FX) << 1;
    QTest::newRow("CH1 F1") << ch1 << "F1" << int(offsetof(ChData, FxSend)) << int(MT_SEND_38)
                            << int(CH_FX) << 0;
    QTest::newRow("CH1 A3") << ch1 << "A3" << int(offsetof(ChData, AuxSend) + 2) << int(MT_SEND_37)
                            << int(CH_AUX) << 2;
    QTest::newRow("CH1 OTG") << ch1 << "OTG" << int(offsetof(ChData, OtgSend)) << int(MT_SEND)
                             << int(CH_OTG) << 0;
    QTest::newRow("FX1 MAIN") << channelWord(CH_FX, 0) << "MAIN" << int(offsetof(ChData, ToL))
                              << int(MT_SEND_LR) << int(CH_MAIN) << 0;
    QTest::newRow("bluetooth A6") << channelWord(CH_DIGITAL, 1) << "A6"
                                  << int(offsetof(ChData, AuxSend) + 5) << int(MT_SEND_37)
                                  << int(CH_AUX) << 5;
}

// A key on the real fader: the box shows the level by the fader law, the source record holds
// it, and the message carries source and destination; the right main send is never written.
// Down to 0 the box reads "- ∞".
void TstSendWindows::faderMoves()
{
    QFETCH(quint16, word);
    QFETCH(QString, row);
    QFETCH(int, offset);
    QFETCH(int, type);
    QFETCH(int, dstType);
    QFETCH(int, dstIndex);
    const int flat = joinChannel(word & 0xFF, word >> 8);
    auto *rec = reinterpret_cast<quint8 *>(&AllData::AllChData[flat]);
    rec[offset] = 189;
    AllData::AllChData[flat].ToR = 77;
    SendWindows e;
    e.setChannel(word);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    auto *fader = child<CS_Slider>(&e, qPrintable("horizontalSlider_" + row));
    auto *box = child<QLineEdit>(&e, qPrintable("lineEdit_" + row + "_V"));
    QCOMPARE(box->text(), AllData::faderToDbText(189));

    QTest::keyClick(fader, Qt::Key_Up);
    QCOMPARE(int(rec[offset]), 190);
    QCOMPARE(box->text(), QString("0"));
    QVERIFY(spy.count() >= 1);
    const MessageCtl m = message(spy, 0);
    QCOMPARE(int(m.type), type);
    QCOMPARE(int(m.chType), word & 0xFF);
    QCOMPARE(int(m.chIndex), word >> 8);
    QCOMPARE(int(m.dstType), dstType);
    QCOMPARE(int(m.dstIndex), dstIndex);

    QTest::keyClick(fader, Qt::Key_End);
    QCOMPARE(int(rec[offset]), 250);
    QCOMPARE(box->text(), QString("+10.0"));
    QTest::keyClick(fader, Qt::Key_Home);
    QCOMPARE(int(rec[offset]), 0);
    QCOMPARE(box->text(), QString("- ∞"));
    QCOMPARE(int(AllData::AllChData[flat].ToR), 77);
}

// A stored 5 counts as pre-fader: red "推子前"; a click makes it 0, green "推子后", and sends
// the switch with the row as destination; the next click 127 again.
void TstSendWindows::prePost()
{
    AllData::AllChData[0].AuxSendPre[0] = 5;
    AllData::AllChData[0].AuxSendPre[1] = 0;
    SendWindows e;
    e.setChannel(channelWord(CH_INPUT, 0));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    auto *a1 = child<QToolButton>(&e, "toolButton_A1");
    QCOMPARE(a1->text(), QString("推子前"));
    QVERIFY(a1->styleSheet().contains("rgb(160, 51, 51)"));
    QCOMPARE(child<QToolButton>(&e, "toolButton_A2")->text(), QString("推子后"));
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);

    QTest::mouseClick(a1, Qt::LeftButton);
    QCOMPARE(int(AllData::AllChData[0].AuxSendPre[0]), 0);
    QCOMPARE(a1->text(), QString("推子后"));
    QVERIFY(a1->styleSheet().contains("rgb(41, 83, 41)"));
    QTest::mouseClick(a1, Qt::LeftButton);
    QCOMPARE(int(AllData::AllChData[0].AuxSendPre[0]), 127);
    QCOMPARE(a1->text(), QString("推子前"));
    QCOMPARE(spy.count(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(int(message(spy, i).type), int(MT_SEND_PRE_SET));
        QCOMPARE(int(message(spy, i).dstType), int(CH_AUX));
        QCOMPARE(int(message(spy, i).dstIndex), 0);
    }
    // Ids without a row change nothing.
    e.allButtonSlot_SW(19);
    e.allButtonSlot_SW(26);
    e.all_SliderValue_slot(27);
    QCOMPARE(spy.count(), 2);
}

// Filling the faders from distinct values sends nothing and leaves the model as it was; the
// boxes show each level; refresh before any channel does nothing.
void TstSendWindows::fillingSendsNothing()
{
    for (int f = 0; f < AllData::ChannelCount; ++f)
        fillDistinct(f);
    AllData::AllChData[3].AuxSend[4] = 0;
    const QByteArray before = modelBytes();
    SendWindows e;
    QSignalSpy spy(&e, &ChannelEditor::sigDataChange);
    e.refresh();
    QCOMPARE(e.windowTitle(), QString("Form"));
    e.setChannel(channelWord(CH_INPUT, 3));
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    e.refresh();
    const ChData &c = AllData::AllChData[3];
    QCOMPARE(child<QLineEdit>(&e, "lineEdit_A5_V")->text(), QString("- ∞"));
    QCOMPARE(child<QLineEdit>(&e, "lineEdit_F1_V")->text(), AllData::faderToDbText(c.FxSend[0]));
    QCOMPARE(child<QLineEdit>(&e, "lineEdit_OTG_V")->text(), AllData::faderToDbText(c.OtgSend));
    QCOMPARE(child<CS_Slider>(&e, "horizontalSlider_A1")->value(), int(c.AuxSend[0]));
    e.setChannel(channelWord(CH_FX, 1));
    QCOMPARE(child<QLineEdit>(&e, "lineEdit_MAIN_V")->text(),
             AllData::faderToDbText(AllData::AllChData[19].ToL));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(modelBytes(), before);
}

QTEST_MAIN(TstSendWindows)
#include "tst_sendwindows.moc"
