/*
 * Models the mixer itself: it takes one command payload, changes the stored state and returns an
 * Answer holding a reply, a note for the log, reports with their delays and a change of the
 * meters, as the command requires. It sends nothing and keeps no timers; acting on the Answer is
 * left to the caller. handle() picks by the first byte: queries, link, meters, user modes, resets
 * and effect modes have code here, and other commands go to CommandApplier on the live state. The
 * stored user and effect modes are kept apart from that state, so a factory reset or power-on
 * leaves them alone.
 */
#include "sim/simdevice.h"

#include "share/commandapplier.h"
#include "share/devicecommand.h"

#include <cstring>

namespace {
// Reads a missing byte as 0, so a command can be looked at before its length is checked. Where 0
// is a valid value, the caller must test the size as well. The cast matters because char may be
// signed, and F3 would then compare as -13.
quint8 at(const QByteArray &p, int i)
{
    return i < p.size() ? quint8(p[i]) : 0;
}
QByteArray bytes(std::initializer_list<quint8> list)
{
    QByteArray b;
    for (quint8 v : list)
        b.append(char(v));
    return b;
}
constexpr quint8 InProgress = 0x7E;
constexpr quint8 Done = 0x7F;
constexpr quint8 DspUpdate = 0x00;  // F1 00 ..: the unit reloads its signal processor
constexpr quint8 DataUpdate = 0xF2; // F1 F2 ..: the unit rewrites its stored settings
} // namespace

DeviceState SimDevice::factoryState()
{
    // The unit's own factory setting: faders at 0 dB and unmuted, so that a PC that shows
    // it can be told apart from the PC's start-up defaults (faders down, muted).
    static const int eqFreq[15] = {50,  130, 210, 290,  370,  450,  530, 630,
                                   730, 830, 930, 1030, 1130, 1230, 1330};
    DeviceState s;
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        ChData &c = s.AllChData[n];
        c.Vol = 190;
        c.Mute = 0;
        c.reserved2 = 127;
        c.Balance = 100;
        c.Pan = 100;
        c.LowCutFreq = 20;
        c.HighCutFreq = 20000;
        for (int k = 0; k < 15; ++k) {
            c.EqGain[k] = 180;
            c.EqQ[k] = 3;
            c.EqFreq[k] = eqFreq[k];
        }
        s.MaxVol[n] = 250;
    }
    // Records 18 and 19 carry the two effects; effectBlock() and effectMode() count from the same
    // 18.
    for (int fx = 18; fx <= 19; ++fx)
        s.AllChData[fx].FxParam = factoryEffect(1);
    for (DcaData &d : s.DCA)
        d.Vol = 190;
    for (int &l : s.Link)
        l = AllData::NotLinked;
    s.CurrentMode = 1;
    s.ChargeState = 0;
    return s;
}

// Builds the result in a separate object, so callers may pass state_ and assign the result back to
// it.
DeviceState SimDevice::factoryStateKeeping(const DeviceState &kept)
{
    DeviceState s = factoryState();
    s.DeviceIp = kept.DeviceIp;
    s.NetMask = kept.NetMask;
    s.Gateway = kept.Gateway;
    s.ChargeState = kept.ChargeState;
    return s;
}

void SimDevice::powerOn()
{
    // The mixer comes up as from the factory; its stored modes and address settings stay.
    state_ = factoryStateKeeping(state_);
    // Restarts the meter pattern, so it runs the same way after each power-on.
    meterTick_ = 0;
}

FxParamData SimDevice::factoryEffect(int mode)
{
    // A fixed, mode-dependent pattern: every mode recalls something recognisably its own.
    FxParamData fx;
    auto *b = reinterpret_cast<quint8 *>(&fx);
    // Fills the whole struct as raw bytes with values 0..127; mode 1 begins 7, 20, 33. The named
    // fields are set afterwards because this loop would overwrite them.
    for (int i = 0; i < int(sizeof fx); ++i)
        b[i] = quint8((mode * 7 + i * 13) % 128);
    fx.Preset = quint8(mode);
    for (int m = 0; m < 5; ++m)
        fx.Mode[m] = quint8((mode + m) % 4);
    // The low four bits of the mode switch four of the effects on or off. Mode 5 is binary 0101,
    // so WahWah and PitchShift get 127, Distortion and ModeFx get 0; ReverbDelay is on in every
    // mode.
    fx.WahWah[0] = (mode & 1) ? 127 : 0;
    fx.Distortion[0] = (mode & 2) ? 127 : 0;
    fx.PitchShift[0] = (mode & 4) ? 127 : 0;
    fx.ReverbDelay[0] = 127;
    fx.ModeFx[0] = (mode & 8) ? 127 : 0;
    return fx;
}

// state_ is initialised before the body runs, so each user mode starts as an image of the factory
// state, saved under its own number counted from 1.
SimDevice::SimDevice() : state_(factoryState())
{
    for (int m = 0; m < UserModes; ++m)
        userModes_[m] = AllData::saveUserMode(state_, m + 1);
    for (int i = 0; i < FxUserCount; ++i)
        fxUserModes_[i] = factoryEffect(FxUserFirst + i);
}

// Modes count from 1 and the array from 0. A number outside the range gives an empty array instead
// of reading past the end.
QByteArray SimDevice::userMode(int mode) const
{
    return mode >= 1 && mode <= UserModes ? userModes_[mode - 1] : QByteArray();
}

FxParamData SimDevice::fxUserMode(int mode) const
{
    if (mode < FxUserFirst || mode >= FxUserFirst + FxUserCount)
        return FxParamData{};
    return fxUserModes_[mode - FxUserFirst];
}

QByteArray SimDevice::deviceStatus(quint8 a, quint8 b)
{
    return bytes({CMD_DEVICE_STATUS, a, b});
}

QByteArray SimDevice::identity() const
{
    return bytes({CMD_DEVICE_INFO, 0x00, 0x00});
}

QByteArray SimDevice::networkSettings() const
{
    return QByteArray(1, char(CMD_NETWORK)) +
           AllData::networkBody(state_.DeviceIp, state_.NetMask, state_.Gateway);
}

// fx is 0 or 1 and is not checked here, so callers must keep to that range. The effect is copied
// byte for byte from the live state, so a change has to be made before this call.
QByteArray SimDevice::effectBlock(int fx) const
{
    QByteArray b = bytes({CMD_STATE, CMD_FX, 0x04, quint8(fx)});
    b.append(reinterpret_cast<const char *>(&state_.AllChData[18 + fx].FxParam),
             int(sizeof(FxParamData)));
    return b;
}

// Not const: each call moves the pattern on one step and writes the levels into state_, from which
// the block is then built.
QByteArray SimDevice::meterBlock()
{
    // A triangle wave per channel, phase-shifted along the strips; muted or silent channels
    // stay at 0. The home view's meters show 0..11.
    ++meterTick_;
    auto level = [&](int flat, int side) {
        const ChData &c = state_.AllChData[flat];
        if (c.Mute || c.Vol == 0)
            return 0;
        // The phase repeats every 22 steps, rising to 11 and falling again. At tick 1, strip 4 and
        // side 1 it is 1 + 12 + 2 = 15, which gives level 22 - 15 = 7.
        const int t = (meterTick_ + flat * 3 + side * 2) % 22;
        return t <= 11 ? t : 22 - t;
    };
    for (int flat = 0; flat < AllData::ChannelCount; ++flat) {
        state_.MeterLevel[flat][0] = level(flat, 0);
        state_.MeterLevel[flat][1] = level(flat, 1);
    }
    return bytes({CMD_STATE, CMD_METER}) + AllData::meterBlock(state_);
}

// Reports the start with no delay and the end after updateDelayMs_. For kind 00 these are F1 00 7E
// and F1 00 7F. The state has already changed when this is called; only the announcement is spread
// over time.
SimDevice::Answer SimDevice::updating(quint8 kind, const QString &note) const
{
    Answer a;
    a.note = note;
    a.reports.append({0, deviceStatus(kind, InProgress)});
    a.reports.append({updateDelayMs_, deviceStatus(kind, Done)});
    return a;
}

SimDevice::Answer SimDevice::handle(const QByteArray &p)
{
    Answer a;
    if (p.isEmpty())
        return a;
    switch (at(p, 0)) {
    case CMD_QUERY:
        return query(p);
    case CMD_CONNECT:
        if (p.size() < 2) {
            a.note = QStringLiteral("ignored: short link command");
            return a;
        }
        a.note = at(p, 1) ? QStringLiteral("link on") : QStringLiteral("link off, meters off");
        // Switching the link off stops the meters too, while switching it on leaves the answer's
        // meter setting at its default.
        if (at(p, 1) == 0)
            a.meters = Meters::Off;
        return a;
    case CMD_METER:
        if (p.size() < 2) {
            a.note = QStringLiteral("ignored: short meter command");
            return a;
        }
        a.meters = at(p, 1) ? Meters::On : Meters::Off;
        a.note = at(p, 1) ? QStringLiteral("meters on") : QStringLiteral("meters off");
        return a;
    case CMD_USER_MODE:
        return userModeCommand(p);
    case CMD_RESET:
        return reset(p);
    case CMD_FX:
        // Only a second byte of 1 is an effect mode command. Other effect commands leave the
        // switch and are applied as parameters.
        if (at(p, 1) == 1)
            return effectMode(p);
        break;
    default:
        break;
    }
    switch (CommandApplier::apply(state_, p)) {
    case CommandApplier::Applied:
        // The size test is needed because at() would read a lone F2 as F2 00. Only a full state
        // reports an update; other applied commands just get a note.
        if (at(p, 0) == CMD_STATE && p.size() >= 2 && at(p, 1) == 0x00)
            return updating(DspUpdate, QStringLiteral("full state taken"));
        a.note = QStringLiteral("applied");
        break;
    case CommandApplier::Malformed:
        a.note = QStringLiteral("ignored: malformed");
        break;
    case CommandApplier::NotParameter:
        a.note = QStringLiteral("ignored: unknown command");
        break;
    }
    return a;
}

// Compares everything after the first byte as a whole, so a query with an extra byte is unknown
// and gets no reply. It leaves the state as it is.
SimDevice::Answer SimDevice::query(const QByteArray &p)
{
    Answer a;
    const QByteArray what = p.mid(1);
    if (what == bytes({CMD_DEVICE_INFO})) {
        a.reply = identity();
        a.note = QStringLiteral("identity");
    } else if (what == bytes({CMD_STATE, 0x00})) {
        a.reply = bytes({CMD_STATE, 0x00}) + AllData::fullState(state_);
        a.note = QStringLiteral("full state");
    } else if (what == bytes({CMD_STATE, CMD_NETWORK})) {
        a.reply = networkSettings();
        a.note = QStringLiteral("network settings");
    } else if (what == bytes({CMD_CHARGE})) {
        a.reply = bytes({CMD_CHARGE, quint8(state_.ChargeState)});
        a.note = QStringLiteral("charging state");
    } else {
        a.note = QStringLiteral("ignored: unknown query");
    }
    return a;
}

SimDevice::Answer SimDevice::userModeCommand(const QByteArray &p)
{
    // F3 op mode: op 1 recalls, op 0 stores.
    Answer a;
    const int mode = at(p, 2);
    // A command cut short reads as mode 0 and is refused here, before mode - 1 is used as an
    // index.
    if (p.size() < 3 || mode < 1 || mode > UserModes || at(p, 1) > 1) {
        a.note = QStringLiteral("ignored: bad user mode command");
        return a;
    }
    if (at(p, 1) == 0) {
        userModes_[mode - 1] = AllData::saveUserMode(state_, mode);
        a.note = QStringLiteral("user mode %1 stored").arg(mode);
        return a;
    }
    QByteArray image = userModes_[mode - 1];
    AllData::loadUserMode(state_, mode, image);
    // Set after the image is loaded, so the current mode ends up as the one recalled whatever the
    // image holds. Storing a mode does not change it.
    state_.CurrentMode = mode;
    return updating(DspUpdate, QStringLiteral("user mode %1 recalled").arg(mode));
}

SimDevice::Answer SimDevice::reset(const QByteArray &p)
{
    Answer a;
    // The full reset must be exactly two bytes long, while the single-record reset below needs at
    // least four, for kind and index.
    if (at(p, 1) == 0xFA && p.size() == 2) {
        // Factory setting back; the unit's address settings and its user modes stay.
        state_ = factoryStateKeeping(state_);
        return updating(DataUpdate, QStringLiteral("factory reset"));
    }
    if (at(p, 1) == 0xFB && p.size() >= 4) {
        const int kind = at(p, 2), index = at(p, 3);
        // A group's reset is the PC's to lay over a state too: one applier for both sides.
        if (kind == CH_DCA && CommandApplier::apply(state_, p) == CommandApplier::Applied) {
            a.note = QStringLiteral("DCA %1 cleared").arg(index + 1);
            return a;
        }
        const int record = CommandApplier::recordOf(kind, index);
        if (record >= 0) {
            // Takes just this record from a fresh factory state. For records 18 and 19 that also
            // brings the factory effect back.
            state_.AllChData[record] = factoryState().AllChData[record];
            a.note = QStringLiteral("channel reset");
            return a;
        }
    }
    a.note = QStringLiteral("ignored: bad reset command");
    return a;
}

SimDevice::Answer SimDevice::effectMode(const QByteArray &p)
{
    // BF 01 op kind index mode: op 1 recalls mode into the effect return, op 0 stores the
    // return's effect into user effect mode `mode`.
    Answer a;
    // Computed before the length check, which is harmless because missing bytes read as 0; the
    // size test below refuses the command before the record is used.
    const int record = CommandApplier::recordOf(at(p, 3), at(p, 4));
    const int mode = at(p, 5);
    if (p.size() < 6 || at(p, 3) != CH_FX || record < 0 || at(p, 2) > 1) {
        a.note = QStringLiteral("ignored: bad effect mode command");
        return a;
    }
    const bool user = mode >= FxUserFirst && mode < FxUserFirst + FxUserCount;
    // A reference into the live state: assigning to it on a recall changes what effectBlock()
    // sends afterwards.
    FxParamData &fx = state_.AllChData[record].FxParam;
    if (at(p, 2) == 0) {
        if (!user) {
            a.note = QStringLiteral("ignored: effect mode %1 is not a user mode").arg(mode);
            return a;
        }
        fxUserModes_[mode - FxUserFirst] = fx;
        // The copied effect still carries the number of the mode it came from, so the stored one
        // is stamped with its own.
        fxUserModes_[mode - FxUserFirst].Preset = quint8(mode);
        a.note = QStringLiteral("effect mode %1 stored").arg(mode);
        return a;
    }
    // These modes can be recalled but not stored to; storing is limited to the user range.
    const bool factory = (mode >= 1 && mode <= 20) || mode == 41 || mode == 42;
    if (!user && !factory) {
        a.note = QStringLiteral("ignored: no effect mode %1").arg(mode);
        return a;
    }
    fx = user ? fxUserModes_[mode - FxUserFirst] : factoryEffect(mode);
    fx.Preset = quint8(mode);
    a.note = QStringLiteral("effect mode %1 recalled").arg(mode);
    // Built after the recall, so the block carries the new effect. Record 19 becomes effect 1,
    // counted from 0.
    a.reports.append({0, effectBlock(record - 18)});
    return a;
}
