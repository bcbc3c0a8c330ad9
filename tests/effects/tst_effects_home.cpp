// The effects editor beside the mixer page, both wired as the main window wires them, over
// real UDP to the simulated unit: the effect strip opens the editor, the strip shows the types
// and the mode the editor sets.
#include "SHOW/channelstrip.h"
#include "SHOW/effectitem.h"
#include "SHOW/effparam.h"
#include "SHOW/effusermode.h"
#include "SHOW/homewindow.h"
#include "effectsfixture.h"
#include "messageboxanswerer.h"
#include "share/fxsections.h"
#include "spinerig.h"
#include "testbytes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

class TstEffectsHome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stripOpensEditor();
    void typesReachStrip();
    void recallNamesStrip();

private:
    template <typename T> T *onStrip(int flat, const char *name)
    {
        T *w = home->strip(flat)->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s on strip %d", name, flat);
        return w;
    }
    QWidget *sectionPage() { return editor->findChild<QWidget *>("page_param"); }

    SpineRig *rig = nullptr;
    HomeWindow *home = nullptr;
    EffParam *editor = nullptr;
    MessageBoxAnswerer *boxes = nullptr;
};

void TstEffectsHome::initTestCase()
{
    rig = new SpineRig;
    home = new HomeWindow;
    editor = new EffParam;
    ChangePath &path = rig->changePath();
    ReplyDispatcher &dispatcher = rig->dispatcher();
    connect(home, &HomeWindow::sigDataChange, &path, &ChangePath::onMessageHandle);
    connect(editor, &ChannelEditor::sigDataChange, &path, &ChangePath::onMessageHandle);
    connect(&path, &ChangePath::sigHomeMessage, home, &HomeWindow::onMessageHandle);
    connect(&dispatcher, &ReplyDispatcher::sigHomeMessage, home, &HomeWindow::onMessageHandle);
    connect(&dispatcher, &ReplyDispatcher::sigRefreshAll, home, &HomeWindow::refreshAll);
    connect(editor, &EffParam::sigFxText, home, &HomeWindow::onFxText);
    dispatcher.setEffectEditorShown([this] { return editor->isVisible(); });
    connect(&dispatcher, &ReplyDispatcher::sigRefreshEffectEditor, editor, &EffParam::refresh);
    connect(&dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, editor, [this] {
        if (editor->isVisible())
            editor->refresh();
    });
    // The main window's window slot: the strip's word and value, then the editor is shown.
    connect(home, &HomeWindow::sigFxParamWind, editor, [this](MessageCtl m) {
        editor->setChannel(channelWord(m.chType, m.chIndex), m.value);
        editor->resize(680, 340);
        editor->show();
    });
    home->resize(1600, 900);
    home->show();
    QVERIFY(QTest::qWaitForWindowExposed(home));
    QVERIFY(rig->link());
    boxes = new MessageBoxAnswerer(QMessageBox::Ok);
}

void TstEffectsHome::cleanupTestCase()
{
    delete boxes;
    delete editor;
    delete home;
    delete rig;
}

// A click on FX2's reverb frame opens FX2 on the reverb tab; its mode button the mode page;
// the page toggle does not move what a refresh shows.
void TstEffectsHome::stripOpensEditor()
{
    const int sent = rig->payloads().count();
    auto *stack = editor->findChild<QStackedWidget *>("stackedWidget");
    auto *tabs = sectionPage()->findChild<QTabWidget *>("tabWidget");
    QTest::mouseClick(onStrip<QWidget>(19, "frame_REV"), Qt::LeftButton);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(), QString("效果数据 效果2"));
    QCOMPARE(stack->currentWidget(), sectionPage());
    QCOMPARE(tabs->currentWidget()->objectName(), QString("tab_4"));
    QCOMPARE(editor->channelWord(), channelWord(CH_FX, 1));

    QTest::mouseClick(onStrip<QToolButton>(18, "toolButton_mode"), Qt::LeftButton);
    QCOMPARE(editor->windowTitle(), QString("效果数据 效果1"));
    auto *page = editor->findChild<EffUserMode *>("page_mode");
    QCOMPARE(stack->currentWidget(), page);
    QCOMPARE(page->channelWord(), channelWord(CH_FX, 0));

    QTest::mouseClick(editor->findChild<QToolButton *>("toolButton_mode"), Qt::LeftButton);
    QCOMPARE(stack->currentWidget(), sectionPage());
    editor->refresh();
    QCOMPARE(stack->currentWidget(), page);
    QVERIFY(rig->nothingSentSince(sent));
}

// The strip's reverb and modulation texts follow a type chosen in the editor.
void TstEffectsHome::typesReachStrip()
{
    QTest::mouseClick(onStrip<QWidget>(18, "frame_MOD"), Qt::LeftButton);
    auto *reverb = sectionPage()->findChild<QComboBox *>("comboBox_Reverb");
    auto *mod = sectionPage()->findChild<QComboBox *>("comboBox_Mode");
    for (int t : {4, 6}) {
        AllData::AllChData[18].FxParam.Mode[3] = quint8(t - 1);
        editor->refresh();
        reverb->setFocus();
        QTest::keyClick(reverb, Qt::Key_Down);
        QCOMPARE(reverb->currentIndex(), t);
        QCOMPARE(onStrip<QLabel>(18, "label_Param4")->text(), reverb->itemText(t));
    }
    mod->setFocus();
    QTest::keyClick(mod, Qt::Key_End);
    QCOMPARE(mod->currentIndex(), ModeFxTypeCount - 1);
    QCOMPARE(onStrip<QLabel>(18, "label_Param5")->text(), QString("颤音效果"));
    QVERIFY(rig->payloads().waitFor(hex("BF0204040007")));
    QVERIFY(
        rig->waitUnit([](const DeviceState &s) { return s.AllChData[18].FxParam.Mode[3] == 6; }));
}

// Party mode 1 recalled on FX2: the command, the unit's block back in record 19 and the
// editor, the name on the editor's and the strip's mode buttons.
void TstEffectsHome::recallNamesStrip()
{
    QTest::mouseClick(onStrip<QToolButton>(19, "toolButton_mode"), Qt::LeftButton);
    auto *page = editor->findChild<EffUserMode *>("page_mode");
    QTest::mouseClick(page->modeButton(40), Qt::LeftButton);
    rig->payloads().clear();
    QTest::mouseClick(page->findChild<QPushButton *>("Btn_LoadMode"), Qt::LeftButton);
    QVERIFY(rig->payloads().waitFor(hex("BF0101040129")));
    QCOMPARE(onStrip<QToolButton>(19, "toolButton_mode")->text(), QString("PARTY HOUSE1"));
    QCOMPARE(onStrip<QToolButton>(18, "toolButton_mode")->text(), EffectItem::presetText(1));
    const FxParamData party = rig->unit().snapshot().AllChData[19].FxParam;
    QCOMPARE(int(party.Preset), 41);
    QVERIFY(QTest::qWaitFor(
        [&] { return memcmp(&AllData::AllChData[19].FxParam, &party, sizeof party) == 0; }));
    QCOMPARE(editor->findChild<QToolButton *>("toolButton_mode")->text(), QString("PARTY HOUSE1"));
    QCOMPARE(sectionPage()->findChild<QSlider *>("horizontalSlider_Mod_Level")->value(),
             int(party.ModeFx[1]));
    QCOMPARE(onStrip<QToolButton>(19, "toolButton_mode")->text(), QString("PARTY HOUSE1"));
    QCOMPARE(boxes->seen().size(), 1);
    QCOMPARE(boxes->seen().first().text, QString("调用完成!"));
}

QTEST_MAIN(TstEffectsHome)
#include "tst_effects_home.moc"
