#include "SHOW/inputitem.h"

#include "controls/cs_slider.h"
#include "controls/titledbox.h"
#include "share/channelkinds.h"
#include "share/messagetype.h"
#include "ui_inputitem.h"

#include <QMessageBox>

const float InputItem::GainDbTable[64] = {
    -3.00f, -2.00f, -1.00f, 0.00f,  1.00f,  2.00f,  3.00f,  3.80f,  4.80f,  5.20f,  6.20f,
    6.60f,  7.60f,  8.80f,  9.80f,  10.60f, 11.60f, 12.60f, 13.50f, 14.50f, 15.50f, 16.00f,
    17.00f, 18.00f, 18.50f, 19.50f, 20.50f, 21.20f, 22.20f, 23.20f, 23.90f, 24.90f, 25.90f,
    26.90f, 27.90f, 28.90f, 29.80f, 30.80f, 31.80f, 32.50f, 32.90f, 33.50f, 34.00f, 34.50f,
    34.80f, 35.50f, 35.80f, 36.50f, 37.00f, 37.40f, 37.80f, 38.40f, 38.80f, 39.40f, 40.00f,
    40.40f, 40.80f, 41.30f, 41.70f, 42.30f, 42.90f, 43.30f, 43.70f, 44.30f,
};

InputItem::InputItem(QWidget *parent) : ChannelStrip(parent), ui(new Ui::InputItem)
{
    ui->setupUi(this);
    setupStrip(ReturnOrder::EmitThenClearFocus);

    watchPanel(ui->widget_send, &ChannelStrip::sigSendWind);

    addSharedFields();
    addField(MT_FEEDBACK, &ChData::MF, &InputItem::setFeedback);
    addField(MT_GAIN, &ChData::Gain, &InputItem::setGain);
    // Dynamic bass exists only on the first inputs.
    addField(
        -1,
        [this](const ChData &, const MessageCtl *) {
            const ChannelKind *kind = channelKind(channelType());
            ui->toolButton_bass->setVisible(kind && channelIndex() < kind->bassChannels);
        },
        Shown::OnBind);
    // Linking copies a record onto this channel, a copy onto it too.
    rebindOn(MT_LINK);
    rebindOn(MT_COPY);
}

InputItem::~InputItem()
{
    delete ui;
}

QString InputItem::gainText(int step)
{
    if (step < 0 || step >= 64)
        return QStringLiteral("增益:--dB");
    return (step <= 3 ? QStringLiteral("增益:") : QStringLiteral("增益:+")) +
           QString::number(double(GainDbTable[step]), 'f', 2) + QStringLiteral("dB");
}

void InputItem::setGain(int g)
{
    ui->horizontalSlider_GAIN->setModelValue(g);
    ui->label_GAIN->setText(gainText(g));
}

void InputItem::setFeedback(int m)
{
    ui->horizontalSlider_MF->setModelValue(m);
    ui->label_MF->setText(QStringLiteral("反馈:") + AllData::feedbackText(m));
}

void InputItem::on_horizontalSlider_MF_sliderMoved(int v)
{
    editField(&ChData::MF, v, MT_FEEDBACK);
}

void InputItem::on_toolButton_48V_clicked()
{
    const ChData *r = record();
    if (!r)
        return;
    // Asked both ways, each in its own words: switching phantom power off cuts a condenser
    // microphone just as switching it on can harm a source that must not get it. Yes then
    // does what the question asked, even when a state from the unit changed the switch while
    // the box was open.
    const int wanted = r->Phantom48V != 0 ? 0 : 127;
    const QString question = wanted == 0 ? tr("是否关闭48V开关？") : tr("是否打开48V开关？");
    if (TitledBox::question(ui->toolButton_48V, QString(), question,
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    editField(&ChData::Phantom48V, wanted, MT_PHANTOM);
}

void InputItem::on_horizontalSlider_GAIN_sliderMoved(int v)
{
    editField(&ChData::Gain, v, MT_GAIN);
}

void InputItem::on_toolButton_Copy_clicked()
{
    request(&ChannelStrip::sigCopyWind);
}
