/*
 * Compares the widgets of the mixer page with the global model in AllData, field by field, through
 * QtTest macros. page() is the entry point: it walks the channel strips, then the DCA strips, the
 * link frames and the meters, and the small helpers above it turn a button, bar or frame into
 * something comparable. Nothing here waits or changes the model, so a caller must let the page
 * catch up with the model first. A failing QCOMPARE only returns from the helper it stands in, so
 * callers that go on afterwards test QTest::currentTestFailed().
 */
#pragma once

// Checks that every strip, link frame and meter of the page shows what the model holds:
// texts, fader and slider positions, on/off looks, send bars and their colours, DCA members.
#include "SHOW/dcaitem.h"
#include "SHOW/homewindow.h"
#include "SHOW/inputitem.h"
#include "controls/cs_slider.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "controls/striplook.h"
#include "homefixture.h"
#include "share/channelkinds.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

namespace stripcheck {

using homefixture::child;
using StripLook::Look;

inline QString sheet(Look l)
{
    return StripLook::name(l);
}

// The switch look a strip's button shows: its "look" property, which the strips' sheet selects
// on (nameLabelsTransparent and switchLooksDrawn check the sheet draws them).
inline QString shown(const QWidget *button)
{
    return button->property("look").toString();
}

// Whether a link frame shows its linked look: its orange between its two columns.
inline bool linkedLook(QFrame *frame)
{
    // The sampled pixel is the first one right of the left column's widget in row 1, at half its
    // height. QRect::right() is left + width - 1, so a widget at x 0 and 50 wide has right() 49
    // and the pixel is at x 50.
    auto *grid = qobject_cast<QGridLayout *>(frame->layout());
    const QRect left = grid->itemAtPosition(1, 0)->widget()->geometry();
    const QPoint gap(left.right() + 1, left.center().y());
    return frame->grab(QRect(gap, QSize(1, 1))).toImage().pixelColor(0, 0) == QColor(185, 107, 28);
}

// Lets one check serve strips of different kinds, which do not all carry the same controls.
inline bool has(QWidget *strip, const char *name)
{
    return strip->findChild<QWidget *>(QLatin1String(name)) != nullptr;
}

// A strip without the button passes unchecked, so a renamed button would go unnoticed here. Any
// non-zero value counts as on.
inline void switchLook(QWidget *strip, const char *button, int value, Look on)
{
    if (has(strip, button))
        QCOMPARE(shown(child<QToolButton>(strip, button)), sheet(value != 0 ? on : Look::Off));
}

// The bars' scale is 0..250; a level beyond it shows as full scale.
inline void bar(QWidget *strip, const char *name, int value)
{
    QCOMPARE(child<QProgressBar>(strip, name)->value(), qMin(value, 250));
}

// f is the flat channel index, counted across all kinds. The first checks apply to every strip;
// the kind then selects the blocks for the controls only some strips have.
inline void channelStrip(HomeWindow &home, int f)
{
    QWidget *s = home.strip(f);
    const ChData &r = AllData::AllChData[f];
    const ChannelKind *k = channelKindOfRecord(f);
    QCOMPARE(child<CS_Slider>(s, "horizontalSlider_Vol")->value(), int(r.Vol));
    // The volume edit has one of two object names, depending on the strip.
    const char *volEdit = has(s, "lineEdit") ? "lineEdit" : "lineEdit_vol";
    QCOMPARE(child<QLineEdit>(s, volEdit)->text(), AllData::faderToDbText(r.Vol) + "dB");
    switchLook(s, "toolButton_mute", r.Mute, Look::Mute);
    switchLook(s, "toolButton_phaser", r.Phase, Look::Phase);
    QCOMPARE(child<QToolButton>(s, "toolButton_phaser")->text(),
             QString(r.Phase != 0 ? " 180°" : " 0°"));
    switchLook(s, "toolButton_peq", r.EqOn, Look::On);
    switchLook(s, "toolButton_comp", r.CompOn, Look::On);
    switchLook(s, "toolButton_gate", r.GateOn, Look::On);
    switchLook(s, "toolButton_bass", r.BassOn, Look::On);
    switchLook(s, "toolButton_48V", r.Phantom48V, Look::On);
    // This button is expected to look off whatever the model holds.
    QCOMPARE(shown(child<QToolButton>(s, "toolButton_LHM")), sheet(Look::Off));
    if (k->type == CH_INPUT || k->type == CH_DIGITAL) {
        // The routing buttons have their own pair of looks, so switchLook, whose off state is
        // Look::Off, does not fit them.
        QCOMPARE(shown(child<QToolButton>(s, "toolButton_ToL")),
                 sheet(r.ToL != 0 ? Look::RouteOn : Look::RouteOff));
        QCOMPARE(shown(child<QToolButton>(s, "toolButton_ToR")),
                 sheet(r.ToR != 0 ? Look::RouteOn : Look::RouteOff));
        QCOMPARE(child<CS_Slider>(s, "horizontalSlider_Pan")->value(), int(r.Pan));
        QCOMPARE(child<QLabel>(s, "label_PAN")->text(), "声像:" + AllData::panText(r.Pan));
    }
    if (k->type == CH_INPUT) {
        QCOMPARE(child<CS_Slider>(s, "horizontalSlider_GAIN")->value(), int(r.Gain));
        QCOMPARE(child<QLabel>(s, "label_GAIN")->text(), InputItem::gainText(r.Gain));
        QCOMPARE(child<CS_Slider>(s, "horizontalSlider_MF")->value(), int(r.MF));
        QCOMPARE(child<QLabel>(s, "label_MF")->text(), "反馈:" + AllData::feedbackText(r.MF));
        QCOMPARE(child<QLabel>(s, "label_name")->text(), QStringLiteral("通道%1").arg(f + 1));
        // Only the first eight inputs show the bass button. isVisibleTo(s) asks whether it would
        // show if the strip did, so the result does not depend on the page being on screen.
        QCOMPARE(child<QWidget>(s, "toolButton_bass")->isVisibleTo(s), f < 8);
        bar(s, "progressBar_F1", r.FxSend[0]);
        bar(s, "progressBar_F2", r.FxSend[1]);
    }
    if (k->auxSends) {
        static const char *const aux[] = {"progressBar_A1", "progressBar_A2", "progressBar_A3",
                                          "progressBar_A4", "progressBar_A5", "progressBar_A6"};
        for (int a = 0; a < 6; ++a) {
            bar(s, aux[a], r.AuxSend[a]);
            // The property must hold a bool: the model's flag, such as 127, is reduced to true
            // before the comparison.
            QCOMPARE(child<QProgressBar>(s, aux[a])->property("pre"),
                     QVariant(r.AuxSendPre[a] != 0));
        }
        bar(s, "progressBar_OTG", r.OtgSend);
    }
    if (k->type == CH_FX) {
        // On an effect strip ToL is compared as a level on a bar, not as an on/off switch.
        bar(s, "progressBar_ToMain", r.ToL);
        static const char *const sw[] = {"toolButton_FxMode_SW_1", "toolButton_FxMode_SW_2",
                                         "toolButton_FxMode_SW_3", "toolButton_FxMode_SW_4",
                                         "toolButton_FxMode_SW_5"};
        // The order must follow sw above: entry i is the first byte of the section that switch i +
        // 1 turns on.
        const quint8 on[] = {r.FxParam.WahWah[0], r.FxParam.Distortion[0], r.FxParam.PitchShift[0],
                             r.FxParam.ReverbDelay[0], r.FxParam.ModeFx[0]};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(child<QToolButton>(s, sw[i])->text(), QString(on[i] ? "开" : "关"));
    }
    if (k->type == CH_AUX) {
        QCOMPARE(child<QLineEdit>(s, "lineEdit_Delay")->text(),
                 "延时:" + AllData::delayText(r.Delay) + "ms");
        // The slider stops at 4800 while the text gives the full delay. At 48 units per
        // millisecond (1.5 ms is 72) that is 100 ms.
        QCOMPARE(child<CS_Slider>(s, "horizontalSlider_Delay")->value(), qMin(int(r.Delay), 4800));
        QCOMPARE(child<QLabel>(s, "label_name")->text(),
                 QStringLiteral("辅助输出%1").arg(f - k->firstRecord + 1));
    }
    if (k->type == CH_MAIN) {
        QCOMPARE(child<CS_Slider>(s, "horizontalSlider_Balance")->value(), int(r.Balance));
        // The colon here is the full-width one, unlike the other labels, and the comparison is
        // exact.
        QCOMPARE(child<QLabel>(s, "label_Balance")->text(), "平衡：" + AllData::panText(r.Balance));
        QCOMPARE(child<QLineEdit>(s, "lineEdit_DelayL")->text(),
                 "左延时:" + AllData::delayText(r.Delay) + "ms");
        QCOMPARE(child<QLineEdit>(s, "lineEdit_DelayR")->text(),
                 "右延时:" + AllData::delayText(r.DelayR) + "ms");
        QCOMPARE(child<CS_Slider>(s, "horizontalSlider_Delay_2")->value(),
                 qMin(int(r.DelayR), 4800));
    }
}

// A member of this group is green; a channel only in another group is greyed and disabled.
inline void dcaStrip(HomeWindow &home, int g)
{
    DcaItem *s = home.dcaStrip(g);
    const DcaData &d = AllData::DCA[g];
    QCOMPARE(child<CS_Slider>(s, "horizontalSlider_Vol")->value(), int(d.Vol));
    QCOMPARE(child<QLineEdit>(s, "lineEdit_Vol")->text(), AllData::faderToDbText(d.Vol) + "dB");
    switchLook(s, "toolButton_mute", d.Mute, Look::Mute);
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        // True when at least one group other than g holds the channel.
        bool elsewhere = false;
        for (int h = 0; h < AllData::DcaCount; ++h)
            elsewhere = elsewhere || (h != g && AllData::DCA[h].Group[f] != 0);
        const bool member = d.Group[f] != 0;
        // Membership here wins over membership elsewhere. With CH8 in DCA2 only, its button is
        // enabled and RouteOn on DCA2 but disabled and Off on DCA1; a channel in no group is
        // enabled and RouteOff on each strip.
        QCOMPARE(s->memberButton(f)->isEnabled(), member || !elsewhere);
        QCOMPARE(shown(s->memberButton(f)), sheet(member      ? Look::RouteOn
                                                  : elsewhere ? Look::Off
                                                              : Look::RouteOff));
    }
}

inline void page(HomeWindow &home)
{
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        channelStrip(home, f);
        // Stops at the first bad strip and names its channel, since the failure message itself
        // points only at a line shared by all strips.
        if (QTest::currentTestFailed()) {
            qWarning("strip of flat channel %d", f);
            return;
        }
    }
    for (int g = 0; g < AllData::DcaCount; ++g)
        dcaStrip(home, g);
    // A pair shows linked when its two entries name each other.
    for (int k = 0; k < AllData::LinkCount / 2; ++k)
        QCOMPARE(linkedLook(home.linkFrame(k)),
                 AllData::Link[2 * k] == 2 * k + 1 && AllData::Link[2 * k + 1] == 2 * k);
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        // The meters' scale is 0..11, so a level of 14 must show as 11.
        const auto clamp = [](int v) { return qBound(0.0, double(v), 11.0); };
        // A null stereo meter means the channel has a mono one, which shows side 0 only.
        if (NewVumeter2 *m = home.stereoMeter(f)) {
            QCOMPARE(m->leftLevel(), clamp(AllData::MeterLevel[f][0]));
            QCOMPARE(m->rightLevel(), clamp(AllData::MeterLevel[f][1]));
        } else {
            QCOMPARE(home.monoMeter(f)->leftLevel(), clamp(AllData::MeterLevel[f][0]));
        }
    }
}

} // namespace stripcheck
