#pragma once

#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "share/comdata.h"
#include "share/messagectl.h"

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QStringList>

class CompView;
class CopyOutView;
class CopyWindows;
class DynamicBassWindows;
class EffParam;
class GateView;
class HomeWindow;
class LHPassView;
class MaxVolView;
class NetworkSet;
class PeqView;
class SendWindows;
class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressIndicator;
class QTimer;

// Point size of the application font when main started; the menus use it.
extern float appFontPointSize;

// The one top-level window: the document area with the mixer page and the editor windows,
// the menus, the busy overlay, the connect sequence and the menu commands. It owns the views
// and wires them to the model and the link.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // How long each kind of wait may take before the busy overlay gives up.
    static constexpr int PortOpenWaitMs = 4000;
    static constexpr int NetworkWaitMs = 4000;
    static constexpr int IdentityWaitMs = 10000;
    static constexpr int StateReadWaitMs = 4000;
    static constexpr int CommandWaitMs = 4000;
    static constexpr int CloseDelayMs = 500;
    static constexpr int Baud = 115200;

    QString target() const { return targetIp; }
    bool isDspUpdating() const { return replyDispatcher_.dspUpdating(); }

    // The change path's command operations, which every command of the program goes through.
    void sendHandle(const MessageCtl &msg);
    void sendCommand(int type, int a = -1, int b = -1, int c = -1, int d = -1);
    void sendCommandTo(const QString &address, int type, int a = -1, int b = -1, int c = -1);

    void setCurrentMode(int mode);
    void updateChargeAction();
    void showTips(const QString &text);
    void hideTips();
    void resetMeters();
    // The open editors_ re-read the model (after a full state, a loaded file or a copy).
    void refreshOpenEditors();

signals:
    void sigDisposeData(QString address, ComData &data);
    void sigDeviceInit();
    void sigDeviceInit(const QString &port, int baud);
    void sigCloseDevice();
    // Frames still queued for the address are forgotten (after a write time-out).
    void sigDropQueued(const QString &address);

public slots:
    void onMessageHandle(MessageCtl msg);
    void onNetworkReset();
    void onNetworkRefresh();
    void onUpdate();
    void about();
    void onNetworkConfigure();
    void onConnect();
    void onRestoreFactory();
    void onUserModeLoad(QAction *action);
    void onUserModeSave(QAction *action);
    void onSetNetwork();
    void onSetMaxVol();
    void onCheckedChange();
    void onSendWind(MessageCtl msg);
    void onGateWind(MessageCtl msg);
    void onCompWind(MessageCtl msg);
    void onPeqWind(MessageCtl msg);
    void onFxParamWind(MessageCtl msg);
    void onDynamicBassWind(MessageCtl msg);
    void onCopyWind(MessageCtl msg);
    void onLHPassWind(MessageCtl msg);
    void onCopyOutWind(MessageCtl msg);
    void onReadyRead(const QString &address, const QByteArray &payload);
    void onWriteTimeout(const QString &address, const QByteArray &data);
    void onDeviceStatus(const QString &status);
    void CopyHandle(MessageCtl msg);
    void LinkHandle(MessageCtl msg);
    void onTimeoutTips();
    void TimerNetwrokConnect();
    void TimerSerialConnect();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Callback = void (MainWindow::*)();

    // How an editor's sub-window is sized each time it opens.
    struct SubWindowSize
    {
        enum Rule
        {
            Resize,              // resized to the size
            MinWidthFixedHeight, // at least the width, exactly the height
            Fixed,               // exactly the size
            Minimum,             // at least the size
        } rule;
        QSize size;
    };
    // Every editor with its sub-window, in the order of the members.
    struct Editor
    {
        QWidget *widget;
        QMdiSubWindow *sub;
        bool leavesAreaOnClose; // closing it takes its sub-window out of the area
    };

    void loadSettings();
    void createMenus();
    void connectLink();
    void connectSpine();
    // The unit at address accepted the connection.
    void onLinked(const QString &address);
    void connectNextDevice();
    void tryNextPort();
    // Shows the wait for the answer, then asks address for its unit's identity; its
    // accepting answer links it.
    void queryIdentity(const QString &address, int waitMs, const QString &busyText);
    void endConnectAttempt();
    // The unit accepted but its state was not read in time.
    void stateReadTimedOut();
    void showBusy(int ms, const QString &text, Callback callback);
    void hideBusy();
    bool requireLink();
    void loadUserModeFile();
    void saveUserModeFile();
    // Adds the sub-window to the area when it is not there, sizes it by size, centres it on
    // the central widget, shows it and gives it the focus.
    void openSubWindow(QMdiSubWindow *sub, const SubWindowSize &size);
    bool isOpen(const QMdiSubWindow *sub) const;
    QMdiSubWindow *wrap(QWidget *editor, bool leavesAreaOnClose);

    QMdiArea *mdiArea;
    HomeWindow *homeWindow;
    SendWindows *sendWindows;
    GateView *gateView;
    CompView *compView;
    PeqView *peqView;
    EffParam *effParam;
    DynamicBassWindows *dynamicBassWindows;
    CopyWindows *copyWindows;
    LHPassView *lhPassView;
    NetworkSet *networkSet;
    MaxVolView *maxVolView;
    CopyOutView *copyOutView;
    QMdiSubWindow *sendSubWindow;
    QMdiSubWindow *gateSubWindow;
    QMdiSubWindow *compSubWindow;
    QMdiSubWindow *peqSubWindow;
    QMdiSubWindow *effParamSubWindow;
    QMdiSubWindow *dynamicBassSubWindow;
    QMdiSubWindow *copySubWindow;
    QMdiSubWindow *lhPassSubWindow;
    QMdiSubWindow *networkSubWindow;
    QMdiSubWindow *maxVolSubWindow;
    QMdiSubWindow *copyOutSubWindow;
    QList<Editor> editors_;

    QMenu *modeMenu = nullptr;
    QMenu *loadMenu = nullptr;
    QMenu *saveMenu = nullptr;
    QAction *connectAction = nullptr;
    QAction *targetIpAction = nullptr;
    QAction *firmwareAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *factoryResetAction = nullptr;
    QAction *saveToPcAction = nullptr;
    QAction *loadFromPcAction = nullptr;
    QAction *chargeAction = nullptr;
    QAction *networkAction = nullptr;
    QAction *maxVolAction = nullptr;
    QAction *modeActions[20] = {};
    QActionGroup *loadGroup_ = nullptr;
    QActionGroup *saveGroup_ = nullptr;

    QProgressIndicator *busyIndicator;
    QLabel *tipsLabel;
    QTimer *busyTimer;
    Callback busyCallback = nullptr;
    QStringList serialPorts;
    QString serialPortName;
    QString targetIp;
    ChangePath changePath_;
    ReplyDispatcher replyDispatcher_{changePath_};
    // A write time-out box is on screen: further time-outs show no second one.
    bool writeTimeoutShown_ = false;
    // The background picture scaled to the window.
    QPixmap background_;
};
