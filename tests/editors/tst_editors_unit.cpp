// The editors against the simulated unit over real UDP: each user action on a real widget
// ends as the payload the unit takes and as the unit's own record; filling sends nothing;
// copies go through the link with each window's own picks.
#include "SHOW/chartview.h"
#include "SHOW/compview.h"
#include "SHOW/copyoutview.h"
#include "SHOW/copywindows.h"
#include "SHOW/dynamicbasswindows.h"
#include "SHOW/gateview.h"
#include "SHOW/lhpassview.h"
#include "SHOW/sendwindows.h"
#include "controls/cs_slider.h"
#include "editorfixture.h"
#include "messageboxanswerer.h"
#include "share/messagetype.h"
#include "spinerig.h"
#include "testbytes.h"
#include "tests/codec/codecfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

using editortest::child;

namespace {

QByteArray bytesOf(const ChData &c)
{
    return QByteArray(reinterpret_cast<const char *>(&c), int(sizeof c));
}

// Distinct values everywhere, no stereo links, and the values the steps below start from.
DeviceState seeded()
{
    DeviceState s = fixture::seededUnitState(11);
    ChData &ch3 = s.AllChData[2];
    ch3.CompThreshold = 39;
    ch3.CompRatio = 49;
    ch3.CompOn = 0;
    ChData &ch1 = s.AllChData[0];
    ch1.GateThreshold = 31;
    ch1.GateOn = 0;
    ch1.FxSend[1] = 100;
    ch1.AuxSend[2] = 100;
    ch1.OtgSend = 100;
    ch1.AuxSendPre[0] = 0;
    ch1.LowCutType = 3;
    ch1.LowCutFreq = 632;
    ch1.HighCutType = 1;
    ch1.HighCutFreq = 10000;
    s.AllChData[21].BassParam[1] = 74;
    s.AllChData[18].ToL = 100;
    s.AllChData[18].ToR = 77;
    return s;
}

void press(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons bs)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), b, bs, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Every editor of this suite, connected to the rig's change path as the main window connects
// them.
struct Editors
{
    CompView comp;
    GateView gate;
    DynamicBassWindows bass;
    SendWindows send;
    LHPassView cuts;
    CopyWindows copy;
    CopyOutView copyOut;

    explicit Editors(ChangePath &path)
    {
        for (ChannelEditor *e : all())
            QObject::connect(e, &ChannelEditor::sigDataChange, &path, &ChangePath::onMessageHandle);
    }
    QList<ChannelEditor *> all() { return {&comp, &gate, &bass, &send, &cuts, &copy, &copyOut}; }
};

bool shown(QWidget &w, QSize size)
{
    w.resize(size);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

} // namespace

class TstEditorsUnit : public QObject
{
    Q_OBJECT
private slots:
    void editorToUnit();
    void fillingSendsNothing();
    void copiesThroughTheLink();
};

// One table: the editor and channel, the user's action on the real widget, the label it
// shows, the payload the unit takes, and the unit's record equal to the model's after it.
void TstEditorsUnit::editorToUnit()
{
    SpineRig rig;
    const DeviceState start = seeded();
    rig.unit().setState(start);
    fixture::restore(start);
    QVERIFY(rig.link());
    const int linked = rig.payloads().count();
    Editors e(rig.changePath());

    e.comp.setChannel(channelWord(CH_INPUT, 2));
    e.gate.setChannel(channelWord(CH_INPUT, 0));
    e.bass.setChannel(channelWord(CH_AUX, 1));
    e.send.setChannel(channelWord(CH_INPUT, 0));
    e.cuts.setChannel(channelWord(CH_INPUT, 0), 15);
    QVERIFY(shown(e.comp, {620, 340}) && shown(e.gate, {620, 340}) && shown(e.bass, {300, 260}));
    QVERIFY(shown(e.send, {680, 340}) && shown(e.cuts, {549, 300}));
    QVERIFY(rig.nothingSentSince(linked));

    auto key = [](QWidget *w, Qt::Key k) { return [w, k] { QTest::keyClick(w, k); }; };
    auto click = [](QWidget *w) { return [w] { QTest::mouseClick(w, Qt::LeftButton); }; };
    Chartview *chart = child<Chartview>(&e.cuts, "chartWidget");
    QByteArray dragged; // the high cut after the drag, known only then
    const auto dragHighCut = [&] {
        const QPoint at = chart->cutHitRect(1).center(), to = at - QPoint(150, 20);
        press(chart, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        press(chart, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        press(chart, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        const int hz = AllData::AllChData[0].HighCutFreq;
        dragged = hex("04 05 01 00") + QByteArray(1, char(hz & 0xFF)) + char(hz >> 8);
    };

    struct Step
    {
        const char *name;
        std::function<void()> act;
        QWidget *editor;
        const char *label; // value label or box, or nullptr
        QString text;
        QByteArray payload; // empty: the drag's, computed by the action
        int record;
    };
    const QList<Step> steps = {
        {"comp CH3 threshold", key(child<QWidget>(&e.comp, "thresholdPassSlider"), Qt::Key_Right),
         &e.comp, "thresholdlabel", "-10dB", hex("05 02 01 02 28"), 2},
        {"comp CH3 ratio", key(child<QWidget>(&e.comp, "ratioPassSlider"), Qt::Key_Right), &e.comp,
         "ratiolabel", "2.00：1", hex("05 03 01 02 32"), 2},
        {"comp CH3 on", click(child<QWidget>(&e.comp, "compSwitchButton")), &e.comp,
         "compSwitchButton", "开", hex("05 01 01 02 7F"), 2},
        {"comp CH3 off", click(child<QWidget>(&e.comp, "compSwitchButton")), &e.comp,
         "compSwitchButton", "关", hex("05 01 01 02 00"), 2},
        {"gate CH1 threshold", key(child<QWidget>(&e.gate, "thresholdPassSlider"), Qt::Key_Right),
         &e.gate, "thresholdlabel", "-39dB", hex("06 02 01 00 20"), 0},
        {"gate CH1 on", click(child<QWidget>(&e.gate, "gateSwitchButton")), &e.gate,
         "gateSwitchButton", "开", hex("06 01 01 00 7F"), 0},
        {"bass A2 ratio", key(child<QWidget>(&e.bass, "slider_Rate"), Qt::Key_Right), &e.bass,
         "ratiolabel", "4.00：1", hex("30 03 05 01 4B"), 21},
        {"send CH1 F2", key(child<QWidget>(&e.send, "horizontalSlider_F2"), Qt::Key_Up), &e.send,
         "lineEdit_F2_V", AllData::faderToDbText(101), hex("21 01 00 04 01 65"), 0},
        {"send CH1 A3", key(child<QWidget>(&e.send, "horizontalSlider_A3"), Qt::Key_Up), &e.send,
         "lineEdit_A3_V", AllData::faderToDbText(101), hex("21 01 00 05 02 65"), 0},
        {"send CH1 OTG", key(child<QWidget>(&e.send, "horizontalSlider_OTG"), Qt::Key_Up), &e.send,
         "lineEdit_OTG_V", AllData::faderToDbText(101), hex("21 01 00 0F 00 65"), 0},
        {"send CH1 A1 pre", click(child<QWidget>(&e.send, "toolButton_A1")), &e.send,
         "toolButton_A1", "推子前", hex("22 01 00 05 00 7F"), 0},
        {"send CH1 A1 post", click(child<QWidget>(&e.send, "toolButton_A1")), &e.send,
         "toolButton_A1", "推子后", hex("22 01 00 05 00 00"), 0},
        {"send FX1 MAIN",
         [&] {
             e.send.setChannel(channelWord(CH_FX, 0));
             QTest::keyClick(child<QWidget>(&e.send, "horizontalSlider_MAIN"), Qt::Key_Up);
         },
         &e.send, "lineEdit_MAIN_V", AllData::faderToDbText(101), hex("21 04 00 0A 00 65 4D"), 18},
        {"cut CH1 low type",
         key(child<QWidget>(&e.cuts, "comboBox_L_T"), Qt::Key_Down),
         &e.cuts,
         nullptr,
         {},
         hex("04 02 01 00 04"),
         0},
        {"cut CH1 low slider", key(child<QWidget>(&e.cuts, "slider_L_F"), Qt::Key_Right), &e.cuts,
         "label_LCut", "低切:632Hz", hex("04 04 01 00 78 02"), 0},
        {"cut CH1 high drag", dragHighCut, &e.cuts, nullptr, {}, {}, 0},
    };

    for (const Step &s : steps) {
        rig.payloads().clear();
        s.act();
        if (s.label) {
            QWidget *w = child<QWidget>(s.editor, s.label);
            QString text;
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            else if (auto *b = qobject_cast<QToolButton *>(w))
                text = b->text();
            else if (auto *x = qobject_cast<QLineEdit *>(w))
                text = x->text();
            QVERIFY2(text == s.text, s.name);
        }
        const QByteArray want = s.payload.isEmpty() ? dragged : s.payload;
        // Every frame of the step is in (a key stroke reports on press and release, and the
        // queue may merge the two); whatever reached the unit is this value.
        QVERIFY2(rig.drain(), s.name);
        QVERIFY2(!rig.payloads().payloads().isEmpty(), s.name);
        for (const QByteArray &p : rig.payloads().payloads())
            QVERIFY2(p == want, qPrintable(QString("%1: %2").arg(s.name, QString(p.toHex(' ')))));
        const ChData &model = AllData::AllChData[s.record];
        QVERIFY2(rig.waitUnit([&](const DeviceState &u) {
            return bytesOf(u.AllChData[s.record]) == bytesOf(model);
        }),
                 s.name);
    }
    // The cut slider at 500 reads 632 Hz, the drag moved the high cut's slider with it.
    QCOMPARE(child<CS_Slider>(&e.cuts, "slider_L_F")->value(), 500);
    QCOMPARE(child<CS_Slider>(&e.cuts, "slider_H_F")->value(), chart->cutFreqToSlider(1));
    QCOMPARE(int(AllData::AllChData[18].ToR), 77);
}

// setChannel and refresh of every editor, on every kind each serves, move nothing at the unit.
void TstEditorsUnit::fillingSendsNothing()
{
    SpineRig rig;
    const DeviceState start = seeded();
    rig.unit().setState(start);
    fixture::restore(start);
    QVERIFY(rig.link());
    Editors e(rig.changePath());
    for (ChannelEditor *w : e.all())
        w->show();
    rig.payloads().clear();
    e.comp.refresh();
    e.gate.refresh();
    e.cuts.refresh();
    for (quint16 w : {channelWord(CH_INPUT, 0), channelWord(CH_INPUT, 15), channelWord(CH_AUX, 5),
                      channelWord(CH_MAIN, 0), channelWord(CH_DIGITAL, 1)}) {
        e.comp.setChannel(w);
        e.comp.refresh();
        e.bass.setChannel(w);
        e.bass.refresh();
        e.cuts.setChannel(w, 15);
        e.cuts.refresh();
    }
    for (quint16 w :
         {channelWord(CH_INPUT, 7), channelWord(CH_FX, 1), channelWord(CH_DIGITAL, 0)}) {
        e.send.setChannel(w);
        e.send.refresh();
        e.cuts.setChannel(w, 5);
    }
    e.gate.setChannel(channelWord(CH_INPUT, 9));
    e.gate.refresh();
    e.copy.setChannel(channelWord(CH_INPUT, 3));
    e.copyOut.setChannel(channelWord(CH_AUX, 4));
    QVERIFY(rig.nothingSentSince(0));
    QVERIFY(fixture::sameState(rig.unit().snapshot(), fixture::snapshot()));
}

// Copies by clicks through the change path to the unit: the unit's targets equal the source
// but for their own fader and mute; a linked pair picked as a pair; junk link entries
// harmless; two OKs copy twice; two open windows each send their own picks; an empty OK
// sends nothing.
void TstEditorsUnit::copiesThroughTheLink()
{
    SpineRig rig;
    const DeviceState start = seeded();
    rig.unit().setState(start);
    fixture::restore(start);
    QVERIFY(rig.link());
    MessageBoxAnswerer answerer;
    rig.changePath().setCopyDoneNotice([] {
        QMessageBox::information(nullptr, QStringLiteral("通道复制"), QStringLiteral("复制成功"));
    });
    Editors e(rig.changePath());
    e.copy.setChannel(channelWord(CH_INPUT, 0));
    e.copyOut.setChannel(channelWord(CH_AUX, 0));
    QVERIFY(shown(e.copy, {630, 200}) && shown(e.copyOut, {630, 200}));
    auto target = [](QWidget *w, int n) {
        return child<QToolButton>(w, qPrintable(QString("toolButton_%1").arg(n)));
    };
    auto ok = [](QWidget *w) {
        QTest::mouseClick(child<QWidget>(w, "pushButton_OK"), Qt::LeftButton);
    };
    rig.payloads().clear();

    // CH1 -> CH5, CH6.
    QTest::mouseClick(target(&e.copy, 5), Qt::LeftButton);
    QTest::mouseClick(target(&e.copy, 6), Qt::LeftButton);
    ok(&e.copy);
    QVERIFY(rig.payloads().waitFor(hex("F6 01 03 00 04 05")));
    QVERIFY(rig.waitUnit([](const DeviceState &u) {
        for (int t : {4, 5}) {
            ChData expected = u.AllChData[0];
            expected.Vol = u.AllChData[t].Vol;
            expected.Mute = u.AllChData[t].Mute;
            if (bytesOf(expected) != bytesOf(u.AllChData[t]))
                return false;
        }
        return true;
    }));
    QCOMPARE(int(rig.unit().snapshot().AllChData[4].Vol), int(start.AllChData[4].Vol));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().last().text, QString("复制成功"));

    // Linked CH5/CH6: one click removes both; junk entries (CH1 57, CH3 26, CH4 255) link
    // nothing, and the source with a junk entry is not mirrored.
    AllData::Link[4] = 5;
    AllData::Link[5] = 4;
    AllData::Link[0] = 57;
    AllData::Link[2] = 26;
    AllData::Link[3] = 255;
    QTest::mouseClick(target(&e.copy, 6), Qt::LeftButton);
    QVERIFY(e.copy.targets().isEmpty());
    QTest::mouseClick(target(&e.copy, 3), Qt::LeftButton);
    QTest::mouseClick(target(&e.copy, 4), Qt::LeftButton);
    QTest::mouseClick(target(&e.copy, 5), Qt::LeftButton);
    rig.payloads().clear();
    ok(&e.copy);
    QVERIFY(rig.drain());
    QCOMPARE(rig.payloads().payloads(), QList<QByteArray>{hex("F6 01 05 00 02 03 04 05")});

    // A1 -> A3, A4, twice.
    rig.payloads().clear();
    QTest::mouseClick(target(&e.copyOut, 3), Qt::LeftButton);
    QTest::mouseClick(target(&e.copyOut, 4), Qt::LeftButton);
    ok(&e.copyOut);
    ok(&e.copyOut);
    QVERIFY(rig.payloads().waitForCount(2));
    QCOMPARE(rig.payloads().payloads(),
             (QList<QByteArray>{hex("F6 05 03 00 02 03"), hex("F6 05 03 00 02 03")}));

    // Both windows open: each OK carries only its own picks.
    rig.payloads().clear();
    e.copy.setChannel(channelWord(CH_INPUT, 0));
    QTest::mouseClick(target(&e.copy, 3), Qt::LeftButton);
    ok(&e.copy);
    ok(&e.copyOut);
    QVERIFY(rig.payloads().waitForCount(2));
    QCOMPARE(rig.payloads().payloads(),
             (QList<QByteArray>{hex("F6 01 02 00 02"), hex("F6 05 03 00 02 03")}));

    // An empty OK: the box, nothing at the unit.
    rig.payloads().clear();
    answerer.clear();
    e.copy.setChannel(channelWord(CH_INPUT, 1));
    ok(&e.copy);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QString("通道复制"));
    QCOMPARE(answerer.seen().first().text, QString("请选择通道"));
    QVERIFY(rig.nothingSentSince(0));
}

QTEST_MAIN(TstEditorsUnit)
#include "tst_editors_unit.moc"
