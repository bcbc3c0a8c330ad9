#pragma once

#include "share/devicestate.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the unit does with each payload the PC sends, without any transport: its parameter
// state, its ten user modes and twenty user effect modes, and the answer and reports each
// command calls for. Not thread-safe; the owner serialises access.
class SimDevice
{
public:
    static constexpr int UserModes = 10;   // 1..10
    static constexpr int FxUserFirst = 21; // user effect modes 21..40
    static constexpr int FxUserCount = 20;

    enum class Meters
    {
        Unchanged,
        On,
        Off
    };

    // A request of the unit's own, sent afterMs after the answer it follows.
    struct Report
    {
        int afterMs = 0;
        QByteArray payload;
    };

    struct Answer
    {
        QByteArray reply; // payload of the reply; empty for a bare acknowledgement
        QList<Report> reports;
        Meters meters = Meters::Unchanged;
        QString note; // what the unit made of the command, for the log
    };

    SimDevice();

    Answer handle(const QByteArray &payload);
    // Pause between the unit's "update in progress" and "update done" reports.
    void setUpdateDelayMs(int ms) { updateDelayMs_ = ms; }
    // The unit's power came back: its power-on state, with what it keeps in its memory.
    void powerOn();

    DeviceState &state() { return state_; }
    const DeviceState &state() const { return state_; }
    // The stored image of user mode 1..10 (empty for another number).
    QByteArray userMode(int mode) const;
    // User effect mode 21..40 as stored (zeroes for another number).
    FxParamData fxUserMode(int mode) const;

    // Payloads of the unit's reports.
    QByteArray meterBlock(); // advances the moving pattern and stores it in the state's meters
    QByteArray effectBlock(int fx) const; // F2 BF 04 n + the 47 effect bytes of FX n+1
    static QByteArray deviceStatus(quint8 a, quint8 b);
    QByteArray identity() const;
    QByteArray networkSettings() const;

    static DeviceState factoryState();
    // The factory setting with what the unit keeps of kept: its address settings and its
    // charging switch (its user modes are not part of a state).
    static DeviceState factoryStateKeeping(const DeviceState &kept);
    static FxParamData factoryEffect(int mode);

private:
    Answer query(const QByteArray &p);
    Answer userModeCommand(const QByteArray &p);
    Answer reset(const QByteArray &p);
    Answer effectMode(const QByteArray &p);
    Answer updating(quint8 kind, const QString &note) const;

    DeviceState state_;
    QByteArray userModes_[UserModes];
    FxParamData fxUserModes_[FxUserCount];
    int updateDelayMs_ = 300;
    int meterTick_ = 0;
};
