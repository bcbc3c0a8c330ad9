#pragma once

#include "SHOW/channeleditor.h"

#include <QVector>

class QButtonGroup;
class QLabel;
class QSignalMapper;
class QSlider;
struct EffParamForms;

// The effects editor of the two effect returns: five section tabs (wah, distortion, pitch
// shift, reverb/delay, modulation) on one page, the effect mode page on the other, and the
// mode button above them that names the return's effect mode and switches the pages.
class EffParam : public ChannelEditor
{
    Q_OBJECT

public:
    explicit EffParam(QWidget *parent = nullptr);
    ~EffParam() override;

    // Shows an effect return: tab -1 the mode page, 0..4 that section tab. Sends nothing.
    void setChannel(quint16 word, int tab);
    // Shows the bound return again on the page currentTab names; nothing before the first
    // setChannel.
    void refresh();

    // Every slider, value label, radio group and type box from the model, then the enabling
    // of both type selectors.
    void loadFromModel();
    void updateModeButton();
    // Selector 3 the reverb/delay section, 4 the modulation section: shows the section's
    // values and enables the sliders the type uses (an unlisted type keeps the enabling).
    void updateTypeControls(int selector, int type);
    // Writes the type's default set into the section in the model; shows and sends nothing.
    void loadTypeDefaults(int selector, int type);

    // The page a refresh returns to: -1 the mode page, 0..4 a section tab.
    int rememberedTab() const { return currentTab; }
    // User changes are taken only with a channel bound and while nothing is being filled.
    bool ready() const { return hasChannel() && !filling(); }

    // One slider of the form and the byte it edits.
    struct SliderBinding
    {
        QSlider *slider;
        QLabel *label;
        int section; // FxSection
        int byte;
        QString (*text)(int raw);
    };
    const QVector<SliderBinding> &sliderBindings() const { return bindings_; }

signals:
    void sigFxText(int mode, int flat);

public slots:
    // The mode page recalled a mode: names it on the mode button and passes it on.
    void SetText(int mode, int flat);
    void allWahWahSlot_vol(int id);
    void allDistortionSlot_vol(int id);
    void allPitchShiftSlot_vol(int id);
    void allReverbDelaySlot_vol(int id);
    void allModeFxSlot_vol(int id);
    void CheckBoxSlot_Type(int id);
    void CheckBoxSlot_Mode(int id);
    void setRadioType(int type);
    void setRadioMode(int curve);

private slots:
    void on_toolButton_mode_clicked();
    void on_comboBox_Reverb_currentIndexChanged(int index);
    void on_comboBox_Mode_currentIndexChanged(int index);
    void on_tabWidget_tabBarClicked(int index);

protected:
    void fill() override;
    void sendMsg(qint16 type, quint8 chType, quint8 index, qint32 value);
    void setSliderMap(QSlider *slider, QSignalMapper *mapper, int id);

private:
    FxParamData &fx() const { return record().FxParam; }
    const SliderBinding *binding(int section, int byte) const;
    void showValue(const SliderBinding &b);
    // A slider of the section was changed by the user: store, relabel, send the section.
    void sliderChanged(int section, int id);
    void typeChosen(int selector, int index);

    EffParamForms *ui;
    int currentTab = -1;
    QSignalMapper *wahMapper;
    QSignalMapper *distortionMapper;
    QSignalMapper *pitchMapper;
    QSignalMapper *reverbMapper;
    QSignalMapper *modMapper;
    QButtonGroup *wahTypeGroup;
    QButtonGroup *curveGroup;
    QVector<SliderBinding> bindings_;
};
