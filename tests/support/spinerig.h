#pragma once

#include "payloadrecorder.h"
#include "spinelink.h"

#include "share/devicestate.h"
#include "sim/simunit.h"

#include <QUdpSocket>
#include <functional>

// The rig every spine and view test stands on: a simulated unit in this process at
// 127.0.0.2, UDP port 8080 (tests using it take the CTest lock "port8080"), and the
// application's spine (SpineLink) talking to it over real UDP; or, with serialOptions(), over the
// unit's pseudo-terminal as over a serial adapter (no network port taken, no lock needed).
//
//   SpineRig rig;                                   // unit running, nothing linked yet
//   QVERIFY(rig.link());                            // as the connect sequence does it
//   AllData::AllChData[0].Vol = 200;                // what a view does ...
//   rig.changePath().onMessageHandle(msg);          // ... and emits
//   QVERIFY(rig.waitUnit([](const DeviceState &s) { return s.AllChData[0].Vol == 200; }));
//
// The model (the AllData statics) belongs to the test: the rig starts from the start-up
// defaults and leaves whatever the test made of it.
class SpineRig : public SpineLink
{
public:
    static const QString UnitAddress; // "127.0.0.2"

    // The rig's unit: 127.0.0.2:8080, UDP only, no meter reports unless asked for (so that
    // nothing arrives that a test did not cause), short update pauses.
    static SimOptions unitOptions();
    // The same unit on a pseudo-terminal only.
    static SimOptions serialOptions();

    explicit SpineRig(const SimOptions &options = unitOptions());
    ~SpineRig() override;

    bool isRunning() const { return unit_.isRunning(); }
    SimUnit &unit() { return unit_; }
    // What the unit took from the PC, in order (the handshake included).
    PayloadRecorder &payloads() { return payloads_; }

    // link(address()), and also waits until the unit got the meters-on command (unless a
    // DSP update holds it back); false at once when a frame to the unit timed out meanwhile.
    // A serial unit's port is opened first, as a connect does.
    bool link(int timeoutMs = 30000);
    // The unit's address as the link names it: UnitAddress, or the unit's serial port.
    QString address() const;

    // Waits until the unit's state satisfies pred.
    bool waitUnit(const std::function<bool(const DeviceState &)> &pred, int timeoutMs = 10000);
    // Sends a sentinel (the identity query FF F7, which never coalesces and changes nothing)
    // to the linked unit and waits until the unit took it and its answer settled it. The link
    // keeps one frame in flight and sends in queue order, so by then every frame queued before
    // it has landed, and the dispatcher has taken every answer to them (and every report the
    // unit sent before it answered the sentinel). The sentinel is taken out of payloads()
    // again. False when it did not arrive, and at once when a write time-out dropped it
    // meanwhile; true when the unit took it and the link gave it up unanswered (a silent unit).
    bool drain(int timeoutMs = 10000);
    // drain(), then true when the unit took exactly `before` payloads: nothing was sent since
    // payloads().count() was `before`.
    bool nothingSentSince(int before, int timeoutMs = 10000);

    // The unit "says" payload: a frame of its own (sequence 0, so not acknowledged) sent over
    // UDP from the unit's address (or from) to the PC's link. Returns once the dispatcher has
    // handled it (false when it did not arrive within a second). Shapes the unit itself never
    // sends (short or odd blocks) are sent this way. The link listens only to hosts it has
    // sent to: link() first, or send the address something.
    bool sendFromUnit(const QByteArray &payload, const QString &from = QString());

private:
    SimUnit unit_;
    bool serial_;
    PayloadRecorder payloads_;
    QUdpSocket speaker_;
};
