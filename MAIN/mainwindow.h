#pragma once

#include "MAIN/connectsequence.h"
#include "MAIN/spine.h"
#include "share/comdata.h"
#include "share/messagectl.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>

#include <future>

class AreaScrollFit;
class HomeWindow;
class InputBlocker;
class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QApplication;
class QMenu;
class QProgressIndicator;
class QScreen;
class QTimer;

// Point size of the application font when main started; the menus use it.
extern float appFontPointSize;

// What the program does with its application before it opens the window (the forms fitted to
// the font, the queued signals' types, the font size remembered): one place, so that a check of
// the window starts it exactly as the program does. Call DesktopScale::prepare before the
// QApplication is made.
void prepareApplication(QApplication &app);

// The one top-level window: the document area with the mixer page and the editor windows,
// the menus, the busy overlay and the menu commands. It stands on the spine (change path,
// reply dispatch, queue and link) and shows what the connect sequence says; the views are
// wired to the spine.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    // How long the busy overlay of a command waits for the unit at the most.
    static constexpr int CommandWaitMs = 4000;
    // After the screens' last change the window looks at its screen again this often, this
    // many times: Qt can take a screen's new place without a signal (setScreenSettle: tests
    // make the period short).
    static constexpr int ScreenSettleMs = 250;
    static constexpr int ScreenSettleChecks = 12;
    void setScreenSettle(int periodMs, int checks);
    // The window still looks at its screen again after a change; until then a maximised
    // window that no window manager frames is put back on its screen's free area (a test
    // moves it only after).
    bool isSettlingOnScreen() const;

    QString target() const { return connect_.target(); }
    bool isDspUpdating() const { return spine_.dispatcher().dspUpdating(); }
    // The wiring and the connect sequence, for their waits (tests make them short).
    Spine &spine() { return spine_; }
    ConnectSequence &connectSequence() { return connect_; }

    // The change path's command operations, which every command of the program goes through.
    void sendHandle(const MessageCtl &msg);
    void sendCommand(int type, int a = -1, int b = -1, int c = -1, int d = -1);
    void sendCommandTo(const QString &address, int type, int a = -1, int b = -1, int c = -1);

    void setCurrentMode(int mode);
    void updateChargeAction();
    void showTips(const QString &text);
    void hideTips();
    void resetMeters();
    // The open editors re-read the model (after a full state, a loaded file or a copy).
    void refreshOpenEditors();

signals:
    void sigDisposeData(QString address, ComData &data);
    void sigDeviceInit();
    void sigDeviceInit(const QString &port, int baud);
    void sigCloseDevice();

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
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The editor windows, in the order of the sub-windows.
    enum class EditorKind
    {
        Send,
        Gate,
        Comp,
        Peq,
        EffParam,
        DynamicBass,
        Copy,
        LHPass,
        Network,
        MaxVol,
        CopyOut,
    };
    static constexpr int EditorCount = int(EditorKind::CopyOut) + 1;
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
    // One row of the editor table: how the editor is made and wired, bound before it opens,
    // sized and refreshed.
    struct EditorRow
    {
        EditorKind kind; // the row's own kind, checked against its place
        QWidget *(*make)(MainWindow &window, QWidget *in); // made inside in, its sub-window
        void (*bind)(QWidget *editor, const MessageCtl &msg);
        SubWindowSize size;
        void (*refresh)(QWidget *editor); // nullptr: not refreshed
    };
    // An editor and its sub-window, made when first opened.
    struct Editor
    {
        QWidget *widget = nullptr;
        QMdiSubWindow *sub = nullptr;
    };

    static const EditorRow &editorRow(EditorKind kind);
    // The editor, made (with its sub-window and connections) on first use.
    QWidget *editor(EditorKind kind);
    template <typename T> T *built(EditorKind kind) const
    {
        return static_cast<T *>(editors_[int(kind)].widget);
    }
    // Binds the editor as its row says, then opens its sub-window.
    void openEditor(EditorKind kind, const MessageCtl &msg = MessageCtl());
    bool isOpen(EditorKind kind) const;

    void loadSettings();
    void createMenus();
    void connectSpine();
    void wireConnectSequence();
    // The busy overlay over the document area: ms bounds it (0: until hidden or replaced).
    void showBusy(int ms, const QString &text);
    void hideBusy();
    // A failure box; while one is open, a second is not stacked on it.
    void showFailure(const QString &title, const QString &text);
    bool requireLink();
    // A frame the unit answered: a store awaited is done.
    void onSettled(const QString &address, const QByteArray &frame);
    // The unit at address hears nothing more of what was queued for it.
    void forgetStores(const QString &address);
    void loadUserModeFile();
    void saveUserModeFile();
    // Sizes the sub-window by size, centres it on the central widget (placed in the view),
    // shows it and gives it the focus.
    void openSubWindow(QMdiSubWindow *sub, const SubWindowSize &size);
    // Puts the sub-windows above sub under it, in their order: sub on top, as a raise puts it,
    // with only their places repainted.
    void keepOnTop(QMdiSubWindow *sub);
    // Moves the sub-window from where it would start into the area's view; one larger than
    // the view to its top and left edge, so that its title bar and close button show.
    void placeInView(QMdiSubWindow *sub, QPoint start);
    // The area's view became smaller: the open editors are placed in it again from where they
    // stand.
    void placeOpenEditors();
    // A maximised window takes its screen's free area (where it fits its least size).
    void fillFreeArea();
    // The window went to another screen (one switched off under it, a move): it keeps that
    // screen's free area while maximised, as that screen changes too.
    void followScreen(QScreen *screen);
    // A screen came, went or changed: the window takes its screen's free area now, once the
    // events in flight are handled, and again for a while after (screenSettle_).
    void screensChanged();
    // The window takes its screen's free area now and checks more times after, the first
    // once the events in flight are handled.
    void lookAtScreen(int checks);

    Spine spine_;
    ConnectSequence connect_{spine_};

    QMdiArea *mdiArea;
    AreaScrollFit *scrollFit_ = nullptr;
    HomeWindow *homeWindow;
    Editor editors_[EditorCount];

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
    InputBlocker *inputBlocker_;
    // A failure box is on screen: further failures show no second one.
    bool failureShown_ = false;
    // Stores into the unit handed to the link and not answered yet (address, frame): the
    // user hears "保存完成!" only once the unit has the mode.
    QList<QPair<QString, QByteArray>> storesAwaited_;
    // The background picture scaled to the window; the picture as decoded, until the first
    // paint takes it.
    QPixmap background_;
    std::future<QImage> firstPicture_;
    // The window's screen is followed once the window exists; its changes.
    bool followsScreen_ = false;
    QList<QMetaObject::Connection> screenWatch_;
    // Keeps the page's sub-window under the editors as the area raises it.
    QMetaObject::Connection pageRaise_;
    // Looks at the screen again after its last change, screenChecksLeft_ times more.
    QTimer *screenSettle_ = nullptr;
    int screenChecksLeft_ = 0;
    int screenSettleMs_ = ScreenSettleMs;
    int screenSettleChecks_ = ScreenSettleChecks;
};
