// The channel strips on a live mixer page: real clicks, drags, typing and message boxes on
// their widgets, the one message of each edit and the model behind it.
#include "SHOW/dcaitem.h"
#include "SHOW/digitalitem.h"
#include "SHOW/effectitem.h"
#include "SHOW/inputitem.h"
#include "SHOW/mainputitem.h"
#include "SHOW/outputitem.h"
#include "controls/striplook.h"
#include "homefixture.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QToolButton>
#include <functional>

using namespace homefixture;
using StripLook::Look;

namespace {

constexpr int CH3 = 2, DIG1 = 16, FX1 = 18, A1 = 20, MAIN = 26, DCA1 = 27;

QString look(Look l)
{
    return StripLook::name(l);
}

// The switch look a button shows: its "look" property, which the strips' sheet selects on.
QString shown(const QWidget *button)
{
    return button->property("look").toString();
}

void expectMessage(const MessageCtl &m, int type, int chType, int chIndex, int value,
                   int dstType = 0, int dstIndex = 0)
{
    QCOMPARE(int(m.type), type);
    QCOMPARE(int(m.chType), chType);
    QCOMPARE(int(m.chIndex), chIndex);
    QCOMPARE(int(m.value), value);
    QCOMPARE(int(m.dstType), dstType);
    QCOMPARE(int(m.dstIndex), dstIndex);
    QVERIFY(m.list.isEmpty());
}

// A drag reports each step it makes: every message the same.
void expectEach(const Page &page, int type, int chType, int chIndex, int value)
{
    QVERIFY(page.spy.count() >= 1);
    for (const MessageCtl &m : page.messages())
        expectMessage(m, type, chType, chIndex, value);
}

} // namespace

class TstStrips : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { pages.start(); }
    void cleanupTestCase() { pages.stop(); }
    void init() { resetModel(); }
    void styleLiterals();
    void inputEdits();
    void phantomAsksBothWays();
    void panLongPressCentres();
    void faderDragAndRefresh();
    void levelLimits();
    void volumeReturn_data();
    void volumeReturn();
    void pressKeepsTypedText();
    void delays_data();
    void delays();
    void switchesShowNonzeroAsOn();
    void effectStrip();
    void effectTexts();
    void nameLabelsTransparent();
    void looksDrawn_data();
    void looksDrawn();
    void sendBars();
    void messagesForOthersIgnored();
    void unboundStripWritesNothing();
    void panelClickTolerance();
    void inputTexts();
    void dcaStrip();
    void longestDelayTextsFit();

private:
    // The page of the tests, bound again by each test; tests that need the page without the
    // echo make their own.
    Page &livePage() { return pages.live(); }
    SharedPage pages;
};

// The six looks are the literals every strip and editor shares.
void TstStrips::styleLiterals()
{
    // The bordered looks lay out their labels themselves ("padding: 0px;").
    QCOMPARE(StripLook::styleSheet(Look::Off).size(), 286 + 13);
    QCOMPARE(StripLook::styleSheet(Look::On).size(), 280 + 13);
    QCOMPARE(StripLook::styleSheet(Look::Mute).size(), 257 + 13);
    QCOMPARE(StripLook::styleSheet(Look::Phase).size(), 258 + 13);
    QCOMPARE(StripLook::styleSheet(Look::RouteOn).size(), 219);
    QCOMPARE(StripLook::styleSheet(Look::RouteOff).size(), 257);
}

// Every edit of the input strip: the model first, then exactly one message, and the strip
// shows the model when the message has come back.
void TstStrips::inputEdits()
{
    Page &page = livePage();
    ChData &r = AllData::AllChData[CH3];
    const auto button = [&](const char *name) { return page.in<QToolButton>(CH3, name); };

    click(button("toolButton_mute"));
    QCOMPARE(int(r.Mute), 127);
    expectMessage(page.only(), MT_MUTE, CH_INPUT, 2, -1);
    QCOMPARE(shown(button("toolButton_mute")), look(Look::Mute));

    page.spy.clear();
    click(button("toolButton_phaser"));
    QCOMPARE(int(r.Phase), 127);
    expectMessage(page.only(), MT_PHASE, CH_INPUT, 2, -1);
    QCOMPARE(button("toolButton_phaser")->text(), QString(" 180°"));
    QCOMPARE(shown(button("toolButton_phaser")), look(Look::Phase));

    for (const char *name : {"toolButton_ToL", "toolButton_ToR"}) {
        page.spy.clear();
        click(button(name));
        expectMessage(page.only(), MT_SEND_LR, CH_INPUT, 2, -1, CH_MAIN, 0);
        QCOMPARE(shown(button(name)), look(Look::RouteOn));
    }
    QCOMPARE(int(r.ToL), 127);
    QCOMPARE(int(r.ToR), 127);

    page.spy.clear();
    drag(page.in<CS_Slider>(CH3, "horizontalSlider_GAIN"), 30);
    QVERIFY(r.Gain > 0);
    QCOMPARE(int(r.Gain), page.in<CS_Slider>(CH3, "horizontalSlider_GAIN")->value());
    expectEach(page, MT_GAIN, CH_INPUT, 2, -1);
    QCOMPARE(page.in<QLabel>(CH3, "label_GAIN")->text(), InputItem::gainText(r.Gain));

    page.spy.clear();
    drag(page.in<CS_Slider>(CH3, "horizontalSlider_MF"), 60);
    QVERIFY(r.MF > 0);
    expectEach(page, MT_FEEDBACK, CH_INPUT, 2, -1);
    QCOMPARE(page.in<QLabel>(CH3, "label_MF")->text(), QString("反馈:FB") + QString::number(r.MF));

    page.spy.clear();
    typeReturn(page.in<QLineEdit>(CH3, "lineEdit"), "-6");
    QCOMPARE(int(r.Vol), AllData::dbTextToFader("-6"));
    expectMessage(page.only(), MT_VOL, CH_INPUT, 2, -1);
    QCOMPARE(page.in<QLineEdit>(CH3, "lineEdit")->text(), QString("-6.0dB"));

    // The digital input's pan.
    page.spy.clear();
    drag(page.in<CS_Slider>(DIG1, "horizontalSlider_Pan"), 40);
    QVERIFY(AllData::AllChData[DIG1].Pan > 100);
    expectEach(page, MT_PAN, CH_DIGITAL, 0, -1);
    QCOMPARE(page.in<QLabel>(DIG1, "label_PAN")->text(),
             QString("声像:") + AllData::panText(AllData::AllChData[DIG1].Pan));
}

// The 48 V question comes in both directions, each asking for what the press will do; No
// changes and sends nothing.
void TstStrips::phantomAsksBothWays()
{
    Page &page = livePage();
    QToolButton *b = page.in<QToolButton>(CH3, "toolButton_48V");
    {
        MessageBoxAnswerer no(QMessageBox::No);
        click(b);
        QCOMPARE(no.seen().size(), 1);
        QCOMPARE(no.seen().value(0).text, QString("是否打开48V开关？"));
        QCOMPARE(no.seen().value(0).title, QString());
    }
    QCOMPARE(int(AllData::AllChData[CH3].Phantom48V), 0);
    QCOMPARE(page.spy.count(), 0);
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(b);
        QCOMPARE(yes.texts(), QStringList{"是否打开48V开关？"});
    }
    QCOMPARE(int(AllData::AllChData[CH3].Phantom48V), 127);
    expectMessage(page.only(), MT_PHANTOM, CH_INPUT, 2, -1);
    QCOMPARE(shown(b), look(Look::On));
    page.spy.clear();
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(b);
        QCOMPARE(yes.texts(), QStringList{"是否关闭48V开关？"});
    }
    QCOMPARE(int(AllData::AllChData[CH3].Phantom48V), 0);
    expectMessage(page.only(), MT_PHANTOM, CH_INPUT, 2, -1);
    QCOMPARE(shown(b), look(Look::Off));
}

// Held still for 700 ms right of the handle, the pan goes to the centre and says so.
void TstStrips::panLongPressCentres()
{
    AllData::AllChData[CH3].Pan = 20;
    Page &page = livePage();
    CS_Slider *pan = page.in<CS_Slider>(CH3, "horizontalSlider_Pan");
    QCOMPARE(pan->value(), 20);
    const QPoint p(pan->width() - 8, pan->height() / 2);
    sendMouse(pan, QEvent::MouseButtonPress, p, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page.spy.count(), 1, 2000);
    sendMouse(pan, QEvent::MouseButtonRelease, p, Qt::NoButton);
    QCOMPARE(int(AllData::AllChData[CH3].Pan), 100);
    expectMessage(page.only(), MT_PAN, CH_INPUT, 2, -1);
    QCOMPARE(page.in<QLabel>(CH3, "label_PAN")->text(), QString("声像:L = R "));
}

// A drag reports every step it makes, and nothing else; a refresh moves the fader silently.
void TstStrips::faderDragAndRefresh()
{
    Page &page = livePage();
    CS_Slider *fader = page.in<CS_Slider>(CH3, "horizontalSlider_Vol");
    QSignalSpy moved(fader, &QSlider::sliderMoved);
    drag(fader, 40);
    QCOMPARE(page.spy.count(), moved.count());
    expectEach(page, MT_VOL, CH_INPUT, 2, -1);
    QCOMPARE(int(AllData::AllChData[CH3].Vol), fader->value());
    QVERIFY(fader->value() > 100);
    QCOMPARE(page.in<QLineEdit>(CH3, "lineEdit")->text(),
             AllData::faderToDbText(fader->value()) + "dB");

    page.spy.clear();
    static_cast<ChannelStrip *>(page.strip(CH3))->setVolume(30);
    QCOMPARE(fader->value(), 30);
    QCOMPARE(page.spy.count(), 0);

    // A state from the unit while the hand holds the fader: the text follows the unit, the
    // fader stays under the hand; let go, it shows the state, and nothing is emitted.
    auto *strip = static_cast<ChannelStrip *>(page.strip(CH3));
    const QPoint handle = fader->rect().center();
    QTest::mousePress(fader, Qt::LeftButton, {}, handle);
    QVERIFY(fader->isHeld());
    ChData fromUnit = AllData::AllChData[CH3];
    fromUnit.Vol = 200;
    strip->setChannelData(CH_INPUT, 2, fromUnit);
    QCOMPARE(fader->value(), 30);
    QCOMPARE(page.in<QLineEdit>(CH3, "lineEdit")->text(), AllData::faderToDbText(200) + "dB");
    QTest::mouseRelease(fader, Qt::LeftButton, {}, handle + QPoint(0, 5));
    QVERIFY(!fader->isHeld());
    QCOMPARE(fader->value(), 200);
    QCOMPARE(page.spy.count(), 0);
}

// Aux and main levels stay at their maximum: the aux through the echo, the main at once.
void TstStrips::levelLimits()
{
    AllData::MaxVol[A1] = 100;
    AllData::MaxVol[MAIN] = 150;
    Page &page = livePage();
    CS_Slider *aux = page.in<CS_Slider>(A1, "horizontalSlider_Vol");
    drag(aux, 150);
    QCOMPARE(int(AllData::AllChData[A1].Vol), 100);
    QCOMPARE(aux->value(), 100);
    QCOMPARE(page.in<QLineEdit>(A1, "lineEdit_vol")->text(), QString("-24.0dB"));
    expectEach(page, MT_VOL, CH_AUX, 0, -1);

    // The main strip sets its fader back before the message goes: without an echo too.
    Page quiet(false);
    CS_Slider *main = quiet.in<CS_Slider>(MAIN, "horizontalSlider_Vol");
    userMove(main, 240);
    QCOMPARE(int(AllData::AllChData[MAIN].Vol), 150);
    QCOMPARE(main->value(), 150);
    expectMessage(quiet.only(), MT_VOL, CH_MAIN, 0, -1);

    // Typed above the limit.
    page.spy.clear();
    AllData::MaxVol[A1] = 190;
    typeReturn(page.in<QLineEdit>(A1, "lineEdit_vol"), "5");
    QCOMPARE(int(AllData::AllChData[A1].Vol), 190);
    QCOMPARE(page.in<QLineEdit>(A1, "lineEdit_vol")->text(), QString("0dB"));
}

void TstStrips::volumeReturn_data()
{
    QTest::addColumn<int>("flat");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("level");     // -1: the level stays and nothing is sent
    QTest::addColumn<QString>("shown"); // the field afterwards
    const struct
    {
        int flat;
        const char *edit;
        const char *name;
        bool emitFirst; // the field ends with the focus-out text, else with the refresh's
    } strips[] = {{CH3, "lineEdit", "input", true},       {DIG1, "lineEdit", "digital", false},
                  {FX1, "lineEdit_vol", "effect", false}, {A1, "lineEdit_vol", "aux", true},
                  {MAIN, "lineEdit_vol", "main", true},   {DCA1, "lineEdit_Vol", "DCA", false}};
    for (const auto &s : strips) {
        QTest::addRow("%s -6", s.name) << s.flat << s.edit << "-6" << 155 << "-6.0dB";
        QTest::addRow("%s -120", s.name)
            << s.flat << s.edit << "-120" << 0 << (s.emitFirst ? "-∞" : "-120.0dB");
        QTest::addRow("%s text without a number", s.name)
            << s.flat << s.edit << "abc" << -1 << "-24.0dB";
        QTest::addRow("%s minus sign only", s.name) << s.flat << s.edit << "-" << -1 << "-24.0dB";
        // Reached by Tab, the field still reads "-∞" for a level that is off.
        QTest::addRow("%s -∞ by Tab", s.name) << s.flat << s.edit << "" << 0 << "";
    }
}

// Return in the volume field of each of the six strips. "-∞" stands for off; a text without a
// number leaves the level alone, sends nothing and shows the level again.
void TstStrips::volumeReturn()
{
    QFETCH(int, flat);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(int, level);
    QFETCH(QString, shown);
    const bool dca = flat >= AllData::ChannelCount;
    quint8 &vol =
        dca ? AllData::DCA[flat - AllData::ChannelCount].Vol : AllData::AllChData[flat].Vol;
    vol = 100;
    const bool byTab = typed.isEmpty();
    if (byTab)
        vol = 0;
    Page &page = livePage();
    QLineEdit *e = page.in<QLineEdit>(flat, qPrintable(edit));
    page.spy.clear();
    if (byTab) {
        e->setFocus(Qt::TabFocusReason);
        e->clearFocus();
        QCOMPARE(e->text(), QString("-∞"));
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(int(vol), 0);
        QVERIFY(page.spy.count() >= 1);
        return;
    }
    typeReturn(e, typed);
    if (level < 0) {
        QCOMPARE(int(vol), 100);
        QCOMPARE(page.spy.count(), 0);
    } else {
        QCOMPARE(int(vol), level);
        // The DCA fader repeats the level when the refresh moves it.
        expectEach(page, MT_VOL, page.strip(flat)->channelType(), page.strip(flat)->channelIndex(),
                   -1);
    }
    QCOMPARE(e->text(), shown);
    QVERIFY(!e->hasFocus());
}

// A click into the field shows the bare number for editing, but a second click while typing
// keeps what was typed.
void TstStrips::pressKeepsTypedText()
{
    Page &page = livePage();
    QLineEdit *e = page.in<QLineEdit>(CH3, "lineEdit");
    QCOMPARE(e->text(), QString("-24.0dB"));
    QTest::mouseClick(e, Qt::LeftButton);
    QCOMPARE(e->text(), QString("-24.0"));
    e->selectAll();
    QTest::keyClicks(e, "-1");
    QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(2, e->height() / 2));
    QCOMPARE(e->text(), QString("-1"));
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(int(AllData::AllChData[CH3].Vol), AllData::dbTextToFader("-1"));
    // Left without Return, the typed text goes and the stored level shows again.
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClicks(e, "9");
    page.home.setFocus();
    QCOMPARE(e->text(), QString("-1.0dB"));
}

void TstStrips::delays_data()
{
    QTest::addColumn<int>("flat");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("samples"); // -1: the delay stays and nothing is sent
    QTest::addColumn<QString>("shown");
    QTest::newRow("aux 1.5 ms") << A1 << "lineEdit_Delay"
                                << "horizontalSlider_Delay" << 0 << "1.5" << 72 << "延时:1.50ms";
    QTest::newRow("aux 0.1 ms") << A1 << "lineEdit_Delay"
                                << "horizontalSlider_Delay" << 0 << "0.1" << 4 << "延时:0.08ms";
    QTest::newRow("aux 2000 ms held at 100")
        << A1 << "lineEdit_Delay"
        << "horizontalSlider_Delay" << 0 << "2000" << 4800 << "延时:100.00ms";
    QTest::newRow("aux negative is 0")
        << A1 << "lineEdit_Delay"
        << "horizontalSlider_Delay" << 0 << "-5" << 0 << "延时:0.00ms";
    QTest::newRow("aux no number") << A1 << "lineEdit_Delay"
                                   << "horizontalSlider_Delay" << 0 << "ms" << -1 << "延时:1.00ms";
    QTest::newRow("main right 2 ms")
        << MAIN << "lineEdit_DelayR"
        << "horizontalSlider_Delay_2" << 1 << "2" << 96 << "右延时:2.00ms";
    QTest::newRow("main left 150 ms held")
        << MAIN << "lineEdit_DelayL"
        << "horizontalSlider_Delay" << 0 << "150" << 4800 << "左延时:100.00ms";
    QTest::newRow("main left two points")
        << MAIN << "lineEdit_DelayL"
        << "horizontalSlider_Delay" << 0 << "1.2.3" << -1 << "延时:1.00ms";
}

// Typed delays: milliseconds into samples, held within the field's 0..100 ms; a text without
// a number leaves the delay as it is.
void TstStrips::delays()
{
    QFETCH(int, flat);
    QFETCH(QString, edit);
    QFETCH(QString, slider);
    QFETCH(int, sub);
    QFETCH(QString, typed);
    QFETCH(int, samples);
    QFETCH(QString, shown);
    ChData &r = AllData::AllChData[flat];
    r.Delay = r.DelayR = 48;
    Page &page = livePage();
    QLineEdit *e = page.in<QLineEdit>(flat, qPrintable(edit));
    QTest::mouseClick(e, Qt::LeftButton);
    QCOMPARE(e->text(), QString("1.00"));
    typeReturn(e, typed);
    const quint16 stored = sub == 0 ? r.Delay : r.DelayR;
    if (samples < 0) {
        QCOMPARE(int(stored), 48);
        QCOMPARE(page.spy.count(), 0);
    } else {
        QCOMPARE(int(stored), samples);
        QCOMPARE(page.in<CS_Slider>(flat, qPrintable(slider))->value(), samples);
        expectMessage(page.only(), MT_DELAY, page.strip(flat)->channelType(), 0, sub);
    }
    QCOMPARE(e->text(), shown);
}

// A switch byte from the unit that is neither 0 nor 127 shows on, as the toggle treats it.
void TstStrips::switchesShowNonzeroAsOn()
{
    AllData::AllChData[CH3].Mute = 1;
    AllData::AllChData[CH3].Phase = 64;
    AllData::AllChData[CH3].Phantom48V = 5;
    AllData::AllChData[A1].Mute = 200;
    Page &page = livePage();
    QCOMPARE(shown(page.in<QToolButton>(CH3, "toolButton_mute")), look(Look::Mute));
    QCOMPARE(shown(page.in<QToolButton>(CH3, "toolButton_phaser")), look(Look::Phase));
    QCOMPARE(page.in<QToolButton>(CH3, "toolButton_phaser")->text(), QString(" 180°"));
    QCOMPARE(shown(page.in<QToolButton>(CH3, "toolButton_48V")), look(Look::On));
    QCOMPARE(shown(page.in<QToolButton>(A1, "toolButton_mute")), look(Look::Mute));
    click(page.in<QToolButton>(CH3, "toolButton_mute"));
    QCOMPARE(int(AllData::AllChData[CH3].Mute), 0);
    QCOMPARE(shown(page.in<QToolButton>(CH3, "toolButton_mute")), look(Look::Off));
}

// The section switches toggle their on byte and show it when the message comes back.
void TstStrips::effectStrip()
{
    AllData::AllChData[FX1].FxParam.ReverbDelay[0] = 127;
    Page quiet(false);
    QToolButton *sw = quiet.in<QToolButton>(FX1, "toolButton_FxMode_SW_4");
    QCOMPARE(sw->text(), QString("开"));
    click(sw);
    QCOMPARE(int(AllData::AllChData[FX1].FxParam.ReverbDelay[0]), 0);
    expectMessage(quiet.only(), MT_FX_BLOCK2, CH_FX, 0, 6);
    QCOMPARE(sw->text(), QString("开")); // no echo yet
    quiet.home.onMessageHandle(quiet.only());
    QCOMPARE(sw->text(), QString("关"));
    QCOMPARE(shown(sw), look(Look::Off));

    Page &page = livePage();
    click(page.in<QToolButton>(FX1, "toolButton_FxMode_SW_1"));
    QCOMPARE(int(AllData::AllChData[FX1].FxParam.WahWah[0]), 127);
    QCOMPARE(page.in<QToolButton>(FX1, "toolButton_FxMode_SW_1")->text(), QString("开"));
    expectMessage(page.only(), MT_FX_BLOCK2, CH_FX, 0, 3);
}

// Preset names, section texts, and which messages refresh them.
void TstStrips::effectTexts()
{
    QCOMPARE(EffectItem::presetText(21), QString("用户 - 1"));
    QCOMPARE(EffectItem::presetText(40), QString("用户 - 20"));
    QCOMPARE(EffectItem::presetText(43), QString("用户 - 23"));
    QCOMPARE(EffectItem::presetText(41), QString("PARTY HOUSE1"));
    QCOMPARE(EffectItem::presetText(20), QString("会议"));
    QCOMPARE(EffectItem::presetText(0), QString());

    FxParamData &fx = AllData::AllChData[FX1].FxParam;
    fx.Preset = 7;
    fx.Mode[0] = 1;
    fx.Mode[2] = 3;
    fx.Mode[3] = 9;
    fx.Mode[4] = 12; // outside its list
    Page &page = livePage();
    const auto text = [&](const char *name) { return page.in<QLabel>(FX1, name)->text(); };
    QCOMPARE(text("label_name"), AllData::chTypeName(CH_FX) + "1");
    QCOMPARE(page.in<QToolButton>(FX1, "toolButton_mode")->text(), QString("厅堂 2"));
    QCOMPARE(text("label_T1"), QString("哇哇声"));
    QCOMPARE(text("label_Param1"), QString("哇音灵敏度2"));
    QCOMPARE(text("label_T2"), QString("失真效果"));
    QCOMPARE(text("label_Param2"), QString("失真效果"));
    QCOMPARE(text("label_Param3"), QString("Octaver"));
    QCOMPARE(text("label_Param4"), QString("双延时+混响"));
    QCOMPARE(text("label_Param5"), QString());

    // A mode change from the editor refreshes the reverb and modulation texts.
    fx.Mode[3] = 0;
    fx.Mode[4] = 1;
    MessageCtl m;
    m.type = MT_FX_MODE;
    m.chType = CH_FX;
    m.chIndex = 0;
    page.home.onMessageHandle(m);
    QCOMPARE(text("label_Param4"), QString("小厅堂"));
    QCOMPARE(text("label_Param5"), QString("镶边效果"));

    // The unit's effect data changes every section, the wah and pitch modes too.
    fx.Preset = 22;
    fx.Mode[0] = 3;
    fx.Mode[2] = 4;
    fx.Mode[3] = 11;
    fx.ModeFx[0] = 127;
    m.type = MT_FX;
    page.home.onMessageHandle(m);
    QCOMPARE(page.in<QToolButton>(FX1, "toolButton_mode")->text(), QString("用户 - 2"));
    QCOMPARE(text("label_Param1"), QString("低频振荡器2"));
    QCOMPARE(text("label_Param3"), QString("反馈抑制器"));
    QCOMPARE(text("label_Param4"), QString("短延时"));
    QCOMPARE(page.in<QToolButton>(FX1, "toolButton_FxMode_SW_5")->text(), QString("开"));
    QCOMPARE(page.spy.count(), 0);

    page.home.onFxText(25, FX1 + 1);
    QCOMPARE(page.in<QToolButton>(FX1 + 1, "toolButton_mode")->text(), QString("用户 - 5"));
    page.home.onFxText(25, A1);
    QCOMPARE(page.in<QToolButton>(FX1, "toolButton_mode")->text(), QString("用户 - 2"));
}

// The looks that the strips' sheet draws by a widget's property: a switch look inside a
// button and on its left edge (the DCA member panel's white border where the look gives
// none), and a send bar's pre and post colours (the panel's orange without either).
void TstStrips::looksDrawn_data()
{
    QTest::addColumn<int>("flat");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QColor>("inside");
    QTest::addColumn<QColor>("edge");
    const QColor panel(60, 60, 60), green(41, 83, 41), white(255, 255, 255);
    const auto row = [&](const char *tag, int flat, const char *name, Look l, QColor in,
                         QColor edge) {
        QTest::newRow(tag) << flat << name << "look" << QVariant(look(l)) << in << edge;
    };
    row("mute", CH3, "toolButton_mute", Look::Mute, QColor(160, 51, 51), QColor(50, 50, 50));
    row("phase", CH3, "toolButton_phaser", Look::Phase, QColor(160, 160, 50), QColor(50, 50, 50));
    row("on", CH3, "toolButton_48V", Look::On, green, QColor(50, 50, 50));
    row("off", CH3, "toolButton_48V", Look::Off, panel, QColor(40, 40, 40));
    row("route on", CH3, "toolButton_ToL", Look::RouteOn, green, green);
    row("route off", CH3, "toolButton_ToL", Look::RouteOff, panel, panel);
    row("member on", DCA1, "toolButton_CH1", Look::RouteOn, green, white);
    row("member off", DCA1, "toolButton_CH1", Look::Off, panel, QColor(40, 40, 40));
    row("member route off", DCA1, "toolButton_CH1", Look::RouteOff, panel, white);
    const QColor orange(197, 115, 33);
    QTest::newRow("pre") << CH3 << "progressBar_A1"
                         << "pre" << QVariant(true) << QColor(229, 74, 74) << QColor(74, 75, 67);
    QTest::newRow("post") << CH3 << "progressBar_A1"
                          << "pre" << QVariant(false) << QColor(125, 248, 123)
                          << QColor(74, 75, 67);
    QTest::newRow("fx send") << CH3 << "progressBar_F1"
                             << "pre" << QVariant() << orange << QColor(74, 75, 67);
}

void TstStrips::looksDrawn()
{
    QFETCH(int, flat);
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QColor, inside);
    QFETCH(QColor, edge);
    Page &page = livePage();
    QWidget *w = page.in(flat, name.toLatin1().constData());
    if (auto *bar = qobject_cast<QProgressBar *>(w))
        bar->setValue(bar->maximum());
    if (value.isValid())
        StripLook::setState(w, property.toLatin1().constData(), value);
    const QImage strip = page.strip(flat)->grab().toImage();
    const QPoint middle = w->mapTo(page.strip(flat), QPoint(0, w->height() / 2));
    QCOMPARE(strip.pixelColor(middle + QPoint(3, 0)), inside);
    QCOMPARE(strip.pixelColor(middle), edge);
}

// The name labels of the effect and DCA strips have a valid transparent background: the
// strip's panel shows through.
void TstStrips::nameLabelsTransparent()
{
    Page &page = livePage();
    for (int flat : {FX1, DCA1}) {
        QLabel *name = page.in<QLabel>(flat, "label_name");
        const QImage strip = page.strip(flat)->grab().toImage();
        const QPoint corner = name->mapTo(page.strip(flat), QPoint(2, 2));
        QCOMPARE(strip.pixelColor(corner), QColor(60, 60, 60));
    }
}

// Send bars follow the send editor's messages: level, pre/post colour, the OTG bar only for
// an OTG destination, the effect return's main bar for its main send.
void TstStrips::sendBars()
{
    ChData &r = AllData::AllChData[CH3];
    r.AuxSend[2] = 77;
    r.AuxSendPre[2] = 127;
    r.FxSend[1] = 33;
    r.OtgSend = 99;
    Page &page = livePage();
    const auto bar = [&](int flat, const char *name) { return page.in<QProgressBar>(flat, name); };
    QCOMPARE(bar(CH3, "progressBar_A3")->value(), 77);
    QCOMPARE(bar(CH3, "progressBar_F2")->value(), 33);
    QCOMPARE(bar(CH3, "progressBar_OTG")->value(), 99);

    MessageCtl m;
    m.chType = CH_INPUT;
    m.chIndex = 2;
    r.OtgSend = 11;
    m.type = MT_SEND;
    m.dstType = CH_AUX;
    page.home.onMessageHandle(m);
    QCOMPARE(bar(CH3, "progressBar_OTG")->value(), 99);
    m.dstType = CH_OTG;
    page.home.onMessageHandle(m);
    QCOMPARE(bar(CH3, "progressBar_OTG")->value(), 11);

    const QVariant a2 = bar(CH3, "progressBar_A2")->property("pre");
    r.AuxSendPre[2] = 0;
    m.type = MT_SEND_PRE_SET;
    m.dstType = CH_AUX;
    m.dstIndex = 2;
    page.home.onMessageHandle(m);
    QCOMPARE(bar(CH3, "progressBar_A3")->property("pre"), QVariant(false));
    QCOMPARE(bar(CH3, "progressBar_A2")->property("pre"), a2);

    r.FxSend[1] = 200;
    r.FxSend[0] = 1;
    m.type = MT_SEND_38;
    m.dstIndex = 1;
    page.home.onMessageHandle(m);
    QCOMPARE(bar(CH3, "progressBar_F2")->value(), 200);
    QVERIFY(bar(CH3, "progressBar_F1")->value() != 1);
    QVERIFY(!bar(CH3, "progressBar_F2")->property("pre").isValid()); // keeps the panel's orange

    // A destination index past the arrays is ignored.
    m.type = MT_SEND_37;
    m.dstIndex = 200;
    page.home.onMessageHandle(m);

    // The effect return's bar to the main bus shows its main send level.
    AllData::AllChData[FX1].ToL = 123;
    m.chType = CH_FX;
    m.chIndex = 0;
    m.type = MT_SEND_LR;
    page.home.onMessageHandle(m);
    QCOMPARE(bar(FX1, "progressBar_ToMain")->value(), 123);

    // A level past the bar's scale (any byte can come from the unit) shows as full scale,
    // not as the level before it.
    r.AuxSend[2] = 253;
    m.chType = CH_INPUT;
    m.chIndex = 2;
    m.type = MT_SEND_37;
    m.dstIndex = 2;
    page.home.onMessageHandle(m);
    QCOMPARE(bar(CH3, "progressBar_A3")->value(), 250);
    r.OtgSend = 255;
    page.home.refreshAll();
    QCOMPARE(bar(CH3, "progressBar_OTG")->value(), 250);
}

// Messages for another index, types a strip does not list, and link or copy messages for the
// digital and effect strips change nothing.
void TstStrips::messagesForOthersIgnored()
{
    Page &page = livePage();
    AllData::AllChData[CH3].Mute = 127;
    AllData::AllChData[DIG1].Mute = 127;
    AllData::AllChData[DIG1].Vol = 7;
    MessageCtl m;
    m.type = MT_MUTE;
    m.chType = CH_INPUT;
    m.chIndex = 3;
    page.home.onMessageHandle(m);
    QCOMPARE(shown(page.in<QToolButton>(CH3, "toolButton_mute")), look(Look::Off));
    m.chType = CH_DIGITAL;
    m.chIndex = 0;
    for (qint16 type : {MT_LINK, MT_COPY, MT_GAIN, MT_PHANTOM}) {
        m.type = type;
        page.home.onMessageHandle(m);
    }
    QCOMPARE(shown(page.in<QToolButton>(DIG1, "toolButton_mute")), look(Look::Off));
    QCOMPARE(page.in<CS_Slider>(DIG1, "horizontalSlider_Vol")->value(), 100);
    // A copy onto A3 reloads that strip only.
    AllData::AllChData[A1 + 2].Vol = 9;
    AllData::AllChData[A1 + 3].Vol = 9;
    m.type = MT_COPY;
    m.chType = CH_AUX;
    m.chIndex = 2;
    page.home.onMessageHandle(m);
    QCOMPARE(page.in<CS_Slider>(A1 + 2, "horizontalSlider_Vol")->value(), 9);
    QCOMPARE(page.in<CS_Slider>(A1 + 3, "horizontalSlider_Vol")->value(), 100);
    QCOMPARE(page.spy.count(), 0);
}

// A strip that holds no channel writes nothing and sends nothing.
void TstStrips::unboundStripWritesNothing()
{
    const QByteArray before(reinterpret_cast<const char *>(AllData::AllChData),
                            sizeof(AllData::AllChData));
    for (QWidget *w :
         std::initializer_list<QWidget *>{new InputItem, new DigitalItem, new OutputItem,
                                          new MainputItem, new EffectItem, new DcaItem}) {
        w->show();
        auto *s = static_cast<ChannelStrip *>(w);
        QSignalSpy spy(s, &ChannelStrip::sigDataChange);
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (b->isVisible())
                click(b);
        for (CS_Slider *f : w->findChildren<CS_Slider *>())
            userMove(f, 3);
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(spy.count(), 0);
        delete w;
    }
    QCOMPARE(
        QByteArray(reinterpret_cast<const char *>(AllData::AllChData), sizeof(AllData::AllChData)),
        before);
}

// A release 5 px right and down of the press on the send panel is a click; 6 px right or
// 5 px left is none, and that release is swallowed.
void TstStrips::panelClickTolerance()
{
    Page &page = livePage();
    QWidget *panel = page.in(CH3, "widget_send");
    QSignalSpy send(&page.home, &HomeWindow::sigSendWind);
    const QPoint at = panel->mapToGlobal(QPoint(30, 30));
    struct Case
    {
        QPoint offset;
        bool click;
    };
    for (const Case &c : {Case{{5, 5}, true}, Case{{6, 0}, false}, Case{{-5, 0}, false},
                          Case{{-4, -4}, true}, Case{{0, 6}, false}}) {
        send.clear();
        QCursor::setPos(at);
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(30, 30));
        QCursor::setPos(at + c.offset);
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(30, 30) + c.offset, at + c.offset,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QObject *strip = page.strip(CH3);
        const bool swallowed = strip->eventFilter(panel, &release);
        QTest::mouseRelease(&page.home, Qt::LeftButton); // ends the press for the application
        QCOMPARE(send.count(), c.click ? 1 : 0);
        QCOMPARE(swallowed, !c.click);
        if (c.click) {
            const MessageCtl m = send.at(0).at(0).value<MessageCtl>();
            QCOMPARE(int(m.chType), int(CH_INPUT));
            QCOMPARE(int(m.chIndex), 2);
        }
    }
    QCOMPARE(page.spy.count(), 0);
}

// Gain, feedback and pan labels, and the dynamic bass button on CH1..CH8 only.
void TstStrips::inputTexts()
{
    QCOMPARE(InputItem::gainText(3), QString("增益:0.00dB"));
    QCOMPARE(InputItem::gainText(4), QString("增益:+1.00dB"));
    QCOMPARE(InputItem::gainText(0), QString("增益:-3.00dB"));
    QCOMPARE(InputItem::gainText(63), QString("增益:+44.30dB"));
    QCOMPARE(InputItem::gainText(64), QString("增益:--dB"));
    QCOMPARE(InputItem::gainText(255), QString("增益:--dB"));
    AllData::AllChData[7].BassOn = 127;
    AllData::AllChData[7].Gain = 200; // from the unit, outside the table
    AllData::AllChData[8].BassOn = 127;
    AllData::AllChData[CH3].MF = 5;
    Page &page = livePage();
    QVERIFY(page.in(7, "toolButton_bass")->isVisible());
    QCOMPARE(shown(page.in<QToolButton>(7, "toolButton_bass")), look(Look::On));
    QVERIFY(!page.in(8, "toolButton_bass")->isVisible());
    QCOMPARE(page.in<QLabel>(7, "label_GAIN")->text(), QString("增益:--dB"));
    QCOMPARE(page.in<QLabel>(CH3, "label_MF")->text(), QString("反馈:FB5"));
    QCOMPARE(page.in<QLabel>(0, "label_MF")->text(), QString("反馈:OFF"));
    QCOMPARE(page.in<QLabel>(CH3, "label_name")->text(), QString("通道3"));
    QCOMPARE(page.in<QLabel>(DIG1, "label_name")->text(), QString("声卡"));
    QCOMPARE(page.in<QLabel>(DIG1 + 1, "label_name")->text(), QString("蓝牙"));
    QCOMPARE(page.in<QLabel>(A1 + 5, "label_name")->text(), QString("辅助输出6"));
    QCOMPARE(page.in<QLabel>(MAIN, "label_name")->text(), QString("主输出"));
    QCOMPARE(page.in<QLabel>(DCA1 + 3, "label_name")->text(), QString("DCA4"));
    QVERIFY(!page.in(A1, "frame_LR")->isVisible());
    QVERIFY(!page.in(A1, "toolButton_bass")->isVisible());
    QVERIFY(!page.in(MAIN, "toolButton_bass")->isVisible());
}

// The DCA strip: every change of its fader counts, the mute and the clear act on the group.
void TstStrips::dcaStrip()
{
    AllData::DCA[0].Vol = 120;
    Page &page = livePage();
    DcaItem *dca = page.strip<DcaItem>(DCA1);
    CS_Slider *fader = page.in<CS_Slider>(DCA1, "horizontalSlider_Vol");
    QCOMPARE(fader->value(), 120);

    // Binding moves the fader once; binding again at the same level sends nothing.
    AllData::DCA[0].Vol = 140;
    dca->setDcaData(CH_DCA, 0, AllData::DCA[0]);
    expectMessage(page.only(), MT_VOL, CH_DCA, 0, -1);
    page.spy.clear();
    dca->setDcaData(CH_DCA, 0, AllData::DCA[0]);
    QCOMPARE(page.spy.count(), 0);

    drag(fader, 30);
    QVERIFY(page.spy.count() >= 1);
    QCOMPARE(int(AllData::DCA[0].Vol), fader->value());
    QVERIFY(fader->value() > 140);

    page.spy.clear();
    click(page.in<QToolButton>(DCA1, "toolButton_mute"));
    QCOMPARE(int(AllData::DCA[0].Mute), 127);
    expectMessage(page.only(), MT_MUTE, CH_DCA, 0, -1);
    QCOMPARE(shown(page.in<QToolButton>(DCA1, "toolButton_mute")), look(Look::Mute));

    page.spy.clear();
    click(dca->memberButton(21));
    QCOMPARE(int(AllData::DCA[0].Group[21]), 127);
    expectMessage(page.only(), MT_DCA_ASSIGN, CH_DCA, 0, -1, CH_AUX, 1);
    QCOMPARE(shown(dca->memberButton(21)), look(Look::RouteOn));
    QVERIFY(!page.home.dcaStrip(1)->memberButton(21)->isEnabled());
    QVERIFY(!dca->memberButton(27));
    QVERIFY(!dca->memberButton(-1));

    page.spy.clear();
    for (int f : {0, 16, 18, 26})
        AllData::DCA[0].Group[f] = 127;
    click(page.in<QToolButton>(DCA1, "toolButton_delete"));
    for (quint8 g : AllData::DCA[0].Group)
        QCOMPARE(int(g), 0);
    expectMessage(page.only(), MT_CHANNEL_RESET, CH_DCA, 0, -1);
    QVERIFY(page.home.dcaStrip(1)->memberButton(21)->isEnabled());

    // The field: -∞ once the focus leaves at level 0, the bare number on a press.
    AllData::DCA[0].Vol = 0;
    QLineEdit *e = page.in<QLineEdit>(DCA1, "lineEdit_Vol");
    e->setFocus();
    e->clearFocus();
    QCOMPARE(e->text(), QString("-∞"));
    QTest::mouseClick(e, Qt::LeftButton);
    QCOMPARE(e->text(), QString("-120.0"));
}

// The longest delay texts, 100 ms, fit their fields whole: a line edit scrolls a text that is
// too wide and cuts off its first character. The field's border and margins take 3 px a side.
void TstStrips::longestDelayTextsFit()
{
    for (ChData &r : AllData::AllChData)
        r.Delay = r.DelayR = 4800;
    Page &page = livePage();
    QList<QLineEdit *> fields;
    for (int f = A1; f < MAIN; ++f)
        fields << page.in<QLineEdit>(f, "lineEdit_Delay");
    fields << page.in<QLineEdit>(MAIN, "lineEdit_DelayL")
           << page.in<QLineEdit>(MAIN, "lineEdit_DelayR");
    for (QLineEdit *e : fields) {
        QVERIFY(e->text().contains("100.00ms"));
        QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) <= e->width() - 6,
                 qPrintable(QString("%1 %2: %3 px of %4, %5 pt")
                                .arg(e->objectName(), e->text())
                                .arg(e->fontMetrics().horizontalAdvance(e->text()))
                                .arg(e->width())
                                .arg(e->font().pointSizeF())));
    }
}

QTEST_MAIN(TstStrips)
#include "tst_strips.moc"
