// The mixer page against the simulated unit over real UDP, connected to the change path and
// the reply dispatch as the main window connects it: what each edit on a real widget makes of
// the unit's state, and what the page shows of the unit's state, effect blocks and meters.
#include "SHOW/dcaitem.h"
#include "SHOW/effectitem.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "stripcheck.h"
#include "tests/views/variedstate.h"
#include "unitpage.h"

#include <QLabel>
#include <QToolButton>
#include <cstring>
#include <functional>
#include <memory>

using namespace homefixture;

namespace {

constexpr int CH3 = 2, CH4 = 3, CH7 = 6, CH8 = 7, CH11 = 10, DIG1 = 16, FX1 = 18, FX2 = 19, A1 = 20,
              MAIN = 26;

// The varied state with what the edits below need: CH3/CH4 not linked (CH7/CH8 are), a level
// limit on A1 above its level, a main balance and right delay of their own, and CH8 in DCA2.
DeviceState seed()
{
    DeviceState s = variedState();
    s.Link[CH3] = s.Link[CH4] = AllData::NotLinked;
    s.MaxVol[A1] = 100;
    s.AllChData[A1].Vol = 60;
    s.AllChData[MAIN].Balance = 150;
    s.AllChData[MAIN].DelayR = 480;
    s.DCA[1].Group[CH8] = 127;
    return s;
}

std::unique_ptr<UnitPage> unitPage;

// A drag by the pixels between the handle's value and the target.
void dragToward(CS_Slider *s, int target)
{
    const bool horizontal = s->orientation() == Qt::Horizontal;
    const int length = horizontal ? s->width() : s->height();
    const auto pixelOf = [&](int v) {
        int best = 0;
        for (int p = 0; p < length; ++p)
            if (qAbs(s->pixelPosToValue(p) - v) < qAbs(s->pixelPosToValue(best) - v))
                best = p;
        return best;
    };
    const int shift = pixelOf(target) - pixelOf(s->value());
    const QPoint from = s->rect().center();
    const QPoint to = from + (horizontal ? QPoint(shift, 0) : QPoint(0, shift));
    sendMouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(s, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(s, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(s, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A drag toward the target, then short clicks beside the handle, one unit each, until the
// slider shows the target: as a user sets an exact value.
void bringTo(CS_Slider *s, int target)
{
    dragToward(s, target);
    const bool horizontal = s->orientation() == Qt::Horizontal;
    // Vertical faders have their maximum at the top.
    const QPoint up =
        horizontal ? QPoint(s->width() - 2, s->height() / 2) : QPoint(s->width() / 2, 1);
    const QPoint down =
        horizontal ? QPoint(1, s->height() / 2) : QPoint(s->width() / 2, s->height() - 2);
    for (int i = 0; i < 40 && s->value() != target; ++i) {
        const QPoint at = s->value() < target ? up : down;
        sendMouse(s, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(s, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
}

// One edit on the page: what the user does, what the unit then holds (beyond agreeing with
// the editor), and what the page shows.
struct Edit
{
    const char *name;
    std::function<void(UnitPage &)> act;
    std::function<bool(const DeviceState &unit)> unitHolds;
    std::function<void(UnitPage &)> shows;
};

const ChData &seeded(int flat)
{
    static const DeviceState s = seed();
    return s.AllChData[flat];
}

// CH4 as a link from CH3 leaves it at the unit: CH3's channel block and dynamic bass, CH4's
// own pan, sends, pre/post flags and main assignment; the delay is not in the block.
bool linkedAsCh3(const DeviceState &unit)
{
    DeviceState expected = seed();
    ChData &to = expected.AllChData[CH4];
    const ChData &own = seeded(CH4);
    to = seeded(CH3);
    std::memcpy(to.FxSend, own.FxSend, sizeof to.FxSend);
    std::memcpy(to.AuxSend, own.AuxSend, sizeof to.AuxSend);
    std::memcpy(to.AuxSendPre, own.AuxSendPre, sizeof to.AuxSendPre);
    to.ToL = own.ToL;
    to.ToR = own.ToR;
    to.Pan = own.Pan;
    const ChData &got = unit.AllChData[CH4];
    return unit.Link[CH3] == CH4 && unit.Link[CH4] == CH3 &&
           AllData::channelBlock(unit, CH4) == AllData::channelBlock(expected, CH4) &&
           got.BassOn == seeded(CH3).BassOn &&
           std::memcmp(got.BassParam, seeded(CH3).BassParam, sizeof got.BassParam) == 0 &&
           got.Delay == own.Delay && got.Pan == own.Pan;
}

const QList<Edit> &editTable()
{
    static const QList<Edit> table = {
        {"CH3 fader", [](UnitPage &p) { drag(p.fader(CH3), 40); },
         [](const DeviceState &u) { return u.AllChData[CH3].Vol > seeded(CH3).Vol; },
         [](UnitPage &p) {
             QCOMPARE(int(p.rig.unit().snapshot().AllChData[CH3].Vol), p.fader(CH3)->value());
         }},
        {"CH3 mute",
         [](UnitPage &p) { click(p.in(CH3, "toolButton_mute")); },
         [](const DeviceState &u) { return u.AllChData[CH3].Mute == 127; },
         {}},
        {"CH3 phase", [](UnitPage &p) { click(p.in(CH3, "toolButton_phaser")); },
         [](const DeviceState &u) { return u.AllChData[CH3].Phase == 127; },
         [](UnitPage &p) {
             QCOMPARE(p.in<QToolButton>(CH3, "toolButton_phaser")->text(), QString(" 180°"));
         }},
        {"CH3 48 V off, Yes", [](UnitPage &p) { click(p.in(CH3, "toolButton_48V")); },
         [](const DeviceState &u) { return u.AllChData[CH3].Phantom48V == 0; },
         [](UnitPage &p) {
             QCOMPARE(p.answerer.seen().size(), 1);
             QCOMPARE(p.answerer.seen().first().text, QString("是否关闭48V开关？"));
         }},
        {"CH3 pan long press",
         [](UnitPage &p) {
             CS_Slider *pan = p.in<CS_Slider>(CH3, "horizontalSlider_Pan");
             const QPoint at(pan->width() - 8, pan->height() / 2);
             sendMouse(pan, QEvent::MouseButtonPress, at, Qt::LeftButton);
             // Held until the unit has the centre.
             QVERIFY(QTest::qWaitFor(
                 [&] { return p.rig.unit().snapshot().AllChData[CH3].Pan == 100; }, 2000));
             sendMouse(pan, QEvent::MouseButtonRelease, at, Qt::NoButton);
         },
         [](const DeviceState &u) { return u.AllChData[CH3].Pan == 100; },
         [](UnitPage &p) {
             QCOMPARE(p.in<QLabel>(CH3, "label_PAN")->text(), QString("声像:L = R "));
         }},
        {"CH3 gain",
         [](UnitPage &p) { drag(p.in<CS_Slider>(CH3, "horizontalSlider_GAIN"), 30); },
         [](const DeviceState &u) { return u.AllChData[CH3].Gain > seeded(CH3).Gain; },
         {}},
        {"CH3 MF",
         [](UnitPage &p) { drag(p.in<CS_Slider>(CH3, "horizontalSlider_MF"), 60); },
         [](const DeviceState &u) { return u.AllChData[CH3].MF > seeded(CH3).MF; },
         {}},
        {"CH3 ToL",
         [](UnitPage &p) { click(p.in(CH3, "toolButton_ToL")); },
         [](const DeviceState &u) {
             return u.AllChData[CH3].ToL == 0 && u.AllChData[CH3].ToR == 127;
         },
         {}},
        {"CH3 ToR",
         [](UnitPage &p) { click(p.in(CH3, "toolButton_ToR")); },
         [](const DeviceState &u) {
             return u.AllChData[CH3].ToL == 127 && u.AllChData[CH3].ToR == 0;
         },
         {}},
        {"CH3 -6 and Return",
         [](UnitPage &p) { typeReturn(p.in<QLineEdit>(CH3, "lineEdit"), "-6"); },
         [](const DeviceState &u) {
             return u.AllChData[CH3].Vol == AllData::dbTextToFader(QStringLiteral("-6"));
         },
         [](UnitPage &p) {
             QCOMPARE(p.in<QLineEdit>(CH3, "lineEdit")->text(), QString("-6.0dB"));
         }},
        {"DIG1 pan",
         [](UnitPage &p) { drag(p.in<CS_Slider>(DIG1, "horizontalSlider_Pan"), 40); },
         [](const DeviceState &u) { return u.AllChData[DIG1].Pan > seeded(DIG1).Pan; },
         {}},
        {"A1 dragged past its limit",
         [](UnitPage &p) {
             QSignalSpy moved(p.fader(A1), &QSlider::sliderMoved);
             dragToward(p.fader(A1), 200);
             QVERIFY(!moved.isEmpty());
             QVERIFY(qAbs(moved.last().at(0).toInt() - 200) <= 3);
         },
         [](const DeviceState &u) { return u.AllChData[A1].Vol == 100; },
         [](UnitPage &p) {
             QCOMPARE(p.fader(A1)->value(), 100);
             QCOMPARE(p.in<QLineEdit>(A1, "lineEdit_vol")->text(), QString("-24.0dB"));
         }},
        {"A1 delay 1.5",
         [](UnitPage &p) { typeReturn(p.in<QLineEdit>(A1, "lineEdit_Delay"), "1.5"); },
         [](const DeviceState &u) { return u.AllChData[A1].Delay == 72; },
         [](UnitPage &p) {
             QCOMPARE(p.in<QLineEdit>(A1, "lineEdit_Delay")->text(), QString("延时:1.50ms"));
         }},
        {"main right delay 2",
         [](UnitPage &p) { typeReturn(p.in<QLineEdit>(MAIN, "lineEdit_DelayR"), "2"); },
         [](const DeviceState &u) { return u.AllChData[MAIN].DelayR == 96; },
         [](UnitPage &p) {
             QCOMPARE(p.in<QLineEdit>(MAIN, "lineEdit_DelayR")->text(), QString("右延时:2.00ms"));
         }},
        {"main balance 30",
         [](UnitPage &p) { bringTo(p.in<CS_Slider>(MAIN, "horizontalSlider_Balance"), 30); },
         [](const DeviceState &u) { return u.AllChData[MAIN].Balance == 30; },
         [](UnitPage &p) {
             QCOMPARE(p.in<QLabel>(MAIN, "label_Balance")->text(), QString("平衡：L 70%"));
         }},
        {"FX1 switch 4", [](UnitPage &p) { click(p.in(FX1, "toolButton_FxMode_SW_4")); },
         [](const DeviceState &u) { return u.AllChData[FX1].FxParam.ReverbDelay[0] == 0; },
         [](UnitPage &p) {
             QCOMPARE(p.in<QToolButton>(FX1, "toolButton_FxMode_SW_4")->text(), QString("关"));
         }},
        {"DCA1 fader",
         [](UnitPage &p) {
             drag(child<CS_Slider>(p.home.dcaStrip(0), "horizontalSlider_Vol"), 40);
         },
         [](const DeviceState &u) { return u.DCA[0].Vol > seed().DCA[0].Vol; },
         {}},
        {"DCA1 mute",
         [](UnitPage &p) { click(child(p.home.dcaStrip(0), "toolButton_mute")); },
         [](const DeviceState &u) { return u.DCA[0].Mute == 127; },
         {}},
        {"DCA1 member CH11",
         [](UnitPage &p) { click(p.home.dcaStrip(0)->memberButton(CH11)); },
         [](const DeviceState &u) { return u.DCA[0].Group[CH11] == 127; },
         {}},
        {"DCA1 member CH7 takes CH8 from DCA2",
         [](UnitPage &p) { click(p.home.dcaStrip(0)->memberButton(CH7)); },
         [](const DeviceState &u) {
             return u.DCA[0].Group[CH7] == 127 && u.DCA[0].Group[CH8] == 127 &&
                    u.DCA[1].Group[CH8] == 0;
         },
         {}},
        {"DCA1 清除",
         [](UnitPage &p) { click(child(p.home.dcaStrip(0), "toolButton_delete")); },
         [](const DeviceState &u) {
             for (quint8 member : u.DCA[0].Group)
                 if (member != 0)
                     return false;
             return true;
         },
         {}},
        {"link CH3 and CH4", [](UnitPage &p) { click(child(&p.home, "toolButton_Link3")); },
         linkedAsCh3,
         [](UnitPage &p) {
             QCOMPARE(p.answerer.seen().size(), 1);
             QCOMPARE(p.answerer.seen().first().text, QString("正在操作Linked？"));
         }},
        {"unlink CH7 and CH8",
         [](UnitPage &p) { click(child(&p.home, "toolButton_Link8")); },
         [](const DeviceState &u) {
             return u.Link[CH7] == AllData::NotLinked && u.Link[CH8] == AllData::NotLinked &&
                    std::memcmp(u.AllChData, seed().AllChData, sizeof u.AllChData) == 0;
         },
         {}},
    };
    return table;
}

} // namespace

class TstHomeUnit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { unitPage.reset(); }
    void unitStateShown();
    void effectBlockShown();
    void metersShowTheLastBlock();
    void edits_data();
    void edits();
    void declined_data();
    void declined();
    void phantomYesDoesWhatWasAsked();
};

void TstHomeUnit::initTestCase()
{
    quietLog();
    unitPage.reset(new UnitPage);
    unitPage->rig.unit().setState(seed());
    QVERIFY(unitPage->rig.link());
}

// Whatever state the unit holds, the page shows it once read: texts, fader positions, looks,
// bars and their colours, DCA members, link frames.
void TstHomeUnit::unitStateShown()
{
    UnitPage &p = *unitPage;
    for (const DeviceState &s : {seed(), changedState(seed())}) {
        QVERIFY(p.reseed(s));
        QVERIFY(agree(p.rig.unit().snapshot()));
        stripcheck::page(p.home);
        if (QTest::currentTestFailed())
            return;
    }
    // Spot checks against the state itself, not the model.
    const DeviceState s = changedState(seed());
    QCOMPARE(p.in<QLineEdit>(CH3, "lineEdit")->text(),
             ChannelStrip::volumeText(s.AllChData[CH3].Vol));
    QCOMPARE(stripcheck::shown(p.home.dcaStrip(3)->memberButton(0)),
             StripLook::name(StripLook::Look::RouteOn));
    QVERIFY(stripcheck::linkedLook(p.home.linkFrame(1)));
}

// An effect block the unit sends on its own renews the preset and all five section texts of
// its strip, and nothing goes back.
void TstHomeUnit::effectBlockShown()
{
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    DeviceState s = seed();
    FxParamData &fx = s.AllChData[FX2].FxParam;
    fx.Preset = 22;
    fx.Mode[0] = 3;
    fx.Mode[2] = 4;
    fx.Mode[3] = 11;
    fx.Mode[4] = 5;
    fx.WahWah[0] = 127;
    fx.Distortion[0] = 127;
    fx.PitchShift[0] = 0;
    p.rig.unit().setState(s);
    p.rig.unit().sendEffectBlock(1);
    const auto text = [&](const char *name) { return p.in<QLabel>(FX2, name)->text(); };
    QTRY_COMPARE(p.in<QToolButton>(FX2, "toolButton_mode")->text(), QString("用户 - 2"));
    QCOMPARE(text("label_Param1"), QString("低频振荡器2"));
    QCOMPARE(text("label_Param2"), QString("失真效果"));
    QCOMPARE(text("label_Param3"), QString("反馈抑制器"));
    QCOMPARE(text("label_Param4"), QString("短延时"));
    QCOMPARE(text("label_Param5"), QString("震音效果"));
    for (const char *sw : {"toolButton_FxMode_SW_1", "toolButton_FxMode_SW_2"})
        QCOMPARE(p.in<QToolButton>(FX2, sw)->text(), QString("开"));
    QCOMPARE(p.in<QToolButton>(FX2, "toolButton_FxMode_SW_3")->text(), QString("关"));
    // The other effect return is left as it was.
    QCOMPARE(p.in<QToolButton>(FX1, "toolButton_mode")->text(),
             EffectItem::presetText(seeded(FX1).FxParam.Preset));
    QVERIFY(p.rig.nothingSentSince(0));
    QVERIFY(agree(p.rig.unit().snapshot()));
}

// While the unit sends meter blocks, the 27 meters follow; when it stops they show its last.
void TstHomeUnit::metersShowTheLastBlock()
{
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    const quint64 before = p.rig.unit().counters().meters;
    p.rig.unit().setMeterRate(50);
    QTRY_VERIFY(p.rig.unit().counters().meters >= before + 5);
    p.rig.unit().setMeterRate(0);
    const auto shown = [&](const DeviceState &u, int f, int side) {
        const double level = qBound(0, u.MeterLevel[f][side], 11);
        if (NewVumeter2 *m = p.home.stereoMeter(f))
            return (side == 0 ? m->leftLevel() : m->rightLevel()) == level;
        return side == 1 || p.home.monoMeter(f)->leftLevel() == level;
    };
    QTRY_VERIFY([&] {
        const DeviceState u = p.rig.unit().snapshot();
        for (int f = 0; f < AllData::ChannelCount; ++f)
            if (!shown(u, f, 0) || !shown(u, f, 1))
                return false;
        return true;
    }());
    // The unit's levels differ along the strips: the meters are not all one value.
    const DeviceState u = p.rig.unit().snapshot();
    QVERIFY(u.MeterLevel[CH3][0] != u.MeterLevel[CH11][0] ||
            u.MeterLevel[CH3][0] != u.MeterLevel[A1][0]);
}

void TstHomeUnit::edits_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < editTable().size(); ++i)
        QTest::newRow(editTable()[i].name) << i;
}

// Each edit starts from the seeded state: the unit then holds the change, agrees with the
// editor on everything else, and every strip shows the model.
void TstHomeUnit::edits()
{
    QFETCH(int, row);
    const Edit &e = editTable()[row];
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    p.answerer.setButton(QMessageBox::Yes);
    p.answerer.clear();
    e.act(p);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(p.rig.waitUnit(e.unitHolds, 3000));
    QVERIFY(p.rig.waitUnit(agree, 3000));
    if (e.shows)
        e.shows(p);
    stripcheck::page(p.home);
}

void TstHomeUnit::declined_data()
{
    QTest::addColumn<int>("strip"); // -1: a button of the page itself
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::newRow("48 V on") << 0 << "toolButton_48V"
                             << "是否打开48V开关？";
    QTest::newRow("48 V off") << CH3 << "toolButton_48V"
                              << "是否关闭48V开关？";
    QTest::newRow("link") << -1 << "toolButton_Link1"
                          << "正在操作Linked？";
    QTest::newRow("unlink") << -1 << "toolButton_Link7"
                            << "正在操作Linked？";
}

// No to a question: the unit receives nothing and the page stays as it was.
void TstHomeUnit::declined()
{
    QFETCH(int, strip);
    QFETCH(QString, button);
    QFETCH(QString, question);
    UnitPage &p = *unitPage;
    QVERIFY(p.reseed(seed()));
    p.answerer.setButton(QMessageBox::No);
    p.answerer.clear();
    QWidget *in = strip < 0 ? static_cast<QWidget *>(&p.home) : p.home.strip(strip);
    click(child(in, qPrintable(button)));
    QCOMPARE(p.answerer.seen().size(), 1);
    QCOMPARE(p.answerer.seen().first().text, question);
    QVERIFY(p.rig.nothingSentSince(0));
    QCOMPARE(AllData::fullState(), AllData::fullState(seed()));
    stripcheck::page(p.home);
}

// The 48 V question names what Yes will do; a state from the unit that switches the phantom
// power while the box is open does not turn that Yes into the opposite.
void TstHomeUnit::phantomYesDoesWhatWasAsked()
{
    constexpr int CH1 = 0;
    UnitPage &p = *unitPage;
    DeviceState s = seed();
    s.AllChData[CH1].Phantom48V = 0;
    QVERIFY(p.reseed(s));
    DeviceState on = s;
    on.AllChData[CH1].Phantom48V = 127;
    p.answerer.setButton(QMessageBox::Yes);
    p.answerer.clear();
    bool arrived = false;
    p.answerer.setOnShown([&](QMessageBox *) {
        const int before = p.refreshes;
        const int from = p.rig.payloads().count();
        p.rig.unit().setState(on);
        p.rig.unit().sendDeviceStatus(0x00, 0x7F);
        arrived = QTest::qWaitFor([&] { return p.refreshes > before; }, 5000) &&
                  p.rig.payloads().waitFor(QByteArray::fromHex("f57f"), 5000, from) &&
                  AllData::AllChData[CH1].Phantom48V == 127;
    });
    click(p.in(CH1, "toolButton_48V"));
    p.answerer.setOnShown({});
    QVERIFY(arrived);
    QCOMPARE(p.answerer.texts(), QStringList{"是否打开48V开关？"});
    QList<QByteArray> phantom;
    for (const QByteArray &frame : p.sentSince(0))
        if (frame.startsWith(char(0x0B)))
            phantom.append(frame);
    QCOMPARE(phantom, QList<QByteArray>{QByteArray::fromHex("0b01007f")});
    QCOMPARE(int(AllData::AllChData[CH1].Phantom48V), 127);
    QVERIFY(p.rig.waitUnit(agree, 3000));
    stripcheck::page(p.home);
}

QTEST_MAIN(TstHomeUnit)
#include "tst_home_unit.moc"
