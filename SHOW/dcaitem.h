#pragma once

#include "SHOW/channelstrip.h"

class QButtonGroup;

namespace Ui {
class DcaItem;
}

// Strip of one DCA group: level, mute, the clear button and one member button per channel.
// Its record is the group's DcaData in AllData::DCA, not a channel record. A channel that
// belongs to another group shows a disabled, greyed button here.
class DcaItem : public ChannelStrip
{
    Q_OBJECT

public:
    explicit DcaItem(QWidget *parent = nullptr);
    ~DcaItem() override;

    void setDcaData(quint8 type, quint8 index, DcaData record);
    // Member button of flat channel 0..26, nullptr for any other number.
    QToolButton *memberButton(int flat) const;
    void refreshMembers();
    // Gives a linked input's partner this group's membership of the input; when the group
    // holds the input, the partner also leaves the other groups. Nothing is sent.
    void propagateLinkMember(int channel);

protected:
    int volume() const override;
    void storeVolume(int v) override;
    void toggleMute() override;

private slots:
    void allButtonDCA(int flat);
    void on_toolButton_delete_clicked();

private:
    // The group record, or nullptr while unbound.
    DcaData *group() const;

    Ui::DcaItem *ui;
    QButtonGroup *memberGroup;
    QToolButton *members[AllData::ChannelCount] = {};
};
