/*
 * Locates an effect section's bytes inside an FxParamData and fills its parameters from constant
 * tables of defaults. Offsets and sizes are looked up in the command catalogue. For a type change,
 * the selector gives the section, the section gives the bytes, and the selector and type together
 * give the table row.
 */
#include "share/fxsections.h"

#include "share/commandcatalogue.h"
#include "share/messagetype.h"

#include <QCoreApplication>
#include <cstddef>

namespace {

// Sections 3..7 are the fields of their rows in the command catalogue: offset in
// FxParamData and size, or nullptr for another number.
const CommandField *place(int section)
{
    // Numbers outside 3..7 are turned away before the catalogue is asked.
    if (section < FX_WAHWAH || section > FX_MODEFX)
        return nullptr;
    const int args[4] = {section, -1, -1, -1};
    const CommandRow *row = commandRowToBuild(MT_FX, args);
    return row ? &row->fields[0] : nullptr;
}

// Reverb/delay types: ReverbDelay[1..7] is the reverb group, [8..11] the echo group.
const FxTypeRow kReverbTypes[ReverbTypeCount] = {
    {{64, 0, 60, 65, 64, 100, 64, 64, 0, 64, 0}, "EEEEEEEdddd"},   // 小厅堂
    {{64, 0, 39, 65, 64, 113, 83, 64, 0, 64, 0}, "EEEEEEEdddd"},   // 大厅堂
    {{64, 1, 68, 78, 64, 113, 83, 64, 0, 64, 0}, "EEEEEEEdddd"},   // 小房间
    {{64, 1, 68, 89, 64, 113, 83, 64, 0, 64, 0}, "EEEEEEEdddd"},   // 大房间
    {{81, 1, 68, 68, 64, 113, 83, 64, 0, 64, 0}, "EEEEEEEdddd"},   // 板式混响
    {{61, 1, 59, 68, 64, 113, 83, 64, 0, 64, 0}, "EEEEEEEdddd"},   // 弹簧混响
    {{61, 1, 59, 68, 64, 113, 83, 64, 88, 30, 65}, "dddddddEEEE"}, // 乒乓延时
    {{61, 1, 59, 68, 64, 113, 83, 25, 88, 15, 65}, "dddddddEEEE"}, // 节拍延时
    {{61, 1, 59, 68, 64, 113, 83, 25, 88, 23, 65}, "EEEEEEEEEEE"}, // 延时+混响
    {{61, 1, 59, 68, 64, 113, 83, 25, 88, 37, 74}, "EEEEEEEEEEE"}, // 双延时+混响
    {{61, 1, 59, 68, 64, 113, 83, 64, 88, 68, 65}, "dddddddEEEE"}, // 长延时
    {{61, 1, 59, 68, 64, 113, 83, 64, 88, 6, 82}, "dddddddEEEE"},  // 短延时
};

// Modulation types: level, delay time, feedback, low cut, damping, rate, depth, tremolo shape.
const FxTypeRow kModTypes[ModeFxTypeCount] = {
    {{70, 41, 18, 45, 44, 65, 64, 0}, "EEEEEEEd"},  // 合唱
    {{104, 20, 64, 0, 0, 14, 63, 0}, "EEEEEEEd"},   // 镶边效果
    {{127, 20, 69, 0, 0, 76, 127, 64}, "dddddEEE"}, // 声相效果
    {{127, 20, 64, 0, 0, 111, 64, 0}, "ddEddEEd"},  // 相移效果
    {{70, 127, 39, 11, 0, 39, 26, 0}, "EEEEEEEd"},  // 正弦合唱
    {{127, 20, 69, 0, 0, 60, 90, 64}, "dddddEEE"},  // 震音效果
    {{127, 20, 117, 0, 0, 28, 113, 0}, "ddEddEEd"}, // 步进移相器
    {{71, 20, 42, 1, 0, 17, 39, 0}, "dddddEEd"},    // 颤音效果
};

} // namespace

quint8 *fxSectionBytes(FxParamData &fx, int section)
{
    const CommandField *p = place(section);
    // The catalogue counts offsets from the start of ChData, but fx is already its FxParam member,
    // so that member's own offset is taken off.
    return p ? reinterpret_cast<quint8 *>(&fx) + p->offset - offsetof(ChData, FxParam) : nullptr;
}

const quint8 *fxSectionBytes(const FxParamData &fx, int section)
{
    // Casting const away is harmless here: the other overload only computes an address, and the
    // result is const again.
    return fxSectionBytes(const_cast<FxParamData &>(fx), section);
}

int fxSectionSize(int section)
{
    const CommandField *p = place(section);
    return p ? p->stored : 0;
}

int fxTypeSection(int selector)
{
    return selector == FxReverbSelector ? FX_REVERBDELAY
           : selector == FxModSelector  ? FX_MODEFX
                                        : 0;
}

int fxTypeParameterCount(int selector)
{
    const int section = fxTypeSection(selector);
    // Byte 0 is the switch, so 12 bytes hold 11 parameters. Testing the section first gives
    // another selector 0 instead of 0 - 1.
    return section ? fxSectionSize(section) - 1 : 0;
}

const FxTypeRow *fxTypeRow(int selector, int type)
{
    if (selector == FxReverbSelector && type >= 0 && type < ReverbTypeCount)
        return &kReverbTypes[type];
    if (selector == FxModSelector && type >= 0 && type < ModeFxTypeCount)
        return &kModTypes[type];
    return nullptr;
}

bool loadFxTypeDefaults(FxParamData &fx, int selector, int type)
{
    // A row is found only for selectors 3 and 4, so past this check the section is 6 or 7.
    const FxTypeRow *row = fxTypeRow(selector, type);
    if (!row)
        return false;
    quint8 *bytes = fxSectionBytes(fx, fxTypeSection(selector));
    const int n = fxTypeParameterCount(selector);
    // Default i goes to byte i + 1, which leaves the switch alone. Modulation types copy 8 values;
    // the three zeros that fill up their rows are not read.
    for (int i = 0; i < n; ++i)
        bytes[1 + i] = row->defaults[i];
    return true;
}

QString fxModeText(int mode)
{
    // Mode 21 is shown as user 1 and mode 43 as user 23; user numbers 21 and 22 do not occur,
    // because modes 41 and 42 take the preset name.
    if (mode > 20 && mode != 41 && mode != 42)
        return QCoreApplication::translate("EffParam", "用户 - %1").arg(mode - 20);
    return AllData::reverbPresetName(mode);
}
