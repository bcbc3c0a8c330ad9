#pragma once

#include "communication/VrSendDatahandle.h"
#include "share/messagectl.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class ChangePath;
class QTimer;
struct DeviceState;

// The one way data of the unit enters the model: every checked payload the link delivers
// comes here, is stored, and the views are told through the signals below. It also drives the
// end of a connect (the identity answer, the state read, the meters switched on) and sends
// what that needs through the change path.
//
// Only the linked unit (AllData::CurrentAddress) is listened to, and the unit being connected
// (connectingUnit) for its identity answer: anything else on the network changes nothing.
// Runs in the GUI thread; the link's signal reaches onReadyRead queued.
class ReplyDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit ReplyDispatcher(ChangePath &path, QObject *parent = nullptr);

    static constexpr int MetersOnDelayMs = 500;
    // The wait from a full state to the meters switched on (MetersOnDelayMs unless set).
    void setMetersOnDelayMs(int ms);
    // How long the busy texts the unit's reports bring stay up at the most: as long as the unit
    // may be busy.
    static constexpr int DspUpdateWaitMs = 8000;
    static constexpr int DataUpdateWaitMs = 20000;
    static constexpr int StateDoneShowMs = 4000;
    // The waits of a DSP and a data update (DspUpdateWaitMs and DataUpdateWaitMs unless set).
    void setUpdateWaitsMs(int dspMs, int dataMs);

    // Who tells the unit being asked for its identity (the connect sequence): its F7 00 00
    // links it. It names the unit as the link names its sender; empty, or unset, for none.
    void setConnectingUnit(std::function<QString()> unit);
    QString connectingUnit() const;

    // The charge entry's text for the model's charge state.
    static QString chargeText();

    // The unit reported a DSP update: the meters are not switched on while set. The user-mode
    // recall sets it too.
    bool dspUpdating() const { return dspUpdating_; }
    void setDspUpdating(bool updating) { dspUpdating_ = updating; }
    // The linked unit was asked to send its meters (after its state was read), and no DSP
    // update holds them: a unit that then says nothing has stopped.
    bool metersRunning() const { return metersOn_ && !dspUpdating_; }
    // The linked unit at address is asked for its whole state again, as the connect asks it
    // (link on, charging, full state); the read ends as the connect's does, with its meters
    // switched on again. A unit that restarted holds its power-on state, not the page's.
    void readUnitAgain(const QString &address);

    // Asked after an effect block: whether the effect editor's sub-window is open and visible
    // (only then does it get sigRefreshEffectEditor). Unset means closed.
    void setEffectEditorShown(std::function<bool()> shown);

signals:
    // The busy overlay (no callback) and its end.
    void sigShowBusy(int ms, const QString &text);
    void sigHideBusy();
    // The connect entry: "&断开" once the state is read, enabled again 500 ms later.
    void sigConnectActionText(const QString &text);
    void sigConnectActionEnabled(bool enabled);
    // The charge entry: "充电开" or "充电关".
    void sigChargeText(const QString &text);
    // After a full state: HomeWindow::refreshAll, MainWindow::setCurrentMode and
    // MainWindow::refreshOpenEditors, in this order.
    void sigRefreshAll();
    void sigSetCurrentMode(int mode);
    void sigRefreshOpenEditors();
    // After a meter block: HomeWindow::updateMeters.
    void sigUpdateMeters();
    // After the unit's network settings: NetworkSet::setValues.
    void sigSetNetworkValues(const QString &ip, const QString &mask, const QString &gateway);
    // After an effect block: EffParam::refresh (only while the editor is shown), then always
    // the MT_FX message for the home view's effect strip.
    void sigRefreshEffectEditor();
    void sigHomeMessage(const MessageCtl &msg);

public slots:
    void onReadyRead(const QString &address, const QByteArray &payload);
    // A block the unit at address owed can no longer come (its resends given up, the link made
    // anew, a write timed out): its state is read again instead of waiting, which shows all of
    // the block a state read carries.
    void onBlockLost(const QString &address);

private:
    bool fromUnit(const QString &address) const;
    void deviceStatus(const QString &address, const QByteArray &body);
    void deviceInfo(const QString &address, const QByteArray &body);
    // The state blocks take the whole payload, and the frames the unit had not applied when it
    // made them.
    void state(const QByteArray &payload, const VrSendDatahandle::Overlay &overlay);
    void fullState(const QByteArray &payload, const VrSendDatahandle::Overlay &overlay);
    void effectBlock(const QByteArray &payload, const VrSendDatahandle::Overlay &overlay);
    // False, and state left alone, for a block that shows nothing that still holds.
    bool layUnapplied(DeviceState &state, const VrSendDatahandle::Overlay &overlay);
    void charge(const QByteArray &body);
    void networkInfo(const QByteArray &body);
    void queryFullState(const QString &address);
    // Link on, the charging state and the full state, to address.
    void askUnitState(const QString &address);

    ChangePath &path_;
    QTimer *settleTimer_;
    std::function<QString()> connectingUnit_;
    bool dspUpdating_ = false;
    int dspUpdateWaitMs_ = DspUpdateWaitMs;
    int dataUpdateWaitMs_ = DataUpdateWaitMs;
    // The meters-on command went to the unit linked now.
    bool metersOn_ = false;
    std::function<bool()> effectEditorShown_;
};
