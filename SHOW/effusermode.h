#pragma once

#include "SHOW/channeleditor.h"

class QPushButton;
struct EffUserModeForms;

// The effect mode page of the effects editor: recalls one of the unit's factory or user
// effect modes into an effect return, or stores the return's effect into a user mode. One
// page serves both returns; the effects editor binds it with setChannel every time it brings
// the page forward.
//
// Mode numbers: 1..20, 41 and 42 the factory modes (preset tab), 21..40 the user modes 1..20
// (user tab), anything else no mode.
class EffUserMode : public ChannelEditor
{
    Q_OBJECT

public:
    explicit EffUserMode(QWidget *parent = nullptr);
    ~EffUserMode() override;

    // Binds the page to an effect return: the tab, the save button, the button texts, and the
    // selection and highlight from the return's current mode.
    void setChannel(quint16 word);

    // The button of mode index + 1 for index 0..41, nullptr for any other index.
    QPushButton *modeButton(int index) const;

    // The mode a recall or store acts on, the highlighted mode (-1 none), the tab shown
    // (0 preset, 1 user).
    int selection() const { return selectedMode; }
    int highlight() const { return highlightedMode; }
    int shownTab() const { return currentTab; }

    // Kept for the form's user buttons; nothing calls them at present.
    // Makes Mode1..Mode20 checkable; the exclusive group they join ends with the call.
    void initUserButtons();
    // Hides (true) or shows (false) the row of the save and recall buttons.
    void hideLoadRow(bool hide);

    static bool isFactoryMode(int mode)
    {
        return (mode >= 1 && mode <= 20) || mode == 41 || mode == 42;
    }
    static bool isUserMode(int mode) { return mode >= 21 && mode <= 40; }

signals:
    // After a recall: the recalled mode number and the return's flat channel.
    void sigFxText(int preset, int flat);

public slots:
    // Selects and highlights mode index + 1, as a click on its button; other indexes are
    // ignored.
    void Mode(int index);

private slots:
    void onSaveModeClicked();
    void onLoadModeClicked();
    void onTabChanged(int index);

protected:
    void fill() override;

private:
    void highlightMode(int mode);
    void clearHighlight();
    void updataView();
    void setModeNames();
    void updateSaveButton(int tabIndex);
    void sendMsg(qint16 type, quint8 chType, quint8 index, qint32 value);
    // A refusal or a missing link: an information box, nothing else.
    static void inform(const QString &text, const QString &title = AllData::ModelName);

    EffUserModeForms *ui;
    int highlightedMode = -1;
    int selectedMode = -1;
    int currentTab = 0;
};
