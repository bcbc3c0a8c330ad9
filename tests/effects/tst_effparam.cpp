// The effects editor with real widgets: every slider driven by mouse, wheel and keys, the type
// boxes by keyboard, the radio groups, the pages, the labels, and fills that must stay silent.
#include "SHOW/effparam.h"
#include "SHOW/effusermode.h"
#include "controls/cs_slider.h"
#include "controls/dslider.h"
#include "effectsfixture.h"
#include "share/fxsections.h"
#include "share/messagetype.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <random>

using namespace fxtest;

namespace {

// The two effect channels sit at records 18 and 19 of the global model, so fx is 0 or 1. The
// result is a reference: a write through it changes what the editor reads at its next fill.
FxParamData &fxOf(int fx)
{
    return AllData::AllChData[18 + fx].FxParam;
}

// Byte 0 of a section is its on/off switch and the parameters start at byte 1. The reference
// points into the live model and nothing here checks byte against the section's size.
quint8 &byteOf(int fx, int section, int byte)
{
    return fxSectionBytes(fxOf(fx), section)[byte];
}

// Every parameter at 64, every switch on, types with all sliders enabled.
void middleBlock(int fx)
{
    // The order matters: the block is first flooded with 64, then the bytes for which 64 would be
    // no valid code are replaced. 64 also lies inside the pitch slider's narrow range of 52 to 76,
    // so each slider can show it unclamped.
    FxParamData &f = fxOf(fx);
    memset(&f, 64, sizeof f);
    for (int s = FX_WAHWAH; s <= FX_MODEFX; ++s)
        byteOf(fx, s, 0) = 127;
    f.Preset = 3;
    // Type bytes must be listed types. The selectors hold 12 and 8 entries, so the 64 left by
    // memset would select nothing and load no enabling.
    f.Mode[3] = 8;
    f.Mode[4] = 0;
    // Codes of the two radio groups: 0 checks the LPF button, and 2 in the distortion curve byte
    // checks Tubel1. radioGroups starts from exactly these two.
    f.WahWah[4] = 0;
    f.Distortion[6] = 2;
    // These two distortion bytes have no control in the editor. Distinct values let a test see
    // that they are carried along unchanged and not swapped.
    f.Distortion[7] = 11;
    f.Distortion[8] = 99;
}

// Makes a deep copy, so a result taken before a user action still holds the old bytes after the
// model changes.
QByteArray bytesOf(const quint8 *p, int n)
{
    return QByteArray(reinterpret_cast<const char *>(p), n);
}

} // namespace

// Works on the editor and the global model alone, with no unit behind it: what would go out is
// read from a QSignalSpy on sigDataChange. The usual sequence is to fill the model, open a channel
// and page, attach the spy, act on a widget, then compare model, widgets and messages.
class TstEffParam : public QObject, private EditorHost
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freshForm();
    void userStep_data();
    void userStep();
    void labels_data();
    void labels();
    void typeByKeyboard_data();
    void typeByKeyboard();
    void typePins();
    void unlistedTypeFromUnit();
    void radioGroups();
    void pages();
    void modeButtonTexts();
    void fillsNeverSend();
};

// Qt Test calls this before every test function and again before every data row. The model is
// global and outlives the editor, so it is reset here as well, or values from one row would leak
// into the next.
void TstEffParam::init()
{
    AllData::applyStartupDefaults();
    editor = new EffParam;
    editor->resize(680, 340);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
}

// Runs after each row, also after a failed one, so the window of one row cannot take focus or
// input from the next.
void TstEffParam::cleanup()
{
    delete editor;
    editor = nullptr;
}

// Before any channel: the form's own state, and refresh does nothing.
void TstEffParam::freshForm()
{
    QSignalSpy spy(editor, &ChannelEditor::sigDataChange);
    editor->refresh();
    QCOMPARE(editor->windowTitle(), QString("Form"));
    QCOMPARE(child<QToolButton>("toolButton_mode")->text(), QString("8"));
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentWidget(), child<QWidget>("page_param"));
    auto *tabs = child<QTabWidget>("tabWidget");
    QCOMPARE(tabs->currentIndex(), 0);
    const QStringList tabTexts = {"哇哇声", "失真效果", "变调效果", "混响/回声", "调制效果"};
    // Tab index i is object tab_(i+1). Later tests rely on this offset: opening page 3 must show
    // tab_4.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(tabs->tabText(i), tabTexts[i]);
        QCOMPARE(tabs->widget(i)->objectName(), QString("tab_%1").arg(i + 1));
    }
    // No fill has happened yet, so each slider rests at its own minimum, which is 52 for pitch,
    // and every value label still has the form's placeholder text.
    for (const Row &r : kRows) {
        auto *s = child<QSlider>(r.slider);
        QCOMPARE(s->value(), r.min);
        QVERIFY(s->isEnabled());
        QCOMPARE(child<QLabel>(r.value)->text(), QString("100Hz"));
    }
    for (QRadioButton *b : editor->findChildren<QRadioButton *>())
        QVERIFY(!b->isChecked());
    QCOMPARE(editor->findChildren<QRadioButton *>().size(), 9);
    auto *pitch = child<QSlider>("horizontalSlider_Pitch_Tone");
    // QSlider clamps to its range, so 10 becomes 52 and 100 becomes 76. The second call really
    // changes the value, which makes the message count at the end of this test meaningful: a moved
    // slider must stay silent while no channel is set.
    pitch->setValue(10);
    QCOMPARE(pitch->value(), 52);
    pitch->setValue(100);
    QCOMPARE(pitch->value(), 76);

    const QStringList reverb = {"小厅堂",    "大厅堂",      "小房间",   "大房间",
                                "板式混响",  "弹簧混响",    "乒乓延时", "节拍延时",
                                "延时+混响", "双延时+混响", "长延时",   "短延时"};
    const QStringList mod = {"合唱",     "镶边效果", "声相效果",   "相移效果",
                             "正弦合唱", "震音效果", "步进移相器", "颤音效果"};
    auto items = [](QComboBox *c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    };
    // The order of the entries is part of the protocol, because an entry's index is the type byte
    // stored in the model.
    QCOMPARE(items(child<QComboBox>("comboBox_Reverb")), reverb);
    QCOMPARE(items(child<QComboBox>("comboBox_Mode")), mod);
    QCOMPARE(child<QComboBox>("comboBox_Reverb")->currentIndex(), 0);
    QCOMPARE(spy.count(), 0);
}

void TstEffParam::userStep_data()
{
    QTest::addColumn<int>("row");
    // The column holds only an index into kRows, and the row is named after its slider. A slider
    // added to the table is picked up here without further changes.
    for (int i = 0; i < int(sizeof kRows / sizeof kRows[0]); ++i)
        QTest::newRow(kRows[i].slider) << i;
}

// A real user step on each slider stores what the slider shows, relabels it and sends the
// section once per change; a drag to the end stores the end.
void TstEffParam::userStep()
{
    QFETCH(int, row);
    const Row &r = kRows[row];
    // Odd rows use the second effect, so the channel index in the messages is checked with both 0
    // and 1.
    const int fx = row % 2;
    middleBlock(fx);
    if (r.section == FX_MODEFX && r.byte == 8)
        fxOf(fx).Mode[4] = 2; // a type that uses the tremolo shape
    // Pages are numbered from the first section, so the section number minus FX_WAHWAH gives the
    // tab: the reverb section, 6, opens page 3.
    open(fx, r.section - FX_WAHWAH);

    auto *s = child<QSlider>(r.slider);
    auto *label = child<QLabel>(r.value);
    QCOMPARE(QString(s->metaObject()->className()), QString(r.cls));
    QCOMPARE(s->minimum(), r.min);
    QCOMPARE(s->maximum(), r.max);
    QCOMPARE(child<QLabel>(r.caption)->text(), QString::fromUtf8(r.captionText));
    QCOMPARE(s->value(), 64);
    QCOMPARE(label->text(), r.text(64));
    QVERIFY(s->isVisible() && s->isEnabled());

    // Both spies are attached after open, so they count user changes only. They are not cleared
    // between the steps below, so each check covers the running totals.
    QSignalSpy sent(editor, &ChannelEditor::sigDataChange);
    QSignalSpy changed(s, &QSlider::valueChanged);
    // The section as it was before any user action. Each later check compares with this one copy,
    // so a neighbouring byte damaged in an early step still shows up at the end.
    const QByteArray before =
        bytesOf(fxSectionBytes(fxOf(fx), r.section), fxSectionSize(r.section));
    // The check macros return from the lambda only. After a failed check the test function carries
    // on with its next step, while the failure itself stays recorded.
    auto checkStored = [&](const char *what) {
        const int v = s->value();
        QVERIFY2(byteOf(fx, r.section, r.byte) == v, what);
        QVERIFY2(label->text() == r.text(v), what);
        // One message per value change: a surplus means an echo or a double send, a shortfall a
        // lost step.
        QVERIFY2(sent.count() == changed.count(), what);
        for (int i = 0; i < sent.count(); ++i) {
            const MessageCtl m = message(sent, i);
            QCOMPARE(int(m.type), int(MT_FX_BLOCK));
            QCOMPARE(int(m.chType), int(CH_FX));
            QCOMPARE(int(m.chIndex), fx);
            QCOMPARE(m.value, r.section);
        }
        // Only this byte changed in the section.
        QByteArray want = before;
        want[r.byte] = char(v);
        QVERIFY2(bytesOf(fxSectionBytes(fxOf(fx), r.section), fxSectionSize(r.section)) == want,
                 what);
    };

    // A click on the groove beside the handle must produce a single jump, hence exactly one
    // message and a value other than 64.
    clickBeside(s);
    QVERIFY(s->value() != 64);
    QCOMPARE(sent.count(), 1);
    checkStored("click");

    // Only the DSlider rows go through drag, wheel, key and double click here; the other sliders
    // get the click above and the long drag below.
    if (qobject_cast<DSlider *>(s)) {
        drag(s, -40);
        // The count already includes the click, so more than 2 means that the drag itself reported
        // at least two intermediate values instead of only the final one.
        QVERIFY(changed.count() > 2);
        checkStored("drag");
        const int v = s->value();
        wheel(s, 1);
        QCOMPARE(s->value(), v + 1);
        checkStored("wheel");
        s->setFocus();
        // v was read before the wheel step, so the key is the second single step: v + 1 from the
        // wheel, v + 2 from the key.
        QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(s->value(), v + 2);
        checkStored("key");
        QTest::keyClick(s, Qt::Key_Left);
        checkStored("key back");
        // A double click does not step from the current value but goes to one fixed position,
        // whatever the slider showed before.
        QTest::mouseDClick(s, Qt::LeftButton, Qt::NoModifier, besideHandle(s));
        QCOMPARE(s->value(), DSlider::DoubleClickPosition);
        checkStored("double click");
    }
    // The distance is far more than the handle can travel, so the value has to stop at the
    // maximum, and that end value must be stored and sent too.
    drag(s, 600);
    QCOMPARE(s->value(), r.max);
    checkStored("drag to the end");
}

// raw is the byte in the model, text the label and shown the slider position. The last two are
// separate columns because they part ways for a raw value outside the slider's range. Sections are
// given by number: 5 is pitch, 6 reverb and echo, 7 modulation.
void TstEffParam::labels_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shown");
    const QString pitch = "horizontalSlider_Pitch_Tone", pitchV = "label_Pitch_Tone_V";
    // The label counts from the centre, 64: 52 - 64 = -12 and 76 - 64 = 12.
    QTest::newRow("pitch 52") << 5 << 1 << 52 << pitch << pitchV << "-12" << 52;
    QTest::newRow("pitch 64") << 5 << 1 << 64 << pitch << pitchV << "0" << 64;
    QTest::newRow("pitch 76") << 5 << 1 << 76 << pitch << pitchV << "12" << 76;
    // Out of range, slider and label fall back differently: the slider clamps to its minimum 52,
    // while the label reads 0 and not the -12 that belongs to 52.
    QTest::newRow("pitch 0") << 5 << 1 << 0 << pitch << pitchV << "0" << 52;
    const QString del = "horizontalSlider_Reverb_TimeDel", delV = "label_Reverb_TimeDel_V";
    QTest::newRow("delay 0") << 6 << 10 << 0 << del << delV << "18 ms" << 0;
    QTest::newRow("delay 127") << 6 << 10 << 127 << del << delV << "1200 ms" << 127;
    // 200 is beyond the last position. The slider stops at 127, yet the label shows the text of
    // position 0 and not the 1200 ms of position 127.
    QTest::newRow("delay 200 fallback") << 6 << 10 << 200 << del << delV << "18 ms" << 127;
    QTest::newRow("mod delay 0") << 7 << 2 << 0 << "horizontalSlider_Mod_DelTime"
                                 << "label_Mode_DelTime_V"
                                 << "0.66 ms" << 0;
    QTest::newRow("tone 64") << 6 << 6 << 64 << "horizontalSlider_Reverb_Tone"
                             << "label_Reverb_Tone_V"
                             << "0.00 dB" << 64;
    const QString rate = "horizontalSlider_Mod_Rate", rateV = "label_Mode_Rate_V";
    QTest::newRow("rate 0") << 7 << 6 << 0 << rate << rateV << "0.02 Hz" << 0;
    QTest::newRow("rate 127") << 7 << 6 << 127 << rate << rateV << "5.80 Hz" << 127;
    // Here the fallback is a text of its own, 0 Hz, which differs from the 0.02 Hz of position 0.
    QTest::newRow("rate 200 fallback") << 7 << 6 << 200 << rate << rateV << "0 Hz" << 127;
}

void TstEffParam::labels()
{
    QFETCH(int, section);
    QFETCH(int, byte);
    QFETCH(int, raw);
    QFETCH(QString, slider);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(int, shown);
    middleBlock(1);
    // The raw byte goes in after middleBlock, which would overwrite it, and before open, which
    // fills the widgets from the model.
    byteOf(1, section, byte) = quint8(raw);
    open(1, section - FX_WAHWAH);
    QCOMPARE(child<QLabel>(label.toLatin1())->text(), text);
    QCOMPARE(child<QSlider>(slider.toLatin1())->value(), shown);
    QCOMPARE(byteOf(1, section, byte), quint8(raw)); // the model keeps what the unit sent
}

void TstEffParam::typeByKeyboard_data()
{
    addTypeRows();
}

// Each type chosen with the arrow keys: its defaults in the model and the sliders, its
// enabling, and one type message only.
void TstEffParam::typeByKeyboard()
{
    QFETCH(int, selector);
    QFETCH(int, type);
    middleBlock(0);
    // Starts on the neighbouring type so that one arrow key lands on the wanted one: type 5 starts
    // at 4 and goes down, type 0 has nothing above it and is reached from 1 by going up. Starting
    // on the type itself would give no change and no message.
    fxOf(0).Mode[selector] = quint8(type == 0 ? 1 : type - 1);
    // The selector is the index into Mode and also the page number: 3 is the reverb page, 4 the
    // modulation page. Adding 3 gives the section, 6 or 7.
    open(0, selector);
    auto *combo = child<QComboBox>(selector == 3 ? "comboBox_Reverb" : "comboBox_Mode");
    const int section = selector + 3;
    // Copied after open and before the key press, so any difference found later comes from the
    // type change.
    const QByteArray other = QByteArray(reinterpret_cast<const char *>(&fxOf(0)), 47);

    QSignalSpy sent(editor, &ChannelEditor::sigDataChange);
    combo->setFocus();
    QTest::keyClick(combo, type == 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), type);
    // The defaults move many sliders at once, and none of those moves may send a section command
    // of its own.
    QCOMPARE(sent.count(), 1);
    const MessageCtl m = message(sent, 0);
    QCOMPARE(int(m.type), int(MT_FX_MODE));
    // The message names the selector, not the chosen type; the type is checked in the model below.
    QCOMPARE(m.value, selector);
    QCOMPARE(int(m.chType), int(CH_FX));
    QCOMPARE(int(m.chIndex), 0);

    const FxTypeRow *row = fxTypeRow(selector, type);
    // Stops the row here if the table lacks the type, because the lines below dereference the
    // pointer.
    QVERIFY(row);
    const int n = fxTypeParameterCount(selector);
    QCOMPARE(fxOf(0).Mode[selector], quint8(type));
    // Defaults are stored without the section's switch byte, so entry 0 of the table belongs to
    // byte 1. The switch keeps its 127.
    QCOMPARE(bytesOf(fxSectionBytes(fxOf(0), section) + 1, n), bytesOf(row->defaults, n));
    QCOMPARE(byteOf(0, section, 0), quint8(127));
    // Nothing else in the block moved.
    QByteArray want = other;
    // Mode starts at byte 1 of the block, so selector 3 is byte 4.
    want[1 + selector] = char(type);
    // The section's place in the block is taken from the pointers rather than written as a number,
    // so this comparison follows the real layout.
    const int offset = int(fxSectionBytes(fxOf(0), section) - reinterpret_cast<quint8 *>(&fxOf(0)));
    want.replace(offset + 1, n, bytesOf(row->defaults, n));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&fxOf(0)), 47), want);

    for (const Row &r : kRows) {
        if (r.section != section)
            continue;
        auto *s = child<QSlider>(r.slider);
        // r.byte counts from the switch and the table from the first parameter, hence the - 1 here
        // and in the enabling, where the letter E marks a slider in use.
        QCOMPARE(s->value(), int(row->defaults[r.byte - 1]));
        QCOMPARE(child<QLabel>(r.value)->text(), r.text(row->defaults[r.byte - 1]));
        QCOMPARE(s->isEnabled(), row->enabled[r.byte - 1] == 'E');
    }
}

// The shared table against the unit's published values, a few rows.
void TstEffParam::typePins()
{
    auto params = [](int section, int n) {
        return bytesOf(fxSectionBytes(fxOf(0), section) + 1, n);
    };
    // Written out by hand on purpose: typeByKeyboard compares the editor with the shared table, so
    // a wrong number in that table would pass there and is caught only by fixed values. The first
    // entry is parameter byte 1.
    const quint8 plate[] = {81, 1, 68, 68, 64, 113, 83, 64, 0, 64, 0};
    const quint8 pingPong[] = {61, 1, 59, 68, 64, 113, 83, 64, 88, 30, 65};
    const quint8 vibrato[] = {71, 20, 42, 1, 0, 17, 39, 0};
    middleBlock(0);
    open(0, 3);
    auto *reverb = child<QComboBox>("comboBox_Reverb");
    // Setting the index from code loads the defaults just as the keyboard does. A fill from the
    // model must therefore prevent this itself, which fillsNeverSend checks.
    reverb->setCurrentIndex(4);
    QCOMPARE(params(6, 11), bytesOf(plate, 11));
    QVERIFY(child<QSlider>("horizontalSlider_Reverb_LevelRev")->isEnabled());
    QVERIFY(!child<QSlider>("horizontalSlider_Reverb_Feedback")->isEnabled());
    reverb->setCurrentIndex(6);
    QCOMPARE(params(6, 11), bytesOf(pingPong, 11));
    QVERIFY(!child<QSlider>("horizontalSlider_Reverb_ToneFreq")->isEnabled());
    QVERIFY(child<QSlider>("horizontalSlider_Reverb_LevelDel")->isEnabled());
    child<QComboBox>("comboBox_Mode")->setCurrentIndex(7);
    QCOMPARE(params(7, 8), bytesOf(vibrato, 8));
    // Bit n stands for byte n of the section. Comparing the whole mask shows not only that bytes 6
    // and 7 are enabled but also that all other modulation sliders are disabled.
    int enabled = 0;
    for (const Row &r : kRows)
        if (r.section == FX_MODEFX && child<QSlider>(r.slider)->isEnabled())
            enabled |= 1 << r.byte;
    QCOMPARE(enabled, (1 << 6) | (1 << 7)); // rate and depth
}

// A type byte the tables do not list: the values are shown, nothing is written, the enabling
// stays, nothing is sent.
void TstEffParam::unlistedTypeFromUnit()
{
    middleBlock(0);
    // This type leaves one of the two sliders tested below disabled and the other enabled, so
    // either a reset to all enabled or one to all disabled would be noticed.
    fxOf(0).Mode[3] = 6; // echo only
    open(0, 3);
    QSignalSpy sent(editor, &ChannelEditor::sigDataChange);
    // The reverb types run from 0 to 11, so 12 is the first value past the end.
    fxOf(0).Mode[3] = 12;
    byteOf(0, FX_REVERBDELAY, 10) = 127;
    // Taken after the test's own edits, so the comparison below sees only what refresh might
    // write.
    const FxParamData held = fxOf(0);
    editor->refresh();
    // With no matching entry the box shows no selection instead of keeping the previous type.
    QCOMPARE(child<QComboBox>("comboBox_Reverb")->currentIndex(), -1);
    QVERIFY(memcmp(&held, &fxOf(0), sizeof held) == 0);
    QVERIFY(!child<QSlider>("horizontalSlider_Reverb_LevelRev")->isEnabled());
    QVERIFY(child<QSlider>("horizontalSlider_Reverb_TimeDel")->isEnabled());
    QCOMPARE(child<QLabel>("label_Reverb_TimeDel_V")->text(), QString("1200 ms"));
    QCOMPARE(sent.count(), 0);
}

// The checked button sends nothing; another one stores its code and sends its section with
// the bytes that have no control as held.
void TstEffParam::radioGroups()
{
    middleBlock(0);
    open(0, 0);
    QSignalSpy sent(editor, &ChannelEditor::sigDataChange);
    auto *lpf = child<QRadioButton>("radioButton_LPF");
    auto *bpf = child<QRadioButton>("radioButton_BPF");
    QVERIFY(lpf->isChecked());
    // Clicking a button that is already checked toggles nothing, so no message may follow.
    QTest::mouseClick(lpf, Qt::LeftButton);
    QCOMPARE(sent.count(), 0);
    QTest::mouseClick(bpf, Qt::LeftButton);
    QCOMPARE(fxOf(0).WahWah[4], quint8(WAH_BPF));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(message(sent, 0).value, int(FX_WAHWAH));

    open(0, 1);
    auto *tube1 = child<QRadioButton>("radioButton_Tubel1");
    QVERIFY(tube1->isChecked());
    QTest::mouseClick(tube1, Qt::LeftButton);
    // Still the one message from the wah page: neither opening the distortion page nor clicking
    // its checked button added any.
    QCOMPARE(sent.count(), 1);
    QTest::mouseClick(child<QRadioButton>("radioButton_Parabolic2"), Qt::LeftButton);
    QCOMPARE(fxOf(0).Distortion[6], quint8(CURVE_PARABOLIC2));
    QCOMPARE(fxOf(0).Distortion[7], quint8(11));
    QCOMPARE(fxOf(0).Distortion[8], quint8(99));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(int(message(sent, 1).type), int(MT_FX_BLOCK));
    QCOMPARE(message(sent, 1).value, int(FX_DISTORTION));

    // A code no button stands for leaves the last button checked.
    fxOf(1) = fxOf(0);
    fxOf(1).Distortion[6] = 9;
    open(1, 1);
    // Code 9 matches no button, so the fill for the second effect leaves the choice made on the
    // first. It must not write that button's code back or send it either.
    QVERIFY(child<QRadioButton>("radioButton_Parabolic2")->isChecked());
    QCOMPARE(sent.count(), 2);
}

// Opening requests, the page toggle and the tab remembered for a refresh.
void TstEffParam::pages()
{
    middleBlock(0);
    middleBlock(1);
    auto *stack = child<QStackedWidget>("stackedWidget");
    auto *pageMode = child<EffUserMode>("page_mode");
    auto *tabs = child<QTabWidget>("tabWidget");
    auto *toggle = child<QToolButton>("toolButton_mode");
    // The editor's and the mode page's tab widgets share the object name tabWidget. This makes
    // sure the lookup found the editor's own one, on which the rest of the test depends.
    QCOMPARE(tabs->parentWidget(), child<QWidget>("page_param"));
    QSignalSpy sent(editor, &ChannelEditor::sigDataChange);

    open(1, 3);
    QCOMPARE(editor->windowTitle(), QString("效果数据 ") + AllData::chTypeName(CH_FX) + "2");
    QCOMPARE(stack->currentWidget(), child<QWidget>("page_param"));
    QCOMPARE(tabs->currentWidget()->objectName(), QString("tab_4"));

    // Page -1 asks for the mode page; 0 to 4 are the tabs.
    open(0, -1);
    QCOMPARE(editor->windowTitle(), QString("效果数据 ") + AllData::chTypeName(CH_FX) + "1");
    QCOMPARE(stack->currentWidget(), pageMode);
    QCOMPARE(pageMode->channelWord(), channelWord(CH_FX, 0));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(stack->currentWidget(), child<QWidget>("page_param"));
    // The toggle changes only what is visible. refresh goes back to the page last requested by
    // open or by a click on a tab, here the mode page.
    editor->refresh();
    QCOMPARE(stack->currentWidget(), pageMode);

    open(1, 2);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(stack->currentWidget(), pageMode);
    QCOMPARE(pageMode->channelWord(), channelWord(CH_FX, 1));
    editor->refresh();
    QCOMPARE(stack->currentWidget(), child<QWidget>("page_param"));
    QCOMPARE(tabs->currentIndex(), 2);

    // A tab clicked is the tab a refresh returns to; keys do not count.
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(4).center());
    QCOMPARE(editor->rememberedTab(), 4);
    // A change made from code, like one by keys, leaves the remembered tab at 4, so refresh undoes
    // it.
    tabs->setCurrentIndex(1);
    editor->refresh();
    QCOMPARE(tabs->currentIndex(), 4);

    // The mode page's own tabs are not the editor's.
    QTest::mouseClick(toggle, Qt::LeftButton);
    auto *modeTabs = pageMode->findChild<QTabWidget *>("tabWidget");
    QTest::mouseClick(modeTabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      modeTabs->tabBar()->tabRect(1).center());
    QCOMPARE(modeTabs->currentIndex(), 1);
    QCOMPARE(editor->rememberedTab(), 4);

    // A click on the bar that hits no tab: the next refresh shows the mode page.
    QTest::mouseClick(toggle, Qt::LeftButton);
    const QRect last = bar->tabRect(4);
    // The point lies 8 pixels to the right of the last tab, where the bar has no tab, so the index
    // remembered is -1. That is the same value open uses for the mode page, which is why refresh
    // goes there.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, last.topRight() + QPoint(8, 4));
    QCOMPARE(editor->rememberedTab(), -1);
    editor->refresh();
    QCOMPARE(stack->currentWidget(), pageMode);
    // The spy has been listening since before the first open, so no opening, toggle, tab click or
    // refresh in this test sent anything.
    QCOMPARE(sent.count(), 0);
}

void TstEffParam::modeButtonTexts()
{
    // User presets start at 21, and the number shown is the preset minus 20: 21 gives 1, 40 gives
    // 20 and 43 gives 23. Presets 41 and 42 lie in between but have names of their own, and 0
    // leaves the button blank.
    const struct
    {
        int preset;
        QString text;
    } cases[] = {{0, ""},           {12, "混响 + 延时 4"}, {21, "用户 - 1"},
                 {40, "用户 - 20"}, {41, "PARTY HOUSE1"},  {43, "用户 - 23"}};
    auto *button = child<QToolButton>("toolButton_mode");
    for (const auto &c : cases) {
        fxOf(0).Preset = quint8(c.preset);
        open(0, 0);
        QCOMPARE(button->text(), c.text);
    }
    QSignalSpy text(editor, &EffParam::sigFxText);
    // SetText changes the button without touching the model's preset and passes both numbers on in
    // sigFxText. The second is the record number, 19, reported as given although the editor is
    // open on the first effect.
    editor->SetText(42, 19);
    QCOMPARE(button->text(), QString("PARTY HOUSE2"));
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toInt(), 42);
    QCOMPARE(text.at(0).at(1).toInt(), 19);
}

// Filling from the model, whatever it holds, on either return and page, sends nothing; nor
// does the page toggle's reload when the model's types changed under a shown mode page.
void TstEffParam::fillsNeverSend()
{
    QSignalSpy sent(editor, &ChannelEditor::sigDataChange);
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> byte(0, 255), small(0, 14);
    for (int round = 0; round < 40; ++round) {
        const int fx = round % 2;
        auto *b = reinterpret_cast<quint8 *>(&fxOf(fx));
        // Every fourth round uses the full byte range. The others use multiples of 9 up to 14 * 9
        // = 126, which stay below 128 and hit listed types such as 0 and 9 more often.
        for (int i = 0; i < 47; ++i)
            b[i] = quint8(round % 4 ? small(rng) * 9 : byte(rng));
        const FxParamData held = fxOf(fx);
        // round % 6 - 1 runs from -1 to 4, so the rounds pass through the mode page and all five
        // tabs.
        open(fx, round % 6 - 1);
        editor->refresh();
        // Widgets clamp what they show, but the clamped value must not flow back: a pitch byte of
        // 0 is displayed at 52 and has to remain 0 in the model.
        QVERIFY(memcmp(&held, &fxOf(fx), sizeof held) == 0);
    }
    middleBlock(0);
    open(0, -1);
    // The types change while the mode page covers the selectors, so these still hold the old
    // entries. The toggle then has to reload them, and that moves both boxes from code.
    fxOf(0).Mode[3] = 2;
    fxOf(0).Mode[4] = 5;
    QTest::mouseClick(child<QToolButton>("toolButton_mode"), Qt::LeftButton);
    QCOMPARE(child<QComboBox>("comboBox_Reverb")->currentIndex(), 2);
    QCOMPARE(child<QComboBox>("comboBox_Mode")->currentIndex(), 5);
    QCOMPARE(fxOf(0).ReverbDelay[1], quint8(64)); // no defaults loaded by a reload

    // Nor a reload called from outside, with new wah values and types.
    fxOf(0).WahWah[1] = 3;
    fxOf(0).Mode[3] = 9;
    editor->loadFromModel();
    QCOMPARE(child<QSlider>("horizontalSlider_WahWah_Filter")->value(), 3);
    // One spy covers the whole test, so this single count stands for the 40 random rounds, the
    // toggle and the direct reload.
    QCOMPARE(sent.count(), 0);
}

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is defined in
// a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TstEffParam)
#include "tst_effparam.moc"
