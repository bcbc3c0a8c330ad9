// The effects editor against the simulated unit over real UDP: the bytes that reach the unit,
// and that the unit ends up holding what the editor shows.
#include "SHOW/effparam.h"
#include "SHOW/effusermode.h"
#include "controls/cs_slider.h"
#include "controls/dslider.h"
#include "effectsfixture.h"
#include "messageboxanswerer.h"
#include "share/fxsections.h"
#include "share/messagetype.h"
#include "sim/simdevice.h"
#include "spinerig.h"
#include "testbytes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <random>

using namespace fxtest;

namespace {

QByteArray sectionOf(const FxParamData &fx, int section)
{
    return QByteArray(reinterpret_cast<const char *>(fxSectionBytes(fx, section)),
                      fxSectionSize(section));
}

FxParamData &model(int fx)
{
    return AllData::AllChData[18 + fx].FxParam;
}

// The section command the unit must have taken for the model's section.
QByteArray sectionCommand(int fx, int section)
{
    return QByteArray(1, char(0xBF)) + char(section) + char(CH_FX) + char(fx) +
           sectionOf(model(fx), section);
}

} // namespace

class TstEffectsUnit : public QObject, private EditorHost
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void sliderStep_data();
    void sliderStep();
    void typeOnTheWire_data();
    void typeOnTheWire();
    void slowUnit();
    void unlistedTypeFromUnit();
    void radiosOnTheWire();
    void recallAndStore();
    void refusedAndUnlinked();
    void fillsSendNothing();
    void heldSliderStays();
    void heldFaderStays();

private:
    EffUserMode *modePage() { return editor->findChild<EffUserMode *>("page_mode"); }
    // The unit's section equals the model's.
    bool unitHolds(int fx, int section)
    {
        return rig->waitUnit([&](const DeviceState &s) {
            return sectionOf(s.AllChData[18 + fx].FxParam, section) ==
                   sectionOf(model(fx), section);
        });
    }
    bool unitHoldsAll(int fx)
    {
        return rig->waitUnit(
            [&](const DeviceState &s) {
                for (int section = FX_WAHWAH; section <= FX_MODEFX; ++section)
                    if (sectionOf(s.AllChData[18 + fx].FxParam, section) !=
                        sectionOf(model(fx), section))
                        return false;
                return s.AllChData[18 + fx].FxParam.Mode[3] == model(fx).Mode[3] &&
                       s.AllChData[18 + fx].FxParam.Mode[4] == model(fx).Mode[4];
            },
            4000);
    }

    SpineRig *rig = nullptr;
    MessageBoxAnswerer *boxes = nullptr;
};

void TstEffectsUnit::initTestCase()
{
    rig = new SpineRig;
    QVERIFY(rig->isRunning());
    QVERIFY(rig->link());
}

void TstEffectsUnit::cleanupTestCase()
{
    delete rig;
}

// The editor wired as the main window wires it.
void TstEffectsUnit::init()
{
    editor = new EffParam;
    connect(editor, &ChannelEditor::sigDataChange, &rig->changePath(),
            &ChangePath::onMessageHandle);
    rig->dispatcher().setEffectEditorShown([this] { return editor && editor->isVisible(); });
    connect(&rig->dispatcher(), &ReplyDispatcher::sigRefreshEffectEditor, editor,
            &EffParam::refresh);
    editor->resize(680, 340);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    boxes = new MessageBoxAnswerer(QMessageBox::Ok);
    rig->unit().setFaults(SimFaults());
    rig->payloads().clear();
}

void TstEffectsUnit::cleanup()
{
    delete boxes;
    delete editor;
    editor = nullptr;
    rig->dispatcher().setEffectEditorShown({});
}

void TstEffectsUnit::sliderStep_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(sizeof kRows / sizeof kRows[0]); ++i)
        QTest::newRow(kRows[i].slider) << i;
}

// A user step on each slider: one section command carrying the model's section, which the
// unit then holds; on a wah slider also drag, wheel and key; a drag to the end stores the
// end at the unit.
void TstEffectsUnit::sliderStep()
{
    QFETCH(int, row);
    const Row &r = kRows[row];
    const int fx = row % 2;
    // Types under which the slider is in use.
    model(fx).Mode[3] = 8;
    model(fx).Mode[4] = r.section == FX_MODEFX && r.byte == 8 ? 2 : 0;
    fxSectionBytes(model(fx), r.section)[r.byte] = quint8(r.min + 5);
    open(fx, r.section - FX_WAHWAH);
    auto *s = child<QSlider>(r.slider);
    QVERIFY(s->isEnabled());

    clickBeside(s);
    QCOMPARE(int(fxSectionBytes(model(fx), r.section)[r.byte]), s->value());
    QCOMPARE(child<QLabel>(r.value)->text(), r.text(s->value()));
    QVERIFY(rig->drain());
    QCOMPARE(rig->payloads().payloads(), QList<QByteArray>{sectionCommand(fx, r.section)});
    QVERIFY(unitHolds(fx, r.section));

    if (qobject_cast<DSlider *>(s)) {
        drag(s, 30);
        QVERIFY(rig->payloads().waitFor(sectionCommand(fx, r.section)));
        wheel(s, -1);
        QVERIFY(rig->payloads().waitFor(sectionCommand(fx, r.section)));
        s->setFocus();
        const int before = rig->payloads().count();
        QTest::keyClick(s, Qt::Key_Right);
        QVERIFY(rig->payloads().waitForCount(before + 1));
        QCOMPARE(rig->payloads().payloads().last(), sectionCommand(fx, r.section));
        QVERIFY(unitHolds(fx, r.section));
    }
    drag(s, 600);
    QCOMPARE(s->value(), r.max);
    QVERIFY(rig->payloads().waitFor(sectionCommand(fx, r.section)));
    QVERIFY(unitHolds(fx, r.section));
}

void TstEffectsUnit::typeOnTheWire_data()
{
    addTypeRows();
}

// A type chosen by keyboard sends its type byte and nothing else; the unit loads the same
// defaults the editor shows.
void TstEffectsUnit::typeOnTheWire()
{
    QFETCH(int, selector);
    QFETCH(int, type);
    const int fx = type % 2;
    const int section = selector + 3;
    model(fx).Mode[selector] = quint8(type == 0 ? 1 : type - 1);
    open(fx, selector);
    auto *combo = child<QComboBox>(selector == 3 ? "comboBox_Reverb" : "comboBox_Mode");
    combo->setFocus();
    QTest::keyClick(combo, type == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), type);
    const QByteArray want =
        QByteArray(1, char(0xBF)) + char(2) + char(selector) + char(CH_FX) + char(fx) + char(type);
    QVERIFY(rig->drain());
    QCOMPARE(rig->payloads().payloads(), QList<QByteArray>{want});
    QVERIFY(unitHolds(fx, section));
    QCOMPARE(int(rig->unit().snapshot().AllChData[18 + fx].FxParam.Mode[selector]), type);
}

// A unit that answers late: the send queue must not reorder or merge a section command across
// the type change, or the unit ends up with the old defaults.
void TstEffectsUnit::slowUnit()
{
    SimFaults slow;
    slow.delayMs = 120;
    rig->unit().setFaults(slow);
    model(0).Mode[3] = 0;
    open(0, 3);
    clickBeside(child<QSlider>("horizontalSlider_Reverb_LevelRev"));
    auto *combo = child<QComboBox>("comboBox_Reverb");
    combo->setFocus();
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(model(0).Mode[3], quint8(6));
    clickBeside(child<QSlider>("horizontalSlider_Reverb_TimeDel"));
    clickBeside(child<QSlider>("horizontalSlider_Reverb_TimeDel"));
    QVERIFY(unitHoldsAll(0));
}

// Type byte 12 from the unit: shown without defaults, enabling kept, nothing sent.
void TstEffectsUnit::unlistedTypeFromUnit()
{
    // Every frame answered first: a block from the unit keeps the values of frames in flight.
    QVERIFY(rig->drain());
    model(0).Mode[3] = 6;
    open(0, 3);
    FxParamData block = model(0);
    block.Mode[3] = 12;
    block.ReverbDelay[10] = 127;
    block.ReverbDelay[1] = 3;
    const QByteArray raw(reinterpret_cast<const char *>(&block), int(sizeof block));
    QVERIFY(rig->sendFromUnit(hex("F2BF0400") + raw));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&model(0)), 47), raw);
    QCOMPARE(child<QComboBox>("comboBox_Reverb")->currentIndex(), -1);
    QVERIFY(!child<QSlider>("horizontalSlider_Reverb_LevelRev")->isEnabled());
    QVERIFY(child<QSlider>("horizontalSlider_Reverb_TimeDel")->isEnabled());
    QCOMPARE(child<QLabel>("label_Reverb_TimeDel_V")->text(), QString("1200 ms"));
    QVERIFY(rig->nothingSentSince(0));
}

void TstEffectsUnit::radiosOnTheWire()
{
    model(1).WahWah[4] = 1;
    model(1).Distortion[6] = 0;
    model(1).Distortion[7] = 0x55;
    model(1).Distortion[8] = 0x66;
    open(1, 0);
    QTest::mouseClick(child<QRadioButton>("radioButton_BPF"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>("radioButton_LPF"), Qt::LeftButton);
    QVERIFY(rig->payloads().waitForCount(1));
    open(1, 1);
    QTest::mouseClick(child<QRadioButton>("radioButton_Raw"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>("radioButton_Tubel3"), Qt::LeftButton);
    QVERIFY(rig->drain());
    const QList<QByteArray> got = rig->payloads().payloads();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].left(4), hex("BF030401"));
    QCOMPARE(got[0].size(), 4 + 5);
    QCOMPARE(got[0], sectionCommand(1, FX_WAHWAH));
    QCOMPARE(int(quint8(got[0][4 + 4])), int(WAH_LPF));
    QCOMPARE(got[1].left(4), hex("BF040401"));
    QCOMPARE(got[1].size(), 4 + 9);
    QCOMPARE(got[1].mid(4 + 6), hex("045566"));
    QVERIFY(unitHolds(1, FX_DISTORTION));
}

// Recall and store through the mode page: the bytes, the block the unit pushes back into the
// model and the editor, and the stored user mode.
void TstEffectsUnit::recallAndStore()
{
    open(1, -1);
    QTest::mouseClick(modePage()->modeButton(40), Qt::LeftButton); // Btn_House1
    QTest::mouseClick(modePage()->findChild<QPushButton *>("Btn_LoadMode"), Qt::LeftButton);
    QVERIFY(rig->payloads().waitFor(hex("BF0101040129")));
    FxParamData party = SimDevice::factoryEffect(41);
    QVERIFY(QTest::qWaitFor([&] { return memcmp(&model(1), &party, sizeof party) == 0; }));
    QCOMPARE(child<QToolButton>("toolButton_mode")->text(), QString("PARTY HOUSE1"));
    QCOMPARE(child<QSlider>("horizontalSlider_Reverb_LevelRev")->value(),
             qBound(0, int(party.ReverbDelay[1]), 127));
    QCOMPARE(boxes->seen().size(), 1);
    QCOMPARE(boxes->seen().first().text, QString("调用完成!"));

    // FX1's effect, edited here, into user mode 23, byte for byte.
    open(0, 3);
    auto *time = child<QSlider>("horizontalSlider_Reverb_TimeRev");
    drag(time, 25);
    QVERIFY(unitHolds(0, FX_REVERBDELAY));
    const int edited = time->value();
    QTest::mouseClick(child<QToolButton>("toolButton_mode"), Qt::LeftButton);
    modePage()->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    QTest::mouseClick(modePage()->modeButton(22), Qt::LeftButton); // Mode3
    QTest::mouseClick(modePage()->findChild<QPushButton *>("Btn_SaveMode"), Qt::LeftButton);
    QVERIFY(rig->payloads().waitFor(hex("BF0100040017")));
    QVERIFY(QTest::qWaitFor(
        [&] { return rig->unit().fxUserMode(23).ReverbDelay[4] == quint8(edited); }));
    FxParamData stored = rig->unit().fxUserMode(23);
    const FxParamData fx1 = rig->unit().snapshot().AllChData[18].FxParam;
    QCOMPARE(int(stored.Preset), 23);
    stored.Preset = fx1.Preset;
    QVERIFY(memcmp(&stored, &fx1, sizeof fx1) == 0);
    for (int section = FX_WAHWAH; section <= FX_MODEFX; ++section)
        QCOMPARE(sectionOf(stored, section), sectionOf(model(0), section));
    QCOMPARE(boxes->seen().last().text, QString("保存完成!"));
}

// Refusals and an unlinked editor send nothing at all.
void TstEffectsUnit::refusedAndUnlinked()
{
    AllData::ModelName = QStringLiteral("TQ40-2 HDPI ");
    model(0).Preset = 0;
    open(0, -1);
    QTest::mouseClick(modePage()->findChild<QPushButton *>("Btn_LoadMode"), Qt::LeftButton);
    QTest::mouseClick(modePage()->modeButton(2), Qt::LeftButton);
    modePage()->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
    QTest::mouseClick(modePage()->findChild<QPushButton *>("Btn_SaveMode"), Qt::LeftButton);
    QVERIFY(rig->nothingSentSince(0));

    rig->unlink();
    rig->payloads().clear();
    // Unlinked, a command would not even reach the queue: the queue's record stays as it is.
    const int queued = rig->queued().size();
    QTest::mouseClick(modePage()->modeButton(22), Qt::LeftButton);
    QTest::mouseClick(modePage()->findChild<QPushButton *>("Btn_SaveMode"), Qt::LeftButton);
    QTest::mouseClick(modePage()->findChild<QPushButton *>("Btn_LoadMode"), Qt::LeftButton);
    QCOMPARE(rig->queued().size(), queued);
    QCOMPARE(boxes->seen().size(), 4);
    QCOMPARE(boxes->seen()[0].text, QString("请先选中需要调用的模式!"));
    QCOMPARE(boxes->seen()[1].text, QString("请先选中需要保存的模式!"));
    QCOMPARE(boxes->seen()[2].text, QString("网络未连接!"));
    QCOMPARE(boxes->seen()[3].text, QString("网络未连接!"));
    // Refusals carry the model name; the missing link the bare name, as everywhere else.
    QCOMPARE(boxes->seen()[0].title, AllData::ModelName);
    QCOMPARE(boxes->seen()[1].title, AllData::ModelName);
    QCOMPARE(boxes->seen()[2].title, QString("TQ40-2"));
    QCOMPARE(boxes->seen()[3].title, QString("TQ40-2"));
    AllData::ModelName.clear();
    QCOMPARE(model(0).Preset, quint8(0));
    QVERIFY(rig->link());
}

// Filling never echoes: setChannel and refresh on both returns and every page, and random
// effect blocks pushed by the unit into the shown editor.
void TstEffectsUnit::fillsSendNothing()
{
    rig->payloads().clear();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 24; ++round) {
        const int fx = round % 2;
        QByteArray block(47, 0);
        for (char &c : block)
            c = char(round % 3 ? byte(rng) % 128 : byte(rng));
        if (round % 2)
            QVERIFY(rig->sendFromUnit(hex("F2BF04") + char(fx) + block));
        else
            memcpy(&model(fx), block.constData(), 47);
        open(fx, round % 6 - 1);
        editor->refresh();
    }
    QVERIFY(rig->nothingSentSince(0));
}

// A block from the unit while the user holds a wah slider: the slider stays under the pointer,
// and the next step sends what the user sees.
void TstEffectsUnit::heldSliderStays()
{
    model(0).WahWah[1] = 20;
    open(0, 0);
    auto *s = child<QSlider>("horizontalSlider_WahWah_Filter");
    const QPoint from = handleRect(s).center();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(s->isSliderDown());
    FxParamData block = model(0);
    block.WahWah[1] = 100;
    QVERIFY(rig->sendFromUnit(hex("F2BF0400") +
                              QByteArray(reinterpret_cast<const char *>(&block), 47)));
    QCOMPARE(model(0).WahWah[1], quint8(100));
    QCOMPARE(s->value(), 20);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(12, 0)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, from + QPoint(12, 0));
    QVERIFY(s->value() > 20 && s->value() < 100);
    QCOMPARE(int(model(0).WahWah[1]), s->value());
    QVERIFY(rig->payloads().waitFor(sectionCommand(0, FX_WAHWAH)));
    QVERIFY(unitHolds(0, FX_WAHWAH));
}

// The same for a fader of the other sections, which are CS_Sliders: their hold shows in
// isHeld(), not in isSliderDown().
void TstEffectsUnit::heldFaderStays()
{
    model(0).Mode[3] = 8; // reverb and echo sliders enabled
    model(0).ReverbDelay[4] = 20;
    open(0, 3);
    auto *s = child<CS_Slider>("horizontalSlider_Reverb_TimeRev");
    auto *label = child<QLabel>("label_Reverb_TimeRev_V");
    QVERIFY(s->isEnabled());
    QCOMPARE(s->value(), 20);
    const QPoint from = handleRect(s).center();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(s->isHeld());
    FxParamData block = model(0);
    block.ReverbDelay[4] = 100;
    QVERIFY(rig->sendFromUnit(hex("F2BF0400") +
                              QByteArray(reinterpret_cast<const char *>(&block), 47)));
    QCOMPARE(model(0).ReverbDelay[4], quint8(100));
    QCOMPARE(s->value(), 20);
    QCOMPARE(label->text(), AllData::percentText200(100));
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(12, 0)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, from + QPoint(12, 0));
    QVERIFY(s->value() > 20 && s->value() < 100);
    QCOMPARE(int(model(0).ReverbDelay[4]), s->value());
    QCOMPARE(label->text(), AllData::percentText200(s->value()));
    QVERIFY(rig->payloads().waitFor(sectionCommand(0, FX_REVERBDELAY)));
    QVERIFY(unitHolds(0, FX_REVERBDELAY));

    // Released, the fader follows the unit again.
    block = model(0);
    block.ReverbDelay[4] = 90;
    QVERIFY(rig->sendFromUnit(hex("F2BF0400") +
                              QByteArray(reinterpret_cast<const char *>(&block), 47)));
    QCOMPARE(s->value(), 90);
}

QTEST_MAIN(TstEffectsUnit)
#include "tst_effects_unit.moc"
