#pragma once

#include "SHOW/channeleditor.h"

#include <QList>
#include <QVector>

class QButtonGroup;
class QToolButton;
class Ui_CopyWindows;

// What the two copy windows share: one button per channel of the source's kind, the source's
// button disabled, the targets toggled in the order picked, OK sends one copy. Each window
// keeps its own selection; OK hands exactly that list to the copy (AllData::CopyTargets) just
// before it announces it, so two open windows never mix their picks.
class CopyDialog : public ChannelEditor
{
    Q_OBJECT

public:
    // Binds the source and starts a new, empty selection. A word outside the window's kind
    // changes nothing.
    void setChannel(quint16 word);
    void setTitle();
    // After a stereo link was made: when exactly one of the two partners is picked, picks the
    // other too, unless it is the source.
    void syncLinkedSelection(quint16 word);

    // The window's own targets, flat channels in the order picked.
    const QList<int> &targets() const { return picks_; }

public slots:
    void allButtonPointSlot(int id);
    void on_pushButton_OK_clicked();
    void on_pushButton_cancel_clicked();

protected:
    CopyDialog(Editor editor, QWidget *parent);

    // After setupUi: the target buttons take the ids first, first + 1, ...; buttonText is the
    // translatable text with %1 for the channel number, or nullptr to keep the form's texts.
    void setUpTargets(Ui_CopyWindows *form, const QVector<QToolButton *> &buttons, int first,
                      const char *buttonText);
    // The channel picked and dropped together with id, or -1.
    virtual int partnerOf(int id) const = 0;

    void fill() override;

private:
    bool inRange(int id) const { return id >= firstId_ && id < firstId_ + buttonCount_; }
    void setPicked(int id, bool on);
    void setTexts();

    Ui_CopyWindows *form_ = nullptr;
    QButtonGroup *group_;
    QList<int> picks_;
    int source_ = -1;
    int firstId_ = 0;
    int buttonCount_ = 0;
    const char *buttonText_ = nullptr;
};
