// The copy dialogs: buttons clicked on the real windows, stereo pairs, junk link entries, each
// window's own selection handed over at OK, and the box for an empty OK.
#include "SHOW/copyoutview.h"
#include "SHOW/copywindows.h"
#include "editorfixture.h"
#include "messageboxanswerer.h"
#include "share/messagetype.h"

#include <QPushButton>
#include <QToolButton>

using namespace editortest;

namespace {

QToolButton *target(QWidget *w, int n)
{
    return child<QToolButton>(w, qPrintable(QString("toolButton_%1").arg(n)));
}

void click(QWidget *w, const char *name)
{
    QTest::mouseClick(child<QWidget>(w, name), Qt::LeftButton);
}

bool looksSelected(QToolButton *b)
{
    return b->styleSheet().contains("rgb(41, 83, 41)");
}

} // namespace

class TstCopyDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearModel(); }
    void inputCopyByClicks();
    void linkedPairsAndJunkLinks();
    void syncLinkedSelection();
    void auxCopy();
    void windowsKeepTheirOwnSelection();
    void emptyOkShowsTheBoxAndSendsNothing();
    void rebindAndCancel();
};

// CH1 -> CH5, CH6 by clicks: the targets in the order picked, one MT_COPY from CH1 at OK with
// exactly that list in AllData::CopyTargets.
void TstCopyDialogs::inputCopyByClicks()
{
    CopyWindows w;
    w.setChannel(channelWord(CH_INPUT, 0));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("复制 通道1"));
    QCOMPARE(child<QPushButton>(&w, "pushButton_cancel")->text(), QString("清除"));
    QCOMPARE(child<QPushButton>(&w, "pushButton_OK")->text(), QString("确定"));
    for (int n = 1; n <= 16; ++n) {
        QCOMPARE(target(&w, n)->text(), QString("通道%1").arg(n));
        QVERIFY(target(&w, n)->isVisible());
    }
    QVERIFY(!target(&w, 1)->isEnabled());
    QVERIFY(target(&w, 1)->styleSheet().contains("rgb(150,150,150)"));

    QSignalSpy spy(&w, &ChannelEditor::sigDataChange);
    QTest::mouseClick(target(&w, 6), Qt::LeftButton);
    QTest::mouseClick(target(&w, 5), Qt::LeftButton);
    QTest::mouseClick(target(&w, 1), Qt::LeftButton); // the disabled source
    QCOMPARE(w.targets(), (QList<int>{5, 4}));
    QVERIFY(looksSelected(target(&w, 5)) && looksSelected(target(&w, 6)));
    QCOMPARE(spy.count(), 0);
    QVERIFY(AllData::CopyTargets.isEmpty());

    click(&w, "pushButton_OK");
    QCOMPARE(spy.count(), 1);
    const MessageCtl m = message(spy, 0);
    QCOMPARE(int(m.type), int(MT_COPY));
    QCOMPARE(int(m.chType), int(CH_INPUT));
    QCOMPARE(int(m.chIndex), 0);
    QCOMPARE(m.value, -1);
    QCOMPARE(AllData::CopyTargets, (QList<int>{5, 4}));
}

// A linked pair is picked and dropped as a pair; the source's partner is never picked; link
// entries that name no neighbour (57, 26, 255, -5, a channel two away) link nothing.
void TstCopyDialogs::linkedPairsAndJunkLinks()
{
    AllData::Link[4] = 5;
    AllData::Link[5] = 4;
    AllData::Link[0] = 1;
    AllData::Link[1] = 0;
    AllData::Link[2] = 57;
    AllData::Link[3] = 26;
    AllData::Link[6] = 255;
    AllData::Link[8] = 10; // not its neighbour
    AllData::Link[9] = 3;
    AllData::Link[10] = -5;
    CopyWindows w;
    w.setChannel(channelWord(CH_INPUT, 0));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QTest::mouseClick(target(&w, 5), Qt::LeftButton);
    QCOMPARE(w.targets(), (QList<int>{4, 5}));
    QVERIFY(looksSelected(target(&w, 6)));
    QTest::mouseClick(target(&w, 6), Qt::LeftButton);
    QVERIFY(w.targets().isEmpty());
    QVERIFY(!looksSelected(target(&w, 5)));

    QTest::mouseClick(target(&w, 2), Qt::LeftButton); // partner of the source CH1
    QCOMPARE(w.targets(), (QList<int>{1}));

    for (int n : {3, 4, 7, 9, 10, 11})
        QTest::mouseClick(target(&w, n), Qt::LeftButton);
    QCOMPARE(w.targets(), (QList<int>{1, 2, 3, 6, 8, 9, 10}));

    // A half-picked pair (linked after one side was picked) follows the click: both go,
    // rather than trading one side for the other.
    QTest::mouseClick(target(&w, 13), Qt::LeftButton);
    AllData::Link[12] = 13;
    AllData::Link[13] = 12;
    QTest::mouseClick(target(&w, 13), Qt::LeftButton);
    QCOMPARE(w.targets().count(12), 0);
    QCOMPARE(w.targets().count(13), 0);
}

// A link made while the window is open completes a half-picked pair, but never with the
// source; a removed link (partner no longer naming it) changes nothing.
void TstCopyDialogs::syncLinkedSelection()
{
    CopyWindows w;
    w.setChannel(channelWord(CH_INPUT, 0));
    w.allButtonPointSlot(4);
    w.allButtonPointSlot(1);
    AllData::Link[4] = 5;
    AllData::Link[5] = 4;
    w.syncLinkedSelection(channelWord(CH_INPUT, 5));
    QCOMPARE(w.targets(), (QList<int>{4, 1, 5}));
    QVERIFY(looksSelected(target(&w, 6)));
    w.syncLinkedSelection(channelWord(CH_INPUT, 4)); // both picked: nothing
    QCOMPARE(w.targets().size(), 3);

    AllData::Link[0] = 1;
    AllData::Link[1] = 0;
    w.syncLinkedSelection(channelWord(CH_INPUT, 1));
    QCOMPARE(w.targets(), (QList<int>{4, 1, 5}));
    QVERIFY(!looksSelected(target(&w, 1)));

    AllData::Link[7] = 57;
    w.allButtonPointSlot(7);
    w.syncLinkedSelection(channelWord(CH_INPUT, 7));
    w.syncLinkedSelection(channelWord(CH_AUX, 0));
    w.syncLinkedSelection(0xFFFF);
    QCOMPARE(w.targets(), (QList<int>{4, 1, 5, 7}));
}

// A1 -> A3, A4: six buttons "辅助1".."辅助6" with ids 20..25, flat numbers in the list, and the
// selection kept after OK so that a second OK copies again. No link entry is read.
void TstCopyDialogs::auxCopy()
{
    for (int &l : AllData::Link)
        l = 255;
    AllData::Link[2] = 3;
    AllData::Link[3] = 2;
    CopyOutView w;
    w.setChannel(channelWord(CH_AUX, 0));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("复制 辅助输出1"));
    QCOMPARE(child<QPushButton>(&w, "pushButton_cancel")->text(), QString("清除"));
    for (int n = 1; n <= 6; ++n)
        QCOMPARE(target(&w, n)->text(), QString("辅助%1").arg(n));
    for (int n = 7; n <= 16; ++n)
        QVERIFY(!target(&w, n)->isVisible());
    QVERIFY(!target(&w, 1)->isEnabled());

    QSignalSpy spy(&w, &ChannelEditor::sigDataChange);
    QTest::mouseClick(target(&w, 3), Qt::LeftButton);
    QCOMPARE(w.targets(), (QList<int>{22})); // A4 is no partner
    QTest::mouseClick(target(&w, 4), Qt::LeftButton);
    for (int i = 0; i < 2; ++i) {
        click(&w, "pushButton_OK");
        QCOMPARE(AllData::CopyTargets, (QList<int>{22, 23}));
    }
    QCOMPARE(spy.count(), 2);
    QCOMPARE(int(message(spy, 1).chType), int(CH_AUX));
    QCOMPARE(int(message(spy, 1).chIndex), 0);

    // Ids of the other window's kind or of no button change nothing.
    w.allButtonPointSlot(4);
    w.allButtonPointSlot(26);
    w.allButtonPointSlot(20);
    QCOMPARE(w.targets(), (QList<int>{22, 23}));
}

// Both windows open: each OK carries only its own picks with its own source; setChannel and
// cancel of one leave the other's selection alone.
void TstCopyDialogs::windowsKeepTheirOwnSelection()
{
    CopyWindows in;
    CopyOutView out;
    in.setChannel(channelWord(CH_INPUT, 0));
    out.setChannel(channelWord(CH_AUX, 0));
    in.show();
    out.show();
    QVERIFY(QTest::qWaitForWindowExposed(&out));
    QSignalSpy inSpy(&in, &ChannelEditor::sigDataChange);
    QSignalSpy outSpy(&out, &ChannelEditor::sigDataChange);
    QTest::mouseClick(target(&in, 3), Qt::LeftButton);
    QTest::mouseClick(target(&out, 3), Qt::LeftButton);
    QTest::mouseClick(target(&out, 4), Qt::LeftButton);

    click(&out, "pushButton_OK");
    QCOMPARE(AllData::CopyTargets, (QList<int>{22, 23}));
    click(&in, "pushButton_OK");
    QCOMPARE(AllData::CopyTargets, (QList<int>{2}));
    QCOMPARE(int(message(inSpy, 0).chType), int(CH_INPUT));
    QCOMPARE(int(message(outSpy, 0).chType), int(CH_AUX));

    click(&in, "pushButton_cancel");
    in.setChannel(channelWord(CH_INPUT, 7));
    QCOMPARE(out.targets(), (QList<int>{22, 23}));
    QCOMPARE(AllData::CopyTargets, (QList<int>{2}));
    click(&out, "pushButton_OK");
    QCOMPARE(AllData::CopyTargets, (QList<int>{22, 23}));
}

// OK with no target: the box "通道复制" / "请选择通道", nothing emitted, the list untouched.
void TstCopyDialogs::emptyOkShowsTheBoxAndSendsNothing()
{
    AllData::CopyTargets = {9};
    for (int kind = 0; kind < 2; ++kind) {
        CopyWindows in;
        CopyOutView out;
        CopyDialog *w = kind ? static_cast<CopyDialog *>(&out) : &in;
        w->setChannel(kind ? channelWord(CH_AUX, 2) : channelWord(CH_INPUT, 2));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QSignalSpy spy(w, &ChannelEditor::sigDataChange);
        MessageBoxAnswerer box(QMessageBox::Ok);
        click(w, "pushButton_OK");
        QCOMPARE(box.seen().size(), 1);
        QCOMPARE(box.seen().first().title, QString("通道复制"));
        QCOMPARE(box.seen().first().text, QString("请选择通道"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(AllData::CopyTargets, (QList<int>{9}));
    }
}

// A new source enables the former one's button, disables its own and starts afresh; cancel
// leaves the source greyed and disabled.
void TstCopyDialogs::rebindAndCancel()
{
    CopyWindows w;
    w.setChannel(channelWord(CH_INPUT, 0));
    w.allButtonPointSlot(2);
    w.setChannel(channelWord(CH_INPUT, 2));
    QVERIFY(target(&w, 1)->isEnabled());
    QVERIFY(!target(&w, 3)->isEnabled());
    QVERIFY(w.targets().isEmpty());
    QVERIFY(!looksSelected(target(&w, 3)));
    QVERIFY(target(&w, 3)->styleSheet().contains("rgb(150,150,150)"));
    w.allButtonPointSlot(0);
    w.allButtonPointSlot(15);
    w.on_pushButton_cancel_clicked();
    QVERIFY(w.targets().isEmpty());
    QVERIFY(!looksSelected(target(&w, 1)) && !looksSelected(target(&w, 16)));
    QVERIFY(!target(&w, 3)->isEnabled());
    QVERIFY(target(&w, 3)->styleSheet().contains("rgb(150,150,150)"));
    QCOMPARE(w.windowTitle(), QString("复制 通道3"));

    // A source of the other kind is refused.
    w.setChannel(channelWord(CH_AUX, 0));
    QCOMPARE(w.windowTitle(), QString("复制 通道3"));
    QVERIFY(!target(&w, 3)->isEnabled());
}

QTEST_MAIN(TstCopyDialogs)
#include "tst_copydialogs.moc"
