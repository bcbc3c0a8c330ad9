#pragma once

// The main window against a simulated unit in this process: what the end-to-end tests share.
#include "MAIN/mainwindow.h"
#include "communication/communicationexecute.h"
#include "controls/qprogressindicator.h"
#include "messageboxanswerer.h"
#include "payloadrecorder.h"
#include "share/alldata.h"
#include "share/devicestate.h"
#include "share/messagetype.h"
#include "shellfixture.h"
#include "sim/simunit.h"
#include "spinerig.h"
#include "testbytes.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace shellrig {

// The spine tests' unit (network only, no meters, a short DSP update) at address.
inline SimOptions unitOptions(const char *address = "127.0.0.2")
{
    SimOptions o = SpineRig::unitOptions();
    o.address = QHostAddress(QString::fromLatin1(address));
    return o;
}

// A unit state unlike the start-up defaults in every part the window shows.
inline DeviceState seededState()
{
    DeviceState s;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        s.AllChData[f].Vol = quint8(100 + f);
        s.MaxVol[f] = 250;
    }
    for (int &l : s.Link)
        l = AllData::NotLinked;
    s.MaxVol[20] = 150;
    s.CurrentMode = 4;
    s.ChargeState = 127;
    s.DeviceIp = QStringLiteral("127.9.8.7");
    s.NetMask = QStringLiteral("255.255.0.0");
    s.Gateway = QStringLiteral("127.9.0.1");
    return s;
}

// Editors have no parent until their sub-window joins the area.
template <typename T> T *findView()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *t = qobject_cast<T *>(w))
            return t;
    }
    return nullptr;
}

inline QProgressIndicator *busy(MainWindow &window)
{
    return window.findChild<QProgressIndicator *>(QStringLiteral("busyIndicator"));
}

// One window, one unit, in a directory whose settings name the unit. The meters go on
// MetersOnMs after the full state (the shipped half second is measured in bench_shell).
struct Shell
{
    static constexpr int MetersOnMs = 50;

    ShellDir dir;
    SimUnit unit;
    PayloadRecorder payloads;
    MainWindow window;
    MessageBoxAnswerer boxes{QMessageBox::Ok};

    explicit Shell(const SimOptions &options = unitOptions()) : unit(options)
    {
        payloads.attach(unit);
        window.spine().dispatcher().setMetersOnDelayMs(MetersOnMs);
        QString error;
        if (!unit.start(&error))
            qWarning("unit did not start: %s", qPrintable(error));
        window.resize(1366, 768);
        window.show();
        // The link's socket is bound and the window knows it, so that a connect asks at once.
        QSignalSpy socket(&window.spine(), &Spine::sigDeviceStatus);
        window.spine().ensureNetwork();
        if (!socket.wait(10000))
            qWarning("the link did not report its socket");
    }
    ~Shell()
    {
        // Unlinked again for the next test; nothing left queued for the unit that goes.
        const QString address = AllData::CurrentAddress;
        AllData::CurrentAddress.clear();
        if (!address.isEmpty())
            window.spine().dropQueued(address);
    }

    QAction *action(const char *name)
    {
        return window.findChild<QAction *>(QString::fromLatin1(name));
    }
    QProgressIndicator *busy() { return shellrig::busy(window); }
    // CH1's fader moved to value, as the strip reports it.
    void editFader(quint8 value = 99)
    {
        AllData::AllChData[0].Vol = value;
        MessageCtl m;
        m.type = MT_VOL;
        m.chType = CH_INPUT;
        window.onMessageHandle(m);
    }
    ConnectSequence &sequence() { return window.connectSequence(); }
    // "&连接" chosen; true once the unit got the meters-on command and the entry reads
    // "&断开" and is usable.
    bool connect(int timeoutMs = 30000)
    {
        payloads.clear();
        action("connectAction")->trigger();
        if (!payloads.waitFor(hex("F57F"), timeoutMs))
            return false;
        QAction *entry = action("connectAction");
        return QTest::qWaitFor([entry] { return entry->isEnabled() && entry->text() == "&断开"; },
                               timeoutMs) &&
               !AllData::CurrentAddress.isEmpty();
    }
    // The identity query FF F7 (it never coalesces, changes nothing, and links nothing while
    // no connect asks) to the unit's network address, linked or not; true once the unit took
    // it, so every frame queued before has landed. It is taken out of payloads again. Not
    // while a connect asks the unit (its answer would link it).
    bool drain(int timeoutMs = 10000)
    {
        const int from = payloads.count();
        window.sendCommandTo(unit.address().toString(), MT_QUERY, 0xF7);
        if (!payloads.waitFor(hex("FFF7"), timeoutMs, from))
            return false;
        payloads.removeLast(hex("FFF7"));
        return true;
    }
    // True when the link has nothing in flight and nothing queued (asked in its thread).
    static bool linkIdle()
    {
        using communication::CommunicationExecute;
        CommunicationExecute *link = CommunicationExecute::getInstance();
        bool sending = true;
        QMetaObject::invokeMethod(
            link, [link, &sending] { sending = link->isSending(); }, Qt::BlockingQueuedConnection);
        return !sending;
    }
    // drain(), then true when the unit took exactly `before` payloads.
    bool nothingSentSince(int before, int timeoutMs = 10000)
    {
        return drain(timeoutMs) && payloads.count() == before;
    }
    // Waits until the spine delivered payload from address (the dispatcher has handled it).
    bool waitDelivered(QSignalSpy &delivered, const QString &address, const QByteArray &payload,
                       int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &d : delivered)
                    if (d.at(0).toString() == address && d.at(1).toByteArray() == payload)
                        return true;
                return false;
            },
            timeoutMs);
    }
};

} // namespace shellrig

using namespace shellrig;
