/*
 * Puts known contents into the global AllData model and into DeviceState values, and copies and
 * compares the two. Records are filled as raw bytes first and their frequency fields are
 * overwritten afterwards. The model is static, so whatever one test leaves there is seen by the
 * next until restore() or clearModel() replaces it.
 */
#pragma once

// Model fillers and snapshots shared by the codec tests.
#include "share/alldata.h"
#include "share/devicestate.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <cstring>
#include <initializer_list>

namespace fixture {

// Distinct bytes: within a record every offset differs (7 is odd), records differ by 41.
inline quint8 pat(int record, int offset)
{
    // The sum wraps at 256: record 2, offset 30 gives 82 + 210 + 3 = 295, stored as 39. The
    // pattern repeats after 256 offsets.
    return quint8(record * 41 + offset * 7 + 3);
}
inline quint8 dcaPat(int group, int offset)
{
    // Groups start at record 60 to keep away from the low channel numbers; group 0, offset 0 gives
    // 2463, stored as 159.
    return pat(60 + group, offset);
}

// Frequencies that travel as two distinct bytes (all below 65536).
inline int lowCut(int n)
{
    // Each step of n changes both bytes, so swapped bytes or a wrong channel show up: n = 2 gives
    // 0x0513.
    return 0x0300 + n * 0x0101 + 0x11;
}
inline int highCut(int n)
{
    return 0x4000 + n * 0x0203 + 0x22;
}
inline int bandFreq(int n, int k)
{
    // Both the channel and the band move both bytes: n = 1, k = 2 gives 0x0627.
    return 0x0100 + n * 0x0305 + k * 0x0111;
}

inline quint8 *bytes(ChData &ch)
{
    return reinterpret_cast<quint8 *>(&ch);
}

inline void setFreq(ChData &ch, int offset, qint32 value)
{
    // Offsets such as 93 are not multiples of four, so the value is copied bytewise rather than
    // written through an int pointer.
    std::memcpy(bytes(ch) + offset, &value, sizeof value);
}

inline void setFrequencies(ChData &ch, int n)
{
    // These offsets must match the layout of ChData. The 15 bands lie four bytes apart, the last
    // at 257.
    setFreq(ch, 93, lowCut(n));
    setFreq(ch, 101, highCut(n));
    for (int k = 0; k < 15; ++k)
        setFreq(ch, 201 + 4 * k, bandFreq(n, k));
}

// Every record byte from pat(); DCA bytes from dcaPat(); the remaining statics distinct too.
inline void fillPattern()
{
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        for (int i = 0; i < int(sizeof(ChData)); ++i)
            bytes(AllData::AllChData[n])[i] = pat(n, i);
        // Must follow the byte loop, which leaves 32-bit values too large for the two bytes a
        // frequency travels in.
        setFrequencies(AllData::AllChData[n], n);
        AllData::MaxVol[n] = 150 + n;
    }
    for (int g = 0; g < AllData::DcaCount; ++g) {
        for (int i = 0; i < int(sizeof(DcaData)); ++i)
            reinterpret_cast<quint8 *>(&AllData::DCA[g])[i] = dcaPat(g, i);
    }
    for (int i = 0; i < AllData::LinkCount; ++i)
        AllData::Link[i] = 100 + i;
    AllData::CurrentMode = 7;
    AllData::ChargeState = 0x55;
    AllData::FxSaveSlot = 33;
    AllData::CopyTargets = {3, 5, 9};
    AllData::DeviceIp = QStringLiteral("127.20.30.40");
    AllData::NetMask = QStringLiteral("255.255.0.0");
    AllData::Gateway = QStringLiteral("127.20.0.1");
}

// Random bytes everywhere; 32-bit frequencies random in 0..65535 (what 16 bits can carry).
inline void fillRandom(DeviceState &s, QRandomGenerator &rng)
{
    // The order and number of draws decide what a seed produces, so adding or moving one changes
    // every later value.
    for (int n = 0; n < AllData::ChannelCount; ++n) {
        ChData &ch = s.AllChData[n];
        for (int i = 0; i < int(sizeof(ChData)); ++i)
            bytes(ch)[i] = quint8(rng.bounded(256));
        setFreq(ch, 93, rng.bounded(65536));
        setFreq(ch, 101, rng.bounded(65536));
        for (int k = 0; k < 15; ++k)
            setFreq(ch, 201 + 4 * k, rng.bounded(65536));
        s.MaxVol[n] = rng.bounded(256);
        // The upper bound is exclusive, giving -128 to 127, the range of a signed byte.
        s.MeterLevel[n][0] = rng.bounded(-128, 128);
        s.MeterLevel[n][1] = rng.bounded(-128, 128);
    }
    for (DcaData &g : s.DCA) {
        for (int i = 0; i < int(sizeof(DcaData)); ++i)
            reinterpret_cast<quint8 *>(&g)[i] = quint8(rng.bounded(256));
    }
    for (int &partner : s.Link)
        partner = rng.bounded(256);
    s.CurrentMode = rng.bounded(256);
    s.ChargeState = rng.bounded(256);
}

inline DeviceState snapshot()
{
    DeviceState s;
    // The raw copies rely on both sides having the same array types and sizes. FxSaveSlot and
    // CopyTargets are not carried, so restore() leaves them as they are.
    std::memcpy(&s.AllChData, &AllData::AllChData, sizeof s.AllChData);
    std::memcpy(&s.DCA, &AllData::DCA, sizeof s.DCA);
    std::memcpy(&s.Link, &AllData::Link, sizeof s.Link);
    std::memcpy(&s.MaxVol, &AllData::MaxVol, sizeof s.MaxVol);
    std::memcpy(&s.MeterLevel, &AllData::MeterLevel, sizeof s.MeterLevel);
    s.CurrentMode = AllData::CurrentMode;
    s.ChargeState = AllData::ChargeState;
    s.DeviceIp = AllData::DeviceIp;
    s.NetMask = AllData::NetMask;
    s.Gateway = AllData::Gateway;
    return s;
}

inline void restore(const DeviceState &s)
{
    std::memcpy(&AllData::AllChData, &s.AllChData, sizeof s.AllChData);
    std::memcpy(&AllData::DCA, &s.DCA, sizeof s.DCA);
    std::memcpy(&AllData::Link, &s.Link, sizeof s.Link);
    std::memcpy(&AllData::MaxVol, &s.MaxVol, sizeof s.MaxVol);
    std::memcpy(&AllData::MeterLevel, &s.MeterLevel, sizeof s.MeterLevel);
    AllData::CurrentMode = s.CurrentMode;
    AllData::ChargeState = s.ChargeState;
    AllData::DeviceIp = s.DeviceIp;
    AllData::NetMask = s.NetMask;
    AllData::Gateway = s.Gateway;
}

inline bool sameState(const DeviceState &a, const DeviceState &b)
{
    // Compares raw bytes, including any padding in the records; the strings need == because their
    // contents lie outside the object.
    return std::memcmp(&a.AllChData, &b.AllChData, sizeof a.AllChData) == 0 &&
           std::memcmp(&a.DCA, &b.DCA, sizeof a.DCA) == 0 &&
           std::memcmp(&a.Link, &b.Link, sizeof a.Link) == 0 &&
           std::memcmp(&a.MaxVol, &b.MaxVol, sizeof a.MaxVol) == 0 &&
           std::memcmp(&a.MeterLevel, &b.MeterLevel, sizeof a.MeterLevel) == 0 &&
           a.CurrentMode == b.CurrentMode && a.ChargeState == b.ChargeState &&
           a.DeviceIp == b.DeviceIp && a.NetMask == b.NetMask && a.Gateway == b.Gateway;
}

// A unit state with distinct values everywhere that survives every block unchanged: no stereo
// links, a charge state the unit reports as a signed byte, silent meters.
inline DeviceState seededUnitState(quint32 seed)
{
    DeviceState s;
    QRandomGenerator rng(seed);
    fillRandom(s, rng);
    for (int &partner : s.Link)
        partner = AllData::NotLinked;
    // Clearing the top bit keeps the value within 0 to 127, so it reads the same signed or
    // unsigned: 0xD5 becomes 0x55.
    s.ChargeState &= 0x7F;
    for (auto &level : s.MeterLevel)
        level[0] = level[1] = 0;
    return s;
}

inline void clearModel()
{
    // The model gets the defaults of a new DeviceState, whatever those are, not necessarily zeros.
    restore(DeviceState());
}

inline QByteArray hex(std::initializer_list<int> values)
{
    QByteArray out;
    // Only the low eight bits are kept, so -1 and 0x1FF both become 0xFF.
    for (int v : values)
        out.append(char(quint8(v)));
    return out;
}

inline QByteArray randomBytes(QRandomGenerator &rng, int size)
{
    // Skipping initialisation is fine here because the loop overwrites every byte.
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

} // namespace fixture
