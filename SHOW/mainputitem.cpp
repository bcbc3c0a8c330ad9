/*
 * Adds the balance and the left and right delay of the main output to what ChannelStrip does for a
 * strip. The constructor registers, by message type, how each value is shown from the record. User
 * edits go the other way, through editField, moveDelay and returnDelay of the base class.
 */
#include "SHOW/mainputitem.h"

#include "controls/cs_slider.h"
#include "share/messagetype.h"
#include "ui_mainputitem.h"

MainputItem::MainputItem(QWidget *parent) : ChannelStrip(parent), ui(new Ui::MainputItem)
{
    ui->setupUi(this);
    ui->toolButton_bass->hide();
    setupStrip(ReturnOrder::EmitThenClearFocus);
    ui->horizontalSlider_Balance->homeValue = 100; // a long press centres the balance
    // Side 0 is the left and 1 the right, here and in the calls of moveDelay and returnDelay. A
    // field, its slider and its number must stay paired.
    watchDelayEdit(ui->lineEdit_DelayL, 0);
    watchDelayEdit(ui->lineEdit_DelayR, 1);
    addSharedFields();
    addField(MT_BALANCE, &ChData::Balance, &MainputItem::setBalance);
    // The two delays by the message's sub-code: 0 the left, any other the right.
    addField(MT_DELAY, [this](const ChData &r, const MessageCtl *m) {
        // Without a message both tests hold and both sides are shown.
        if (!m || m->value == 0)
            setDelayL(r.Delay);
        if (!m || m->value != 0)
            setDelayR(r.DelayR);
    });
}

MainputItem::~MainputItem()
{
    delete ui;
}

void MainputItem::updateName()
{
    ui->label_name->setText(AllData::chTypeName(channelType()));
}

void MainputItem::holdAtLimit(int requested, int stored)
{
    // With 160 requested and 135 stored the volume display goes back to 135; when the two are
    // equal nothing is touched.
    if (stored < requested)
        setVolume(stored);
}

void MainputItem::setBalance(int b)
{
    ui->horizontalSlider_Balance->setModelValue(b);
    ui->label_Balance->setText(QStringLiteral("平衡：") + AllData::panText(b));
}

void MainputItem::setDelayL(int d)
{
    ui->lineEdit_DelayL->setText(QStringLiteral("左延时:") + AllData::delayText(d) +
                                 QStringLiteral("ms"));
    ui->horizontalSlider_Delay->setModelValue(d);
}

void MainputItem::setDelayR(int d)
{
    ui->lineEdit_DelayR->setText(QStringLiteral("右延时:") + AllData::delayText(d) +
                                 QStringLiteral("ms"));
    ui->horizontalSlider_Delay_2->setModelValue(d);
}

void MainputItem::on_horizontalSlider_Balance_sliderMoved(int v)
{
    editField(&ChData::Balance, v, MT_BALANCE);
}

void MainputItem::on_horizontalSlider_Delay_sliderMoved(int v)
{
    moveDelay(0, v);
}

void MainputItem::on_horizontalSlider_Delay_2_sliderMoved(int v)
{
    moveDelay(1, v);
}

void MainputItem::on_lineEdit_DelayL_returnPressed()
{
    returnDelay(ui->lineEdit_DelayL, ui->horizontalSlider_Delay, 0);
}

void MainputItem::on_lineEdit_DelayR_returnPressed()
{
    returnDelay(ui->lineEdit_DelayR, ui->horizontalSlider_Delay_2, 1);
}
