// The real main window: start-up, menus, the commands that need a unit, the target address
// and the connect sequence's failures against a simulated unit over UDP.
#include "MAIN/mainwindow.h"
#include "SHOW/channelstrip.h"
#include "SHOW/homewindow.h"
#include "SHOW/networkset.h"
#include "SHOW/peqview.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "controls/cs_slider.h"
#include "controls/qlineeditip.h"
#include "controls/qprogressindicator.h"
#include "dialoganswerer.h"
#include "share/alldata.h"
#include "shellrig.h"
#include "sim/simframereader.h"
#include "sim/simframes.h"
#include "tests/support/paintlog.h"

#include <QAction>
#include <QActionGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QUdpSocket>
#include <QtTest>

namespace {

QAction *modeAction(MainWindow &w, int i)
{
    return action(w, qPrintable(QStringLiteral("modeActions%1").arg(i)));
}

// What a style puts beside a sub-window in the area's view (KDE's Breeze: its shadow), a
// little larger than the sub-window and cut to the view, fitted again only as the sub-window
// shows, moves or resizes.
class SubWindowShadow : public QWidget
{
public:
    explicit SubWindowShadow(QMdiSubWindow *sub) : QWidget(sub->mdiArea()->viewport()), sub_(sub)
    {
        sub->installEventFilter(this);
        setGeometry(fitted());
        show();
    }

    QRect fitted() const
    {
        return sub_->geometry().adjusted(-10, -10, 26, 26) & parentWidget()->rect();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show)
            setGeometry(fitted());
        return false;
    }

private:
    QMdiSubWindow *sub_;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startState();
    void missingSettingsGivesDefaultAndSendsNothing();
    void commandsNeedALink_data();
    void commandsNeedALink();
    void modeCheckMarks();
    void targetAddressDialog();
    void aboutBox();
    void firmwareEntry();
    void maxVolViewOpensCentred();
    void editorOpensSizedCentredAndHidesOnClose();
    void smallAreaScrollsToPageAndEditors();
    void styleDecorationsScrollNothing();
    void userModeFileSave();
    void userModeFileNameWithoutSuffixAsksBeforeReplacing();
    void userModeFileFailures();
    void silentUnitTimesOutOnce();
    void rejectingUnitGivesConnectTimeout();
    void rejectingUnitReportsChangeNothing();
    void closesWhileAnotherWindowIsActive();
    void unreadableStateEndsTheConnect();
    void busyOverlayTakesNoInput();
    void busySpinnerRepaintsOnlyItsRing();
};

void TestMainWindow::initTestCase()
{
    SerialPortList::setTestPorts({}); // no serial port: connects go to the network target
}

void TestMainWindow::init()
{
    AllData::CurrentAddress.clear();
    AllData::NetAddress.clear();
    AllData::ChargeState = 0;
    AllData::CurrentMode = 1;
}

void TestMainWindow::startState()
{
    ShellDir dir;
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("TQ40-2 HDPI  V1.3.19"));
    QCOMPARE(w.target(), QString("127.0.0.2"));
    QStringList texts, names;
    for (QAction *a : w.menuBar()->actions()) {
        texts << a->text();
        names << (a->menu() ? a->menu()->objectName() : a->objectName());
    }
    QCOMPARE(texts, QStringList({"&连接", "&目标IP", "&加载/保存", "&恢复出厂设置", "&固件更新",
                                 "充电关", "设置网络", "最大音量", "&关于"}));
    QCOMPARE(names, QStringList({"connectAction", "targetIpAction", "modeMenu",
                                 "factoryResetAction", "firmwareAction", "chargeAction",
                                 "networkAction", "maxVolAction", "aboutAction"}));
    auto *load = w.findChild<QMenu *>("loadMenu");
    auto *save = w.findChild<QMenu *>("saveMenu");
    QVERIFY(load && save);
    QCOMPARE(w.findChild<QMenu *>("modeMenu")->actions().size(), 2);
    for (QMenu *m : {load, save}) {
        const auto entries = m->actions();
        QCOMPARE(entries.size(), 11);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(entries[i]->text(), QString::number(i + 1));
            QVERIFY(entries[i]->isCheckable());
            QVERIFY(entries[i]->actionGroup() && entries[i]->actionGroup()->isExclusive());
            QCOMPARE(entries[i]->actionGroup(), entries[0]->actionGroup());
        }
        QCOMPARE(entries[10]->text(), QString("电脑..."));
        QVERIFY(!entries[10]->isCheckable() && !entries[10]->actionGroup());
    }
    QVERIFY(load->actions()[0]->actionGroup() != save->actions()[0]->actionGroup());
    QVERIFY(!busy(w)->isVisible());
    for (QMdiSubWindow *sub : w.findChild<QMdiArea *>()->subWindowList())
        QVERIFY(sub->widget() && sub->widget()->windowTitle().isEmpty()); // the home page only
}

void TestMainWindow::missingSettingsGivesDefaultAndSendsNothing()
{
    ShellDir dir{QString()}; // no settings file
    MainWindow w;
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Start-up is over once the link has taken what the window asked of it at start: it
    // answers a later request after those.
    QSignalSpy socket(&w.spine(), &Spine::sigDeviceStatus);
    w.spine().ensureNetwork();
    QVERIFY(socket.wait(10000));
    QCOMPARE(w.target(), QString("192.168.1.1"));
    QString ip;
    QVERIFY(readIni(QString::fromLatin1(kSettingsPath), "IP", ip));
    QCOMPARE(ip, QString("192.168.1.1"));
    QVERIFY(ShellDir::settingsText().contains("[config]"));
    QCOMPARE(frames.count(), 0);
}

void TestMainWindow::commandsNeedALink_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("load 3") << "modeActions2";
    QTest::newRow("save 5") << "modeActions14";
    QTest::newRow("load file") << "loadFromPcAction";
    QTest::newRow("save file") << "saveToPcAction";
    QTest::newRow("factory reset") << "factoryResetAction";
    QTest::newRow("network page") << "networkAction";
    QTest::newRow("charge") << "chargeAction";
}

void TestMainWindow::commandsNeedALink()
{
    QFETCH(QString, entry);
    ShellDir dir;
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    QAction *a = action(w, qPrintable(entry));
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    dialogs.handler = [](QDialog *d) {
        qWarning("unexpected dialog %s", qPrintable(d->windowTitle()));
        d->reject();
    };
    a->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QString("TQ40-2"));
    QCOMPARE(answerer.seen()[0].text, QString("网络未连接!"));
    QCOMPARE(frames.count(), 0);
    QVERIFY(!a->isChecked());
    // The charge entry shows the unit's state: without a unit it stays as it was.
    QCOMPARE(AllData::ChargeState, 0);
    QCOMPARE(action(w, "chargeAction")->text(), QString("充电关"));
    QVERIFY(!busy(w)->isVisible());
    for (QMdiSubWindow *sub : w.findChild<QMdiArea *>()->subWindowList())
        QVERIFY(!qobject_cast<NetworkSet *>(sub->widget()));

    // The network page's reset, should the link be gone while it is open.
    answerer.clear();
    QMetaObject::invokeMethod(&w, "onNetworkReset");
    QCOMPARE(answerer.texts(), QStringList({"网络未连接!"}));
    QCOMPARE(frames.count(), 0);
}

void TestMainWindow::modeCheckMarks()
{
    ShellDir dir;
    MainWindow w;
    w.setCurrentMode(3);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(modeAction(w, i)->isChecked(), i % 10 == 2);
    w.setCurrentMode(10);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(modeAction(w, i)->isChecked(), i % 10 == 9);
    w.setCurrentMode(11);
    for (int i = 0; i < 20; ++i)
        QVERIFY(!modeAction(w, i)->isChecked());
}

void TestMainWindow::targetAddressDialog()
{
    ShellDir dir;
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    QString typed = "127.0.0.3";
    dialogs.handler = [&](QDialog *d) {
        d->findChild<QLineEditIP *>("lineEdit_net")->setText(typed);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    action(w, "targetIpAction")->trigger();
    QCOMPARE(w.target(), QString("127.0.0.3"));
    QString ip;
    readIni(QString::fromLatin1(kSettingsPath), "IP", ip);
    QCOMPARE(ip, QString("127.0.0.3"));

    // The same address again leaves the file alone.
    QFile::remove(QString::fromLatin1(kSettingsPath));
    action(w, "targetIpAction")->trigger();
    QVERIFY(!QFile::exists(QString::fromLatin1(kSettingsPath)));
    QVERIFY(answerer.seen().isEmpty());
}

void TestMainWindow::aboutBox()
{
    ShellDir dir;
    MainWindow w;
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    QString title, text;
    dialogs.handler = [&](QDialog *d) {
        title = d->windowTitle();
        text = d->findChild<QLabel *>("textBrowser")->text();
        d->accept();
    };
    action(w, "aboutAction")->trigger();
    QCOMPARE(title, QString("关于"));
    QCOMPARE(text, QString("版本：V1.3.19\n\n型号：TQ40-2 HDPI \n\n日期：2023.2.20"));
}

void TestMainWindow::firmwareEntry()
{
    ShellDir dir;
    MainWindow w;
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    QString opened;
    dialogs.handler = [&](QDialog *d) {
        opened = d->metaObject()->className();
        d->reject();
    };
    action(w, "firmwareAction")->trigger();
    QCOMPARE(opened, QString("UpdateDialog"));
    QVERIFY(answerer.seen().isEmpty());

    opened.clear();
    AllData::CurrentAddress = "127.0.0.2"; // linked
    action(w, "firmwareAction")->trigger();
    AllData::CurrentAddress.clear();
    QVERIFY(opened.isEmpty());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QString("更新"));
    QCOMPARE(answerer.seen()[0].text, QString("请先断开设备后再更新!"));
}

void TestMainWindow::maxVolViewOpensCentred()
{
    ShellDir dir;
    MainWindow w;
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    AllData::MaxVol[20] = 190;
    action(w, "maxVolAction")->trigger(); // no link needed
    auto *area = w.findChild<QMdiArea *>();
    QMdiSubWindow *sub = nullptr;
    for (QMdiSubWindow *s : area->subWindowList()) {
        if (s->widget() && s->widget()->objectName() == "MaxVolView")
            sub = s;
    }
    QVERIFY(sub);
    QVERIFY(sub->isVisible());
    QCOMPARE(sub->size(), QSize(550, 370));
    QVERIFY((sub->geometry().center() - area->geometry().center()).manhattanLength() <= 2);
    QCOMPARE(sub->widget()->findChild<QLineEdit *>("lineEdit_Vol1")->text(), QString("0dB"));

    // Closed, it stays in the area hidden; the entry shows it again.
    sub->close();
    QVERIFY(area->subWindowList().contains(sub));
    QVERIFY(sub->isHidden());
    action(w, "maxVolAction")->trigger();
    QVERIFY(sub->isVisible());
}

void TestMainWindow::userModeFileSave()
{
    ShellDir dir;
    QDir().mkdir("data");
    MainWindow w;
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    AllData::CurrentAddress = "127.0.0.2"; // as if linked: saving sends nothing
    AllData::AllChData[4].Vol = 123;
    AllData::Link[6] = 7;
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    QString caption;
    const QString file = dir.path() + "/data/mix.lmx";
    dialogs.answerFileDialog(file, &caption);
    action(w, "saveToPcAction")->trigger();
    AllData::CurrentAddress.clear();
    QCOMPARE(caption, QString("保存数据|data|Lumen Files(*.lmx)"));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QString("TQ40-2 HDPI "));
    QCOMPARE(answerer.seen()[0].text, QString("数据保存完成!"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size(), 11258);
    QCOMPARE(bytes, AllData::saveUserMode(2));
    QCOMPARE(frames.count(), 0);
}

void TestMainWindow::userModeFileNameWithoutSuffixAsksBeforeReplacing()
{
    ShellDir dir;
    QDir().mkdir("data");
    const QString existing = dir.path() + "/data/mode_c.lmx";
    const QByteArray old("an earlier save");
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    MainWindow w;
    AllData::CurrentAddress = "127.0.0.2";
    AllData::AllChData[4].Vol = 99;
    MessageBoxAnswerer answerer(QMessageBox::No);
    DialogAnswerer dialogs;
    // "mode_c" typed; refused replacing, the dialog stays open and is then cancelled.
    int shown = 0;
    dialogs.handler = [&](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd || ++shown > 1) {
            d->reject();
            return;
        }
        fd->findChild<QLineEdit *>("fileNameEdit")->setText(dir.path() + "/data/mode_c");
        static_cast<QDialog *>(fd)->accept();
    };
    action(w, "saveToPcAction")->trigger();
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY2(answerer.seen()[0].text.contains("mode_c.lmx"), qPrintable(answerer.seen()[0].text));
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    f.close();
    QVERIFY(!QFile::exists(dir.path() + "/data/mode_c"));

    // Yes replaces it, and only it.
    answerer.clear();
    answerer.setButton(QMessageBox::Yes);
    shown = 0;
    action(w, "saveToPcAction")->trigger();
    AllData::CurrentAddress.clear();
    QCOMPARE(answerer.texts().size(), 2);
    QCOMPARE(answerer.texts()[1], QString("数据保存完成!"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), AllData::saveUserMode(2));
    QVERIFY(!QFile::exists(dir.path() + "/data/mode_c"));
}

void TestMainWindow::userModeFileFailures()
{
    ShellDir dir;
    QDir().mkdir("data");
    MainWindow w;
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    AllData::CurrentAddress = "127.0.0.2";
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;

    // A cut file: the box only; the model, the unit and the meters' hold stay as they were.
    const QString cut = dir.path() + "/data/cut.lmx";
    {
        QFile f(cut);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(AllData::saveUserMode(2).left(100));
    }
    AllData::AllChData[2].Vol = 77;
    const QByteArray before = AllData::saveUserMode(2);
    dialogs.answerFileDialog(cut);
    action(w, "loadFromPcAction")->trigger();
    QCOMPARE(answerer.texts(), QStringList({"数据错误，请核对数据!"}));
    QCOMPARE(answerer.seen()[0].title, QString("TQ40-2 HDPI "));
    QCOMPARE(AllData::saveUserMode(2), before);
    QVERIFY(!w.isDspUpdating());
    QVERIFY(!busy(w)->isVisible());

    // A directory nobody can write to, root included: the box, and no file at all.
    answerer.clear();
    dialogs.answerFileDialog("/proc/mix.lmx");
    action(w, "saveToPcAction")->trigger();
    QCOMPARE(answerer.texts(), QStringList({"数据保存中，出现未知错误!"}));
    QVERIFY(!QFile::exists("/proc/mix.lmx"));

    // A cancelled dialog ends the command.
    answerer.clear();
    dialogs.answerFileDialog(QString());
    action(w, "loadFromPcAction")->trigger();
    QVERIFY(answerer.seen().isEmpty());
    AllData::CurrentAddress.clear();
    QCOMPARE(frames.count(), 0);
}

void TestMainWindow::editorOpensSizedCentredAndHidesOnClose()
{
    ShellDir dir;
    MainWindow w;
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *area = w.findChild<QMdiArea *>();
    auto peqSub = [&]() -> QMdiSubWindow * {
        for (QMdiSubWindow *s : area->subWindowList())
            if (qobject_cast<PeqView *>(s->widget()))
                return s;
        return nullptr;
    };
    QVERIFY(!peqSub());

    MessageCtl fx;
    fx.chType = CH_FX;
    fx.chIndex = 1;
    w.onPeqWind(fx);
    QMdiSubWindow *sub = peqSub();
    QVERIFY(sub);
    auto *peq = qobject_cast<PeqView *>(sub->widget());
    QVERIFY(sub->isVisible() && peq->isVisible());
    QCOMPARE(peq->bandCount(), 5);
    QCOMPARE(peq->flatChannel(), 19);
    QVERIFY(sub->width() >= 850);
    QCOMPARE(sub->height(), 600);
    QCOMPARE(sub->minimumHeight(), 600);
    QCOMPARE(sub->maximumHeight(), 600);
    QVERIFY((sub->geometry().center() - area->geometry().center()).manhattanLength() <= 2);

    // Moved away, then opened for an input: the one window, re-bound, centred again.
    sub->move(0, 0);
    MessageCtl in;
    in.chType = CH_INPUT;
    in.chIndex = 2;
    w.onPeqWind(in);
    QCOMPARE(peqSub(), sub);
    QCOMPARE(peq->bandCount(), 15);
    QCOMPARE(peq->flatChannel(), 2);
    QVERIFY((sub->geometry().center() - area->geometry().center()).manhattanLength() <= 2);

    // A refresh reaches it while it is open ...
    AllData::AllChData[2].EqGain[0] = 200;
    w.refreshOpenEditors();
    QCOMPARE(peq->findChild<QSlider *>("verticalSlider_G1")->value(), 200);

    // ... closing hides it, and hidden it is not refreshed; opened, it is the same again.
    sub->close();
    QCOMPARE(peqSub(), sub);
    QVERIFY(sub->isHidden() && !peq->isVisible());
    AllData::AllChData[2].EqGain[0] = 180;
    w.refreshOpenEditors();
    QCOMPARE(peq->findChild<QSlider *>("verticalSlider_G1")->value(), 200);
    w.onPeqWind(in);
    QCOMPARE(peqSub(), sub);
    QVERIFY(sub->isVisible());
    QCOMPARE(peq->findChild<QSlider *>("verticalSlider_G1")->value(), 180);
}

// A document area lower than the page (a laptop screen, larger fonts): its scroll bar
// reaches the page's bottom; an editor taller than the area opens at the top edge of what
// shows, centred across, its title bar in view, and the area scrolls to its last rows;
// closed, it leaves the area as the page alone needs it; one that fits opens centred.
void TestMainWindow::smallAreaScrollsToPageAndEditors()
{
    ShellDir dir;
    MainWindow w;
    w.resize(1366, 520);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *area = w.findChild<QMdiArea *>();
    QWidget *view = area->viewport();
    QScrollBar *bar = area->verticalScrollBar();
    auto *page = qobject_cast<QMdiSubWindow *>(w.findChild<HomeWindow *>()->parentWidget());
    QCOMPARE(page->geometry(), QRect(0, 0, 1024, 600));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 600 - view->height());

    bar->setValue(bar->maximum());
    QCOMPARE(page->geometry().bottom(), view->height() - 1);

    // Scrolled down, the EQ editor (600 high) opens at the top of what shows.
    MessageCtl in;
    in.chType = CH_INPUT;
    w.onPeqWind(in);
    QMdiSubWindow *peq = area->activeSubWindow();
    QVERIFY(peq && qobject_cast<PeqView *>(peq->widget()));
    QCOMPARE(peq->y(), 0);
    QVERIFY(peq->x() >= 0 && peq->geometry().right() < view->width());
    QVERIFY(qAbs(peq->geometry().center().x() - area->geometry().center().x()) <= 1);
    bar->setValue(bar->maximum());
    QCOMPARE(peq->geometry().bottom(), view->height() - 1);
    // Closed, it leaves the area scrolling to the page's bottom, not over the place it left.
    peq->close();
    QCOMPARE(bar->maximum(), 600 - view->height());
    QCOMPARE(page->geometry().bottom(), view->height() - 1);

    // One that fits: centred.
    w.onSendWind(in);
    QMdiSubWindow *send = area->activeSubWindow();
    QVERIFY(send && send != peq);
    QVERIFY((send->geometry().center() - area->geometry().center()).manhattanLength() <= 2);
    QVERIFY(view->rect().contains(send->geometry()));
}

// A style's decoration beside the page's sub-window stays fitted to the view as the window
// grows and shrinks, and the area scrolls for the sub-windows alone: where the page fits,
// no bar shows (the page would slide under the menu bar); where it does not, the bars reach
// its edge and no further.
void TestMainWindow::styleDecorationsScrollNothing()
{
    ShellDir dir;
    MainWindow w;
    w.resize(1400, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *area = w.findChild<QMdiArea *>();
    QWidget *view = area->viewport();
    auto *page = qobject_cast<QMdiSubWindow *>(w.findChild<HomeWindow *>()->parentWidget());
    const SubWindowShadow shadow(page);
    // Lower (the page follows the area's height), narrower with the page still fitting
    // (the decoration reached past the new edge), taller, then lower than the page.
    for (const QSize size :
         {QSize(1400, 800), QSize(1040, 800), QSize(1400, 1000), QSize(1400, 520)}) {
        w.resize(size);
        QTRY_COMPARE(w.size(), size);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shadow.geometry(), shadow.fitted());
        const bool fits = page->width() <= area->width() && 600 <= area->height();
        QCOMPARE(area->horizontalScrollBar()->isVisible(), false);
        QCOMPARE(area->verticalScrollBar()->isVisible(), !fits);
        if (!fits)
            QCOMPARE(area->verticalScrollBar()->maximum(), page->height() - view->height());
    }
}

void TestMainWindow::silentUnitTimesOutOnce()
{
    SimOptions o = unitOptions();
    o.faults.silent = true;
    Shell shell(o);
    // The connect's own wait is longer than the link's resends: the link gives up first.
    ConnectSequence::Waits waits;
    waits.networkMs = 600000;
    shell.sequence().setWaits(waits);
    QVERIFY(shell.unit.isRunning());
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    const MessageBoxAnswerer &answerer = shell.boxes;
    DialogAnswerer dialogs;
    QAction *connect = action(shell.window, "connectAction");
    connect->trigger();
    QVERIFY(!connect->isEnabled());
    QCOMPARE(shell.busy()->text(), QString("网络联机<127.0.0.2>，获取型号"));
    QVERIFY(shell.busy()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 20000);
    QCOMPARE(answerer.seen()[0].title, QString("通信"));
    QCOMPARE(answerer.seen()[0].text, QString("通信超时!"));
    QVERIFY(connect->isEnabled());
    QCOMPARE(connect->text(), QString("&连接"));
    QVERIFY(!shell.busy()->isVisible());
    // The connect's wait ended with the time-out: no second box can follow.
    QCOMPARE(shell.sequence().step(), ConnectSequence::Step::Idle);
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QVERIFY(shell.unit.counters().received >= 1);
}

void TestMainWindow::rejectingUnitGivesConnectTimeout()
{
    SimOptions o = unitOptions();
    o.faults.rejectIdentity = true;
    Shell shell(o);
    ConnectSequence::Waits waits;
    waits.networkMs = 300;
    shell.sequence().setWaits(waits);
    QVERIFY(shell.unit.isRunning());
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    const MessageBoxAnswerer &answerer = shell.boxes;
    DialogAnswerer dialogs;
    QAction *connect = action(shell.window, "connectAction");
    connect->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 10000);
    QCOMPARE(answerer.seen()[0].title, QString("网络联机"));
    QCOMPARE(answerer.seen()[0].text, QString("连接超时!"));
    QVERIFY(shell.payloads.waitFor(hex("FFF7")));
    // The entry is usable again after the time-out.
    QVERIFY(connect->isEnabled());
    QCOMPARE(connect->text(), QString("&连接"));
    QVERIFY(!shell.busy()->isVisible());
    QVERIFY(AllData::CurrentAddress.isEmpty());

    // An acceptance after the user was told there is no unit links nothing.
    QSignalSpy delivered(&shell.window.spine(), &Spine::sigDelivered);
    QUdpSocket late;
    QVERIFY(late.bind(QHostAddress("127.0.0.2"), 0));
    late.writeDatagram(SimFrames::request(0, QByteArray::fromHex("F70000")),
                       QHostAddress::LocalHost, 8080);
    QVERIFY(shell.waitDelivered(delivered, "127.0.0.2", hex("F70000")));
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QCOMPARE(shell.sequence().step(), ConnectSequence::Step::Idle);
}

// A unit that refuses the link but reports a DSP update and its end while it is asked: its
// reports neither cancel the connect's wait nor have its state read into the model.
void TestMainWindow::rejectingUnitReportsChangeNothing()
{
    SimOptions o = unitOptions();
    o.faults.rejectIdentity = true;
    Shell shell(o);
    ConnectSequence::Waits waits;
    waits.networkMs = 600000; // ended by hand below, once both reports were heard
    shell.sequence().setWaits(waits);
    QVERIFY(shell.unit.isRunning());
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    const MessageBoxAnswerer &answerer = shell.boxes;
    const PayloadRecorder &payloads = shell.payloads;
    QSignalSpy delivered(&shell.window.spine(), &Spine::sigDelivered);
    QAction *connect = action(shell.window, "connectAction");
    connect->trigger();
    QVERIFY(payloads.waitFor(QByteArray::fromHex("FFF7")));
    shell.unit.sendDeviceStatus(0x00, 0x7E);
    QVERIFY(shell.waitDelivered(delivered, "127.0.0.2", hex("F1007E")));
    shell.unit.sendDeviceStatus(0x00, 0x7F);
    QVERIFY(shell.waitDelivered(delivered, "127.0.0.2", hex("F1007F")));
    QCOMPARE(shell.sequence().step(), ConnectSequence::Step::AskingIdentity);
    QCOMPARE(shell.busy()->text(), QString("网络联机<127.0.0.2>，获取型号"));
    QVERIFY(!connect->isEnabled());
    QVERIFY(!shell.window.isDspUpdating());

    shell.window.TimerNetwrokConnect(); // the wait runs out
    QCOMPARE(answerer.texts(), QStringList({"连接超时!"}));
    QVERIFY(connect->isEnabled());
    QCOMPARE(connect->text(), QString("&连接"));
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QCOMPARE(payloads.payloads(), QList<QByteArray>({QByteArray::fromHex("FFF7")}));
}

// While the busy overlay is up, no view takes input, the keyboard included: a key on the
// focused fader and a click on a button change neither the model nor the unit. Once the
// overlay is gone, the same key is taken.
void TestMainWindow::busyOverlayTakesNoInput()
{
    Shell shell;
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QVERIFY(shell.connect());
    auto *home = shell.window.findChild<HomeWindow *>();
    auto *fader = home->strip(0)->findChild<CS_Slider *>("horizontalSlider_Vol");
    auto *mute = home->strip(1)->findChild<QToolButton *>("toolButton_mute");
    QVERIFY(fader && mute);
    fader->setFocus();
    const int volume = AllData::AllChData[0].Vol, muted = AllData::AllChData[1].Mute;

    shell.payloads.clear();
    shell.action("modeActions2")->trigger(); // recall 3: the overlay until the state is read
    QVERIFY(shell.busy()->isVisible());
    QTest::keyClick(fader, Qt::Key_Up);
    QTest::keyClick(fader, Qt::Key_PageUp);
    QTest::mouseClick(mute, Qt::LeftButton);
    QTest::keyClick(mute, Qt::Key_Space);
    QCOMPARE(int(AllData::AllChData[0].Vol), volume);
    QCOMPARE(int(AllData::AllChData[1].Mute), muted);
    QCOMPARE(fader->value(), volume);

    QVERIFY(shell.payloads.waitFor(hex("F57F"), 10000)); // the recall is over
    QTRY_VERIFY(!shell.busy()->isVisible());
    QVERIFY(shell.payloads.startingWith(hex("010100")).isEmpty());
    QVERIFY(shell.payloads.startingWith(hex("020101")).isEmpty());
    QTest::keyClick(fader, Qt::Key_Up);
    QVERIFY(int(AllData::AllChData[0].Vol) != volume);
    QVERIFY(shell.payloads.waitFor(hex("010100") + char(AllData::AllChData[0].Vol)));
}

// A frame of the busy overlay's spinner repaints where its ring turns and nowhere else: the
// overlay's text and see-through background stay, and so does the page behind them.
void TestMainWindow::busySpinnerRepaintsOnlyItsRing()
{
    SimOptions o = unitOptions();
    o.faults.rejectIdentity = true;
    Shell shell(o);
    ConnectSequence::Waits waits;
    waits.networkMs = 3600000; // the overlay stays for the test
    shell.sequence().setWaits(waits);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    action(shell.window, "connectAction")->trigger();
    QVERIFY(shell.payloads.waitFor(hex("FFF7")));
    QProgressIndicator *busy = shell.busy();
    QVERIFY(busy->isVisible() && busy->isAnimated());
    busy->setAnimationDelay(3600000); // its frames come from the test only
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // The ring stands in the middle, a fifth of the overlay's smaller side across.
    const int side = qMin(busy->width(), busy->height()) / 5;
    const QRect ring(busy->mapTo(&shell.window, busy->rect().center()) - QPoint(side, side),
                     QSize(2 * side, 2 * side));

    PaintLog log;
    for (int frame = 0; frame < 12; ++frame) {
        const int angle = busy->currentAngle();
        QTimerEvent tick(0);
        QApplication::sendEvent(busy, &tick);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QCOMPARE(busy->currentAngle(), (angle + 30) % 360);
    }
    QCOMPARE(log.count(PaintLog::within(busy)), 12);
    for (const PaintLog::Paint &p : log.paints()) {
        if (!p.widget || p.widget->window() != &shell.window)
            continue;
        const QRegion shown = p.region.translated(p.widget->mapTo(&shell.window, QPoint()));
        QVERIFY2((shown - ring).isEmpty(), qPrintable(p.className));
    }
}

// Closed from outside while another window has the focus (a task bar, a window manager): the
// window closes, it is not left open without its mixer page.
void TestMainWindow::closesWhileAnotherWindowIsActive()
{
    ShellDir dir;
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    action(w, "maxVolAction")->trigger(); // a page that stays in the area, hidden, once closed
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!w.isActiveWindow());
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
}

// A unit that accepts the link but answers the state query with a block too short to read:
// the connect ends as failed, unlinked, and the entry is usable (it stayed disabled for good).
void TestMainWindow::unreadableStateEndsTheConnect()
{
    ShellDir dir;
    QUdpSocket unit;
    QVERIFY(unit.bind(QHostAddress("127.0.0.2"), 8080,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    SimFrameReader reader;
    QList<QByteArray> taken;
    QObject::connect(&unit, &QUdpSocket::readyRead, &unit, [&] {
        while (unit.hasPendingDatagrams()) {
            QByteArray datagram(int(unit.pendingDatagramSize()), 0);
            QHostAddress from;
            quint16 port = 0;
            unit.readDatagram(datagram.data(), datagram.size(), &from, &port);
            for (const SimFrameReader::Frame &f : reader.feed(datagram)) {
                if (f.isAck)
                    continue;
                taken << f.payload;
                QByteArray answer;
                if (f.payload == QByteArray::fromHex("FFF7"))
                    answer = QByteArray::fromHex("F70000");
                else if (f.payload == QByteArray::fromHex("FFF200"))
                    answer = QByteArray::fromHex("F200") + QByteArray(10, 0);
                unit.writeDatagram(SimFrames::reply(f.seq, answer), from, port);
            }
        }
    });
    MainWindow w;
    ConnectSequence::Waits waits;
    waits.stateReadMs = 300;
    w.connectSequence().setWaits(waits);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    MessageBoxAnswerer answerer;
    QAction *connect = action(w, "connectAction");
    QSignalSpy linked(&w.connectSequence(), &ConnectSequence::sigLinked);
    connect->trigger();
    QVERIFY(linked.count() > 0 || linked.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(connect->isEnabled(), 10000);
    QCOMPARE(connect->text(), QString("&连接"));
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QVERIFY(!busy(w)->isVisible());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen()[0].title, QString("网络联机"));
    QCOMPARE(answerer.seen()[0].text, QString("连接超时!"));
    QTRY_COMPARE(taken.last(), QByteArray::fromHex("F000")); // the unit is told, too
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
