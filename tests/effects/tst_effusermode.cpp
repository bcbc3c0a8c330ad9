// The effect mode page with real buttons: selection and highlight, the tabs, recall and store
// with their refusals, the unlinked case, and the relay through the effects editor.
#include "SHOW/effparam.h"
#include "SHOW/effusermode.h"
#include "effectsfixture.h"
#include "messageboxanswerer.h"
#include "share/messagetype.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace fxtest;

namespace {

const char kOrange[] = "rgb(255,127,39)";

// Returns a reference into the global channel table, so tests write and read the live record. The
// two returns sit at records 18 and 19, so fxOf(1) is record 19.
FxParamData &fxOf(int fx)
{
    return AllData::AllChData[18 + fx].FxParam;
}

} // namespace

// Each test gets a fresh page from init(), while AllData is global and carries over. Two
// numberings meet here: modeButton() and Mode() take an index from 0, while selection() and Preset
// hold that index plus 1, so "Mode3" is index 22 and mode 23.
class TstEffUserMode : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttons();
    void highlightFollowsClicks();
    void setChannelChoosesTab();
    void recall();
    void store();
    void refusals();
    void unlinked();
    void selectionFollowsReturn();
    void unusedOperations();
    void relayedByEditor();

private:
    // Looks up by object name through the whole page. A wrong name aborts the run through qFatal,
    // so callers may use the result without a null test.
    QPushButton *button(const char *name)
    {
        auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    QTabWidget *tabs() { return page->findChild<QTabWidget *>("tabWidget"); }
    // Reads the highlight from the style sheet text. The colour must match character for
    // character, so even a space after a comma there would make this false.
    bool highlighted(const char *name) { return button(name)->styleSheet().contains(kOrange); }
    int highlightedCount()
    {
        int n = 0;
        for (QPushButton *b : page->findChildren<QPushButton *>())
            n += b->styleSheet().contains(kOrange);
        return n;
    }
    // Writes the preset before binding, because the tests expect tab and selection to come from
    // the preset found at setChannel().
    void bind(int fx, int preset)
    {
        fxOf(fx).Preset = quint8(preset);
        page->setChannel(channelWord(CH_FX, quint8(fx)));
    }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Created in init() and deleted in cleanup(). The page has no parent, so nothing else would
    // delete it.
    EffUserMode *page = nullptr;
    MessageBoxAnswerer *boxes = nullptr;
};

void TstEffUserMode::init()
{
    AllData::applyStartupDefaults();
    // A non-empty address counts as linked; unlinked() clears it to get the refusals.
    AllData::CurrentAddress = QStringLiteral("127.0.0.2");
    // Zeroed so that refusals() and unlinked() can tell that no store slot was written.
    AllData::FxSaveSlot = 0;
    page = new EffUserMode;
    page->resize(680, 308);
    page->show();
    // The tests rely on isVisible() and real mouse clicks, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    boxes = new MessageBoxAnswerer(QMessageBox::Ok);
}

void TstEffUserMode::cleanup()
{
    delete boxes;
    delete page;
    AllData::CurrentAddress.clear();
}

// 42 mode buttons by index, their texts once bound, six inert placeholders.
void TstEffUserMode::buttons()
{
    // Must run before bind(), which replaces this text; the same button is compared with its new
    // text further down.
    QCOMPARE(button("Pre_S_Delay_Rev_1")->text(), QString("S Delay+REV 1")); // the form's text
    bind(0, 1);
    // Listed by hand because the object names follow no single pattern (Pre_Room_1 but Pre_Room2).
    // The position is the button index: Pre_Hall_1 is at 5, so it is mode 6.
    const char *order[] = {
        "Pre_Room_1",        "Pre_Room2",        "Pre_Small_Room_1",  "Pre_Small_Room_2",
        "Pre_Big_Room",      "Pre_Hall_1",       "Pre_Hall_2",        "Pre_Hall3",
        "Pre_Rev_Delay_1",   "Pre_Rev_Delay_2",  "Pre_Rev_Delay_3",   "Pre_Rev_Delay_4",
        "Pre_Rev_Delay_5",   "Pre_Rev_Delay_6",  "Pre_S_Delay_Rev_1", "Pre_S_Delay_Rev_2",
        "Pre_S_Delay_Rev_3", "Pre_Professional", "Pre_Strength",      "Pre_Meeting"};
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(page->modeButton(i), button(order[i]));
        // User buttons follow the twenty factory ones: i = 4 gives index 24, button Mode5, mode
        // 25.
        QCOMPARE(page->modeButton(20 + i), button(qPrintable(QString("Mode%1").arg(i + 1))));
        QCOMPARE(page->modeButton(20 + i)->text(), QString("用户 - %1").arg(i + 1));
    }
    QCOMPARE(page->modeButton(40), button("Btn_House1"));
    QCOMPARE(page->modeButton(41), button("Btn_House2"));
    // Both ends of the range are probed: valid indexes are 0 to 41, and outside them the result is
    // null.
    QVERIFY(!page->modeButton(-1));
    QVERIFY(!page->modeButton(42));
    QCOMPARE(button("Pre_Rev_Delay_4")->text(), QString("混响+延时 4"));
    QCOMPARE(button("Pre_Hall_1")->text(), QString("厅堂 1"));
    QCOMPARE(button("Pre_S_Delay_Rev_1")->text(), QString("双延时+混响 1"));
    QCOMPARE(button("Btn_House2")->text(), QString("PARTY HOUSE2"));
    QCOMPARE(tabs()->tabText(0), QString("预置模式"));
    QCOMPARE(tabs()->tabText(1), QString(" 用户模式"));

    const int before = page->selection();
    for (const char *p :
         {"Pre_Professional_4", "Pre_Strength_4", "Mode15_5", "Mode16_5", "Mode17_5", "Mode18_5"}) {
        QVERIFY(button(p)->text().isEmpty());
        // Shows the tab holding the placeholder first, so an unchanged selection is the button's
        // doing and not that of a hidden page.
        tabs()->setCurrentIndex(QByteArray(p).startsWith("Pre") ? 0 : 1);
        click(p);
        QCOMPARE(page->selection(), before);
    }
}

void TstEffUserMode::highlightFollowsClicks()
{
    bind(0, 0);
    click("Pre_Big_Room");
    QVERIFY(highlighted("Pre_Big_Room"));
    tabs()->setCurrentIndex(1);
    click("Mode3");
    QCOMPARE(page->selection(), 23);
    QCOMPARE(page->highlight(), 23);
    QVERIFY(highlighted("Mode3"));
    QCOMPARE(highlightedCount(), 1);
    // A second click on the selected button must keep it selected; it is no toggle.
    click("Mode3");
    QVERIFY(highlighted("Mode3"));

    page->Mode(40);
    QCOMPARE(page->selection(), 41);
    QVERIFY(highlighted("Btn_House1"));
    // 42 is the first index past the end. Indexes out of range leave selection and highlight as
    // they were.
    page->Mode(42);
    page->Mode(-1);
    QCOMPARE(page->selection(), 41);
    QCOMPARE(highlightedCount(), 1);
}

// The tab and the save button follow the bound return's mode; turning tabs by hand keeps the
// selection.
void TstEffUserMode::setChannelChoosesTab()
{
    auto *save = button("Btn_SaveMode");
    // Mode 25 is index 24, the fifth user button, so the user tab opens and the save button shows.
    bind(0, 25);
    QCOMPARE(tabs()->currentIndex(), 1);
    QVERIFY(save->isVisible());
    QVERIFY(highlighted("Mode5"));
    // 41 lies above the user modes 21 to 40 yet belongs to the preset tab, so a plain "greater
    // than 20" test would choose the wrong one.
    bind(1, 41);
    QCOMPARE(tabs()->currentIndex(), 0);
    QVERIFY(!save->isVisible());
    QVERIFY(highlighted("Btn_House1"));
    QCOMPARE(highlightedCount(), 1);
    bind(1, 0);
    QCOMPARE(tabs()->currentIndex(), 0);
    QVERIFY(!save->isVisible());
    QCOMPARE(button("Mode1")->text(), QString("用户 - 1"));

    click("Pre_Hall_2");
    // tabRect() is in tab bar coordinates, so the click goes to the tab bar and not to the tab
    // widget.
    QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs()->tabBar()->tabRect(1).center());
    QCOMPARE(page->shownTab(), 1);
    QVERIFY(save->isVisible());
    QCOMPARE(page->selection(), 7);
    QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      tabs()->tabBar()->tabRect(0).center());
    QVERIFY(!save->isVisible());
    QCOMPARE(page->selection(), 7);
}

// Party mode 1 into FX2: the mode byte first, then the message, then the name, then the box.
void TstEffUserMode::recall()
{
    bind(1, 2);
    // One list takes the entries of both signals, so their relative order is checked too, which
    // two separate spies would not show.
    QStringList order;
    // The lambda runs during the emit, so the preset it logs is the one in place at that moment.
    // Starting from 2, a logged 41 proves the write came first.
    connect(page, &ChannelEditor::sigDataChange, this, [&](const MessageCtl &m) {
        order << QString("msg %1 %2 %3 %4 preset %5")
                     .arg(m.type)
                     .arg(m.chType)
                     .arg(m.chIndex)
                     .arg(m.value)
                     .arg(fxOf(1).Preset);
    });
    // Logs the number of boxes so far; 0 proves the name is sent before the box. The second
    // argument is the flat record number, 18 + 1 = 19 for this return.
    connect(page, &EffUserMode::sigFxText, this, [&](int mode, int flat) {
        order << QString("text %1 %2 boxes %3").arg(mode).arg(flat).arg(boxes->texts().size());
    });
    click("Btn_House1");
    click("Btn_LoadMode");
    QCOMPARE(fxOf(1).Preset, quint8(41));
    QCOMPARE(order, QStringList({QString("msg %1 4 1 1 preset 41").arg(MT_FX_RECALL),
                                 "text 41 19 boxes 0"}));
    QCOMPARE(boxes->texts(), QStringList{"调用完成!"});
}

void TstEffUserMode::store()
{
    bind(0, 1);
    QSignalSpy sent(page, &ChannelEditor::sigDataChange);
    QSignalSpy text(page, &EffUserMode::sigFxText);
    tabs()->setCurrentIndex(1);
    click("Mode3");
    click("Btn_SaveMode");
    // The slot travels in this global and not in the message, whose value is 0 here. It holds the
    // mode number, 23 for Mode3.
    QCOMPARE(AllData::FxSaveSlot, 23);
    QCOMPARE(sent.count(), 1);
    const MessageCtl m = message(sent, 0);
    QCOMPARE(int(m.type), int(MT_FX_SAVE));
    QCOMPARE(int(m.chType), int(CH_FX));
    QCOMPARE(int(m.chIndex), 0);
    QCOMPARE(m.value, 0);
    // Storing leaves the return's own mode at 1 and announces no name, unlike a recall.
    QCOMPARE(fxOf(0).Preset, quint8(1));
    QCOMPARE(text.count(), 0);
    QCOMPARE(boxes->texts(), QStringList{"保存完成!"});
}

// A mode of the other tab, or none: a box, nothing written or sent.
void TstEffUserMode::refusals()
{
    QSignalSpy sent(page, &ChannelEditor::sigDataChange);
    page->setChannel(channelWord(CH_FX, 0));
    // Clearing the preset and binding again leaves nothing selected. With a factory mode still
    // selected, the first click below would be a recall and not a refusal.
    fxOf(0).Preset = 0;
    page->setChannel(channelWord(CH_FX, 0));
    click("Btn_LoadMode"); // nothing selected
    click("Pre_Hall_1");
    tabs()->setCurrentIndex(1);
    click("Btn_LoadMode"); // a factory mode on the user tab
    click("Btn_SaveMode"); // a factory mode is no store slot, whatever the tab
    tabs()->setCurrentIndex(0);
    tabs()->setCurrentIndex(1);
    click("Mode2");
    tabs()->setCurrentIndex(0);
    click("Btn_LoadMode"); // a user mode on the preset tab
    // In click order: load, load, save, load. Only the third text speaks of saving.
    QCOMPARE(boxes->texts(), QStringList({"请先选中需要调用的模式!", "请先选中需要调用的模式!",
                                          "请先选中需要保存的模式!", "请先选中需要调用的模式!"}));
    QCOMPARE(sent.count(), 0);
    QCOMPARE(fxOf(0).Preset, quint8(0));
    QCOMPARE(AllData::FxSaveSlot, 0);
    // A refusal keeps the selection: Mode2 is index 21, so 22 stays selected although the preset
    // tab is shown.
    QCOMPARE(page->selection(), 22);
    QCOMPARE(page->shownTab(), 0);
}

// With no unit linked nothing claims success: no write, no message, no name.
void TstEffUserMode::unlinked()
{
    AllData::CurrentAddress.clear();
    // Mode 25 opens the user tab, where Mode7 is valid for both recall and store. That leaves the
    // missing link as the only ground for refusal.
    bind(1, 25);
    QSignalSpy sent(page, &ChannelEditor::sigDataChange);
    QSignalSpy text(page, &EffUserMode::sigFxText);
    click("Mode7");
    click("Btn_LoadMode");
    click("Btn_SaveMode");
    QCOMPARE(boxes->texts(), QStringList({"网络未连接!", "网络未连接!"}));
    QCOMPARE(fxOf(1).Preset, quint8(25));
    QCOMPARE(AllData::FxSaveSlot, 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(text.count(), 0);
}

// A mode picked for one return is not acted on for the other.
void TstEffUserMode::selectionFollowsReturn()
{
    bind(0, 1);
    tabs()->setCurrentIndex(1);
    click("Mode3");
    // The second return has no mode, so anything still selected after the switch could only be the
    // 23 picked for the first.
    fxOf(1).Preset = 0;
    page->setChannel(channelWord(CH_FX, 1));
    QCOMPARE(page->selection(), -1);
    QCOMPARE(page->highlight(), -1);
    QCOMPARE(highlightedCount(), 0);
    QSignalSpy sent(page, &ChannelEditor::sigDataChange);
    click("Btn_LoadMode");
    QCOMPARE(boxes->texts(), QStringList{"请先选中需要调用的模式!"});
    QCOMPARE(sent.count(), 0);

    // Going back takes the selection from the preset, 5, and does not revive the earlier click on
    // Mode3.
    bind(0, 5);
    QCOMPARE(page->selection(), 5);
    QVERIFY(highlighted("Pre_Big_Room"));
    QCOMPARE(highlightedCount(), 1);
}

void TstEffUserMode::unusedOperations()
{
    // Makes the user buttons checkable, each on its own; in an exclusive group the click on Mode2
    // would uncheck Mode1. Btn_House1 is not touched.
    page->initUserButtons();
    click("Mode1");
    click("Mode2");
    QVERIFY(button("Mode1")->isCheckable());
    QVERIFY(button("Mode1")->isChecked() && button("Mode2")->isChecked()); // the group is gone
    QVERIFY(!button("Btn_House1")->isCheckable());
    QWidget *row = page->findChild<QWidget *>("widget_Load");
    page->hideLoadRow(true);
    QVERIFY(!row->isVisible());
    page->hideLoadRow(false);
    QVERIFY(row->isVisible());
}

// Inside the effects editor: the page's messages are the editor's, a recall names the mode on
// the editor's button and passes the name on.
void TstEffUserMode::relayedByEditor()
{
    // The editor brings its own mode page, so the clicks go through inner; button() and click()
    // would reach the separate page made by init().
    EffParam editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    fxOf(1).Preset = 3;
    editor.setChannel(channelWord(CH_FX, 1), -1);
    auto *inner = editor.findChild<EffUserMode *>("page_mode");
    QSignalSpy sent(&editor, &ChannelEditor::sigDataChange);
    QSignalSpy text(&editor, &EffParam::sigFxText);
    // Index 40 is mode 41, the number expected from the relayed signal below.
    QTest::mouseClick(inner->modeButton(40), Qt::LeftButton);
    QTest::mouseClick(inner->findChild<QPushButton *>("Btn_LoadMode"), Qt::LeftButton);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(int(message(sent, 0).type), int(MT_FX_RECALL));
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toInt(), 41);
    QCOMPARE(text.at(0).at(1).toInt(), 19);
    QCOMPARE(editor.findChild<QToolButton *>("toolButton_mode")->text(), QString("PARTY HOUSE1"));
    QCOMPARE(boxes->texts(), QStringList{"调用完成!"});
}

// Supplies main() and runs the private slots in declaration order, with init() and cleanup()
// around each test. The moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TstEffUserMode)
#include "tst_effusermode.moc"
