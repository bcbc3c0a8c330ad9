// The mixer page: the relays of all 31 strips, what a full state shows, routing of applied
// changes, the meters, channel selection and blink, stereo links and DCA memberships.
#include "SHOW/dcaitem.h"
#include "SHOW/effectitem.h"
#include "homefixture.h"
#include "stripcheck.h"
#include "testmessage.h"
#include "tests/views/variedstate.h"

#include <QFrame>
#include <QLoggingCategory>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <array>
#include <cstring>

using namespace homefixture;

namespace {

constexpr int CH3 = 2, CH4 = 3, A1 = 20, MAIN = 26;

// The ten relayed signals, by name, strip side and page side.
struct Relay
{
    const char *name;
    void (ChannelStrip::*strip)(MessageCtl);
    void (HomeWindow::*home)(MessageCtl);
};
const Relay kSignals[] = {
    {"sigSendWind", &ChannelStrip::sigSendWind, &HomeWindow::sigSendWind},
    {"sigGateWind", &ChannelStrip::sigGateWind, &HomeWindow::sigGateWind},
    {"sigCompWind", &ChannelStrip::sigCompWind, &HomeWindow::sigCompWind},
    {"sigPeqWind", &ChannelStrip::sigPeqWind, &HomeWindow::sigPeqWind},
    {"sigFxParamWind", &ChannelStrip::sigFxParamWind, &HomeWindow::sigFxParamWind},
    {"sigDynamicBassWind", &ChannelStrip::sigDynamicBassWind, &HomeWindow::sigDynamicBassWind},
    {"sigCopyWind", &ChannelStrip::sigCopyWind, &HomeWindow::sigCopyWind},
    {"sigDataChange", &ChannelStrip::sigDataChange, &HomeWindow::sigDataChange},
    {"sigLHPassWind", &ChannelStrip::sigLHPassWind, &HomeWindow::sigLHPassWind},
    {"sigCopyOutWind", &ChannelStrip::sigCopyOutWind, &HomeWindow::sigCopyOutWind},
};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// Spies on every signal of the page.
struct PageSpies
{
    explicit PageSpies(HomeWindow &home)
    {
        for (int i = 0; i < kSignalCount; ++i)
            spies[i] = new QSignalSpy(&home, kSignals[i].home);
    }
    ~PageSpies() { qDeleteAll(spies); }
    int total() const
    {
        int n = 0;
        for (QSignalSpy *s : spies)
            n += s->count();
        return n;
    }
    void clear()
    {
        for (QSignalSpy *s : spies)
            s->clear();
    }
    int index(const char *name) const
    {
        for (int i = 0; i < kSignalCount; ++i)
            if (qstrcmp(kSignals[i].name, name) == 0)
                return i;
        qFatal("no signal %s", name);
    }
    std::array<QSignalSpy *, kSignalCount> spies{};
};

QByteArray modelBytes()
{
    QByteArray b(reinterpret_cast<const char *>(AllData::AllChData), sizeof(AllData::AllChData));
    b.append(reinterpret_cast<const char *>(AllData::DCA), sizeof(AllData::DCA));
    b.append(reinterpret_cast<const char *>(AllData::Link), sizeof(AllData::Link));
    b.append(reinterpret_cast<const char *>(AllData::MaxVol), sizeof(AllData::MaxVol));
    return b;
}

void linkPair(int n)
{
    AllData::Link[n] = n ^ 1;
    AllData::Link[n ^ 1] = n;
}

} // namespace

class TstHomeWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { pages.start(); }
    void cleanupTestCase() { pages.stop(); }
    void init() { resetModel(); }
    void relayTable();
    void requestButtons();
    void beforeAndAfterRefresh();
    void fullStateShown();
    void routing();
    void maxVolChange();
    void meterSelection();
    void blinkTicks();
    void meterClickTolerance();
    void linkAnswerNo();
    void linkAndUnlink();
    void linkIgnoresStrayLinkValues();
    void dcaLinkedPartner();
    void dcaStrayLinkValue();
    void dcaMemberInTwoGroups();
    void scrollBarsTakeTheirStyle();
    void linkButtonTextsFit();

private:
    Page &livePage() { return pages.live(); }
    SharedPage pages;
};

// Each strip signal reaches the page as the page signal of the same name, exactly for the
// strips of the relay table: 193 relays. The message arrives unchanged.
void TstHomeWindow::relayTable()
{
    Page page(false);
    PageSpies spies(page.home);
    // Flat channels whose strip has each signal relayed.
    QVector<int> inputs, withRecord, all;
    for (int f = 0; f < 16; ++f)
        inputs << f;
    for (int f = 0; f < 27; ++f)
        withRecord << f;
    for (int f = 0; f < 31; ++f)
        all << f;
    const QVector<int> aux{20, 21, 22, 23, 24, 25};
    const QHash<QString, QVector<int>> relayed{
        {"sigSendWind", inputs + QVector<int>{16, 17, 18, 19}},
        {"sigGateWind", inputs},
        {"sigCompWind", inputs + QVector<int>{16, 17} + aux + QVector<int>{26}},
        {"sigPeqWind", withRecord},
        {"sigLHPassWind", withRecord},
        {"sigFxParamWind", {18, 19}},
        {"sigDynamicBassWind", inputs + aux + QVector<int>{26}},
        {"sigCopyWind", inputs},
        {"sigCopyOutWind", aux},
        {"sigDataChange", all},
    };
    int relays = 0;
    for (int f = 0; f < 31; ++f) {
        ChannelStrip *s = page.home.strip(f);
        for (int i = 0; i < kSignalCount; ++i) {
            spies.clear();
            MessageCtl m = message(MT_DELAY, f, 40 + f, 1000 + i);
            m.dstType = 7;
            m.dstIndex = 9;
            const Relay &relay = kSignals[i];
            emit(s->*relay.strip)(m);
            const bool expected = relayed.value(kSignals[i].name).contains(f);
            QVERIFY2(spies.total() == (expected ? 1 : 0),
                     qPrintable(QString("%1 of strip %2").arg(kSignals[i].name).arg(f)));
            if (!expected)
                continue;
            ++relays;
            QCOMPARE(spies.spies[i]->count(), 1);
            const MessageCtl got = spies.spies[i]->at(0).at(0).value<MessageCtl>();
            QCOMPARE(int(got.type), int(MT_DELAY));
            QCOMPARE(int(got.chType), f);
            QCOMPARE(int(got.chIndex), 40 + f);
            QCOMPARE(int(got.value), 1000 + i);
            QCOMPARE(int(got.dstType), 7);
            QCOMPARE(int(got.dstIndex), 9);
        }
    }
    QCOMPARE(relays, 193);
    QCOMPARE(page.home.strip(31), nullptr);
}

// Every editor button and panel of every strip: a click gives exactly one page signal with
// the strip's channel (and the effect section); the DCA strips ask for no editor.
void TstHomeWindow::requestButtons()
{
    Page &page = livePage();
    PageSpies spies(page.home);
    struct Button
    {
        const char *widget;
        const char *signal;
        int value;
    };
    const QHash<int, QVector<Button>> byKind{
        {CH_INPUT,
         {{"toolButton_gate", "sigGateWind", 0},
          {"toolButton_comp", "sigCompWind", 0},
          {"toolButton_peq", "sigPeqWind", 0},
          {"toolButton_LHM", "sigLHPassWind", 0},
          {"toolButton_bass", "sigDynamicBassWind", 0},
          {"toolButton_Copy", "sigCopyWind", 0},
          {"widget_send", "sigSendWind", 0}}},
        {CH_DIGITAL,
         {{"toolButton_comp", "sigCompWind", 0},
          {"toolButton_peq", "sigPeqWind", 0},
          {"toolButton_LHM", "sigLHPassWind", 0},
          {"widget_send", "sigSendWind", 0}}},
        {CH_FX,
         {{"toolButton_peq", "sigPeqWind", 0},
          {"toolButton_LHM", "sigLHPassWind", 0},
          {"toolButton_mode", "sigFxParamWind", -1},
          {"frame_WAH", "sigFxParamWind", 0},
          {"frame_DIS", "sigFxParamWind", 1},
          {"frame_PIT", "sigFxParamWind", 2},
          {"frame_REV", "sigFxParamWind", 3},
          {"frame_MOD", "sigFxParamWind", 4},
          {"widget_send", "sigSendWind", 0}}},
        {CH_AUX,
         {{"toolButton_comp", "sigCompWind", 0},
          {"toolButton_peq", "sigPeqWind", 0},
          {"toolButton_LHM", "sigLHPassWind", 0},
          {"toolButton_copy", "sigCopyOutWind", 0}}},
        {CH_MAIN,
         {{"toolButton_comp", "sigCompWind", 0},
          {"toolButton_peq", "sigPeqWind", 0},
          {"toolButton_LHM", "sigLHPassWind", 0}}},
    };
    int clicks = 0;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        ChannelStrip *s = page.home.strip(f);
        for (const Button &b : byKind.value(s->channelType())) {
            QWidget *target = child(s, b.widget);
            if (!target->isVisible()) {
                QVERIFY(qstrcmp(b.widget, "toolButton_bass") == 0 && f >= 8);
                continue;
            }
            spies.clear();
            click(target);
            ++clicks;
            QVERIFY2(spies.total() == 1, qPrintable(QString("%1 of %2").arg(b.widget).arg(f)));
            QSignalSpy *spy = spies.spies[spies.index(b.signal)];
            QCOMPARE(spy->count(), 1);
            const MessageCtl m = spy->at(0).at(0).value<MessageCtl>();
            QCOMPARE(int(m.chType), int(s->channelType()));
            QCOMPARE(int(m.chIndex), int(s->channelIndex()));
            QCOMPARE(int(m.value), b.value);
        }
    }
    QCOMPARE(clicks, 16 * 6 + 8 + 2 * 4 + 2 * 9 + 6 * 4 + 3);
    // The DCA strips' buttons change the group and ask for nothing else.
    for (int g = 0; g < AllData::DcaCount; ++g) {
        spies.clear();
        for (QToolButton *b : page.home.dcaStrip(g)->findChildren<QToolButton *>())
            if (b->isEnabled())
                click(b);
        QCOMPARE(spies.total(), spies.spies[spies.index("sigDataChange")]->count());
    }
}

// The form's link texts until the first refresh; then labels, ranges and pair texts.
void TstHomeWindow::beforeAndAfterRefresh()
{
    HomeWindow fresh;
    QCOMPARE(child<QToolButton>(&fresh, "toolButton_Link1")->text(), QString("LINK CH2"));
    QCOMPARE(child<QToolButton>(&fresh, "toolButton_Link2")->text(), QString("LINK CH1"));
    QCOMPARE(child<QToolButton>(&fresh, "toolButton_Link16")->text(), QString("LINK CH15"));
    QCOMPARE(fresh.strip(0)->channelType(), quint8(0));
    fresh.refreshAll();
    QCOMPARE(child<QToolButton>(&fresh, "toolButton_Link3")->text(), QString("通道3<联调>通道4"));
    QCOMPARE(child<QToolButton>(&fresh, "toolButton_Link4")->text(), QString("通道3<联调>通道4"));
    QCOMPARE(child<QToolButton>(&fresh, "toolButton_Link16")->text(),
             QString("通道15<联调>通道16"));
    const QStringList labels{"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
                             "10", "11", "12", "13", "14", "15", "16", "C1", "B1",
                             "1",  "2",  "A1", "A2", "A3", "A4", "A5", "A6", "M"};
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        LevelMeter *m = fresh.monoMeter(f) ? static_cast<LevelMeter *>(fresh.monoMeter(f))
                                           : fresh.stereoMeter(f);
        QVERIFY(m);
        QVERIFY(!(fresh.monoMeter(f) && fresh.stereoMeter(f)));
        QCOMPARE(m->labelText(), labels[f]);
        QCOMPARE(m->minLevel(), 0.0);
        QCOMPARE(m->maxLevel(), 11.0);
        // Each strip shows the record of its own flat channel.
        QCOMPARE(joinChannel(fresh.strip(f)->channelType(), fresh.strip(f)->channelIndex()), f);
    }
    QCOMPARE(fresh.stereoMeter(16)->objectName(), QString("widget_LEV_DIG_1"));
    QCOMPARE(fresh.monoMeter(22)->objectName(), QString("widget_OUT_3"));
    QVERIFY(!fresh.monoMeter(27) && !fresh.stereoMeter(-1) && !fresh.linkFrame(8));
}

// A unit state, read as a full state and a meter block, shows on every strip; the effect
// block refreshes all five section texts.
void TstHomeWindow::fullStateShown()
{
    const DeviceState unit = variedState();
    loadState(unit);
    QVERIFY(AllData::parseMeterBlock(AllData::meterBlock(unit)));
    Page &page = livePage();
    page.home.updateMeters();
    for (int f = 0; f < AllData::ChannelCount; ++f)
        QCOMPARE(int(AllData::AllChData[f].Vol), int(unit.AllChData[f].Vol));
    stripcheck::page(page.home);
    QCOMPARE(child<QToolButton>(page.home.strip(18), "toolButton_mode")->text(), QString("厅堂 1"));
    QCOMPARE(child<QToolButton>(page.home.strip(19), "toolButton_mode")->text(),
             QString("用户 - 3"));
    QCOMPARE(child<QLabel>(page.home.strip(18), "label_Param4")->text(), QString("双延时+混响"));
    QCOMPARE(child<QLabel>(page.home.strip(19), "label_Param5")->text(), QString("颤音效果"));
    QVERIFY(stripcheck::linkedLook(page.home.linkFrame(1)));
    QVERIFY(!stripcheck::linkedLook(page.home.linkFrame(0)));
    QCOMPARE(page.spy.count(), 0);

    // The effect block of FX2 carries the modes that the full state does not.
    FxParamData &fx = AllData::AllChData[19].FxParam;
    fx = unit.AllChData[19].FxParam;
    fx.Mode[0] = 2;
    fx.Mode[2] = 0;
    page.home.onMessageHandle(message(MT_FX, CH_FX, 1));
    const auto text = [&](const char *name) {
        return child<QLabel>(page.home.strip(19), name)->text();
    };
    QCOMPARE(text("label_Param1"), QString("低频振荡器1"));
    QCOMPARE(text("label_Param3"), QString("Light Detune"));
    QCOMPARE(text("label_Param4"), QString("板式混响"));
    QCOMPARE(text("label_Param5"), QString("颤音效果"));
    stripcheck::page(page.home);
}

// Applied changes reach the strip of their channel, and only that one.
void TstHomeWindow::routing()
{
    Page &page = livePage();
    const QByteArray before = modelBytes();
    // DCA memberships show in every group after an assignment, whatever its index.
    AllData::DCA[1].Group[5] = 127;
    page.home.onMessageHandle(message(MT_DCA_ASSIGN, CH_DCA, 7));
    QVERIFY(!page.home.dcaStrip(0)->memberButton(5)->isEnabled());
    AllData::DCA[1].Group[5] = 0;
    page.home.onMessageHandle(message(MT_CHANNEL_RESET, CH_DCA, 1));
    QVERIFY(page.home.dcaStrip(0)->memberButton(5)->isEnabled());
    // Indexes and kinds without a strip.
    AllData::AllChData[MAIN].Mute = 127;
    for (const MessageCtl &m :
         {message(MT_MUTE, CH_INPUT, 16), message(MT_MUTE, 0, 0), message(MT_MUTE, 3, 0),
          message(MT_MUTE, CH_OTG, 0), message(MT_MUTE, 200, 0), message(MT_MUTE, CH_MAIN, 3),
          message(MT_MUTE, CH_DCA, 9)})
        page.home.onMessageHandle(m);
    stripcheck::channelStrip(page.home, 0);
    QCOMPARE(stripcheck::shown(child<QToolButton>(page.home.strip(MAIN), "toolButton_mute")),
             StripLook::name(StripLook::Look::Off));
    page.home.onMessageHandle(message(MT_MUTE, CH_MAIN, 0));
    QCOMPARE(stripcheck::shown(child<QToolButton>(page.home.strip(MAIN), "toolButton_mute")),
             StripLook::name(StripLook::Look::Mute));
    AllData::AllChData[MAIN].Mute = 0;
    QCOMPARE(modelBytes(), before);
    QCOMPARE(page.spy.count(), 0);
}

// A lowered output limit pulls the level down on the aux and main strips only.
void TstHomeWindow::maxVolChange()
{
    Page &page = livePage();
    AllData::MaxVol[22] = 100; // equal to the level
    AllData::AllChData[22].Vol = 100;
    child<CS_Slider>(page.home.strip(22), "horizontalSlider_Vol")->setValue(3);
    page.home.onMaxVolChange(22);
    QCOMPARE(child<CS_Slider>(page.home.strip(22), "horizontalSlider_Vol")->value(), 100);
    AllData::MaxVol[MAIN] = 60;
    page.home.onMaxVolChange(MAIN);
    QCOMPARE(int(AllData::AllChData[MAIN].Vol), 60);
    QCOMPARE(child<QLineEdit>(page.home.strip(MAIN), "lineEdit_vol")->text(), QString("-40.0dB"));
    AllData::MaxVol[A1] = 200; // above the level
    page.home.onMaxVolChange(A1);
    QCOMPARE(int(AllData::AllChData[A1].Vol), 100);
    // Channels without a limit, and numbers outside the records, change nothing.
    const QByteArray before = modelBytes();
    AllData::MaxVol[5] = 0;
    const QByteArray withLimit = modelBytes();
    for (int f : {5, 19, 27, 40, -1, 1000})
        page.home.onMaxVolChange(f);
    QCOMPARE(modelBytes(), withLimit);
    AllData::MaxVol[5] = 250;
    QCOMPARE(modelBytes(), before);
    QCOMPARE(page.spy.count(), 0);
}

// A click on an overview meter scrolls its strip into view and starts the blink of its
// frame; the main strip needs no scrolling.
void TstHomeWindow::meterSelection()
{
    Page page(false);
    page.home.resize(1000, 700);
    QApplication::processEvents();
    QScrollBar *in = child<QScrollArea>(&page.home, "scrollArea_in")->horizontalScrollBar();
    QScrollBar *out = child<QScrollArea>(&page.home, "scrollArea_out")->horizontalScrollBar();
    QVERIFY(in->maximum() >= 2505);
    const int inPos[] = {0,    0,    270,  270,  540,  540,  810,  810,  1080, 1080,
                         1350, 1350, 1620, 1620, 1890, 1890, 2181, 2275, 2370, 2505};
    const int outPos[] = {0, 94, 188, 282, 376, 470};
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        in->setValue(7);
        out->setValue(7);
        QWidget *meter = page.home.monoMeter(f) ? static_cast<QWidget *>(page.home.monoMeter(f))
                                                : page.home.stereoMeter(f);
        click(meter);
        QVERIFY(page.home.blinking());
        QCOMPARE(page.home.blinkTicks(), 0);
        if (f < 20) {
            QCOMPARE(in->value(), inPos[f]);
            QCOMPARE(out->value(), 7);
        } else if (f < 26) {
            QCOMPARE(out->value(), qMin(outPos[f - 20], out->maximum()));
            QCOMPARE(in->value(), 7);
        } else {
            QCOMPARE(in->value(), 7);
            QCOMPARE(out->value(), 7);
        }
        page.home.onTimerCH();
        QVERIFY(!page.home.highlightFrame(f)->styleSheet().isEmpty());
        QVERIFY(page.home.highlightFrame(f)->styleSheet().contains("85, 255, 255"));
    }
    QCOMPARE(page.spy.count(), 0);
}

// Four ticks: outlined, plain, outlined, plain for good; a new choice mid-blink clears the
// old frame at once.
void TstHomeWindow::blinkTicks()
{
    Page page(false);
    HomeWindow &home = page.home;
    home.selectChannel(CH_AUX, 2, 188);
    QWidget *aux3 = home.highlightFrame(22);
    QCOMPARE(aux3->objectName(), QString("widget_AUX3"));
    const QString outlined = "QWidget#widget_AUX3{ border:1px solid rgb(85, 255, 255);}";
    home.onTimerCH();
    QCOMPARE(aux3->styleSheet(), outlined);
    home.onTimerCH();
    QCOMPARE(aux3->styleSheet(), QString());
    home.onTimerCH();
    QCOMPARE(aux3->styleSheet(), outlined);
    QVERIFY(home.blinking());
    home.onTimerCH();
    QCOMPARE(aux3->styleSheet(), QString());
    QVERIFY(!home.blinking());
    QCOMPARE(home.blinkTicks(), 3);

    home.selectChannel(CH_MAIN, 0, -1);
    home.onTimerCH();
    QCOMPARE(home.highlightFrame(MAIN)->styleSheet(),
             QString("QWidget#widget_MAIN{ background-color: rgb(80, 80,80);border:1px solid "
                     "rgb(85, 255, 255);}"));
    home.selectChannel(CH_INPUT, 2, 270); // a second choice mid-blink
    QCOMPARE(home.highlightFrame(MAIN)->styleSheet(),
             QString("QWidget#widget_MAIN{background-color: rgb(80, 80,80);}"));
    QCOMPARE(home.blinkTicks(), 0);
    home.onTimerCH();
    QCOMPARE(home.highlightFrame(CH3)->styleSheet(),
             QString("QWidget#widget_CH3{ border:1px solid rgb(85, 255, 255);}"));
    for (int f = 0; f < AllData::ChannelCount; ++f)
        if (f != CH3)
            QVERIFY(!home.highlightFrame(f)->styleSheet().contains("85, 255, 255"));
}

// The tolerance box of the meters: 5 px right and down still selects, 6 px right or 5 px
// left does not, and that release is consumed. The meter never sees a press.
void TstHomeWindow::meterClickTolerance()
{
    Page page(false);
    HomeWindow &home = page.home;
    QWidget *meter = home.monoMeter(4);
    const QPoint local(10, 40);
    const QPoint at = meter->mapToGlobal(local);
    struct Case
    {
        QPoint offset;
        bool select;
    };
    for (const Case &c : {Case{{5, 5}, true}, Case{{6, 0}, false}, Case{{-5, 0}, false},
                          Case{{-4, -4}, true}, Case{{0, -5}, false}}) {
        home.selectChannel(CH_MAIN, 0, -1);
        home.onTimerCH();
        QCursor::setPos(at);
        QMouseEvent press(QEvent::MouseButtonPress, local, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QObject *filter = &home;
        QVERIFY(filter->eventFilter(meter, &press));
        QCursor::setPos(at + c.offset);
        QMouseEvent release(QEvent::MouseButtonRelease, local + c.offset, at + c.offset,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCOMPARE(filter->eventFilter(meter, &release), !c.select);
        home.onTimerCH();
        // A selection restarted the blink on CH5; otherwise the main blink goes on.
        QCOMPARE(home.highlightFrame(4)->styleSheet().isEmpty(), !c.select);
    }
}

// "No" to the link question changes nothing.
void TstHomeWindow::linkAnswerNo()
{
    Page &page = livePage();
    const QByteArray before = modelBytes();
    const bool linked = stripcheck::linkedLook(page.home.linkFrame(1));
    MessageBoxAnswerer no(QMessageBox::No);
    click(child(&page.home, "toolButton_Link3"));
    QCOMPARE(no.seen().size(), 1);
    QCOMPARE(no.seen().value(0).text, QString("正在操作Linked？"));
    QCOMPARE(no.seen().value(0).title, QString());
    QCOMPARE(modelBytes(), before);
    QCOMPARE(stripcheck::linkedLook(page.home.linkFrame(1)), linked);
    QCOMPARE(page.spy.count(), 0);
}

// Linking from CH3 gives CH4 the settings of CH3 but CH4 keeps its delay, sends, pre/post
// flags, main assignment and pan; the link table, then CH4's block go out. Unlinking sends the
// table only.
void TstHomeWindow::linkAndUnlink()
{
    loadState(variedState());
    for (int &l : AllData::Link)
        l = AllData::NotLinked;
    ChData &ch3 = AllData::AllChData[CH3];
    ChData &ch4 = AllData::AllChData[CH4];
    ch4.Delay = 321;
    ch3.EqGain[4] = 99;
    ch3.reserved61[0] = 7;
    const ChData oldCh4 = ch4;
    const ChData source = ch3;
    Page &page = livePage();
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(child(&page.home, "toolButton_Link3"));
        QCOMPARE(yes.seen().size(), 1);
    }
    QCOMPARE(AllData::Link[2], 3);
    QCOMPARE(AllData::Link[3], 2);
    ChData expected = source;
    expected.Delay = oldCh4.Delay;
    const size_t from = offsetof(ChData, FxSend), to = offsetof(ChData, Pan) + 1;
    std::memcpy(reinterpret_cast<char *>(&expected) + from,
                reinterpret_cast<const char *>(&oldCh4) + from, to - from);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&ch4), sizeof(ChData)),
             QByteArray(reinterpret_cast<const char *>(&expected), sizeof(ChData)));
    QCOMPARE(int(ch4.Pan), int(oldCh4.Pan));
    QCOMPARE(int(ch4.ToL), int(oldCh4.ToL));
    QCOMPARE(int(ch4.Vol), int(source.Vol));
    const QList<MessageCtl> sent = page.messages();
    // The link table, the channel block, and the dynamic bass the block does not carry:
    // switch and both parameters.
    const int types[][2] = {
        {MT_LINK, -1}, {MT_STATE, 51}, {MT_DYN_BASS, 1}, {MT_DYN_BASS, 2}, {MT_DYN_BASS, 3}};
    QCOMPARE(sent.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(int(sent[i].type), types[i][0]);
        QCOMPARE(int(sent[i].value), types[i][1]);
        QCOMPARE(int(sent[i].chType), int(CH_INPUT));
        QCOMPARE(int(sent[i].chIndex), 3);
    }
    QVERIFY(stripcheck::linkedLook(page.home.linkFrame(1)));
    stripcheck::channelStrip(page.home, CH4); // the echo of MT_LINK re-read the whole record

    page.spy.clear();
    const QByteArray records = modelBytes().left(sizeof(AllData::AllChData));
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(child(&page.home, "toolButton_Link4"));
        QCOMPARE(yes.seen().size(), 1);
    }
    QCOMPARE(AllData::Link[2], AllData::NotLinked);
    QCOMPARE(AllData::Link[3], AllData::NotLinked);
    QCOMPARE(modelBytes().left(sizeof(AllData::AllChData)), records);
    QCOMPARE(int(page.only().type), int(MT_LINK));
    QVERIFY(!stripcheck::linkedLook(page.home.linkFrame(1)));

    // From the second button of a pair the copy goes the other way.
    page.spy.clear();
    AllData::AllChData[1].Vol = 33;
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(child(&page.home, "toolButton_Link2"));
        QCOMPARE(yes.seen().size(), 1);
    }
    QCOMPARE(int(AllData::AllChData[0].Vol), 33);
    QCOMPARE(int(page.messages().value(0).chIndex), 0);

    // Past CH8 the inputs have no dynamic bass: the link table and the block alone.
    page.spy.clear();
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(child(&page.home, "toolButton_Link9"));
        QCOMPARE(yes.seen().size(), 1);
    }
    QCOMPARE(page.messages().size(), 2);
    QCOMPARE(int(page.messages().value(1).type), int(MT_STATE));
}

// The link table comes from the unit and can hold any byte: only two entries naming each other
// count as a link, and nothing is ever indexed with it.
void TstHomeWindow::linkIgnoresStrayLinkValues()
{
    AllData::Link[0] = 5; // not the neighbour
    AllData::Link[1] = 0;
    AllData::Link[4] = 100; // past every table
    AllData::Link[6] = 7;   // half of a pair: no link
    Page &page = livePage();
    QVERIFY(!stripcheck::linkedLook(page.home.linkFrame(0)));
    QVERIFY(!stripcheck::linkedLook(page.home.linkFrame(2)));
    QVERIFY(!stripcheck::linkedLook(page.home.linkFrame(3)));
    // A stray value counts as not linked: the click links the pair.
    AllData::AllChData[4].Vol = 44;
    const QByteArray before = modelBytes();
    {
        MessageBoxAnswerer yes(QMessageBox::Yes);
        click(child(&page.home, "toolButton_Link5"));
        QCOMPARE(yes.seen().size(), 1);
    }
    QCOMPARE(AllData::Link[4], 5);
    QCOMPARE(AllData::Link[5], 4);
    QCOMPARE(int(AllData::AllChData[5].Vol), 44);
    // Nothing outside the pair's records and link entries changed.
    const QByteArray after = modelBytes();
    const int rec = sizeof(ChData);
    QCOMPARE(after.left(5 * rec), before.left(5 * rec));
    QCOMPARE(after.mid(6 * rec, sizeof(AllData::AllChData) - 6 * rec),
             before.mid(6 * rec, sizeof(AllData::AllChData) - 6 * rec));
    QCOMPARE(after.mid(sizeof(AllData::AllChData), sizeof(AllData::DCA)),
             before.mid(sizeof(AllData::AllChData), sizeof(AllData::DCA)));
    const int links = sizeof(AllData::AllChData) + sizeof(AllData::DCA);
    QCOMPARE(after.mid(links, 4 * sizeof(int)), before.mid(links, 4 * sizeof(int)));
    QCOMPARE(after.mid(links + 6 * sizeof(int)), before.mid(links + 6 * sizeof(int)));
}

// A member click on a linked input takes the partner along and out of the other groups, and
// the unit hears of every group that changed: the partner's messages first.
void TstHomeWindow::dcaLinkedPartner()
{
    linkPair(CH3);
    AllData::DCA[1].Group[CH4] = 127;
    AllData::DCA[3].Group[CH4] = 127;
    Page &page = livePage();
    click(page.home.dcaStrip(0)->memberButton(CH3));
    QCOMPARE(int(AllData::DCA[0].Group[CH3]), 127);
    QCOMPARE(int(AllData::DCA[0].Group[CH4]), 127);
    QCOMPARE(int(AllData::DCA[1].Group[CH4]), 0);
    QCOMPARE(int(AllData::DCA[3].Group[CH4]), 0);
    const QList<MessageCtl> sent = page.messages();
    const int expected[][2] = {{0, CH4}, {1, CH4}, {3, CH4}, {0, CH3}}; // group, member
    QCOMPARE(sent.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(int(sent[i].type), int(MT_DCA_ASSIGN));
        QCOMPARE(int(sent[i].chType), int(CH_DCA));
        QCOMPARE(int(sent[i].chIndex), expected[i][0]);
        QCOMPARE(int(sent[i].dstType), int(CH_INPUT));
        QCOMPARE(int(sent[i].dstIndex), expected[i][1]);
    }
    for (int g = 0; g < AllData::DcaCount; ++g)
        stripcheck::dcaStrip(page.home, g);

    // Neither a member: two messages, the partner first. An aux output has no partner.
    click(page.home.dcaStrip(0)->memberButton(CH3)); // both leave DCA1 again
    QCOMPARE(int(AllData::DCA[0].Group[CH4]), 0);
    page.spy.clear();
    click(page.home.dcaStrip(2)->memberButton(CH4));
    QCOMPARE(page.messages().size(), 2);
    QCOMPARE(int(page.messages()[0].dstIndex), 2);
    QCOMPARE(int(page.messages()[1].dstIndex), 3);
    page.spy.clear();
    click(page.home.dcaStrip(2)->memberButton(21));
    QCOMPARE(int(page.only().dstIndex), 1);

    // The link helper gives the partner the input's memberships, whichever group holds it;
    // nothing is sent.
    page.spy.clear();
    for (DcaData &d : AllData::DCA)
        d.Group[CH3] = d.Group[CH4] = 0;
    AllData::DCA[1].Group[CH3] = 127;
    AllData::DCA[2].Group[CH4] = 127;
    page.home.propagateDcaLinks(CH3);
    for (int g = 0; g < AllData::DcaCount; ++g)
        QCOMPARE(int(AllData::DCA[g].Group[CH4]), g == 1 ? 127 : 0);
    QCOMPARE(page.spy.count(), 0);
}

// A link value that names no neighbour never indexes the member flags.
void TstHomeWindow::dcaStrayLinkValue()
{
    AllData::Link[CH3] = 100;
    AllData::Link[CH4] = 200;
    AllData::Link[8] = 255;
    Page &page = livePage();
    const QByteArray before = modelBytes();
    click(page.home.dcaStrip(0)->memberButton(CH3));
    click(page.home.dcaStrip(0)->memberButton(8));
    QByteArray after = modelBytes();
    const int g0 = sizeof(AllData::AllChData) + offsetof(DcaData, Group);
    QCOMPARE(int(quint8(after[g0 + CH3])), 127);
    QCOMPARE(int(quint8(after[g0 + 8])), 127);
    after[g0 + CH3] = before[g0 + CH3];
    after[g0 + 8] = before[g0 + 8];
    QCOMPARE(after, before);
    QCOMPARE(page.messages().size(), 2);
    page.home.propagateDcaLinks(CH3);
    page.home.propagateDcaLinks(8);
    page.home.propagateDcaLinks(40);
    after[g0 + CH3] = 127;
    after[g0 + 8] = 127;
    QCOMPARE(modelBytes(), after);
}

// A channel flagged in two groups stays green and removable in both; the other groups grey
// it out.
void TstHomeWindow::dcaMemberInTwoGroups()
{
    AllData::DCA[0].Group[4] = 127;
    AllData::DCA[1].Group[4] = 127;
    Page &page = livePage();
    for (int g = 0; g < AllData::DcaCount; ++g)
        stripcheck::dcaStrip(page.home, g);
    QVERIFY(page.home.dcaStrip(1)->memberButton(4)->isEnabled());
    QVERIFY(!page.home.dcaStrip(2)->memberButton(4)->isEnabled());
    click(page.home.dcaStrip(1)->memberButton(4));
    QCOMPARE(int(AllData::DCA[1].Group[4]), 0);
    QVERIFY(!page.home.dcaStrip(1)->memberButton(4)->isEnabled());
    QVERIFY(page.home.dcaStrip(0)->memberButton(4)->isEnabled());
}

// The scroll areas' own style reaches their horizontal bars under the page's style sheet:
// 10 px bars with the orange handle. The strips fit the page's height: no vertical bar.
void TstHomeWindow::scrollBarsTakeTheirStyle()
{
    Page &page = livePage();
    page.home.resize(1366, 768);
    QApplication::processEvents();
    for (const char *name : {"scrollArea_in", "scrollArea_out"}) {
        auto *area = child<QScrollArea>(&page.home, name);
        QCOMPARE(area->horizontalScrollBar()->sizeHint().height(), 10);
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    QVERIFY(!page.home.findChild<QScrollArea *>("scrollArea_main"));
    QScrollBar *bar = child<QScrollArea>(&page.home, "scrollArea_in")->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    const QImage img = bar->grab().toImage();
    int orange = 0;
    for (int x = 0; x < img.width(); ++x)
        orange += img.pixelColor(x, img.height() / 2) == QColor(185, 107, 28);
    QVERIFY2(orange > 10, qPrintable(QString::number(orange)));
    page.home.resize(1900, 1000);
}

// The longest link-button texts (通道15<联调>通道16) fit their buttons inside the 1 px border.
void TstHomeWindow::linkButtonTextsFit()
{
    Page &page = livePage();
    for (int n = 1; n <= AllData::LinkCount; ++n) {
        auto *b = child<QToolButton>(&page.home, qPrintable(QString("toolButton_Link%1").arg(n)));
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width() - 2 - 4,
                 qPrintable(QString("%1: %2 px of %3")
                                .arg(b->text())
                                .arg(b->fontMetrics().horizontalAdvance(b->text()))
                                .arg(b->width())));
    }
}

QTEST_MAIN(TstHomeWindow)
#include "tst_homewindow.moc"
