// A fader the hand holds while a state from the unit arrives: it stays under the hand, and
// when the hand lets go it shows the model's value without sending, so that the next nudge
// goes out as the model's value plus one step. Through real mouse input on the strips, the
// DCA strip, a channel editor and the effects editor, against the simulated unit.
#include "SHOW/compview.h"
#include "SHOW/dcaitem.h"
#include "SHOW/effparam.h"
#include "share/fxsections.h"
#include "unitpage.h"

#include <QStyleOptionSlider>
#include <functional>
#include <memory>

using namespace homefixture;

namespace {

constexpr int CH1 = 0, FX1 = 18;

struct Held
{
    const char *name;
    // Where the fader is.
    std::function<QSlider *(struct HeldRig &)> slider;
    // Its value in a state (the model's, or one given to the unit).
    std::function<quint8 &(DeviceState &)> field;
    // What the unit receives when the fader goes to v (empty: no nudge is tried).
    std::function<QByteArray(int v)> sent;
};

struct HeldRig
{
    UnitPage page;
    CompView comp;
    EffParam effects;

    HeldRig()
    {
        QObject::connect(&comp, &CompView::sigDataChange, &page.rig.changePath(),
                         &ChangePath::onMessageHandle);
        QObject::connect(&effects, &EffParam::sigDataChange, &page.rig.changePath(),
                         &ChangePath::onMessageHandle);
        QObject::connect(&page.rig.dispatcher(), &ReplyDispatcher::sigRefreshOpenEditors, &comp,
                         [this] {
                             comp.refresh();
                             effects.refresh();
                         });
        comp.show();
        effects.show();
    }
};

std::unique_ptr<HeldRig> heldRig;

DeviceState modelState()
{
    DeviceState s;
    AllData::parseFullState(s, AllData::fullState());
    return s;
}

// The unit at the start: the start-up defaults, the reverb section of FX1 in a type whose
// sliders are enabled.
DeviceState makeSeed()
{
    resetModel();
    DeviceState s = modelState();
    s.AllChData[FX1].FxParam.Mode[3] = 8;
    for (int &l : s.Link)
        l = AllData::NotLinked;
    return s;
}

// Made once, before the first test: making it resets the model.
const DeviceState &seed()
{
    static const DeviceState s = makeSeed();
    return s;
}

QByteArray fxSection(int section)
{
    const FxParamData &fx = AllData::AllChData[FX1].FxParam;
    QByteArray p = QByteArray::fromHex("bf");
    p.append(char(section)).append(char(CH_FX)).append(char(0));
    p.append(reinterpret_cast<const char *>(fxSectionBytes(fx, section)), fxSectionSize(section));
    return p;
}

const QList<Held> &cases()
{
    static const QList<Held> c = {
        {"CH1 fader", [](HeldRig &r) { return r.page.fader(CH1); },
         [](DeviceState &s) -> quint8 & { return s.AllChData[CH1].Vol; },
         [](int v) { return QByteArray::fromHex("010100") + char(v); }},
        {"DCA1 fader",
         [](HeldRig &r) {
             return child<CS_Slider>(r.page.home.dcaStrip(0), "horizontalSlider_Vol");
         },
         [](DeviceState &s) -> quint8 & { return s.DCA[0].Vol; },
         [](int v) { return QByteArray::fromHex("010b00") + char(v); }},
        {"compressor threshold",
         [](HeldRig &r) { return child<CS_Slider>(&r.comp, "thresholdPassSlider"); },
         [](DeviceState &s) -> quint8 & { return s.AllChData[CH1].CompThreshold; },
         [](int v) { return QByteArray::fromHex("05020100") + char(v); }},
        {"reverb time",
         [](HeldRig &r) {
             r.effects.setChannel(channelWord(CH_FX, 0), 3);
             return child<CS_Slider>(&r.effects, "horizontalSlider_Reverb_TimeRev");
         },
         [](DeviceState &s) -> quint8 & { return s.AllChData[FX1].FxParam.ReverbDelay[4]; },
         [](int) { return fxSection(FX_REVERBDELAY); }},
        // A plain slider of the effects editor: it sees its own press and release.
        {"wah filter",
         [](HeldRig &r) {
             r.effects.setChannel(channelWord(CH_FX, 0), 0);
             return child<QSlider>(&r.effects, "horizontalSlider_WahWah_Filter");
         },
         [](DeviceState &s) -> quint8 & { return s.AllChData[FX1].FxParam.WahWah[1]; },
         {}},
    };
    return c;
}

// QSlider::initStyleOption is protected; its address is taken through an accessor class.
struct SliderOption : QSlider
{
    using QSlider::initStyleOption;
};

QPoint handleCentre(QSlider *s)
{
    QStyleOptionSlider opt;
    (s->*(&SliderOption::initStyleOption))(&opt);
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
}

QPoint towardMaximum(QSlider *s, int pixels)
{
    return s->orientation() == Qt::Vertical ? QPoint(0, -pixels) : QPoint(pixels, 0);
}

} // namespace

class TstHeldFaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { heldRig.reset(); }
    void stateDuringHold_data();
    void stateDuringHold();
};

void TstHeldFaders::initTestCase()
{
    quietLog();
    heldRig.reset(new HeldRig);
    UnitPage &p = heldRig->page;
    p.rig.unit().setState(seed());
    QVERIFY(p.rig.link());
    heldRig->comp.setChannel(channelWord(CH_INPUT, 0));
    heldRig->effects.setChannel(channelWord(CH_FX, 0), 3);
    QVERIFY(QTest::qWaitForWindowExposed(&heldRig->comp));
    QVERIFY(QTest::qWaitForWindowExposed(&heldRig->effects));
}

void TstHeldFaders::stateDuringHold_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

void TstHeldFaders::stateDuringHold()
{
    QFETCH(int, row);
    const Held &c = cases()[row];
    HeldRig &r = *heldRig;
    UnitPage &p = r.page;
    DeviceState s = seed();
    c.field(s) = 20;
    QVERIFY(p.reseed(s));
    QSlider *slider = c.slider(r);
    QCOMPARE(slider->value(), 20);
    QWidget *window = slider->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // The hand takes the handle and moves it; the unit gets what the hand set.
    const QPoint from = handleCentre(slider);
    const QPoint to = from + towardMaximum(slider, 12);
    sendMouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, to, Qt::LeftButton);
    const int byHand = slider->value();
    QVERIFY(byHand > 20 && byHand != 60);
    QVERIFY(p.rig.waitUnit([&](const DeviceState &u) {
        DeviceState copy = u;
        return c.field(copy) == byHand;
    }));

    // Still held, the unit's state brings another value: the model and the texts take it,
    // the handle stays under the hand.
    DeviceState fromUnit = modelState();
    c.field(fromUnit) = 60;
    p.rig.unit().setState(fromUnit);
    const int refreshes = p.refreshes;
    const int before = p.rig.payloads().count();
    p.rig.unit().sendDeviceStatus(0x00, 0x7F);
    QVERIFY(QTest::qWaitFor([&] { return p.refreshes > refreshes; }, 5000));
    QVERIFY(p.rig.payloads().waitFor(QByteArray::fromHex("f57f"), 5000, before));
    DeviceState model = modelState();
    QCOMPARE(int(c.field(model)), 60);
    QCOMPARE(slider->value(), byHand);

    // Let go: the handle shows the model, and nothing goes out: the unit took the state query
    // and the meters-on command of the read, and no more.
    sendMouse(slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCOMPARE(slider->value(), 60);
    const QList<QByteArray> read = {QByteArray::fromHex("fff200"), QByteArray::fromHex("f57f")};
    QCOMPARE(p.sentSince(before), read);
    const int afterRelease = p.rig.payloads().count();

    if (!c.sent)
        return;
    // A nudge: one short click on the maximum side, one step from the model's value.
    const QPoint nudge = handleCentre(slider) + towardMaximum(slider, 8);
    sendMouse(slider, QEvent::MouseButtonPress, nudge, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, nudge, Qt::NoButton);
    QCOMPARE(slider->value(), 61);
    model = modelState();
    QCOMPARE(int(c.field(model)), 61);
    QCOMPARE(p.sentSince(afterRelease), QList<QByteArray>{c.sent(61)});
}

QTEST_MAIN(TstHeldFaders)
#include "tst_heldfaders.moc"
