/*
 * Runs a simulated unit and links the spine to it over UDP or a pseudo-terminal. Commands go out
 * through the change path and show up in payloads_, while answers come back through the records
 * SpineLink keeps. Waits compare those records with counts taken before sending, so clearing them
 * during a wait would break it.
 */
#include "spinerig.h"

#include "share/alldata.h"
#include "share/devicecommand.h"
#include "share/messagetype.h"
#include "sim/simframes.h"

#include <QSignalSpy>
#include <QTest>

const QString SpineRig::UnitAddress = QStringLiteral("127.0.0.2");

namespace {

// drain() finds its own query among the unit's payloads by these bytes, so they must match the
// command it sends.
const QByteArray kSentinel = QByteArray::fromHex("fff7");

} // namespace

SimOptions SpineRig::unitOptions()
{
    SimOptions o;
    o.address = QHostAddress(UnitAddress);
    o.port = 8080;
    o.serial = false;
    o.meterRateHz = 0;
    o.updateDelayMs = 50;
    return o;
}

SimOptions SpineRig::serialOptions()
{
    SimOptions o = unitOptions();
    o.udp = false;
    o.serial = true;
    return o;
}

// Without UDP the unit is addressed by its serial path; options with both UDP and serial use the
// network address.
SpineRig::SpineRig(const SimOptions &options) : unit_(options), serial_(!options.udp)
{
    AllData::applyStartupDefaults();
    AllData::CurrentAddress.clear();
    payloads_.attach(unit_);
    QString error;
    if (!unit_.start(&error))
        qWarning("simulated unit did not start: %s", qPrintable(error));
}

SpineRig::~SpineRig()
{
    // payloads_ is destroyed before unit_, so the hook is cleared and the unit stopped while the
    // recorder still exists.
    unit_.setPayloadHook({});
    unit_.stop();
}

QString SpineRig::address() const
{
    return serial_ ? unit_.serialPath() : UnitAddress;
}

bool SpineRig::link(int timeoutMs)
{
    if (serial_) {
        // The spy exists before the port is opened, so an early status is not missed.
        QSignalSpy status(this, &Spine::sigDeviceStatus);
        openSerial(address(), 115200);
        if (!QTest::qWaitFor(
                [&] {
                    for (const QList<QVariant> &s : status)
                        if (s.at(0).toString().contains(QLatin1String("SERIAL_INIT_DONE")))
                            return true;
                    return false;
                },
                timeoutMs))
            return false;
    }
    // Counted before the handshake, so a time-out in either wait below ends the link as failed.
    // Each wait gets the full timeoutMs, not a share of it.
    const int timeouts = writeTimeoutsTo(address());
    if (!SpineLink::link(address(), timeoutMs))
        return false;
    // The meters-on command may time out too, and never reach the unit.
    return dispatcher().dspUpdating() ||
           (QTest::qWaitFor(
                [&] { return unit_.metersOn() || writeTimeoutsTo(address()) != timeouts; },
                timeoutMs) &&
            writeTimeoutsTo(address()) == timeouts);
}

bool SpineRig::waitUnit(const std::function<bool(const DeviceState &)> &pred, int timeoutMs)
{
    return QTest::qWaitFor([&] { return pred(unit_.snapshot()); }, timeoutMs);
}

bool SpineRig::drain(int timeoutMs)
{
    const QString address = AllData::CurrentAddress;
    if (address.isEmpty())
        return false;
    const QByteArray sentinel = kSentinel;
    const int from = payloads_.count();
    const int timeouts = writeTimeouts();
    const int settledFrom = settledFrames().size();
    changePath().sendCommandTo(address, MT_QUERY, CMD_DEVICE_INFO);
    // Read straight after sending, while the newest queued frame is the sentinel's.
    const QByteArray frame = queued().isEmpty() ? QByteArray() : queued().last().data;
    // The sentinel's answer is settled after everything the link delivered before it: once it
    // is, the dispatcher has taken what the unit answered to the frames ahead of it. A
    // time-out drops what is queued for the unit, the sentinel too; a unit that says nothing
    // gets the sentinel all the same, and the link gives it up.
    const bool ended = QTest::qWaitFor(
        [&] {
            for (int i = settledFrom; i < settledFrames().size(); ++i)
                if (settledFrames().at(i).data == frame)
                    return true;
            return writeTimeouts() != timeouts;
        },
        timeoutMs);
    // A time-out also ends the wait, so the unit's own record decides whether the sentinel
    // arrived.
    if (!ended || payloads_.payloads().indexOf(sentinel, from) < 0)
        return false;
    // Keeps counts comparable for nothingSentSince(): with 5 payloads before, the sentinel makes 6
    // and its removal 5 again, while one extra command would leave 6.
    payloads_.removeLast(sentinel);
    return true;
}

bool SpineRig::nothingSentSince(int before, int timeoutMs)
{
    return drain(timeoutMs) && payloads_.count() == before;
}

bool SpineRig::sendFromUnit(const QByteArray &payload, const QString &from)
{
    const QHostAddress host(from.isEmpty() ? UnitAddress : from);
    if (speaker_.state() != QAbstractSocket::BoundState || speaker_.localAddress() != host) {
        speaker_.close();
        if (!speaker_.bind(host, 0))
            return false;
    }
    // Taken before sending, so an equal payload delivered earlier does not count.
    const int first = delivered().size();
    const QByteArray frame = SimFrames::request(0, payload);
    // A 2300-byte frame leaves as datagrams of 1000, 1000 and 300 bytes.
    for (int at = 0; at < frame.size(); at += 1000)
        speaker_.writeDatagram(frame.mid(at, 1000), QHostAddress(QStringLiteral("127.0.0.1")),
                               8080);
    return waitDelivered(host.toString(), payload, 1000, first);
}
