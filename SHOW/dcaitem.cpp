#include "SHOW/dcaitem.h"

#include "controls/cs_slider.h"
#include "share/messagetype.h"
#include "ui_dcaitem.h"

#include <QButtonGroup>

using StripLook::Look;

DcaItem::DcaItem(QWidget *parent)
    : ChannelStrip(parent), ui(new Ui::DcaItem), memberGroup(new QButtonGroup(this))
{
    ui->setupUi(this);
    // Every change of the fader's value counts, also one made by a refresh: a refresh that
    // moves the fader sends the group's level to the unit again.
    setupStrip(ReturnOrder::ClearFocusThenEmit, FaderReports::EveryChange);
    QToolButton *const buttons[AllData::ChannelCount] = {
        ui->toolButton_CH1,  ui->toolButton_CH2,  ui->toolButton_CH3,  ui->toolButton_CH4,
        ui->toolButton_CH5,  ui->toolButton_CH6,  ui->toolButton_CH7,  ui->toolButton_CH8,
        ui->toolButton_CH9,  ui->toolButton_CH10, ui->toolButton_CH11, ui->toolButton_CH12,
        ui->toolButton_CH13, ui->toolButton_CH14, ui->toolButton_CH15, ui->toolButton_CH16,
        ui->toolButton_DIG1, ui->toolButton_DIG2, ui->toolButton_FX1,  ui->toolButton_FX2,
        ui->toolButton_AUX1, ui->toolButton_AUX2, ui->toolButton_AUX3, ui->toolButton_AUX4,
        ui->toolButton_AUX5, ui->toolButton_AUX6, ui->toolButton_MAIN};
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        members[f] = buttons[f];
        memberGroup->addButton(buttons[f], f);
    }
    connect(memberGroup, &QButtonGroup::idClicked, this, &DcaItem::allButtonDCA);
    // The group's own fields, read from its record in AllData::DCA.
    addField(
        MT_VOL,
        [this](const ChData &, const MessageCtl *) {
            if (const DcaData *g = group())
                setVolume(g->Vol);
        },
        Shown::OnMessage);
    addField(
        MT_MUTE,
        [this](const ChData &, const MessageCtl *) {
            if (const DcaData *g = group())
                setMute(g->Mute);
        },
        Shown::OnMessage);
    addField(
        MT_DCA_ASSIGN, [this](const ChData &, const MessageCtl *) { refreshMembers(); },
        Shown::OnMessage);
}

DcaItem::~DcaItem()
{
    delete ui;
}

DcaData *DcaItem::group() const
{
    if (!bound() || channelIndex() >= AllData::DcaCount)
        return nullptr;
    return &AllData::DCA[channelIndex()];
}

QToolButton *DcaItem::memberButton(int flat) const
{
    return flat >= 0 && flat < AllData::ChannelCount ? members[flat] : nullptr;
}

void DcaItem::setDcaData(quint8 type, quint8 index, DcaData record)
{
    bind(type, index);
    updateName();
    setVolume(record.Vol);
    setMute(record.Mute);
    refreshMembers();
}

int DcaItem::volume() const
{
    const DcaData *g = group();
    return g ? g->Vol : 0;
}

void DcaItem::storeVolume(int v)
{
    if (DcaData *g = group())
        g->Vol = quint8(v);
}

void DcaItem::toggleMute()
{
    if (DcaData *g = group()) {
        g->Mute = g->Mute != 0 ? 0 : 127;
        emitOwn(MT_MUTE);
    }
}

void DcaItem::refreshMembers()
{
    const DcaData *g = group();
    if (!g)
        return;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        // A channel in another group is greyed out here, unless this group has it as well:
        // it must stay removable from every group that holds it.
        bool elsewhere = false;
        for (int h = 0; h < AllData::DcaCount && !elsewhere; ++h)
            elsewhere = h != channelIndex() && AllData::DCA[h].Group[f] != 0;
        const bool member = g->Group[f] != 0;
        StripLook::setLook(members[f], member      ? Look::RouteOn
                                       : elsewhere ? Look::Off
                                                   : Look::RouteOff);
        members[f]->setEnabled(member || !elsewhere);
    }
}

void DcaItem::allButtonDCA(int f)
{
    DcaData *g = group();
    if (!g || f < 0 || f >= AllData::ChannelCount)
        return;
    g->Group[f] = g->Group[f] != 0 ? 0 : 127;
    const int p = AllData::linkedPartner(f);
    if (p >= 0) {
        // A linked pair belongs to one group together: the partner follows, and leaves the
        // other groups, and the unit is told of each group that changed.
        bool left[AllData::DcaCount] = {};
        g->Group[p] = g->Group[f];
        for (int h = 0; h < AllData::DcaCount; ++h) {
            if (h != channelIndex() && AllData::DCA[h].Group[p] != 0) {
                AllData::DCA[h].Group[p] = 0;
                left[h] = true;
            }
        }
        const quint16 partner = flatChannelWord(p);
        emitDestChange(MT_DCA_ASSIGN, word(), partner);
        for (int h = 0; h < AllData::DcaCount; ++h)
            if (left[h])
                emitDestChange(MT_DCA_ASSIGN, channelWord(CH_DCA, quint8(h)), partner);
    }
    emitDestChange(MT_DCA_ASSIGN, word(), flatChannelWord(f));
}

void DcaItem::on_toolButton_delete_clicked()
{
    DcaData *g = group();
    if (!g)
        return;
    for (quint8 &member : g->Group)
        member = 0;
    emitOwn(MT_CHANNEL_RESET);
}

void DcaItem::propagateLinkMember(int c)
{
    DcaData *g = group();
    const int p = AllData::linkedPartner(c);
    if (!g || p < 0)
        return;
    g->Group[p] = g->Group[c];
    // Only the group that holds the input takes the partner out of the others; otherwise
    // the last of the four groups to run would decide for all.
    if (g->Group[c] == 0)
        return;
    for (int h = 0; h < AllData::DcaCount; ++h)
        if (h != channelIndex())
            AllData::DCA[h].Group[p] = 0;
}
