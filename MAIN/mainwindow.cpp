#include "MAIN/mainwindow.h"

#include "SHOW/channeleditor.h"
#include "SHOW/compview.h"
#include "SHOW/copyoutview.h"
#include "SHOW/copywindows.h"
#include "SHOW/dynamicbasswindows.h"
#include "SHOW/effparam.h"
#include "SHOW/gateview.h"
#include "SHOW/homewindow.h"
#include "SHOW/lhpassview.h"
#include "SHOW/maxvolview.h"
#include "SHOW/networkdialog.h"
#include "SHOW/networkset.h"
#include "SHOW/peqview.h"
#include "SHOW/sendwindows.h"
#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "communication/updatedialog.h"
#include "controls/dabout.h"
#include "controls/qprogressindicator.h"
#include "controls/titledbox.h"
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/devicecommand.h"
#include "share/filtersuffix.h"
#include "share/inisettings.h"
#include "share/messagetype.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

float appFontPointSize = 0;

namespace {

using communication::CommunicationExecute;

const char *const kIcon = ":/img/image/ICO.ico";
const char *const kBackground = ":/img/image/background.jpeg";
const char *const kModeFileFilter = "Lumen Files(*.lmx)";
const char *const kModeFileDir = "data";
// Title of the boxes that say a command needs a linked unit.
const char *const kBareModelName = "TQ40-2";
constexpr int kModeCount = 10;
constexpr int kFactoryReset = 250;
constexpr int kChargeCommand = 255;

// The EQ and cut editors_ show 5 bands on the kinds that have 5, else 15.
int bandCountOf(int type)
{
    const ChannelKind *kind = channelKind(type);
    return kind && kind->eqBands > 0 ? kind->eqBands : PeqView::MaxBands;
}

void setUpOverlayFont(QWidget *w)
{
    QFont font;
    font.setPointSize(11);
    font.setWeight(75);
    w->setFont(font);
}

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr), mdiArea(new QMdiArea), busyIndicator(nullptr), tipsLabel(nullptr),
      busyTimer(nullptr)
{
    Q_INIT_RESOURCE(resources);
    // The window's style sheet before any child exists: set last, it would restyle every
    // widget of the page and the editors a second time (a fifth of the start-up).
    setStyleSheet(QStringLiteral("color: rgb(0,0,0);"));

    // 1. The document area lets the window's background picture show through.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    mdiArea->setBackground(Qt::NoBrush);

    // 2. Identity strings.
    AllData::SoftwareVersion = QStringLiteral("V1.3.19");
    AllData::ModelName = QStringLiteral("TQ40-2 HDPI ");
    AllData::ReleaseDate = QStringLiteral("2023.2.20");
    setWindowTitle(AllData::ModelName + QLatin1Char(' ') + AllData::SoftwareVersion);

    // 3.-5. Overlays and the busy timer.
    tipsLabel = new QLabel(this);
    setUpOverlayFont(tipsLabel);
    tipsLabel->setGeometry(0, 0, width(), height());
    tipsLabel->setAlignment(Qt::AlignCenter);
    tipsLabel->setStyleSheet(
        QStringLiteral("QLabel{background-color: rgba(0,0,0,200);color:rgb(255,255,255)}"));
    tipsLabel->hide();

    busyIndicator = new QProgressIndicator(this);
    busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    busyIndicator->setStyleSheet(
        QStringLiteral("color: rgb(255,255,255);background-color: rgba(0,0,0,200);"));
    setUpOverlayFont(busyIndicator);
    busyIndicator->hide();

    busyTimer = new QTimer(this);
    busyTimer->setSingleShot(true);
    connect(busyTimer, &QTimer::timeout, this, &MainWindow::onTimeoutTips);

    // 6.-10. Views, each in a sub-window of its own that joins the area when first opened.
    homeWindow = new HomeWindow;
    sendWindows = new SendWindows;
    gateView = new GateView;
    compView = new CompView;
    peqView = new PeqView;
    effParam = new EffParam;
    dynamicBassWindows = new DynamicBassWindows;
    copyWindows = new CopyWindows;
    lhPassView = new LHPassView;
    networkSet = new NetworkSet;
    maxVolView = new MaxVolView;
    copyOutView = new CopyOutView;
    sendSubWindow = wrap(sendWindows, true);
    gateSubWindow = wrap(gateView, true);
    compSubWindow = wrap(compView, true);
    peqSubWindow = wrap(peqView, true);
    effParamSubWindow = wrap(effParam, true);
    dynamicBassSubWindow = wrap(dynamicBassWindows, true);
    copySubWindow = wrap(copyWindows, true);
    lhPassSubWindow = wrap(lhPassView, true);
    networkSubWindow = wrap(networkSet, false);
    maxVolSubWindow = wrap(maxVolView, false);
    copyOutSubWindow = wrap(copyOutView, true);
    homeWindow->setWindowTitle(QString());

    // 11.-13.
    loadSettings();
    createMenus();
    updateChargeAction();

    // 14.-15.
    connectSpine();
    connectLink();
    emit sigDeviceInit();
}

MainWindow::~MainWindow()
{
    // Sub-windows not in the area have no parent.
    for (const Editor &e : qAsConst(editors_)) {
        if (!e.sub->parent())
            delete e.sub;
    }
}

QMdiSubWindow *MainWindow::wrap(QWidget *editor, bool leavesAreaOnClose)
{
    editor->setWindowIcon(QIcon(QString::fromLatin1(kIcon)));
    auto *sub = new QMdiSubWindow;
    sub->setWidget(editor);
    editor->installEventFilter(this);
    // Every channel editor's changes go the way of the strips'.
    if (auto *channelEditor = qobject_cast<ChannelEditor *>(editor))
        connect(channelEditor, &ChannelEditor::sigDataChange, this, &MainWindow::onMessageHandle);
    editors_.append({editor, sub, leavesAreaOnClose});
    return sub;
}

void MainWindow::loadSettings()
{
    QString value;
    if (readIni(QString::fromLatin1(kSettingsPath), QString::fromLatin1(kSettingsKeyIp), value) &&
        !value.isEmpty()) {
        targetIp = value;
    } else {
        targetIp = QStringLiteral("192.168.1.1");
        writeIni(QString::fromLatin1(kSettingsPath), QString::fromLatin1(kSettingsKeyIp), targetIp);
    }
    AllData::applyStartupDefaults();
}

void MainWindow::createMenus()
{
    QFont font = menuBar()->font();
    const float size =
        appFontPointSize > 0 ? appFontPointSize : float(QGuiApplication::font().pointSizeF());
    if (int(size) > 0)
        font.setPointSize(int(size));
    menuBar()->setFont(font);

    auto action = [&](QAction *&member, const char *name, const QString &text) {
        member = new QAction(text, this);
        member->setObjectName(QString::fromLatin1(name));
        member->setFont(font);
        return member;
    };
    auto menu = [&](QMenu *&member, const char *name, const QString &text, QWidget *parent) {
        member = new QMenu(text, parent);
        member->setObjectName(QString::fromLatin1(name));
        member->setFont(font);
        return member;
    };

    menuBar()->addAction(action(connectAction, "connectAction", tr("&连接")));
    connect(connectAction, &QAction::triggered, this, &MainWindow::onConnect);
    menuBar()->addAction(action(targetIpAction, "targetIpAction", tr("&目标IP")));
    connect(targetIpAction, &QAction::triggered, this, &MainWindow::onNetworkConfigure);

    menuBar()->addMenu(menu(modeMenu, "modeMenu", tr("&加载/保存"), this));
    modeMenu->addMenu(menu(loadMenu, "loadMenu", tr("&加载"), modeMenu));
    modeMenu->addMenu(menu(saveMenu, "saveMenu", tr("&保存"), modeMenu));
    loadGroup_ = new QActionGroup(this);
    saveGroup_ = new QActionGroup(this);
    for (int i = 0; i < 2 * kModeCount; ++i) {
        const bool load = i < kModeCount;
        QAction *a = new QAction(QString::number(i % kModeCount + 1), this);
        a->setObjectName(QStringLiteral("modeActions%1").arg(i));
        a->setFont(font);
        a->setCheckable(true);
        (load ? loadGroup_ : saveGroup_)->addAction(a);
        (load ? loadMenu : saveMenu)->addAction(a);
        modeActions[i] = a;
    }
    loadGroup_->setExclusive(true);
    saveGroup_->setExclusive(true);
    loadMenu->addAction(action(loadFromPcAction, "loadFromPcAction", QStringLiteral("电脑...")));
    saveMenu->addAction(action(saveToPcAction, "saveToPcAction", QStringLiteral("电脑...")));
    connect(loadMenu, &QMenu::triggered, this, &MainWindow::onUserModeLoad);
    connect(saveMenu, &QMenu::triggered, this, &MainWindow::onUserModeSave);

    menuBar()->addAction(action(factoryResetAction, "factoryResetAction", tr("&恢复出厂设置")));
    connect(factoryResetAction, &QAction::triggered, this, &MainWindow::onRestoreFactory);
    menuBar()->addAction(action(firmwareAction, "firmwareAction", tr("&固件更新")));
    connect(firmwareAction, &QAction::triggered, this, &MainWindow::onUpdate);
    menuBar()->addAction(action(chargeAction, "chargeAction", tr("充电开")));
    connect(chargeAction, &QAction::triggered, this, &MainWindow::onCheckedChange);
    menuBar()->addAction(action(networkAction, "networkAction", tr("设置网络")));
    connect(networkAction, &QAction::triggered, this, &MainWindow::onSetNetwork);
    menuBar()->addAction(action(maxVolAction, "maxVolAction", tr("最大音量")));
    connect(maxVolAction, &QAction::triggered, this, &MainWindow::onSetMaxVol);
    menuBar()->addAction(action(aboutAction, "aboutAction", tr("&关于")));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::about);

    // The mixer page: top left, a title bar without buttons, never closed.
    QMdiSubWindow *home = mdiArea->addSubWindow(homeWindow, Qt::WindowTitleHint);
    HomeWindow::placeInArea(home);
    homeWindow->refreshAll();
}

void MainWindow::connectSpine()
{
    // The change path's frames leave as the window's own, for the send queue.
    connect(&changePath_, &ChangePath::sigDisposeData, this, &MainWindow::sigDisposeData);
    connect(&changePath_, &ChangePath::sigRefreshOpenEditors, this,
            &MainWindow::refreshOpenEditors);
    changePath_.setCopyDoneNotice(
        [this] { TitledBox::information(this, tr("通道复制"), tr("复制成功"), QMessageBox::Ok); });
    changePath_.setCopyEditorShown([this] { return isOpen(copySubWindow); });
    connect(&changePath_, &ChangePath::sigSyncLinkedSelection, copyWindows,
            &CopyWindows::syncLinkedSelection);

    ReplyDispatcher *d = &replyDispatcher_;
    connect(d, &ReplyDispatcher::sigShowBusy, this,
            [this](int ms, const QString &text) { showBusy(ms, text, nullptr); });
    connect(d, &ReplyDispatcher::sigHideBusy, this, &MainWindow::hideBusy);
    connect(d, &ReplyDispatcher::sigConnectActionText, connectAction, &QAction::setText);
    connect(d, &ReplyDispatcher::sigConnectActionEnabled, connectAction, &QAction::setEnabled);
    connect(d, &ReplyDispatcher::sigChargeText, chargeAction, &QAction::setText);
    connect(d, &ReplyDispatcher::sigSetCurrentMode, this, &MainWindow::setCurrentMode);
    connect(d, &ReplyDispatcher::sigRefreshOpenEditors, this, &MainWindow::refreshOpenEditors);
    connect(d, &ReplyDispatcher::sigSetNetworkValues, networkSet, &NetworkSet::setValues);
    connect(d, &ReplyDispatcher::sigRefreshAll, homeWindow, &HomeWindow::refreshAll);
    connect(d, &ReplyDispatcher::sigUpdateMeters, homeWindow, &HomeWindow::updateMeters);
    connect(d, &ReplyDispatcher::sigHomeMessage, homeWindow, &HomeWindow::onMessageHandle);
    connect(&changePath_, &ChangePath::sigHomeMessage, homeWindow, &HomeWindow::onMessageHandle);
    d->setEffectEditorShown([this] { return isOpen(effParamSubWindow); });
    connect(d, &ReplyDispatcher::sigRefreshEffectEditor, effParam, &EffParam::refresh);
}

void MainWindow::connectLink()
{
    VrSendDatahandle *queue = VrSendDatahandle::getInstance();
    CommunicationExecute *link = CommunicationExecute::getInstance();
    connect(this, &MainWindow::sigDisposeData, queue, &VrSendDatahandle::onDisposeData);
    connect(queue, &VrSendDatahandle::sigUpdateWrite, link, &CommunicationExecute::onUpdateWrite);
    connect(link, &CommunicationExecute::sigReadyRead, this, &MainWindow::onReadyRead);
    connect(link, &CommunicationExecute::sigDeviceStatus, this, &MainWindow::onDeviceStatus);
    connect(link, &CommunicationExecute::sigWriteTimeout, this, &MainWindow::onWriteTimeout);
    connect(this, qOverload<>(&MainWindow::sigDeviceInit), link,
            qOverload<>(&CommunicationExecute::onDeviceInit));
    connect(this, qOverload<const QString &, int>(&MainWindow::sigDeviceInit), link,
            qOverload<const QString &, int>(&CommunicationExecute::onDeviceInit));
    connect(this, &MainWindow::sigCloseDevice, link, &CommunicationExecute::Close);
    connect(this, &MainWindow::sigDropQueued, link, &CommunicationExecute::dropQueued);
    connect(homeWindow, &HomeWindow::sigDataChange, this, &MainWindow::onMessageHandle);
    connect(homeWindow, &HomeWindow::sigSendWind, this, &MainWindow::onSendWind);
    connect(homeWindow, &HomeWindow::sigGateWind, this, &MainWindow::onGateWind);
    connect(homeWindow, &HomeWindow::sigCompWind, this, &MainWindow::onCompWind);
    connect(homeWindow, &HomeWindow::sigPeqWind, this, &MainWindow::onPeqWind);
    connect(homeWindow, &HomeWindow::sigFxParamWind, this, &MainWindow::onFxParamWind);
    connect(homeWindow, &HomeWindow::sigDynamicBassWind, this, &MainWindow::onDynamicBassWind);
    connect(homeWindow, &HomeWindow::sigCopyWind, this, &MainWindow::onCopyWind);
    connect(homeWindow, &HomeWindow::sigLHPassWind, this, &MainWindow::onLHPassWind);
    connect(homeWindow, &HomeWindow::sigCopyOutWind, this, &MainWindow::onCopyOutWind);
    connect(effParam, &EffParam::sigFxText, homeWindow, &HomeWindow::onFxText);
    connect(maxVolView, &MaxVolView::sigDataChange, this, &MainWindow::onMessageHandle);
    connect(maxVolView, &MaxVolView::sigMaxVolChange, homeWindow, &HomeWindow::onMaxVolChange);
    connect(networkSet, &NetworkSet::sigNetworkReset, this, &MainWindow::onNetworkReset);
    connect(networkSet, &NetworkSet::sigNetworkRefresh, this, &MainWindow::onNetworkRefresh);
}

// ---- commands

void MainWindow::onMessageHandle(MessageCtl msg)
{
    changePath_.onMessageHandle(msg);
}

void MainWindow::CopyHandle(MessageCtl msg)
{
    changePath_.CopyHandle(msg);
}

void MainWindow::LinkHandle(MessageCtl msg)
{
    changePath_.LinkHandle(msg);
}

void MainWindow::sendHandle(const MessageCtl &msg)
{
    changePath_.sendHandle(msg);
}

void MainWindow::sendCommand(int type, int a, int b, int c, int d)
{
    changePath_.sendCommand(type, a, b, c, d);
}

void MainWindow::sendCommandTo(const QString &address, int type, int a, int b, int c)
{
    changePath_.sendCommandTo(address, type, a, b, c);
}

void MainWindow::onReadyRead(const QString &address, const QByteArray &payload)
{
    const bool wasLinked = !AllData::CurrentAddress.isEmpty();
    replyDispatcher_.onReadyRead(address, payload);
    if (!wasLinked && !AllData::CurrentAddress.isEmpty())
        onLinked(AllData::CurrentAddress);
}

void MainWindow::onLinked(const QString &address)
{
    // The wait for the identity is over; a fresh one bounds the state read, so that a unit
    // whose state never comes in a readable form does not leave the entry disabled for good.
    busyCallback = &MainWindow::stateReadTimedOut;
    busyTimer->start(StateReadWaitMs);
    replyDispatcher_.setConnectingAddress(QString());
    // A network reset unlinks the unit only when it is reached over the network.
    const bool network = QHostAddress(address).protocol() == QAbstractSocket::IPv4Protocol;
    AllData::NetAddress = network ? address : QString();
}

// ---- busy overlay

void MainWindow::showBusy(int ms, const QString &text, Callback callback)
{
    busyIndicator->setText(text);
    if (busyIndicator->isHidden()) {
        busyIndicator->setGeometry(mdiArea->geometry());
        busyIndicator->show();
        busyIndicator->raise();
        busyIndicator->startAnimation();
    }
    busyCallback = callback;
    busyTimer->start(ms);
}

void MainWindow::hideBusy()
{
    busyIndicator->stopAnimation();
    busyIndicator->hide();
    busyTimer->stop();
}

void MainWindow::onTimeoutTips()
{
    hideBusy();
    if (busyCallback)
        (this->*busyCallback)();
}

void MainWindow::showTips(const QString &text)
{
    tipsLabel->setText(text);
    tipsLabel->raise();
    tipsLabel->setGeometry(0, 0, width(), height());
    tipsLabel->show();
}

void MainWindow::hideTips()
{
    tipsLabel->hide();
}

void MainWindow::resetMeters()
{
    for (auto &pair : AllData::MeterLevel)
        pair[0] = pair[1] = 0;
    homeWindow->updateMeters();
}

// ---- connecting

void MainWindow::onConnect()
{
    connectAction->setEnabled(false);
    if (!AllData::CurrentAddress.isEmpty()) {
        connectAction->setText(tr("&连接"));
        const QString address = AllData::CurrentAddress;
        AllData::CurrentAddress.clear();
        sendCommandTo(address, MT_CONNECT, 0);
        resetMeters();
        QTimer::singleShot(CloseDelayMs, this, [this] {
            emit sigCloseDevice();
            connectAction->setEnabled(true);
        });
        return;
    }
    serialPorts = SerialPortList::candidatePorts();
    connectNextDevice();
}

void MainWindow::tryNextPort()
{
    const QString name = serialPorts.takeFirst();
    showBusy(PortOpenWaitMs, tr("正在初始化串口设备:") + name, &MainWindow::TimerSerialConnect);
    serialPortName = name;
    emit sigDeviceInit(name, Baud);
}

void MainWindow::connectNextDevice()
{
    if (!serialPorts.isEmpty()) {
        tryNextPort();
    } else if (!targetIp.isEmpty()) {
        queryIdentity(targetIp, NetworkWaitMs, tr("网络联机<%1>，获取型号").arg(targetIp));
    } else {
        // Nothing to try: the entry must stay usable.
        connectAction->setEnabled(true);
    }
}

void MainWindow::queryIdentity(const QString &address, int waitMs, const QString &busyText)
{
    showBusy(waitMs, busyText, &MainWindow::TimerNetwrokConnect);
    // Only the unit asked may link itself with its answer.
    replyDispatcher_.setConnectingAddress(address);
    sendCommandTo(address, MT_QUERY, CMD_DEVICE_INFO);
}

void MainWindow::endConnectAttempt()
{
    replyDispatcher_.setConnectingAddress(QString());
    connectAction->setEnabled(true);
}

void MainWindow::onDeviceStatus(const QString &status)
{
    if (status.contains(QLatin1String("SERIAL_INIT_ERROR"))) {
        if (!serialPorts.isEmpty()) {
            tryNextPort();
        } else if (!targetIp.isEmpty()) {
            queryIdentity(targetIp, NetworkWaitMs, tr("网络联机，获取型号"));
        } else {
            endConnectAttempt();
        }
    } else if (status.contains(QLatin1String("SERIAL_INIT_DONE"))) {
        if (!serialPortName.isEmpty()) {
            queryIdentity(serialPortName, IdentityWaitMs, tr("串口联机，获取型号"));
        } else if (!targetIp.isEmpty()) {
            queryIdentity(targetIp, NetworkWaitMs, tr("网络联机，获取型号"));
        }
    }
}

void MainWindow::TimerSerialConnect()
{
    if (targetIp.isEmpty()) {
        endConnectAttempt();
        return;
    }
    queryIdentity(targetIp, IdentityWaitMs, tr("网络联机，获取型号"));
}

void MainWindow::TimerNetwrokConnect()
{
    // A late acceptance must not link a unit the user was told is not there.
    replyDispatcher_.setConnectingAddress(QString());
    TitledBox::information(this, tr("网络联机"), tr("连接超时!"), QMessageBox::Ok);
    endConnectAttempt();
}

void MainWindow::stateReadTimedOut()
{
    // Linked, but the page would show settings the unit does not hold: the unit is let go
    // again as by a disconnect, and the connect reported as failed.
    if (!AllData::CurrentAddress.isEmpty())
        onConnect();
    else
        connectAction->setEnabled(true);
    TitledBox::information(this, tr("网络联机"), tr("连接超时!"), QMessageBox::Ok);
}

void MainWindow::onWriteTimeout(const QString &address, const QByteArray &)
{
    // Only the unit in use or the one being asked; time-outs for anyone else change nothing.
    const bool linked = !AllData::CurrentAddress.isEmpty() && address == AllData::CurrentAddress;
    const QString connectingAddress = replyDispatcher_.connectingAddress();
    const bool connecting = !connectingAddress.isEmpty() && address == connectingAddress;
    if (!linked && !connecting)
        return;
    emit sigDropQueued(address);
    AllData::CurrentAddress.clear();
    replyDispatcher_.setConnectingAddress(QString());
    connectAction->setText(tr("&连接"));
    connectAction->setEnabled(true);
    hideBusy();
    if (writeTimeoutShown_)
        return;
    writeTimeoutShown_ = true;
    TitledBox::information(this, tr("通信"), tr("通信超时!"), QMessageBox::Ok);
    writeTimeoutShown_ = false;
}

// ---- menu commands

bool MainWindow::requireLink()
{
    if (!AllData::CurrentAddress.isEmpty())
        return true;
    TitledBox::information(this, QString::fromLatin1(kBareModelName), tr("网络未连接!"),
                           QMessageBox::Ok);
    return false;
}

void MainWindow::setCurrentMode(int mode)
{
    for (int i = 1; i <= kModeCount; ++i) {
        modeActions[i - 1]->setChecked(i == mode);
        modeActions[kModeCount + i - 1]->setChecked(i == mode);
    }
}

void MainWindow::onUserModeLoad(QAction *action)
{
    if (!requireLink()) {
        action->setChecked(false);
        return;
    }
    if (action == loadFromPcAction) {
        loadUserModeFile();
        return;
    }
    replyDispatcher_.setDspUpdating(true);
    showBusy(CommandWaitMs, tr("正在更新数据"), nullptr);
    AllData::CurrentMode = action->text().toInt();
    sendCommand(MT_METER, 0);
    sendCommand(MT_USER_MODE, 1, AllData::CurrentMode);
    setCurrentMode(AllData::CurrentMode);
}

void MainWindow::loadUserModeFile()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("打开数据"), QString::fromLatin1(kModeFileDir),
                                     QString::fromLatin1(kModeFileFilter));
    if (path.isEmpty())
        return;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file that does not parse leaves the model as it was; sending that model to the unit
    // would overwrite the unit's setting with nothing the user asked for.
    if (!AllData::loadUserMode(2, bytes)) {
        TitledBox::information(this, AllData::ModelName, tr("数据错误，请核对数据!"),
                               QMessageBox::Ok);
        return;
    }
    homeWindow->refreshAll();
    refreshOpenEditors();
    replyDispatcher_.setDspUpdating(true);
    showBusy(CommandWaitMs, tr("正在更新数据"), nullptr);
    sendCommand(MT_STATE, 0);
}

void MainWindow::onUserModeSave(QAction *action)
{
    if (!requireLink()) {
        action->setChecked(false);
        return;
    }
    if (action == saveToPcAction) {
        saveUserModeFile();
        return;
    }
    const int n = action->text().toInt();
    setCurrentMode(AllData::CurrentMode);
    sendCommand(MT_USER_MODE, 0, n);
    TitledBox::about(nullptr, AllData::ModelName, tr("保存完成!"));
}

void MainWindow::saveUserModeFile()
{
    const QString path =
        QFileDialog::getSaveFileName(this, tr("保存数据"), QString::fromLatin1(kModeFileDir),
                                     QString::fromLatin1(kModeFileFilter));
    if (path.isEmpty())
        return;
    // Written beside the target and renamed over it only when complete, so a failed save
    // never leaves a cut file that a later load would refuse (or an old file half replaced).
    const QByteArray image = AllData::saveUserMode(2);
    QSaveFile file(withFilterSuffix(path, QString::fromLatin1(kModeFileFilter)));
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(image) == image.size() &&
                    image.size() == AllData::UserModeImageSize && file.commit();
    if (!ok) {
        file.cancelWriting();
        TitledBox::information(this, AllData::ModelName, tr("数据保存中，出现未知错误!"),
                               QMessageBox::Ok);
        return;
    }
    TitledBox::about(nullptr, AllData::ModelName, tr("数据保存完成!"));
}

void MainWindow::onRestoreFactory()
{
    if (!requireLink())
        return;
    if (TitledBox::question(this, AllData::ModelName, tr("恢复出厂设置 ？"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    showBusy(CommandWaitMs, tr("正在重置设置"), nullptr);
    sendCommand(MT_RESET, kFactoryReset);
}

void MainWindow::onCheckedChange()
{
    // The entry shows the unit's charging state: without a unit to take it, nothing changes.
    if (!requireLink())
        return;
    AllData::ChargeState = AllData::ChargeState != 0 ? 0 : 127;
    updateChargeAction();
    sendCommand(MT_CHARGE, kChargeCommand);
}

void MainWindow::updateChargeAction()
{
    chargeAction->setText(ReplyDispatcher::chargeText());
}

void MainWindow::onUpdate()
{
    if (!AllData::CurrentAddress.isEmpty()) {
        TitledBox::information(this, tr("更新"), tr("请先断开设备后再更新!"), QMessageBox::Ok);
        return;
    }
    UpdateDialog dialog;
    dialog.exec();
}

void MainWindow::about()
{
    const QString text = QStringLiteral("版本：") + AllData::SoftwareVersion +
                         QStringLiteral("\n\n型号：") + AllData::ModelName +
                         QStringLiteral("\n\n日期：") + AllData::ReleaseDate;
    showAbout(this, text, QStringLiteral("关于"));
}

void MainWindow::onSetNetwork()
{
    if (!requireLink())
        return;
    networkSet->setValues(AllData::DeviceIp, AllData::NetMask, AllData::Gateway);
    openSubWindow(networkSubWindow, {SubWindowSize::Resize, {310, 200}});
}

void MainWindow::onSetMaxVol()
{
    maxVolView->refresh();
    openSubWindow(maxVolSubWindow, {SubWindowSize::Resize, {550, 370}});
}

void MainWindow::onNetworkRefresh()
{
    sendCommand(MT_QUERY, CMD_STATE, CMD_NETWORK);
}

void MainWindow::onNetworkReset()
{
    // Without a unit nothing would be sent: no "设置成功" for settings no unit took.
    if (!requireLink())
        return;
    sendCommand(MT_NETWORK);
    TitledBox::information(this, tr("网络设置"), tr("设置成功"), QMessageBox::Ok);
    if (!AllData::NetAddress.isEmpty() && AllData::NetAddress == AllData::CurrentAddress) {
        // The unit takes its new address now: the link to the old one is gone.
        connectAction->setText(tr("&连接"));
        AllData::CurrentAddress.clear();
        emit sigCloseDevice();
        connectAction->setEnabled(true);
    }
}

void MainWindow::onNetworkConfigure()
{
    const QString before = targetIp;
    editTargetIp(this, &targetIp);
    if (targetIp != before)
        writeIni(QString::fromLatin1(kSettingsPath), QString::fromLatin1(kSettingsKeyIp), targetIp);
}

// ---- sub-windows

bool MainWindow::isOpen(const QMdiSubWindow *sub) const
{
    return mdiArea->subWindowList().contains(const_cast<QMdiSubWindow *>(sub)) && !sub->isHidden();
}

namespace {

quint16 wordOf(const MessageCtl &msg)
{
    return channelWord(msg.chType, msg.chIndex);
}

} // namespace

void MainWindow::onSendWind(MessageCtl msg)
{
    sendWindows->setChannel(wordOf(msg));
    openSubWindow(sendSubWindow, {SubWindowSize::Resize, {680, 340}});
}

void MainWindow::onGateWind(MessageCtl msg)
{
    gateView->setChannel(wordOf(msg));
    openSubWindow(gateSubWindow, {SubWindowSize::Resize, {620, 340}});
}

void MainWindow::onCompWind(MessageCtl msg)
{
    compView->setChannel(wordOf(msg));
    openSubWindow(compSubWindow, {SubWindowSize::Resize, {620, 340}});
}

void MainWindow::onPeqWind(MessageCtl msg)
{
    peqView->setChannel(wordOf(msg), bandCountOf(msg.chType));
    openSubWindow(peqSubWindow, {SubWindowSize::MinWidthFixedHeight, {850, 600}});
}

void MainWindow::onFxParamWind(MessageCtl msg)
{
    effParam->setChannel(wordOf(msg), msg.value);
    openSubWindow(effParamSubWindow, {SubWindowSize::Fixed, {700, 380}});
}

void MainWindow::onDynamicBassWind(MessageCtl msg)
{
    dynamicBassWindows->setChannel(wordOf(msg));
    openSubWindow(dynamicBassSubWindow, {SubWindowSize::Resize, {300, 260}});
}

void MainWindow::onCopyWind(MessageCtl msg)
{
    copyWindows->setChannel(wordOf(msg));
    openSubWindow(copySubWindow, {SubWindowSize::Resize, {630, 200}});
}

void MainWindow::onLHPassWind(MessageCtl msg)
{
    lhPassView->setChannel(wordOf(msg), bandCountOf(msg.chType));
    openSubWindow(lhPassSubWindow, {SubWindowSize::Minimum, {300, 300}});
}

void MainWindow::onCopyOutWind(MessageCtl msg)
{
    copyOutView->setChannel(wordOf(msg));
    openSubWindow(copyOutSubWindow, {SubWindowSize::Resize, {630, 200}});
}

void MainWindow::refreshOpenEditors()
{
    updateChargeAction();
    // The copy dialogs and the network page are not refreshed.
    if (isOpen(sendSubWindow))
        sendWindows->refresh();
    if (isOpen(gateSubWindow))
        gateView->refresh();
    if (isOpen(compSubWindow))
        compView->refresh();
    if (isOpen(peqSubWindow))
        peqView->refresh();
    if (isOpen(effParamSubWindow))
        effParam->refresh();
    if (isOpen(dynamicBassSubWindow))
        dynamicBassWindows->refresh();
    if (isOpen(lhPassSubWindow))
        lhPassView->refresh();
    if (isOpen(maxVolSubWindow))
        maxVolView->refresh();
}

void MainWindow::openSubWindow(QMdiSubWindow *sub, const SubWindowSize &size)
{
    if (!mdiArea->subWindowList().contains(sub))
        mdiArea->addSubWindow(sub, Qt::WindowSystemMenuHint);
    switch (size.rule) {
    case SubWindowSize::Resize:
        sub->resize(size.size);
        break;
    case SubWindowSize::MinWidthFixedHeight:
        sub->setMinimumWidth(size.size.width());
        sub->setFixedHeight(size.size.height());
        break;
    case SubWindowSize::Fixed:
        sub->setFixedSize(size.size);
        break;
    case SubWindowSize::Minimum:
        sub->setMinimumSize(size.size);
        break;
    }
    QRect g = sub->geometry();
    g.moveCenter(centralWidget()->geometry().center());
    sub->move(g.topLeft());
    sub->show();
    sub->widget()->show();
    sub->setFocus(Qt::OtherFocusReason);
}

// ---- events

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A closed editor leaves the area (it is only hidden, and joins again when next opened);
    // the network and level pages stay in it, hidden.
    if (event->type() == QEvent::Close) {
        for (const Editor &e : qAsConst(editors_)) {
            if (e.widget == watched && e.leavesAreaOnClose)
                mdiArea->removeSubWindow(e.sub);
        }
    }
    return false;
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    // Every repaint of a see-through child repaints the background under it: scale the
    // picture once per window size, not once per paint.
    if (background_.size() != size()) {
        const QPixmap picture(QString::fromLatin1(kBackground));
        background_ = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(this);
    painter.drawPixmap(event->rect(), background_, event->rect());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    busyIndicator->setGeometry(centralWidget()->geometry());
    tipsLabel->setGeometry(0, 0, width(), height());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    sendCommand(MT_CONNECT, 0); // link-off, when a unit is linked
    QTimer::singleShot(CloseDelayMs, this, [this] { emit sigCloseDevice(); });
    mdiArea->closeAllSubWindows();
    // Only a sub-window that refused to close keeps the window open. The area's current
    // sub-window tells nothing here: while the window is inactive it names a closed one, and
    // the window stayed open with its mixer page gone.
    const auto subs = mdiArea->subWindowList();
    const bool refused = std::any_of(subs.cbegin(), subs.cend(),
                                     [](QMdiSubWindow *sub) { return !sub->isHidden(); });
    if (refused)
        event->ignore();
    else
        event->accept();
}
