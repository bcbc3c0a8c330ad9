#pragma once

#include "share/comdata.h"
#include "share/messagectl.h"

#include <QObject>
#include <QString>
#include <functional>

// The value types that cross threads in queued signals (the change path registers them too).
void registerMetaTypes();

// Where every edit of every view ends: applies a channel copy, turns the message into a
// command for the unit, mirrors it to the stereo-link partner and tells the views what
// changed. Also the one way any command leaves for the unit (sendCommand, sendCommandTo).
//
// Runs in the GUI thread and is meant to be called through direct connections: when the
// emitting view's signal returns, the frames are queued and the views have been told. The
// views are reached only through the signals below and the two seams, so the path runs
// without any window.
class ChangePath : public QObject
{
    Q_OBJECT
public:
    explicit ChangePath(QObject *parent = nullptr);

    // Asked after a stereo-link change: whether the copy editor's sub-window is open and
    // visible (only then does it get sigSyncLinkedSelection). Unset means closed.
    void setCopyEditorShown(std::function<bool()> shown);
    // Shows the "复制成功" box (title "通道复制") and returns when the user closed it; runs after
    // a copy was applied and before its command is built. Unset shows nothing.
    void setCopyDoneNotice(std::function<void()> notice);

    // The message as a command: the editors' own codes become the unit's commands.
    void sendHandle(const MessageCtl &msg);
    // A command to the linked unit; nothing is built (and no sequence number used) while no
    // unit is linked. Returns the frame handed to the queue (empty when none was).
    QByteArray sendCommand(int type, int a = -1, int b = -1, int c = -1, int d = -1);
    // A command to the given address, linked or not (the connect handshake, the link-off).
    void sendCommandTo(const QString &address, int type, int a = -1, int b = -1, int c = -1);

signals:
    // A finished frame for the send queue (connected queued to VrSendDatahandle::onDisposeData).
    void sigDisposeData(QString address, ComData &data);
    // For HomeWindow::onMessageHandle: the strip of the message's channel re-reads its field.
    void sigHomeMessage(const MessageCtl &msg);
    // For MainWindow::refreshOpenEditors, after a copy.
    void sigRefreshOpenEditors();
    // For CopyWindows::syncLinkedSelection (channel word), only while the copy editor is shown.
    void sigSyncLinkedSelection(quint16 word);

public slots:
    // Copy, command, mirror, the follow-ups of a link or a copy, then the home view, in this
    // order.
    void onMessageHandle(MessageCtl msg);
    void CopyHandle(MessageCtl msg);
    void LinkHandle(MessageCtl msg);

private:
    std::function<bool()> copyEditorShown_;
    std::function<void()> copyDoneNotice_;
};
