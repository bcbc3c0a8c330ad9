/*
 * Drives an effects editor through real widget events and supplies the expected values to check it
 * against. A constant table ties each slider to a section, a byte, a text function and its labels,
 * so one loop can test them all. A test puts its editor into the host, opens a channel on a tab,
 * looks widgets up by name and passes them to the free input functions. Those take their positions
 * from the slider's current handle rectangle, so the widget should be laid out before they run.
 * What the editor emits is read back from a signal spy; the only state kept between calls is the
 * host's editor pointer.
 */
#pragma once
// Helpers of the effects editor tests: the editor under test and its widgets, slider geometry
// for real mouse input, and the messages an editor emitted.

#include "SHOW/effparam.h"
#include "share/alldata.h"
#include "share/channel.h"
#include "share/fxsections.h"
#include "share/messagectl.h"

#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

namespace fxtest {

// Has the signature of Row::text, so rows whose label shows the bare number can sit in the same
// table as those using an AllData text function.
inline QString plain(int v)
{
    return QString::number(v);
}

// Slider and label names are both spelled out because neither follows from the other:
// horizontalSlider_Mod_Rate goes with label_Mode_Rate_V, and horizontalSlider_Pitch_Dry_Wat_Mix
// with label_Pitch_Dry_V.
struct Row
{
    const char *slider;
    const char *cls;
    int section;
    // Counted within the section, so the same number recurs in several sections. It need not
    // follow form order: the third row is section 3, byte 2, after byte 3. No row uses byte 0.
    int byte;
    QString (*text)(int);
    const char *caption;
    const char *captionText;
    const char *value;
    // Slider limits, both inclusive. The pitch tone row runs from 52 to 76, the others from 0 to
    // 127.
    int min, max;
};

// Every slider of the editor, in form order, and the byte and text it stands for.
inline const Row kRows[] = {
    {"horizontalSlider_WahWah_Filter", "DSlider", 3, 1, &AllData::hzText8000,
     "label_WahWah_Filter_T", "滤波频率：", "label_WahWah_Filter_V", 0, 127},
    {"horizontalSlider_WahWah_Resonance", "DSlider", 3, 3, &AllData::percentText100,
     "label_WahWah_Resonance_T", "滤波共振：", "label_WahWah_Resonance_V", 0, 127},
    {"horizontalSlider_WahWah_AutoWah", "DSlider", 3, 2, &AllData::percentText100,
     "label_WahWah_AutoWah_T", "哇音灵敏度：", "label_WahWah_AutoWah_V", 0, 127},
    {"horizontalSlider_Distortion_PreGain", "CS_Slider", 4, 1, &AllData::percentText100,
     "label_Distortion_PreGain_T", "预增益：", "label_Distortion_PreGain_V", 0, 127},
    {"horizontalSlider_Distortion_Filter", "CS_Slider", 4, 2, &AllData::hzText8000,
     "label_Distortion_Filter_T", "滤波频率：", "label_Distortion_Filter_V", 0, 127},
    {"horizontalSlider_Distortion_Resonance", "CS_Slider", 4, 3, &AllData::percentText100,
     "label_Distortion_Resonance_T", "滤波共振：", "label_Distortion_Resonance_V", 0, 127},
    {"horizontalSlider_Distortion_RC_LPF", "CS_Slider", 4, 4, &AllData::hzText1500,
     "label_Distortion_RC_LPF_T", "高切：", "label_Distortion_RC_LPF_V", 0, 127},
    {"horizontalSlider_Distortion_PostGain", "CS_Slider", 4, 5, &AllData::percentText100,
     "label_Distortion_PostGain_T", "后增益：", "label_Distortion_PostGain_V", 0, 127},
    {"horizontalSlider_Pitch_Tone", "CS_Slider", 5, 1, &AllData::pitchText, "label_Pitch_Tone_T",
     "音调调节：", "label_Pitch_Tone_V", 52, 76},
    {"horizontalSlider_Pitch_FineOne", "CS_Slider", 5, 2, &plain, "label_Pitch_FineOne_T", "微调：",
     "label_Pitch_FineOne_V", 0, 127},
    {"horizontalSlider_Pitch_Filter", "CS_Slider", 5, 3, &AllData::hzText8000,
     "label_Pitch_Filter_T", "滤波频率：", "label_Pitch_Filter_V", 0, 127},
    {"horizontalSlider_Pitch_Resonance", "CS_Slider", 5, 4, &AllData::percentText100,
     "label_Pitch_Resonance_T", "滤波共振：", "label_Pitch_Resonance_V", 0, 127},
    {"horizontalSlider_Pitch_Dry_Wat_Mix", "CS_Slider", 5, 5, &AllData::percentText100,
     "label_Pitch_Dry_T", "干/湿混合比：", "label_Pitch_Dry_V", 0, 127},
    {"horizontalSlider_Reverb_LevelRev", "CS_Slider", 6, 1, &AllData::percentText100,
     "label_Reverb_LevelRev_T", "混响音量：", "label_Reverb_LevelRev_V", 0, 127},
    {"horizontalSlider_Reverb_PreHP", "CS_Slider", 6, 2, &AllData::hzText1200,
     "label_Reverb_PreHP_T", "混响低切：", "label_Reverb_PreHP_V", 0, 127},
    {"horizontalSlider_Reverb_PreDelay", "CS_Slider", 6, 3, &AllData::msText127,
     "label_Reverb_PreDelay_T", "混响预延时：", "label_Reverb_PreDelay_V", 0, 127},
    {"horizontalSlider_Reverb_TimeRev", "CS_Slider", 6, 4, &AllData::percentText200,
     "label_Reverb_TimeRev_T", "混响时间：", "label_Reverb_TimeRev_V", 0, 127},
    {"horizontalSlider_Reverb_ToneFreq", "CS_Slider", 6, 7, &plain, "label_Reverb_ToneFreq_T",
     "频率调节：", "label_Reverb_ToneFreq_V", 0, 127},
    {"horizontalSlider_Reverb_Tone", "CS_Slider", 6, 6, &AllData::fxEqGainText,
     "label_Reverb_Tone_T", "音调调节：", "label_Reverb_Tone_V", 0, 127},
    {"horizontalSlider_Reverb_HDamp", "CS_Slider", 6, 5, &AllData::percentText100,
     "label_Reverb_HDamp_T", "放大比例：", "label_Reverb_HDamp_V", 0, 127},
    {"horizontalSlider_Reverb_LevelDel", "CS_Slider", 6, 8, &AllData::percentText100,
     "label_Reverb_LevelDel_T", "回声音量：", "label_Reverb_LevelDel_V", 0, 127},
    {"horizontalSlider_Reverb_PreLP", "CS_Slider", 6, 9, &AllData::hzText1500,
     "label_Reverb_PreLP_T", "回声高切：", "label_Reverb_PreLP_V", 0, 127},
    {"horizontalSlider_Reverb_TimeDel", "CS_Slider", 6, 10, &AllData::msText1200,
     "label_Reverb_TimeDel_T", "延时时间：", "label_Reverb_TimeDel_V", 0, 127},
    {"horizontalSlider_Reverb_Feedback", "CS_Slider", 6, 11, &AllData::percentText100,
     "label_Reverb_Feedback_T", "反馈比例：", "label_Reverb_Feedback_V", 0, 127},
    {"horizontalSlider_Mod_DelTime", "CS_Slider", 7, 2, &AllData::msText20, "label_Mode_DelTime_T",
     "延时时间：", "label_Mode_DelTime_V", 0, 127},
    {"horizontalSlider_Mod_Feedback", "CS_Slider", 7, 3, &AllData::percentText100,
     "label_Mode_Feedback_T", "反馈比例：", "label_Mode_Feedback_V", 0, 127},
    {"horizontalSlider_Mod_PreHP", "CS_Slider", 7, 4, &AllData::hzText1200, "label_Mode_PreHP_T",
     "预低切：", "label_Mode_PreHP_V", 0, 127},
    {"horizontalSlider_Mod_HDamp", "CS_Slider", 7, 5, &AllData::percentText100,
     "label_Mode_HDamp_T", "放大比例：", "label_Mode_HDamp_V", 0, 127},
    {"horizontalSlider_Mod_TremShape", "CS_Slider", 7, 8, &AllData::percentText100,
     "label_Mode_TremShape_T", "震颤状：", "label_Mode_TremShape_V", 0, 127},
    {"horizontalSlider_Mod_Depth", "CS_Slider", 7, 7, &AllData::percentText100,
     "label_Mode_Depth_T", "深度调节：", "label_Mode_Depth_V", 0, 127},
    {"horizontalSlider_Mod_Rate", "CS_Slider", 7, 6, &AllData::lfoRateText, "label_Mode_Rate_T",
     "速度调节：", "label_Mode_Rate_V", 0, 127},
    {"horizontalSlider_Mod_Level", "CS_Slider", 7, 1, &AllData::percentText100,
     "label_Mode_Level_T", "电平：", "label_Mode_Level_V", 0, 127},
};

// The effects editor a test drives (made and destroyed by the test), its widgets by name and
// the opening of one effect channel on a tab.
struct EditorHost
{
    // The section page first: the mode page has a tabWidget of its own, and the stack
    // reorders its pages as it shows them.
    template <typename T> T *child(const char *name)
    {
        const QString n = QString::fromLatin1(name);
        // The search is recursive and matches type as well as name, so a widget of another class
        // under the same name counts as not found and leads to the wider search.
        T *w = editor->findChild<QWidget *>("page_param")->findChild<T *>(n);
        if (!w)
            w = editor->findChild<T *>(n);
        // qFatal ends the whole test program, so callers can use the result without a null check.
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    // fx counts from 0, so 0 opens the first effect channel. The editor must be set before the
    // call.
    void open(int fx, int tab)
    {
        editor->setChannel(channelWord(CH_FX, quint8(fx)), tab);
        // Delivers pending events, such as layout requests, before the test reads any geometry.
        QCoreApplication::processEvents();
    }

    // Not owned. Both child() and open() dereference it, so it must point to a live editor first.
    EffParam *editor = nullptr;
};

// QSlider::initStyleOption is protected; its address is taken through an accessor class.
struct SliderOption : QSlider
{
    using QSlider::initStyleOption;
};

inline QRect handleRect(QSlider *s)
{
    QStyleOptionSlider opt;
    (s->*(&SliderOption::initStyleOption))(&opt);
    // The rectangle is in the slider's own coordinates and holds only for the current value and
    // size; ask again after either changes.
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

// A point on the groove beside the handle: on the maximum side unless the handle is there.
inline QPoint besideHandle(QSlider *s)
{
    const QRect h = handleRect(s);
    const bool up = s->value() < s->maximum();
    // Six pixels past the handle's outermost column: a handle covering x 40 to 49 gives 55 on the
    // right, or 34 on the left when the value is at its maximum. This assumes a horizontal slider
    // whose maximum is on the right.
    return QPoint(up ? h.right() + 6 : h.left() - 6, h.center().y());
}

inline void clickBeside(QSlider *s)
{
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, besideHandle(s));
}

// A press on the handle, moves of dx in steps, release.
inline void drag(QSlider *s, int dx, int steps = 8)
{
    // Taken once, before the press: the handle moves during the drag, while the offsets below all
    // count from this starting point.
    const QPoint from = handleRect(s).center();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last move land exactly on dx. With dx 20 and 8
        // steps the offsets are 2, 5, 7, 10, 12, 15, 17 and 20; dividing first would give steps of
        // 2 and stop at 16.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx * i / steps, 0)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s, &move);
    }
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

inline void wheel(QWidget *w, int notches)
{
    const QPoint at = w->rect().center();
    // One notch is an angle delta of 120, positive when turned away from the user. Several notches
    // travel in a single event: 2 sends one delta of 240, not two events.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

inline MessageCtl message(const QSignalSpy &spy, int i)
{
    // Takes the signal's first argument. The index must be below spy.count(), so check the count
    // first.
    return spy.at(i).at(0).value<MessageCtl>();
}

// One row per reverb type (selector 3) and per modulation type (selector 4).
inline void addTypeRows()
{
    // Call this from a test's _data function; the test then fetches "selector" and "type" as int.
    // Columns have to be declared before the first row is added.
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("type");
    for (int t = 0; t < ReverbTypeCount; ++t)
        QTest::newRow(qPrintable(QString("reverb %1").arg(t))) << 3 << t;
    // Types restart at 0 for the second selector, so only the pair identifies a case: "reverb 0"
    // holds 3 and 0, "modulation 0" holds 4 and 0.
    for (int t = 0; t < ModeFxTypeCount; ++t)
        QTest::newRow(qPrintable(QString("modulation %1").arg(t))) << 4 << t;
}

} // namespace fxtest
