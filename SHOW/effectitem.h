#pragma once

#include "SHOW/channelstrip.h"

class QButtonGroup;

namespace Ui {
class EffectItem;
}

// Strip of one effect return FX1/FX2: level, mute, phase, the send bars, the effect preset
// and the five effect sections (wah, distortion, pitch shift, reverb/delay, modulation) with
// their on switches; a click on a section or the preset asks for the effects editor.
class EffectItem : public ChannelStrip
{
    Q_OBJECT

public:
    explicit EffectItem(QWidget *parent = nullptr);
    ~EffectItem() override;

    // Name and preset text from the model.
    void updateNameAndPreset();
    void updateName() override { updateNameAndPreset(); }
    // The five section switches from the model.
    void updateFxSwitches();
    // Title and mode text of section 0..4.
    void updateFxSectionText(int section);

    // The text of the preset button for a preset number: the factory name, or "用户 - n"
    // for the user modes.
    static QString presetText(int preset);
    static constexpr int SectionCount = 5;

public slots:
    void setText(int preset);

private slots:
    void on_toolButton_mode_clicked();
    void allButtonSW(int section);

private:
    // The section switches and the five section texts.
    void showFx();
    // The unit's effect data: name, preset, switches and texts.
    void showEffectData();
    // The reverb and modulation type texts, after a type was chosen.
    void showTypeTexts();

    Ui::EffectItem *ui;
    QButtonGroup *fxSwitchGroup;
};
