#include "MAIN/mainwindow.h"

#include "MAIN/areascrollfit.h"
#include "MAIN/inputblocker.h"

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
#include "communication/updatedialog.h"
#include "controls/dabout.h"
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"
#include "controls/keptpicture.h"
#include "controls/qprogressindicator.h"
#include "controls/titledbox.h"
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "share/devicecommand.h"
#include "share/filtersuffix.h"
#include "share/inisettings.h"
#include "share/messagetype.h"
#include "share/safefile.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <future>

float appFontPointSize = 0;

void prepareApplication(QApplication &app)
{
    DesktopPlatform::awaitFonts();
    DesktopScale::fitFormsToFonts(app);
    registerMetaTypes();
    appFontPointSize = float(QGuiApplication::font().pointSizeF());
}

namespace {

const char *const kIcon = ":/img/image/ICO.ico";
const char *const kBackground = ":/img/image/background.jpeg";
const char *const kModeFileFilter = "Lumen Files(*.lmx)";
const char *const kModeFileDir = "data";
// Title of the boxes that say a command needs a linked unit.
const char *const kBareModelName = "TQ40-2";
constexpr int kModeCount = 10;
constexpr int kFactoryReset = 250;
constexpr int kChargeCommand = 255;

// The EQ and cut editors show 5 bands on the kinds that have 5, else 15.
int bandCountOf(int type)
{
    const ChannelKind *kind = channelKind(type);
    return kind && kind->eqBands > 0 ? kind->eqBands : PeqView::MaxBands;
}

quint16 wordOf(const MessageCtl &msg)
{
    return channelWord(msg.chType, msg.chIndex);
}

// Where a sub-window of that length starts on one axis of an area's view: where centring put
// it when it lies inside, moved inside where centring leaves part of it out, and at the
// edge where it is longer than the view (its title bar and close button show then, and the
// area's scroll bars reach the rest).
int startInView(int centred, int length, int view)
{
    return length >= view ? 0 : qBound(0, centred, view - length);
}

void setUpOverlayFont(QWidget *w)
{
    QFont font;
    font.setPointSize(11);
    font.setWeight(75);
    w->setFont(font);
}

// The target serves this session, but the settings file does not hold it for the next start.
void tellTargetNotSaved(QWidget *parent)
{
    TitledBox::information(parent, MainWindow::tr("网络设置"),
                           MainWindow::tr("设置文件无法写入，目标IP仅本次有效!"), QMessageBox::Ok);
}

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr), mdiArea(new QMdiArea), homeWindow(nullptr), busyIndicator(nullptr),
      tipsLabel(nullptr), busyTimer(nullptr), inputBlocker_(nullptr)
{
    Q_INIT_RESOURCE(resources);
    // No style sheet for the whole window: one that gave every child black text left their
    // backgrounds to the desktop's palette, black on dark under any dark scheme, in every
    // box and dialog the window owns too. Where a form sets no colour of its own, text and
    // background both come from the desktop's palette, and the forms' own sheets give the
    // rest.

    // The background picture is decoded beside the making of the window, not in its first
    // paint.
    firstPicture_ =
        std::async(std::launch::async, [] { return QImage(QString::fromLatin1(kBackground)); });

    // The document area lets the window's background picture show through.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    mdiArea->setBackground(Qt::NoBrush);

    // What the window and the about box name.
    AllData::SoftwareVersion = QStringLiteral("V1.3.19");
    AllData::ModelName = QStringLiteral("TQ40-2 HDPI ");
    AllData::ReleaseDate = QStringLiteral("2023.2.20");
    setWindowTitle(AllData::ModelName + QLatin1Char(' ') + AllData::SoftwareVersion);

    // The tips and busy overlays over the area, and the busy overlay's time-out.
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
    inputBlocker_ = new InputBlocker(mdiArea, this);

    busyTimer = new QTimer(this);
    busyTimer->setSingleShot(true);
    connect(busyTimer, &QTimer::timeout, this, &MainWindow::onTimeoutTips);

    // The mixer page, made inside its sub-window in the area: made outside and added
    // after, its widgets would all be styled again under the window's style sheet (a quarter
    // of the start-up). Each editor is made likewise when first opened (editorRow).
    auto *homeSub = new QMdiSubWindow;
    homeSub->setAttribute(Qt::WA_DeleteOnClose); // as the area makes its own sub-windows
    // The area raises the page's sub-window each time its state changes, as an editor takes
    // the focus from it or gives it back, and a raise repaints the whole page though only
    // what lay under the windows above it has changed. Those windows go under it first
    // (before the area's own handler, connected as the page joins it), each repainting just
    // its place, and the raise then has nothing to do.
    pageRaise_ = connect(homeSub, &QMdiSubWindow::windowStateChanged, this,
                         [this, homeSub](Qt::WindowStates, Qt::WindowStates state) {
                             if (!(state & Qt::WindowMinimized))
                                 keepOnTop(homeSub);
                         });
    mdiArea->addSubWindow(homeSub);
    homeSub->setWindowFlags(Qt::WindowTitleHint); // the area's defaults add the buttons
    homeWindow = new HomeWindow(homeSub);
    homeWindow->setWindowTitle(QString()); // before the sub-window takes it
    scrollFit_ = new AreaScrollFit(mdiArea);
    scrollFit_->watch(homeSub);
    mdiArea->viewport()->installEventFilter(this);

    // The network unit's address from the settings file and the model's start-up values,
    // then the menus, whose charge entry shows the model's charge state.
    loadSettings();
    createMenus();
    updateChargeAction();

    // The spine and the connect sequence wired to the window, then the network socket bound
    // so that a unit can be asked.
    connectSpine();
    wireConnectSequence();
    emit sigDeviceInit();
}

MainWindow::~MainWindow()
{
    // The page's sub-window changes state as the window's children are hidden in QWidget's
    // destructor, when this is no MainWindow any more.
    disconnect(pageRaise_);
    inputBlocker_->setActive(false);
    // Sub-windows not in the area have no parent.
    for (const Editor &e : editors_) {
        if (e.sub && !e.sub->parent())
            delete e.sub;
    }
}

void MainWindow::loadSettings()
{
    const QString path = QString::fromLatin1(kSettingsPath);
    const QString key = QString::fromLatin1(kSettingsKeyIp);
    QString value;
    const IniRead read = readIniEntry(path, key, value);
    if (read == IniRead::Read && !value.isEmpty()) {
        connect_.setTarget(value);
    } else {
        connect_.setTarget(QStringLiteral("192.168.1.1"));
        // A file that could not be read, or cannot take the default without damage, stays as
        // it is; the user hears that the default serves this session only, as after a failed
        // save. Where no file was, nothing of the user's is lost and nothing is said.
        const bool saved = read != IniRead::Unreadable && writeIni(path, key, connect_.target());
        if (!saved && read != IniRead::Missing)
            QTimer::singleShot(0, this, [this] { tellTargetNotSaved(this); });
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
    // Some styles (KDE's Breeze) paint no menu bar and leave the window's dark picture
    // behind texts drawn in the palette's dark text colour.
    menuBar()->setAutoFillBackground(true);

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

    // The mixer page: top left, a title bar without buttons, never closed. It shows the
    // model before its sub-window takes it: the sub-window's size constraints polish the whole
    // page, and every look a refresh changed after that would polish its widget again.
    auto *home = qobject_cast<QMdiSubWindow *>(homeWindow->parentWidget());
    homeWindow->refreshAll();
    home->setWidget(homeWindow);
    HomeWindow::placeInArea(home);
}

void MainWindow::connectSpine()
{
    ChangePath &path = spine_.changePath();
    ReplyDispatcher *d = &spine_.dispatcher();
    // The change path's frames leave as the window's own too, for whoever watches them.
    connect(&path, &ChangePath::sigDisposeData, this, &MainWindow::sigDisposeData);
    connect(&path, &ChangePath::sigRefreshOpenEditors, this, &MainWindow::refreshOpenEditors);
    path.setCopyDoneNotice(
        [this] { TitledBox::information(this, tr("通道复制"), tr("复制成功"), QMessageBox::Ok); });
    path.setCopyEditorShown([this] { return isOpen(EditorKind::Copy); });
    connect(&path, &ChangePath::sigSyncLinkedSelection, this, [this](quint16 word) {
        if (auto *copy = built<CopyWindows>(EditorKind::Copy))
            copy->syncLinkedSelection(word);
    });

    connect(d, &ReplyDispatcher::sigShowBusy, this, &MainWindow::showBusy);
    connect(d, &ReplyDispatcher::sigHideBusy, this, &MainWindow::hideBusy);
    connect(d, &ReplyDispatcher::sigConnectActionText, connectAction, &QAction::setText);
    connect(d, &ReplyDispatcher::sigConnectActionEnabled, connectAction, &QAction::setEnabled);
    connect(d, &ReplyDispatcher::sigChargeText, chargeAction, &QAction::setText);
    connect(d, &ReplyDispatcher::sigSetCurrentMode, this, &MainWindow::setCurrentMode);
    connect(d, &ReplyDispatcher::sigRefreshOpenEditors, this, &MainWindow::refreshOpenEditors);
    connect(d, &ReplyDispatcher::sigSetNetworkValues, this,
            [this](const QString &ip, const QString &mask, const QString &gateway) {
                if (auto *network = built<NetworkSet>(EditorKind::Network))
                    network->setValues(ip, mask, gateway);
            });
    d->setEffectEditorShown([this] { return isOpen(EditorKind::EffParam); });
    connect(d, &ReplyDispatcher::sigRefreshEffectEditor, this, [this] {
        if (auto *effects = built<EffParam>(EditorKind::EffParam))
            effects->refresh();
    });

    // A store is answered, or the frames queued for its unit are dropped (a time-out, a lost
    // line) or voided by a new link (a disconnect empties the queue).
    connect(&spine_, &Spine::sigSettled, this, &MainWindow::onSettled);
    connect(&spine_, &Spine::sigWriteTimeout, this,
            [this](const QString &address) { forgetStores(address); });
    connect(&spine_, &Spine::sigSerialLost, this, &MainWindow::forgetStores);
    connect(&connect_, &ConnectSequence::sigLinked, this, [this] { storesAwaited_.clear(); });

    spine_.attachHome(*homeWindow);
    connect(homeWindow, &HomeWindow::sigSendWind, this, &MainWindow::onSendWind);
    connect(homeWindow, &HomeWindow::sigGateWind, this, &MainWindow::onGateWind);
    connect(homeWindow, &HomeWindow::sigCompWind, this, &MainWindow::onCompWind);
    connect(homeWindow, &HomeWindow::sigPeqWind, this, &MainWindow::onPeqWind);
    connect(homeWindow, &HomeWindow::sigFxParamWind, this, &MainWindow::onFxParamWind);
    connect(homeWindow, &HomeWindow::sigDynamicBassWind, this, &MainWindow::onDynamicBassWind);
    connect(homeWindow, &HomeWindow::sigCopyWind, this, &MainWindow::onCopyWind);
    connect(homeWindow, &HomeWindow::sigLHPassWind, this, &MainWindow::onLHPassWind);
    connect(homeWindow, &HomeWindow::sigCopyOutWind, this, &MainWindow::onCopyOutWind);

    connect(this, qOverload<>(&MainWindow::sigDeviceInit), &spine_, &Spine::bindNetwork);
    connect(this, qOverload<const QString &, int>(&MainWindow::sigDeviceInit), &spine_,
            &Spine::openSerial);
    connect(this, &MainWindow::sigCloseDevice, &spine_, &Spine::closeLink);
}

void MainWindow::wireConnectSequence()
{
    ConnectSequence *c = &connect_;
    connect(c, &ConnectSequence::sigBusy, this, [this](const QString &text) { showBusy(0, text); });
    connect(c, &ConnectSequence::sigHideBusy, this, &MainWindow::hideBusy);
    connect(c, &ConnectSequence::sigFailed, this, &MainWindow::showFailure);
    connect(c, &ConnectSequence::sigConnectActionText, connectAction, &QAction::setText);
    connect(c, &ConnectSequence::sigConnectActionEnabled, connectAction, &QAction::setEnabled);
    connect(c, &ConnectSequence::sigMetersDropped, homeWindow, &HomeWindow::updateMeters);
}

// ---- commands

void MainWindow::onMessageHandle(MessageCtl msg)
{
    spine_.changePath().onMessageHandle(msg);
}

void MainWindow::CopyHandle(MessageCtl msg)
{
    spine_.changePath().CopyHandle(msg);
}

void MainWindow::LinkHandle(MessageCtl msg)
{
    spine_.changePath().LinkHandle(msg);
}

void MainWindow::sendHandle(const MessageCtl &msg)
{
    spine_.changePath().sendHandle(msg);
}

void MainWindow::sendCommand(int type, int a, int b, int c, int d)
{
    spine_.changePath().sendCommand(type, a, b, c, d);
}

void MainWindow::sendCommandTo(const QString &address, int type, int a, int b, int c)
{
    spine_.changePath().sendCommandTo(address, type, a, b, c);
}

void MainWindow::onReadyRead(const QString &address, const QByteArray &payload)
{
    spine_.onReadyRead(address, payload);
}

// ---- busy overlay

void MainWindow::showBusy(int ms, const QString &text)
{
    busyIndicator->setText(text);
    if (busyIndicator->isHidden()) {
        busyIndicator->setGeometry(mdiArea->geometry());
        busyIndicator->show();
        busyIndicator->raise();
        busyIndicator->startAnimation();
        inputBlocker_->setActive(true);
    }
    if (ms > 0) {
        busyTimer->start(ms);
        connect_.unitBusy(ms);
    } else {
        busyTimer->stop();
    }
}

void MainWindow::hideBusy()
{
    busyIndicator->stopAnimation();
    busyIndicator->hide();
    busyTimer->stop();
    inputBlocker_->setActive(false);
    connect_.unitBusy(0);
}

void MainWindow::onTimeoutTips()
{
    hideBusy();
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

void MainWindow::showFailure(const QString &title, const QString &text)
{
    if (failureShown_)
        return;
    failureShown_ = true;
    TitledBox::information(this, title, text, QMessageBox::Ok);
    failureShown_ = false;
}

// ---- connecting: the sequence's own

void MainWindow::onConnect()
{
    connect_.onConnect();
}

void MainWindow::onDeviceStatus(const QString &status)
{
    connect_.onDeviceStatus(status);
}

void MainWindow::TimerSerialConnect()
{
    connect_.TimerSerialConnect();
}

void MainWindow::TimerNetwrokConnect()
{
    connect_.TimerNetwrokConnect();
}

void MainWindow::onWriteTimeout(const QString &address, const QByteArray &data)
{
    connect_.onWriteTimeout(address, data);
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
    spine_.dispatcher().setDspUpdating(true);
    showBusy(CommandWaitMs, tr("正在更新数据"));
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
    // Only a regular file is read, and no more of it than an image and the byte that tells a
    // longer one: a pipe, a device or a huge file never holds the window.
    QByteArray bytes = SafeFile::readRegular(path, AllData::UserModeImageSize).bytes;
    // A file that does not parse leaves the model as it was; sending that model to the unit
    // would overwrite the unit's setting with nothing the user asked for.
    if (!AllData::loadUserMode(2, bytes)) {
        TitledBox::information(this, AllData::ModelName, tr("数据错误，请核对数据!"),
                               QMessageBox::Ok);
        return;
    }
    homeWindow->refreshAll();
    refreshOpenEditors();
    spine_.dispatcher().setDspUpdating(true);
    showBusy(CommandWaitMs, tr("正在更新数据"));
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
    const QByteArray frame = spine_.changePath().sendCommand(MT_USER_MODE, 0, n);
    // Told as done when the unit answers it: a line that is gone ends in the time-out's box
    // alone, never in a success the unit did not see.
    if (!frame.isEmpty())
        storesAwaited_.append({AllData::CurrentAddress, frame});
}

void MainWindow::onSettled(const QString &address, const QByteArray &frame)
{
    const int i = storesAwaited_.indexOf({address, frame});
    if (i < 0)
        return;
    storesAwaited_.removeAt(i);
    TitledBox::about(nullptr, AllData::ModelName, tr("保存完成!"));
}

void MainWindow::forgetStores(const QString &address)
{
    storesAwaited_.erase(
        std::remove_if(storesAwaited_.begin(), storesAwaited_.end(),
                       [&](const QPair<QString, QByteArray> &s) { return s.first == address; }),
        storesAwaited_.end());
}

void MainWindow::saveUserModeFile()
{
    const QString filter = QString::fromLatin1(kModeFileFilter);
    QFileDialog dialog(this, tr("保存数据"), QString::fromLatin1(kModeFileDir), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the suffix itself, so that it asks before a name typed without one
    // replaces the file that has it.
    dialog.setDefaultSuffix(filterSuffix(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return;
    const QString target = withFilterSuffix(path, filter);
    // The dialog adds no suffix when a folder on the way has a dot in its name ("john.doe"),
    // and then it has not asked about the file the suffix names.
    if (target != path && QFileInfo::exists(target) &&
        TitledBox::question(this, AllData::ModelName,
                            tr("%1 已存在，是否替换？").arg(QFileInfo(target).fileName()),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // Written beside the target and renamed over it only once it is on the disk, so a failed
    // save (a full disk among them) never leaves a cut file in place of a good one.
    const QByteArray image = AllData::saveUserMode(2);
    if (image.size() != AllData::UserModeImageSize || !SafeFile::writeDurably(target, image)) {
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
    showBusy(CommandWaitMs, tr("正在重置设置"));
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
    openEditor(EditorKind::Network);
}

void MainWindow::onSetMaxVol()
{
    openEditor(EditorKind::MaxVol);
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
    if (connect_.linkedOverNetwork())
        connect_.unlink(ConnectSequence::UnlinkReason::NetworkReset);
}

void MainWindow::onNetworkConfigure()
{
    QString target = connect_.target();
    editTargetIp(this, &target);
    if (target == connect_.target())
        return;
    connect_.setTarget(target);
    // The new target serves this session either way; that it will not be there at the next
    // start (a read-only folder) must not pass as saved.
    if (!writeIni(QString::fromLatin1(kSettingsPath), QString::fromLatin1(kSettingsKeyIp), target))
        tellTargetNotSaved(this);
}

// ---- editor windows

const MainWindow::EditorRow &MainWindow::editorRow(EditorKind kind)
{
    // make: the editor, with the connections of its own beyond its edits (which go to the
    // change path); bind: what it is told before it opens; refresh: after device data.
    static constexpr EditorRow rows[EditorCount] = {
        {EditorKind::Send,
         [](MainWindow &, QWidget *in) -> QWidget * { return new SendWindows(in); },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<SendWindows *>(e)->setChannel(wordOf(m));
         },
         {SubWindowSize::Resize, {680, 340}},
         [](QWidget *e) { static_cast<SendWindows *>(e)->refresh(); }},
        {EditorKind::Gate,
         [](MainWindow &, QWidget *in) -> QWidget * { return new GateView(in); },
         [](QWidget *e, const MessageCtl &m) { static_cast<GateView *>(e)->setChannel(wordOf(m)); },
         {SubWindowSize::Resize, {620, 340}},
         [](QWidget *e) { static_cast<GateView *>(e)->refresh(); }},
        {EditorKind::Comp,
         [](MainWindow &, QWidget *in) -> QWidget * { return new CompView(in); },
         [](QWidget *e, const MessageCtl &m) { static_cast<CompView *>(e)->setChannel(wordOf(m)); },
         {SubWindowSize::Resize, {620, 340}},
         [](QWidget *e) { static_cast<CompView *>(e)->refresh(); }},
        {EditorKind::Peq,
         [](MainWindow &, QWidget *in) -> QWidget * { return new PeqView(in); },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<PeqView *>(e)->setChannel(wordOf(m), bandCountOf(m.chType));
         },
         {SubWindowSize::MinWidthFixedHeight, {850, 600}},
         [](QWidget *e) { static_cast<PeqView *>(e)->refresh(); }},
        {EditorKind::EffParam,
         [](MainWindow &w, QWidget *in) -> QWidget * {
             auto *e = new EffParam(in);
             connect(e, &EffParam::sigFxText, w.homeWindow, &HomeWindow::onFxText);
             return e;
         },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<EffParam *>(e)->setChannel(wordOf(m), m.value);
         },
         {SubWindowSize::Fixed, {700, 380}},
         [](QWidget *e) { static_cast<EffParam *>(e)->refresh(); }},
        {EditorKind::DynamicBass,
         [](MainWindow &, QWidget *in) -> QWidget * { return new DynamicBassWindows(in); },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<DynamicBassWindows *>(e)->setChannel(wordOf(m));
         },
         {SubWindowSize::Resize, {300, 260}},
         [](QWidget *e) { static_cast<DynamicBassWindows *>(e)->refresh(); }},
        {EditorKind::Copy,
         [](MainWindow &, QWidget *in) -> QWidget * { return new CopyWindows(in); },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<CopyWindows *>(e)->setChannel(wordOf(m));
         },
         {SubWindowSize::Resize, {630, 200}},
         nullptr},
        {EditorKind::LHPass,
         [](MainWindow &, QWidget *in) -> QWidget * { return new LHPassView(in); },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<LHPassView *>(e)->setChannel(wordOf(m), bandCountOf(m.chType));
         },
         {SubWindowSize::Minimum, {300, 300}},
         [](QWidget *e) { static_cast<LHPassView *>(e)->refresh(); }},
        {EditorKind::Network,
         [](MainWindow &w, QWidget *in) -> QWidget * {
             auto *e = new NetworkSet(in);
             connect(e, &NetworkSet::sigNetworkReset, &w, &MainWindow::onNetworkReset);
             connect(e, &NetworkSet::sigNetworkRefresh, &w, &MainWindow::onNetworkRefresh);
             return e;
         },
         [](QWidget *e, const MessageCtl &) {
             static_cast<NetworkSet *>(e)->setValues(AllData::DeviceIp, AllData::NetMask,
                                                     AllData::Gateway);
         },
         {SubWindowSize::Resize, {310, 200}},
         nullptr},
        {EditorKind::MaxVol,
         [](MainWindow &w, QWidget *in) -> QWidget * {
             auto *e = new MaxVolView(in);
             connect(e, &MaxVolView::sigDataChange, &w.spine_.changePath(),
                     &ChangePath::onMessageHandle);
             connect(e, &MaxVolView::sigMaxVolChange, w.homeWindow, &HomeWindow::onMaxVolChange);
             return e;
         },
         [](QWidget *e, const MessageCtl &) { static_cast<MaxVolView *>(e)->refresh(); },
         {SubWindowSize::Resize, {550, 370}},
         [](QWidget *e) { static_cast<MaxVolView *>(e)->refresh(); }},
        {EditorKind::CopyOut,
         [](MainWindow &, QWidget *in) -> QWidget * { return new CopyOutView(in); },
         [](QWidget *e, const MessageCtl &m) {
             static_cast<CopyOutView *>(e)->setChannel(wordOf(m));
         },
         {SubWindowSize::Resize, {630, 200}},
         nullptr},
    };
    // A row out of place would open and bind another editor.
    static_assert(
        [] {
            for (int k = 0; k < EditorCount; ++k)
                if (rows[k].kind != EditorKind(k))
                    return false;
            return true;
        }(),
        "editor rows stand in EditorKind order");
    return rows[int(kind)];
}

QWidget *MainWindow::editor(EditorKind kind)
{
    Editor &e = editors_[int(kind)];
    if (e.widget)
        return e.widget;
    // The editor is made inside its sub-window, which is in the area first: made outside and
    // moved in, each of its widgets would be styled again, and each sheet of its own parsed
    // again, as it joined (a fifth of the EQ editor's first open).
    // A closed editor is only hidden and stays in the area, so that the next open shows it
    // again as it is. Taken out and put back, its whole tree would be polished anew each time,
    // with fresh palettes that the style's cached drawings are keyed by (the EQ editor's
    // fifteen type boxes alone left some 140 kB of them in the pixmap cache per open).
    e.sub = new QMdiSubWindow;
    // Marked as sized, so that an editor whose row gives only a least size (the cut editor)
    // opens at a new window's size, not squeezed to its contents' hint by the area.
    e.sub->resize(e.sub->size());
    mdiArea->addSubWindow(e.sub, Qt::WindowSystemMenuHint);
    scrollFit_->watch(e.sub);
    e.widget = editorRow(kind).make(*this, e.sub);
    e.widget->setWindowIcon(QIcon(QString::fromLatin1(kIcon)));
    // Every channel editor's changes go the way of the strips'.
    if (auto *channelEditor = qobject_cast<ChannelEditor *>(e.widget))
        connect(channelEditor, &ChannelEditor::sigDataChange, &spine_.changePath(),
                &ChangePath::onMessageHandle);
    e.sub->setWidget(e.widget);
    return e.widget;
}

void MainWindow::openEditor(EditorKind kind, const MessageCtl &msg)
{
    const EditorRow &row = editorRow(kind);
    row.bind(editor(kind), msg);
    openSubWindow(editors_[int(kind)].sub, row.size);
}

bool MainWindow::isOpen(EditorKind kind) const
{
    QMdiSubWindow *sub = editors_[int(kind)].sub;
    return sub && mdiArea->subWindowList().contains(sub) && !sub->isHidden();
}

void MainWindow::onSendWind(MessageCtl msg)
{
    openEditor(EditorKind::Send, msg);
}

void MainWindow::onGateWind(MessageCtl msg)
{
    openEditor(EditorKind::Gate, msg);
}

void MainWindow::onCompWind(MessageCtl msg)
{
    openEditor(EditorKind::Comp, msg);
}

void MainWindow::onPeqWind(MessageCtl msg)
{
    openEditor(EditorKind::Peq, msg);
}

void MainWindow::onFxParamWind(MessageCtl msg)
{
    openEditor(EditorKind::EffParam, msg);
}

void MainWindow::onDynamicBassWind(MessageCtl msg)
{
    openEditor(EditorKind::DynamicBass, msg);
}

void MainWindow::onCopyWind(MessageCtl msg)
{
    openEditor(EditorKind::Copy, msg);
}

void MainWindow::onLHPassWind(MessageCtl msg)
{
    openEditor(EditorKind::LHPass, msg);
}

void MainWindow::onCopyOutWind(MessageCtl msg)
{
    openEditor(EditorKind::CopyOut, msg);
}

void MainWindow::refreshOpenEditors()
{
    updateChargeAction();
    // In the table's order; the copy dialogs and the network page are not refreshed.
    for (int k = 0; k < EditorCount; ++k) {
        const auto kind = EditorKind(k);
        const EditorRow &row = editorRow(kind);
        if (row.refresh && isOpen(kind))
            row.refresh(editors_[k].widget);
    }
}

void MainWindow::openSubWindow(QMdiSubWindow *sub, const SubWindowSize &size)
{
    // The sizes are those of 96 dpi fonts; larger fonts grow the forms inside, and the window
    // takes what they then need.
    QSize want(DesktopScale::grown(size.size.width()), DesktopScale::grown(size.size.height()));
    if (DesktopScale::fontGrowth() > 1)
        want = want.expandedTo(sub->minimumSizeHint());
    switch (size.rule) {
    case SubWindowSize::Resize:
        sub->resize(want);
        break;
    case SubWindowSize::MinWidthFixedHeight:
        sub->setMinimumWidth(want.width());
        sub->setFixedHeight(want.height());
        break;
    case SubWindowSize::Fixed:
        sub->setFixedSize(want);
        break;
    case SubWindowSize::Minimum:
        sub->setMinimumSize(want);
        break;
    }
    QRect g = sub->geometry();
    g.moveCenter(centralWidget()->geometry().center());
    placeInView(sub, g.topLeft());
    sub->show();
    sub->widget()->show();
    sub->setFocus(Qt::OtherFocusReason);
}

void MainWindow::keepOnTop(QMdiSubWindow *sub)
{
    const QObjectList stack = mdiArea->viewport()->children(); // the loop reorders it
    // Only the shown ones: a closed editor covers nothing, and a style that draws a window's
    // shadow beside it (KDE's Breeze) shows that shadow again at any restacking, though the
    // window stays hidden.
    for (int k = stack.indexOf(sub) + 1; k > 0 && k < stack.size(); ++k)
        if (auto *above = qobject_cast<QMdiSubWindow *>(stack.at(k)); above && !above->isHidden())
            above->stackUnder(sub);
}

void MainWindow::placeInView(QMdiSubWindow *sub, QPoint start)
{
    const QSize view = mdiArea->viewport()->size();
    sub->move(startInView(start.x(), sub->width(), view.width()),
              startInView(start.y(), sub->height(), view.height()));
}

void MainWindow::placeOpenEditors()
{
    bool placed = false;
    for (int k = 0; k < EditorCount; ++k) {
        if (isOpen(EditorKind(k))) {
            placeInView(editors_[k].sub, editors_[k].sub->pos());
            placed = true;
        }
    }
    // The page comes over the editors when the user goes back to it; beside it they still
    // showed, but placed again in a smaller view they may lie under it whole. They stay in
    // front, as when they were opened, in their own order.
    if (placed)
        homeWindow->parentWidget()->lower();
}

// ---- events

void MainWindow::paintEvent(QPaintEvent *event)
{
    // Every repaint of a see-through child repaints the background under it: scale the
    // picture once per window size and screen scale, not once per paint, to the device's
    // pixels so that it is not stretched again on a screen above 100 %.
    const qreal ratio = devicePixelRatioF();
    if (!KeptPicture::fits(background_, size(), ratio)) {
        const QPixmap picture = QPixmap::fromImage(
            firstPicture_.valid() ? firstPicture_.get() : QImage(QString::fromLatin1(kBackground)));
        background_ = picture.scaled(KeptPicture::deviceSize(size(), ratio), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        background_.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    const QRectF area(event->rect());
    painter.drawPixmap(area, background_, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

// Without a window manager nobody maximises the window: it would stay at its default size,
// two thirds of the screen, while it says it is maximised. Give it the screen's free area
// then; a window manager keeps a maximised window at that area anyway.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt's X platform leaves a maximised window at its old size when its screen goes (a
    // laptop's panel switched off with the lid while docked) and no window manager moves it.
    if (!followsScreen_ && windowHandle()) {
        followsScreen_ = true;
        screenSettle_ = new QTimer(this);
        screenSettle_->setSingleShot(true);
        connect(screenSettle_, &QTimer::timeout, this, [this] {
            fillFreeArea();
            if (--screenChecksLeft_ > 0)
                screenSettle_->start(screenSettleMs_);
        });
        connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::followScreen);
        const auto changed = [this] { screensChanged(); };
        connect(qApp, &QGuiApplication::screenAdded, this, changed);
        connect(qApp, &QGuiApplication::screenRemoved, this, changed);
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
        followScreen(screen());
    }
    fillFreeArea();
}

void MainWindow::fillFreeArea()
{
    // The window's own state: the widget's drops "maximised" at every geometry set in code,
    // this one's among them, while the window stays maximised.
    const QWindow *window = windowHandle();
    if (!window || !(window->windowStates() & Qt::WindowMaximized) || !screen() || !isVisible())
        return;
    // A window manager that frames the window keeps it maximised itself, frame and all.
    if (!window->frameMargins().isNull())
        return;
    const QRect free = screen()->availableGeometry();
    if (free.width() >= minimumWidth() && free.height() >= minimumHeight() && geometry() != free)
        setGeometry(free);
}

void MainWindow::followScreen(QScreen *screen)
{
    for (const QMetaObject::Connection &c : qAsConst(screenWatch_))
        disconnect(c);
    screenWatch_.clear();
    if (screen) {
        const auto changed = [this] { screensChanged(); };
        screenWatch_ << connect(screen, &QScreen::geometryChanged, this, changed)
                     << connect(screen, &QScreen::availableGeometryChanged, this, changed)
                     << connect(screen, &QScreen::virtualGeometryChanged, this, changed)
                     // On X, Qt takes a screen's new place as it reads its DPI again, with no
                     // geometry signal.
                     << connect(screen, &QScreen::logicalDotsPerInchChanged, this, changed);
    }
    // Moved to a screen that stays where it is, the window has its place at once; the events
    // in flight may still move that screen.
    lookAtScreen(1);
}

// The changes come in any order: the window is moved to the monitor that remains while Qt
// still has that monitor where it stood beside the one gone, and its new place may reach Qt
// with no signal at all.
void MainWindow::screensChanged()
{
    lookAtScreen(screenSettleChecks_);
}

void MainWindow::setScreenSettle(int periodMs, int checks)
{
    screenSettleMs_ = periodMs;
    screenSettleChecks_ = checks;
}

bool MainWindow::isSettlingOnScreen() const
{
    return screenSettle_ && screenSettle_->isActive();
}

void MainWindow::lookAtScreen(int checks)
{
    fillFreeArea();
    if (!screenSettle_)
        return;
    screenChecksLeft_ = qMax(screenChecksLeft_, checks);
    screenSettle_->start(0);
}

// An editor placed in a larger area (opened on a larger screen, before a resize) would keep
// its title bar and close button out of the smaller one.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mdiArea->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() < resize->oldSize().width() ||
            resize->size().height() < resize->oldSize().height())
            placeOpenEditors();
    }
    return QMainWindow::eventFilter(watched, event);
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
    QTimer::singleShot(connect_.waits().closeDelayMs, this, [this] { emit sigCloseDevice(); });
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
