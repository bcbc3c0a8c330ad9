#pragma once

#include "share/alldata.h"

#include <QString>

// The multi-effect of an effect return: its sections, the two type selectors with the
// parameters each type uses and the default set each type brings. The editor and the
// simulated unit both load type defaults from here, so they always agree.

// Section numbers: the value of an effect block message and the sub-command of its frame.
enum FxSection : quint8
{
    FX_WAHWAH = 3,
    FX_DISTORTION = 4,
    FX_PITCHSHIFT = 5,
    FX_REVERBDELAY = 6,
    FX_MODEFX = 7,
};

enum WahFilterType : quint8 // WahWah[4]
{
    WAH_LPF = 0,
    WAH_BPF = 1,
};

enum DistortionCurve : quint8 // Distortion[6]
{
    CURVE_RAW = 0,
    CURVE_HYPERBOLIC = 1,
    CURVE_TUBE1 = 2,
    CURVE_TUBE2 = 3,
    CURVE_TUBE3 = 4,
    CURVE_PARABOLIC1 = 5,
    CURVE_PARABOLIC2 = 6,
};

// Type selectors: the Mode[] byte that holds the type, 3 for the reverb/delay section
// (ReverbType, 12 types) and 4 for the modulation section (ModeFxType, 8 types).
constexpr int FxReverbSelector = 3;
constexpr int FxModSelector = 4;
constexpr int ReverbTypeCount = 12;
constexpr int ModeFxTypeCount = 8;

// Bytes of a section, byte 0 (the on/off switch) first; nullptr for another number.
quint8 *fxSectionBytes(FxParamData &fx, int section);
const quint8 *fxSectionBytes(const FxParamData &fx, int section);
// 5, 9, 6, 12 or 9; 0 for another number.
int fxSectionSize(int section);

// What one type of a selector does to its section's parameters 1..count.
struct FxTypeRow
{
    quint8 defaults[11];
    const char *enabled; // one letter per parameter: 'E' enabled, 'd' disabled
};

// The section a selector's types shape (FX_REVERBDELAY or FX_MODEFX), 0 for another selector.
int fxTypeSection(int selector);
// Parameters 1..n of that section that a type sets: 11 or 8, 0 for another selector.
int fxTypeParameterCount(int selector);
// The row of a listed type; nullptr for another selector or a type the tables do not list.
const FxTypeRow *fxTypeRow(int selector, int type);
// Writes the type's default set into parameters 1..n of its section; byte 0 and every other
// byte stay. False, and nothing written, for an unlisted selector or type.
bool loadFxTypeDefaults(FxParamData &fx, int selector, int type);

// Name of an effect mode number as the mode buttons show it: user modes (above 20 but for
// 41 and 42) "用户 - n" with n = number - 20, else the factory mode's name (empty for none).
QString fxModeText(int mode);
