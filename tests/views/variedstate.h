#pragma once

// A unit state in which every strip's fields differ from their neighbours' and from the
// defaults: levels, switches, pans, sends, delays, effect modes, DCA members and two stereo
// pairs (CH3/CH4, CH7/CH8). Shared by the strip tests and the picture of the page.
#include "share/alldata.h"
#include "share/devicestate.h"

inline DeviceState variedState()
{
    DeviceState s;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        ChData &c = s.AllChData[f];
        c.Vol = quint8(40 + 7 * f);     // 40..222, all different
        c.Mute = f % 3 == 0 ? 127 : 0;  // CH1, CH4, CH7, ...
        c.Phase = f % 4 == 1 ? 127 : 0; // CH2, CH6, ...
        c.Phantom48V = f % 5 == 2 ? 127 : 0;
        c.Gain = quint8((f * 5) % 64);
        c.MF = quint8(f % 6);
        c.Pan = quint8(f * 12 % 201);
        c.Balance = 30;
        c.EqOn = f % 2 ? 127 : 0;
        c.CompOn = f % 3 == 1 ? 127 : 0;
        c.GateOn = f % 4 == 2 ? 127 : 0;
        c.BassOn = f % 2 ? 0 : 127;
        c.FxSend[0] = quint8(10 + f * 8);
        c.FxSend[1] = quint8(240 - f * 8);
        for (int a = 0; a < 6; ++a) {
            c.AuxSend[a] = quint8((f * 31 + a * 37) % 251);
            c.AuxSendPre[a] = (f + a) % 2 ? 127 : 0;
        }
        c.OtgSend = quint8(200 - f * 5);
        c.ToL = f % 2 ? 0 : 127;
        c.ToR = f % 3 ? 127 : 0;
        c.Delay = quint16(48 * (f - 19)); // aux 48.., main 336 (1 ms steps)
        c.DelayR = 96;
        if (f == 25 || f == 26)
            c.Delay = 4800; // the longest delay text: A6 and main left at 100 ms
        s.MaxVol[f] = 250;
    }
    for (int n = 18; n < 20; ++n) {
        FxParamData &fx = s.AllChData[n].FxParam;
        fx.Preset = n == 18 ? 6 : 23;
        fx.Mode[0] = n == 18 ? 1 : 3;
        fx.Mode[2] = n == 18 ? 3 : 4;
        fx.Mode[3] = n == 18 ? 9 : 4;
        fx.Mode[4] = n == 18 ? 2 : 7;
        fx.WahWah[0] = n == 18 ? 127 : 0;
        fx.Distortion[0] = 0;
        fx.PitchShift[0] = n == 18 ? 0 : 127;
        fx.ReverbDelay[0] = 127;
        fx.ModeFx[0] = n == 18 ? 127 : 0;
    }
    for (int g = 0; g < AllData::DcaCount; ++g) {
        s.DCA[g].Vol = quint8(150 + 20 * g);
        s.DCA[g].Mute = g == 1 ? 127 : 0;
    }
    s.DCA[0].Group[0] = s.DCA[0].Group[1] = s.DCA[0].Group[20] = 127;
    s.DCA[1].Group[4] = s.DCA[1].Group[16] = 127;
    s.DCA[2].Group[26] = s.DCA[2].Group[18] = 127;
    for (int &l : s.Link)
        l = AllData::NotLinked;
    s.Link[2] = 3;
    s.Link[3] = 2;
    s.Link[6] = 7;
    s.Link[7] = 6;
    // Meters mid-scale, each a little different.
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        s.MeterLevel[f][0] = 3 + f % 7;
        s.MeterLevel[f][1] = 2 + (f + 3) % 8;
    }
    return s;
}

// The same state with every field the strips show changed: another level, the other switch
// position, other sends, delays, modes, memberships and links.
inline DeviceState changedState(const DeviceState &from)
{
    DeviceState s = from;
    const auto flip = [](quint8 &b) { b = b != 0 ? 0 : 127; };
    for (ChData &c : s.AllChData) {
        c.Vol = quint8(c.Vol + 3);
        for (quint8 *b : {&c.Mute, &c.Phase, &c.Phantom48V, &c.EqOn, &c.CompOn, &c.GateOn,
                          &c.BassOn, &c.ToL, &c.ToR})
            flip(*b);
        c.Gain = quint8((c.Gain + 1) % 64);
        c.MF = quint8((c.MF + 1) % 6);
        c.Pan = quint8((c.Pan + 7) % 201);
        c.Balance = quint8(c.Balance + 5);
        for (quint8 &x : c.FxSend)
            x = quint8(x + 9);
        for (int a = 0; a < 6; ++a) {
            c.AuxSend[a] = quint8(c.AuxSend[a] + 9);
            flip(c.AuxSendPre[a]);
        }
        c.OtgSend = quint8(c.OtgSend + 9);
        c.Delay = quint16((c.Delay + 480) % 4801);
        c.DelayR = quint16((c.DelayR + 480) % 4801);
        FxParamData &fx = c.FxParam;
        fx.Preset = quint8(fx.Preset % 42 + 1);
        for (int m = 0; m < 5; ++m)
            fx.Mode[m] = quint8((fx.Mode[m] + 1) % 4);
        for (quint8 *b : {&fx.WahWah[0], &fx.Distortion[0], &fx.PitchShift[0], &fx.ReverbDelay[0],
                          &fx.ModeFx[0]})
            flip(*b);
    }
    for (DcaData &d : s.DCA) {
        d.Vol = quint8(d.Vol + 3);
        flip(d.Mute);
    }
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        // Move every member to the next group.
        quint8 first = s.DCA[0].Group[f];
        for (int g = 0; g + 1 < AllData::DcaCount; ++g)
            s.DCA[g].Group[f] = s.DCA[g + 1].Group[f];
        s.DCA[AllData::DcaCount - 1].Group[f] = first;
    }
    for (int n = 0; n < AllData::LinkCount; ++n)
        s.Link[n] = s.Link[n] == (n ^ 1) ? AllData::NotLinked : (n ^ 1);
    return s;
}
