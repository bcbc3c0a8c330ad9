// The real main window against a simulated unit over UDP on loopback, driven through its menus
// as a user drives it: connecting, user modes in the unit and in files, the unit's network
// settings, the target address, time-outs, the unit's status reports, factory reset, charging,
// the level limits and strangers on the network.
#include "MAIN/mainwindow.h"
#include "SHOW/channelstrip.h"
#include "SHOW/homewindow.h"
#include "SHOW/maxvolview.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "controls/cs_slider.h"
#include "controls/qlineeditip.h"
#include "controls/qprogressindicator.h"
#include "dialoganswerer.h"
#include "messageboxanswerer.h"
#include "payloadrecorder.h"
#include "share/alldata.h"
#include "share/devicestate.h"
#include "share/messagetype.h"
#include "shellfixture.h"
#include "shellrig.h"
#include "sim/simframes.h"
#include "sim/simunit.h"
#include "testline.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <memory>

class TestShellEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void connectReadsTheUnit();
    void userModesInTheUnitAndInFiles();
    void networkResetOverUdpUnlinks();
    void targetAddressIsUsedByTheNextConnect();
    void silentUnitOneTimeoutQueueDropped();
    void timeoutOfAnotherAddressChangesNothing();
    void dspUpdateHoldsTheMeters();
    void factoryReset();
    void charging();
    void levelLimitReachesTheUnit();
    void strangersChangeNothing();
    void serialPortsInTurnAndResetWithoutWarning();
    void unitGoneAndBack_data();
    void unitGoneAndBack();
    void slowUnitLinks_data();
    void slowUnitLinks();
    void acceptedUnitGoneSilentIsLetGo_data();
    void acceptedUnitGoneSilentIsLetGo();
    void storeToAGoneUnitIsNoSuccess();
    void pulledAdapter_data();
    void pulledAdapter();
};

namespace {

// The unit is silent from the first frame after its acceptance on, the link-on F0 7F: it
// takes frames and answers none.
void silentFromLinkOn(Shell &shell)
{
    auto armed = std::make_shared<std::atomic<bool>>(true);
    SimUnit *unit = &shell.unit;
    shell.payloads.attach(shell.unit, [unit, armed](const QByteArray &p) {
        if (p == QByteArray::fromHex("F07F") && armed->exchange(false)) {
            SimFaults silent;
            silent.silent = true;
            unit->setFaults(silent);
        }
    });
}

} // namespace

void TestShellEndToEnd::initTestCase()
{
    SerialPortList::setTestPorts({});
}

void TestShellEndToEnd::init()
{
    AllData::CurrentAddress.clear();
    AllData::NetAddress.clear();
}

void TestShellEndToEnd::connectReadsTheUnit()
{
    Shell shell;
    shell.unit.setState(seededState());
    QStringList busyTexts;
    QObject::connect(&shell.window.spine().dispatcher(), &ReplyDispatcher::sigShowBusy,
                     &shell.window, [&](int, const QString &text) { busyTexts << text; });
    QAction *entry = shell.action("connectAction");
    entry->trigger();
    QVERIFY(!entry->isEnabled());
    QCOMPARE(shell.busy()->text(), QString("网络联机<127.0.0.2>，获取型号"));
    QVERIFY(shell.busy()->isVisible());
    QVERIFY(shell.payloads.waitFor(hex("F57F")));
    QCOMPARE(shell.payloads.payloads().mid(0, 6),
             QList<QByteArray>({hex("FFF7"), hex("F07F"), hex("FFD0"), hex("FFF200"), hex("FFF2D1"),
                                hex("F57F")}));
    // The state is shown with its own busy text, then the overlay goes and the entry is usable.
    QCOMPARE(busyTexts, QStringList({"数据更新完成"}));
    QTRY_VERIFY(entry->isEnabled());
    QCOMPARE(entry->text(), QString("&断开"));
    QVERIFY(!shell.busy()->isVisible());
    QCOMPARE(AllData::CurrentAddress, QString("127.0.0.2"));
    QCOMPARE(AllData::NetAddress, QString("127.0.0.2"));
    QVERIFY(shell.boxes.seen().isEmpty());

    // The unit's state is the model's, and the window shows it.
    QCOMPARE(AllData::fullState(), AllData::fullState(shell.unit.snapshot()));
    QVERIFY(shell.action("modeActions3")->isChecked());
    QVERIFY(shell.action("modeActions13")->isChecked());
    QCOMPARE(shell.action("chargeAction")->text(), QString("充电开"));
    shell.action("networkAction")->trigger();
    auto *ip = findView<QLineEditIP>();
    QVERIFY(ip);
    QCOMPARE(ip->window()->findChild<QLineEditIP *>("lineEdit_IP")->text(), QString("127.9.8.7"));
    QCOMPARE(ip->window()->findChild<QLineEditIP *>("lineEdit_gateway")->text(),
             QString("127.9.0.1"));
    shell.action("maxVolAction")->trigger();
    QCOMPARE(findView<CS_Slider>() != nullptr, true);
    QCOMPARE(AllData::MaxVol[20], 150);
    auto *levels = findView<MaxVolView>();
    QVERIFY(levels && levels->isVisible());
    QCOMPARE(levels->sliderOf(20)->value(), 150);

    // Disconnect: link-off, meters down at once, the entry usable 500 ms later.
    AllData::MeterLevel[3][0] = 9;
    shell.payloads.clear();
    entry->trigger();
    QCOMPARE(entry->text(), QString("&连接"));
    QVERIFY(!entry->isEnabled());
    QCOMPARE(AllData::MeterLevel[3][0], 0);
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QVERIFY(shell.payloads.waitFor(hex("F000")));
    QTRY_VERIFY_WITH_TIMEOUT(entry->isEnabled(), 5000);
}

void TestShellEndToEnd::userModesInTheUnitAndInFiles()
{
    Shell shell;
    shell.unit.setState(seededState());
    QVERIFY(shell.connect());

    // Recall 3: meters off, recall, the unit's update reports, the state read again, meters.
    shell.payloads.clear();
    shell.action("modeActions2")->trigger();
    QCOMPARE(shell.busy()->text(), QString("正在更新数据"));
    QVERIFY(shell.action("modeActions2")->isChecked());
    QVERIFY(shell.action("modeActions12")->isChecked());
    QVERIFY(shell.payloads.waitFor(hex("FFF200")));
    QVERIFY(shell.payloads.waitFor(hex("F57F")));
    const auto recall = shell.payloads.payloads();
    QCOMPARE(recall.mid(0, 2), QList<QByteArray>({hex("F500"), hex("F30103")}));
    QCOMPARE(AllData::CurrentMode, 3);

    // Store 5: the marks stay on 3; done is said once the unit has answered the store.
    shell.payloads.clear();
    shell.boxes.clear();
    shell.action("modeActions14")->trigger();
    QVERIFY(shell.boxes.seen().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 10000);
    QCOMPARE(shell.boxes.seen()[0].text, QString("保存完成!"));
    QCOMPARE(shell.payloads.payloads(), QList<QByteArray>({hex("F30005")}));
    QVERIFY(shell.action("modeActions12")->isChecked());
    QVERIFY(!shell.action("modeActions14")->isChecked());
    QVERIFY(shell.nothingSentSince(1));
    QCOMPARE(shell.boxes.seen().size(), 1);

    // Save to a file, change the unit, load the file: the unit holds the file's setting.
    QDir().mkdir("data");
    const QString file = shell.dir.path() + "/data/show.lmx";
    DialogAnswerer dialogs;
    dialogs.answerFileDialog(file);
    shell.boxes.clear();
    shell.action("saveToPcAction")->trigger();
    QCOMPARE(shell.boxes.seen().size(), 1);
    QCOMPARE(shell.boxes.seen()[0].text, QString("数据保存完成!"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray image = saved.readAll();
    QCOMPARE(image.size(), 11258);
    QCOMPARE(image, AllData::saveUserMode(2));

    DeviceState changed = shell.unit.snapshot();
    changed.AllChData[0].Vol = 7;
    changed.AllChData[26].EqGain[3] = 200;
    shell.unit.setState(changed);
    shell.payloads.clear();
    dialogs.answerFileDialog(file);
    shell.action("loadFromPcAction")->trigger();
    QCOMPARE(shell.busy()->text(), QString("正在更新数据"));
    QVERIFY(shell.payloads.waitForCount(1));
    // The model holds the file, and the unit holds what the file holds (the image carries no
    // current mode: that stays the model's).
    QCOMPARE(AllData::saveUserMode(2), image);
    DeviceState fromFile;
    QByteArray bytes = image;
    QVERIFY(AllData::loadUserMode(fromFile, 2, bytes));
    fromFile.CurrentMode = AllData::CurrentMode;
    QTRY_COMPARE_WITH_TIMEOUT(AllData::fullState(shell.unit.snapshot()),
                              AllData::fullState(fromFile), 2000);
    QCOMPARE(shell.payloads.payloads().at(0).left(2), hex("F200"));

    // A cut file and an unwritable place: their box, nothing sent.
    QVERIFY(shell.payloads.waitFor(hex("F57F"))); // the load's update is over
    const QString cut = shell.dir.path() + "/data/cut.lmx";
    {
        QFile f(cut);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(image.left(100));
    }
    shell.payloads.clear();
    shell.boxes.clear();
    dialogs.answerFileDialog(cut);
    shell.action("loadFromPcAction")->trigger();
    dialogs.answerFileDialog("/proc/show.lmx");
    shell.action("saveToPcAction")->trigger();
    QCOMPARE(shell.boxes.seen().size(), 2);
    QCOMPARE(shell.boxes.seen()[0].text, QString("数据错误，请核对数据!"));
    QCOMPARE(shell.boxes.seen()[1].text, QString("数据保存中，出现未知错误!"));
    QVERIFY(shell.nothingSentSince(0));
}

void TestShellEndToEnd::networkResetOverUdpUnlinks()
{
    Shell shell;
    QVERIFY(shell.connect());
    shell.action("networkAction")->trigger();
    auto *page = findView<QLineEditIP>()->window();
    page->findChild<QLineEditIP *>("lineEdit_IP")->setText("127.1.2.3");
    shell.payloads.clear();
    shell.boxes.clear();
    QTest::mouseClick(page->findChild<QToolButton *>("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(shell.boxes.seen().size(), 2);
    QCOMPARE(shell.boxes.seen()[0].text, QString("当前网口连接，设置网络后会导致连接断开！"));
    QCOMPARE(shell.boxes.seen()[1].title, QString("网络设置"));
    QCOMPARE(shell.boxes.seen()[1].text, QString("设置成功"));
    QVERIFY(shell.payloads.waitFor(hex("D1 7F010203 FFFFFF00 C0A80101")));
    QVERIFY(shell.unit.snapshot().DeviceIp == "127.1.2.3");
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QCOMPARE(shell.action("connectAction")->text(), QString("&连接"));
    QVERIFY(shell.action("connectAction")->isEnabled());
}

void TestShellEndToEnd::targetAddressIsUsedByTheNextConnect()
{
    Shell shell;
    SimUnit other(unitOptions("127.0.0.3"));
    PayloadRecorder otherPayloads;
    otherPayloads.attach(other);
    QVERIFY(other.start());
    DialogAnswerer dialogs;
    dialogs.handler = [](QDialog *d) {
        d->findChild<QLineEditIP *>("lineEdit_net")->setText("127.0.0.3");
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    shell.action("targetIpAction")->trigger();
    QString ip;
    readIni(QString::fromLatin1(kSettingsPath), "IP", ip);
    QCOMPARE(ip, QString("127.0.0.3"));
    shell.action("connectAction")->trigger();
    QVERIFY(otherPayloads.waitFor(hex("F57F")));
    QCOMPARE(AllData::CurrentAddress, QString("127.0.0.3"));
    QCOMPARE(shell.payloads.count(), 0);
}

void TestShellEndToEnd::silentUnitOneTimeoutQueueDropped()
{
    Shell shell;
    QVERIFY(shell.connect());
    SimFaults silent;
    silent.silent = true;
    shell.unit.setFaults(silent);
    shell.payloads.clear();
    for (int ch = 0; ch < 5; ++ch) {
        AllData::AllChData[ch].Vol = quint8(60 + ch);
        MessageCtl m;
        m.type = MT_VOL;
        m.chType = CH_INPUT;
        m.chIndex = quint8(ch);
        shell.window.onMessageHandle(m);
    }
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 20000);
    QCOMPARE(shell.boxes.seen()[0].title, QString("通信"));
    QCOMPARE(shell.boxes.seen()[0].text, QString("通信超时!"));
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QVERIFY(shell.action("connectAction")->isEnabled());
    // Only the first edit ever left; the other four were dropped with it. The link may have
    // started the next frame before the drop reached it; nothing after. The unit answers
    // again once the link has dropped what it held.
    QTRY_VERIFY_WITH_TIMEOUT(Shell::linkIdle(), 10000);
    shell.unit.setFaults(SimFaults());
    QVERIFY(shell.drain());
    QCOMPARE(shell.boxes.seen().size(), 1);
    QVERIFY(shell.payloads.startingWith(hex("010102")).isEmpty());
    QVERIFY(shell.payloads.startingWith(hex("010103")).isEmpty());
    QVERIFY(shell.payloads.startingWith(hex("010104")).isEmpty());

    // Back to life: it links again.
    QVERIFY(shell.connect());
}

void TestShellEndToEnd::timeoutOfAnotherAddressChangesNothing()
{
    Shell shell;
    QVERIFY(shell.connect());
    // Nobody answers at 127.0.0.5; its frame is given up after its resends.
    QSignalSpy timeouts(&shell.window.spine(), &Spine::sigWriteTimeout);
    shell.window.sendCommandTo("127.0.0.5", MT_QUERY, 0xF7);
    QVERIFY(timeouts.wait(20000));
    QCOMPARE(timeouts.at(0).at(0).toString(), QString("127.0.0.5"));
    QVERIFY(shell.boxes.seen().isEmpty());
    QCOMPARE(AllData::CurrentAddress, QString("127.0.0.2"));
    QCOMPARE(shell.action("connectAction")->text(), QString("&断开"));
    // The linked unit still takes edits.
    AllData::AllChData[5].Vol = 42;
    MessageCtl m;
    m.type = MT_VOL;
    m.chType = CH_INPUT;
    m.chIndex = 5;
    shell.window.onMessageHandle(m);
    QTRY_COMPARE(int(shell.unit.snapshot().AllChData[5].Vol), 42);
}

void TestShellEndToEnd::dspUpdateHoldsTheMeters()
{
    Shell shell;
    QVERIFY(shell.connect());
    shell.payloads.clear();
    shell.unit.sendDeviceStatus(0x00, 0x7E);
    QTRY_COMPARE_WITH_TIMEOUT(shell.busy()->text(), QString("正在更新DSP"), 1000);
    QVERIFY(shell.window.isDspUpdating());
    // Nothing goes to a unit busy with its update.
    QVERIFY(shell.nothingSentSince(0));
    shell.unit.sendDeviceStatus(0x00, 0x7F);
    QVERIFY(shell.payloads.waitFor(hex("FFF200")));
    QVERIFY(shell.payloads.waitFor(hex("F57F")));
    QVERIFY(!shell.window.isDspUpdating());
}

void TestShellEndToEnd::factoryReset()
{
    Shell shell;
    QVERIFY(shell.connect());
    shell.payloads.clear();
    shell.boxes.setButton(QMessageBox::No);
    shell.action("factoryResetAction")->trigger();
    QCOMPARE(shell.boxes.seen().size(), 1);
    QCOMPARE(shell.boxes.seen()[0].text, QString("恢复出厂设置 ？"));
    QCOMPARE(shell.boxes.seen()[0].title, AllData::ModelName);
    QVERIFY(shell.nothingSentSince(0));
    shell.boxes.setButton(QMessageBox::Yes);
    shell.action("factoryResetAction")->trigger();
    QCOMPARE(shell.busy()->text(), QString("正在重置设置"));
    QVERIFY(shell.payloads.waitFor(hex("F4FA")));
    // The unit reports its update and the window reads the state again.
    QVERIFY(shell.payloads.waitFor(hex("FFF200")));
}

void TestShellEndToEnd::charging()
{
    Shell shell;
    QVERIFY(shell.connect());
    QCOMPARE(shell.action("chargeAction")->text(), QString("充电关"));
    shell.payloads.clear();
    shell.action("chargeAction")->trigger();
    QCOMPARE(shell.action("chargeAction")->text(), QString("充电开"));
    QVERIFY(shell.payloads.waitFor(hex("D07F")));
    QTRY_COMPARE(shell.unit.snapshot().ChargeState, 127);
    shell.action("chargeAction")->trigger();
    QVERIFY(shell.payloads.waitFor(hex("D000")));
    QCOMPARE(shell.action("chargeAction")->text(), QString("充电关"));
}

void TestShellEndToEnd::levelLimitReachesTheUnit()
{
    Shell shell;
    QVERIFY(shell.connect());
    shell.action("maxVolAction")->trigger();
    QLineEdit *edit = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == "lineEdit_Vol1")
            edit = qobject_cast<QLineEdit *>(w);
    }
    QVERIFY(edit);
    shell.payloads.clear();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, "-10");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(AllData::MaxVol[20], 135);
    QVERIFY(shell.payloads.waitFor(hex("D2 05 00 87")));
    QTRY_COMPARE(shell.unit.snapshot().MaxVol[20], 135);
}

void TestShellEndToEnd::strangersChangeNothing()
{
    Shell shell;
    // 127.0.0.3 was asked before (and refused), so the link listens to it from then on.
    SimOptions refusing = unitOptions("127.0.0.3");
    refusing.faults.rejectIdentity = true;
    {
        SimUnit other(refusing);
        PayloadRecorder asked;
        asked.attach(other);
        QVERIFY(other.start());
        QSignalSpy delivered(&shell.window.spine(), &Spine::sigDelivered);
        shell.window.sendCommandTo("127.0.0.3", MT_QUERY, 0xF7);
        QVERIFY(asked.waitFor(hex("FFF7")));
        QVERIFY(shell.waitDelivered(delivered, "127.0.0.3", hex("F70100"))); // its refusal
    }
    shell.unit.setState(seededState());
    QVERIFY(shell.connect());
    const QByteArray model = AllData::fullState();
    const QString ip = AllData::DeviceIp;

    DeviceState rogueState;
    for (int f = 0; f < AllData::ChannelCount; ++f)
        rogueState.AllChData[f].Vol = 3;
    const QList<QByteArray> says = {hex("F70000"),
                                    hex("F200") + AllData::fullState(rogueState),
                                    hex("F2F5") + QByteArray(32, char(9)),
                                    hex("D1 01020304 FF000000 01020301"),
                                    hex("D000"),
                                    hex("F1007E")};
    for (const char *from : {"127.0.0.9", "127.0.0.3"}) {
        QUdpSocket rogue;
        QVERIFY(rogue.bind(QHostAddress(QString::fromLatin1(from)), 0));
        for (const QByteArray &p : says) {
            const QByteArray frame = SimFrames::request(0, p);
            for (int at = 0; at < frame.size(); at += 1000)
                rogue.writeDatagram(frame.mid(at, 1000), QHostAddress::LocalHost, 8080);
        }
    }
    // The unit's own answer comes after the strangers' datagrams: once it was dispatched, so
    // were theirs.
    QSignalSpy delivered(&shell.window.spine(), &Spine::sigDelivered);
    QVERIFY(shell.drain());
    QVERIFY(shell.waitDelivered(delivered, "127.0.0.2", hex("F70000")));
    QCOMPARE(AllData::CurrentAddress, QString("127.0.0.2"));
    QCOMPARE(AllData::fullState(), model);
    QCOMPARE(AllData::DeviceIp, ip);
    QCOMPARE(AllData::MeterLevel[0][0], 0);
    QCOMPARE(shell.action("chargeAction")->text(), QString("充电开"));
    QVERIFY(!shell.window.isDspUpdating());
    QVERIFY(!shell.busy()->isVisible());
}

void TestShellEndToEnd::serialPortsInTurnAndResetWithoutWarning()
{
    SimOptions o = unitOptions();
    o.serial = true;
    Shell shell(o);
    // The first port cannot be opened; the second is the unit's line.
    SerialPortList::setTestPorts(
        {QStringLiteral("/dev/tq40-no-such-port"), shell.unit.serialPath()});
    QVERIFY(shell.connect(5000));
    SerialPortList::setTestPorts({});
    QCOMPARE(AllData::CurrentAddress, shell.unit.serialPath());
    QVERIFY(AllData::NetAddress.isEmpty());

    shell.action("networkAction")->trigger();
    auto *page = findView<QLineEditIP>()->window();
    page->findChild<QLineEditIP *>("lineEdit_IP")->setText("127.1.2.4");
    shell.payloads.clear();
    shell.boxes.clear();
    QTest::mouseClick(page->findChild<QToolButton *>("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(shell.boxes.seen().size(), 1); // no warning: the link is the serial line
    QCOMPARE(shell.boxes.seen()[0].text, QString("设置成功"));
    QVERIFY(shell.payloads.waitFor(hex("D1 7F010204 FFFFFF00 C0A80101")));
    QVERIFY(!AllData::CurrentAddress.isEmpty());
    QCOMPARE(shell.action("connectAction")->text(), QString("&断开"));
}

void TestShellEndToEnd::unitGoneAndBack_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("udp") << false;
    QTest::newRow("serial") << true;
}

void TestShellEndToEnd::unitGoneAndBack()
{
    QFETCH(bool, serial);
    SimOptions o = unitOptions();
    o.serial = serial;
    Shell shell(o);
    if (serial)
        SerialPortList::setTestPorts({shell.unit.serialPath()});
    QVERIFY(shell.connect(5000));
    shell.unit.stop(); // cable pulled, or the unit switched off
    shell.editFader();
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 5000);
    QCOMPARE(shell.boxes.seen()[0].text, QString("通信超时!"));
    QVERIFY(shell.action("connectAction")->isEnabled());

    QVERIFY(shell.unit.start());
    if (serial)
        SerialPortList::setTestPorts({shell.unit.serialPath()}); // a new line
    QVERIFY(shell.connect(5000));
    SerialPortList::setTestPorts({});
    QCOMPARE(shell.boxes.seen().size(), 1);
}

void TestShellEndToEnd::slowUnitLinks_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("prompt") << 0;
    QTest::newRow("700 ms") << 700;
    QTest::newRow("1500 ms") << 1500;
}

// A unit that answers every frame late, but answers, links with the shipped waits: the wait
// for its state allows a silence, not a total, and each of its answers starts it again.
void TestShellEndToEnd::slowUnitLinks()
{
    QFETCH(int, delayMs);
    SimOptions o = unitOptions();
    o.faults.delayMs = delayMs;
    Shell shell(o);
    shell.unit.setState(seededState());
    QVERIFY(shell.connect(60000));
    QVERIFY(shell.boxes.seen().isEmpty());
    QCOMPARE(AllData::CurrentAddress, QString("127.0.0.2"));
    QCOMPARE(shell.action("connectAction")->text(), QString("&断开"));
    QVERIFY(!shell.busy()->isVisible());
    QCOMPARE(AllData::fullState(), AllData::fullState(shell.unit.snapshot()));
    auto *home = shell.window.findChild<HomeWindow *>();
    for (int f : {0, 15, 26})
        QCOMPARE(home->strip(f)->findChild<CS_Slider *>("horizontalSlider_Vol")->value(), 100 + f);
    QVERIFY(shell.action("modeActions3")->isChecked());
    QCOMPARE(shell.action("chargeAction")->text(), QString("充电开"));
}

void TestShellEndToEnd::acceptedUnitGoneSilentIsLetGo_data()
{
    QTest::addColumn<int>("stateReadMs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The wait for the state runs out first, or the link's resends of the link-on do.
    QTest::newRow("state read") << 300 << "网络联机"
                                << "连接超时!";
    QTest::newRow("write time-out") << 600000 << "通信"
                                    << "通信超时!";
}

// A unit that accepts and then says nothing more: the connect gives up with its box, and the
// unit is told it is let go (it counts itself linked until then): F0 00 reaches it once,
// last, and nothing stays queued or in flight for it.
void TestShellEndToEnd::acceptedUnitGoneSilentIsLetGo()
{
    QFETCH(int, stateReadMs);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Shell shell;
    ConnectSequence::Waits waits;
    waits.stateReadMs = stateReadMs;
    shell.sequence().setWaits(waits);
    silentFromLinkOn(shell);
    shell.action("connectAction")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 20000);
    QCOMPARE(shell.boxes.seen()[0].title, title);
    QCOMPARE(shell.boxes.seen()[0].text, text);
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QVERIFY(!shell.busy()->isVisible());
    QCOMPARE(shell.action("connectAction")->text(), QString("&连接"));
    QTRY_VERIFY_WITH_TIMEOUT(shell.action("connectAction")->isEnabled(), 5000);

    QVERIFY(shell.payloads.waitFor(hex("F000"), 10000));
    QTRY_VERIFY_WITH_TIMEOUT(Shell::linkIdle(), 10000);
    const QList<QByteArray> taken = shell.payloads.payloads();
    QCOMPARE(taken.mid(0, 2), QList<QByteArray>({hex("FFF7"), hex("F07F")}));
    QCOMPARE(taken.count(hex("F000")), 1);
    QCOMPARE(taken.last(), hex("F000"));

    // The unit back to life: the next connect links it.
    shell.unit.setFaults(SimFaults());
    QVERIFY(shell.connect(10000));
    QCOMPARE(shell.boxes.seen().size(), 1);
}

// The line went just before "保存" -> "6": the user hears of the time-out alone, never that the
// mode was stored.
void TestShellEndToEnd::storeToAGoneUnitIsNoSuccess()
{
    Shell shell;
    QVERIFY(shell.connect());
    shell.unit.stop();
    shell.boxes.clear();
    shell.action("modeActions15")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 20000);
    QCOMPARE(shell.boxes.seen()[0].title, QString("通信"));
    QCOMPARE(shell.boxes.seen()[0].text, QString("通信超时!"));
    QTRY_VERIFY_WITH_TIMEOUT(Shell::linkIdle(), 10000);
    QVERIFY(shell.unit.start());
    QVERIFY(shell.drain());
    QCOMPARE(shell.boxes.seen().size(), 1);
    QVERIFY(shell.payloads.startingWith(hex("F300")).isEmpty());
}

void TestShellEndToEnd::pulledAdapter_data()
{
    QTest::addColumn<bool>("whileReadingState");
    QTest::newRow("linked, idle") << false;
    QTest::newRow("reading the state") << true;
}

// The adapter is pulled (the line hangs up): the user is told at once, whether an edit was
// pending or not, the port is closed and nothing is left queued; plugged in again under its
// name, "连接" links it.
void TestShellEndToEnd::pulledAdapter()
{
    QFETCH(bool, whileReadingState);
    using communication::CommunicationExecute;
    SimOptions o = unitOptions();
    o.serial = true;
    Shell shell(o);
    // Only the pull may unlink the unit: no wait or resend runs out first.
    CommunicationExecute::getInstance()->setResendIntervalMs(600000);
    const auto resendBack = qScopeGuard([] {
        CommunicationExecute::getInstance()->setResendIntervalMs(CommunicationExecute::kResendMs);
    });
    ConnectSequence::Waits waits;
    waits.stateReadMs = 600000;
    shell.sequence().setWaits(waits);
    // The adapter's device name, which it has again when it is back.
    const QString port = shell.dir.path() + "/ttyCH340";
    QVERIFY(QFile::link(shell.unit.serialPath(), port));
    SerialPortList::setTestPorts({port});
    QSignalSpy statuses(&shell.window.spine(), &Spine::sigDeviceStatus);
    QSignalSpy lost(&shell.window.spine(), &Spine::sigSerialLost);
    const QString line = shell.unit.serialPath();

    if (whileReadingState) {
        // The state read waits on.
        silentFromLinkOn(shell);
        shell.action("connectAction")->trigger();
        QVERIFY(shell.payloads.waitFor(hex("F07F"), 10000));
        QTRY_VERIFY(shell.sequence().step() == ConnectSequence::Step::ReadingState);
        QVERIFY(shell.busy()->isVisible());
    } else {
        QVERIFY(shell.connect(10000));
    }
    QCOMPARE(AllData::CurrentAddress, port);
    QCOMPARE(openDescriptorsOf(line), 2); // the port, and the unit's own end of its line

    shell.unit.stop();
    QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 10000);
    QCOMPARE(shell.boxes.seen()[0].title, QString("通信"));
    QCOMPARE(shell.boxes.seen()[0].text, QString("通信超时!"));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost[0][0].toString(), port);
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QAction *entry = shell.action("connectAction");
    QCOMPARE(entry->text(), QString("&连接"));
    QVERIFY(entry->isEnabled());
    QVERIFY(!shell.busy()->isVisible());
    // An edit after the pull leaves for nowhere; the link has nothing to do.
    shell.editFader();
    QVERIFY(Shell::linkIdle());
    QCoreApplication::processEvents();
    QCOMPARE(openDescriptorsOf(line), 0);
    int errors = 0;
    for (const QList<QVariant> &s : statuses)
        errors += s.at(0).toString().startsWith("SERIAL_ERROR");
    QVERIFY2(errors <= 2, qPrintable(QString::number(errors)));
    QCOMPARE(lost.count(), 1);

    // Plugged in again: the same name, a new line behind it.
    shell.unit.setFaults(SimFaults());
    QVERIFY(shell.unit.start());
    QVERIFY(QFile::remove(port));
    QVERIFY(QFile::link(shell.unit.serialPath(), port));
    QVERIFY(shell.connect(10000));
    SerialPortList::setTestPorts({});
    QCOMPARE(AllData::CurrentAddress, port);
    QCOMPARE(shell.boxes.seen().size(), 1);
}

QTEST_MAIN(TestShellEndToEnd)
#include "tst_shell_e2e.moc"
