/*
 * Turns two device states into a list of readable differences, driven by a table that gives name,
 * offset, element size and count for the fields of a channel record. The records are read as raw
 * bytes through that table, while groups, links, volume limits and the current mode are compared
 * member by member. The same comparison then serves to find what a full-state block leaves out: a
 * copy is spoiled, the block is parsed into it, and the remaining differences are the answer.
 */
#pragma once

// Two unit states compared field by field, each difference named as a person reads it
// ("CH3.CompRatio: 63 / 122").
#include "share/alldata.h"
#include "share/channel.h"
#include "share/devicestate.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstring>

namespace statefields {

// Describes one member of ChData by its place in bytes. Element e starts at offset + e * size,
// counted from the start of the record.
struct Field
{
    const char *name;
    int offset;
    int size;  // bytes of one element
    int count; // elements
};

// n must be the member's real element count, since the element size is the member's size divided
// by it. With 1 for a six-element array, all six would be read as a single number.
#define TQ_FIELD(m, n)                                                                             \
    {                                                                                              \
#m, int(offsetof(ChData, m)), int(sizeof(ChData::m) / (n)), (n)                            \
    }

// Built once, on the first call. The order here is the order of the report within a channel, and
// reserved bytes are listed so that changes in them show up too.
inline const QList<Field> &recordFields()
{
    static const QList<Field> fields = {
        TQ_FIELD(Vol, 1),
        TQ_FIELD(Mute, 1),
        TQ_FIELD(reserved2, 1),
        TQ_FIELD(Gain, 1),
        TQ_FIELD(MF, 1),
        TQ_FIELD(Phantom48V, 1),
        TQ_FIELD(Phase, 1),
        TQ_FIELD(reserved7, 1),
        TQ_FIELD(Balance, 1),
        TQ_FIELD(Delay, 1),
        TQ_FIELD(DelayR, 1),
        TQ_FIELD(GateThreshold, 1),
        TQ_FIELD(GateAttack, 1),
        TQ_FIELD(GateHold, 1),
        TQ_FIELD(GateRelease, 1),
        TQ_FIELD(GateOn, 1),
        TQ_FIELD(CompThreshold, 1),
        TQ_FIELD(CompRatio, 1),
        TQ_FIELD(CompAttack, 1),
        TQ_FIELD(CompRelease, 1),
        TQ_FIELD(CompOn, 1),
        TQ_FIELD(CompParam6, 1),
        TQ_FIELD(CompParam7, 1),
        TQ_FIELD(reserved25, 1),
        TQ_FIELD(BassOn, 1),
        TQ_FIELD(BassParam, 2),
        TQ_FIELD(FxSend, 2),
        TQ_FIELD(reserved31, 2),
        TQ_FIELD(AuxSend, 6),
        TQ_FIELD(reserved39, 6),
        TQ_FIELD(AuxSendPre, 6),
        TQ_FIELD(reserved51, 6),
        TQ_FIELD(ToL, 1),
        TQ_FIELD(ToR, 1),
        TQ_FIELD(Pan, 1),
        TQ_FIELD(OtgSend, 1),
        TQ_FIELD(reserved61, 32),
        TQ_FIELD(LowCutFreq, 1),
        TQ_FIELD(LowCutType, 1),
        TQ_FIELD(reserved98, 3),
        TQ_FIELD(HighCutFreq, 1),
        TQ_FIELD(HighCutType, 1),
        TQ_FIELD(EqOn, 1),
        TQ_FIELD(EqGain, 15),
        TQ_FIELD(reserved137, 32),
        TQ_FIELD(EqQ, 15),
        TQ_FIELD(reserved184, 17),
        TQ_FIELD(EqFreq, 15),
        TQ_FIELD(reserved261, 64),
        TQ_FIELD(EqType, 15),
        TQ_FIELD(reserved340, 21),
        {"Fx.Preset", int(offsetof(ChData, FxParam.Preset)), 1, 1},
        {"Fx.Mode", int(offsetof(ChData, FxParam.Mode)), 1, 5},
        {"Fx.WahWah", int(offsetof(ChData, FxParam.WahWah)), 1, 5},
        {"Fx.Distortion", int(offsetof(ChData, FxParam.Distortion)), 1, 9},
        {"Fx.PitchShift", int(offsetof(ChData, FxParam.PitchShift)), 1, 6},
        {"Fx.ReverbDelay", int(offsetof(ChData, FxParam.ReverbDelay)), 1, 12},
        {"Fx.ModeFx", int(offsetof(ChData, FxParam.ModeFx)), 1, 9},
    };
    return fields;
}

#undef TQ_FIELD

// The ranges are tested from low to high, so each branch can subtract its own start: 2 gives CH3,
// 19 gives FX2, 20 gives A1 and 25 gives A6. Everything from 26 up is MAIN.
inline QString channelName(int record)
{
    static const char *const names[] = {"DIG1", "DIG2", "FX1", "FX2"};
    if (record < 16)
        return QStringLiteral("CH%1").arg(record + 1);
    if (record < 20)
        return QString::fromLatin1(names[record - 16]);
    if (record < 26)
        return QStringLiteral("A%1").arg(record - 19);
    return QStringLiteral("MAIN");
}

// Copies with memcpy, so the offset needs no alignment. size must not exceed the 8 bytes of v.
// Bytes not copied stay zero, so on a little-endian machine a single byte FF reads as 255, not -1.
inline qint64 valueAt(const void *base, int offset, int size)
{
    qint64 v = 0;
    std::memcpy(&v, static_cast<const char *>(base) + offset, size_t(size));
    return v;
}

// Every field (array element) where the two states differ: "name: a / b".
inline QStringList differences(const DeviceState &a, const DeviceState &b)
{
    QStringList out;
    // Adds a line only when the values differ, so equal states give an empty list.
    auto note = [&](const QString &name, qint64 x, qint64 y) {
        if (x != y)
            out << QStringLiteral("%1: %2 / %3").arg(name).arg(x).arg(y);
    };
    for (int n = 0; n < AllData::ChannelCount; ++n)
        for (const Field &f : recordFields())
            for (int e = 0; e < f.count; ++e) {
                const int at = f.offset + e * f.size;
                // Only arrays get an index, counted from 0: record 21, element 4 of EqGain becomes
                // "A2.EqGain[4]", while a single value stays "A2.Vol".
                const QString name =
                    f.count > 1 ? QStringLiteral("%1.%2[%3]").arg(channelName(n), f.name).arg(e)
                                : QStringLiteral("%1.%2").arg(channelName(n), f.name);
                note(name, valueAt(&a.AllChData[n], at, f.size),
                     valueAt(&b.AllChData[n], at, f.size));
            }
    for (int g = 0; g < AllData::DcaCount; ++g) {
        note(QStringLiteral("DCA%1.Mute").arg(g + 1), a.DCA[g].Mute, b.DCA[g].Mute);
        note(QStringLiteral("DCA%1.Vol").arg(g + 1), a.DCA[g].Vol, b.DCA[g].Vol);
        for (int m = 0; m < 27; ++m)
            note(QStringLiteral("DCA%1.Group[%2]").arg(g + 1).arg(m), a.DCA[g].Group[m],
                 b.DCA[g].Group[m]);
    }
    for (int i = 0; i < AllData::LinkCount; ++i)
        note(QStringLiteral("Link[%1]").arg(i), a.Link[i], b.Link[i]);
    for (int n = 0; n < AllData::ChannelCount; ++n)
        note(QStringLiteral("MaxVol[%1]").arg(n), a.MaxVol[n], b.MaxVol[n]);
    note(QStringLiteral("CurrentMode"), a.CurrentMode, b.CurrentMode);
    return out;
}

// The names of the channel fields a full-state read does not carry (so no read can show the
// PC what the unit holds there): every record byte of a copy of s is changed, then the
// state block of s is read into it; what stays changed was not in the block.
inline QSet<QString> notInFullState(const DeviceState &s)
{
    DeviceState probe = s;
    for (ChData &record : probe.AllChData) {
        auto *bytes = reinterpret_cast<unsigned char *>(&record);
        // Inverting changes every byte whatever it held; a fixed fill value could equal the
        // original and hide a field.
        for (size_t i = 0; i < sizeof record; ++i)
            bytes[i] = static_cast<unsigned char>(~bytes[i]);
    }
    // The block is made from s itself, so each field it carries returns to the value in s and
    // drops out of the comparison.
    AllData::parseFullState(probe, AllData::fullState(s));
    QSet<QString> names;
    for (const QString &d : differences(probe, s))
        names.insert(d.section(QLatin1Char(':'), 0, 0));
    return names;
}

} // namespace statefields
