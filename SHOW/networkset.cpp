/*
 * Shows a unit's address, mask and gateway and hands edited values on through AllData. Reset
 * checks the three texts, warns if needed, stores them and then emits its signal; refresh only
 * emits a signal.
 */
#include "SHOW/networkset.h"
#include "ui_networkset.h"

#include "SHOW/networkdialog.h"
#include "controls/titledbox.h"
#include "share/alldata.h"

#include <QMessageBox>

NetworkSet::NetworkSet(QWidget *parent) : QWidget(parent), ui(new Ui::NetworkSet)
{
    ui->setupUi(this);
}

NetworkSet::~NetworkSet()
{
    delete ui;
}

void NetworkSet::setValues(const QString &address, const QString &mask, const QString &gateway)
{
    setWindowTitle(tr("设置网络"));
    ui->lineEdit_IP->setText(address);
    ui->lineEdit_Mask->setText(mask);
    ui->lineEdit_gateway->setText(gateway);
}

void NetworkSet::on_toolButton_Refresh_clicked()
{
    emit sigNetworkRefresh();
}

void NetworkSet::on_toolButton_Reset_clicked()
{
    const QString address = ui->lineEdit_IP->text();
    const QString mask = ui->lineEdit_Mask->text();
    const QString gateway = ui->lineEdit_gateway->text();
    // A field left with an empty octet would go out with a 0 in its place ("192.168..1" as
    // 192.168.0.1) and could make the unit unreachable.
    if (!refuseInvalidAddress(this, {address, mask, gateway}))
        return;
    // The warning appears only when these two addresses are equal. An answer other than Ok leaves
    // the stored settings as they were.
    if (AllData::NetAddress == AllData::CurrentAddress) {
        const auto answer = TitledBox::information(
            this, tr("设置网络"), tr("当前网口连接，设置网络后会导致连接断开！"), QMessageBox::Ok);
        if (answer != QMessageBox::Ok)
            return;
    }
    // The signal has no arguments, so the three values must be in AllData before it is emitted.
    AllData::DeviceIp = address;
    AllData::NetMask = mask;
    AllData::Gateway = gateway;
    emit sigNetworkReset();
}
