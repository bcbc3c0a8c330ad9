/*
 * Asks for a target address in a modal dialog and writes it to the caller's string on
 * confirmation. A click on the accepting button first runs on_buttonBox_clicked, which stores a
 * valid address, and then accept, which closes the dialog or shows a box and keeps it open.
 */
#include "SHOW/networkdialog.h"
#include "ui_networkdialog.h"

#include "controls/qlineeditip.h"
#include "controls/titledbox.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QMessageBox>

bool refuseInvalidAddress(QWidget *parent, const QStringList &addresses)
{
    for (const QString &address : addresses) {
        // The first bad address ends the loop, so several bad ones still give a single box. An
        // empty list passes.
        if (!QLineEditIP::isAddress(address)) {
            TitledBox::information(parent, QObject::tr("网络设置"), QObject::tr("IP地址无效!"),
                                   QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

NetWorkDialog::NetWorkDialog(QWidget *parent, QString *target)
    : QDialog(parent), ui(new Ui::NetWorkDialog), target(target)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &NetWorkDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &NetWorkDialog::reject);
    ui->label_T_IP->setText(tr("目标IP地址："));
    ui->lineEdit_net->setText(*target);
}

NetWorkDialog::~NetWorkDialog()
{
    delete ui;
}

void NetWorkDialog::on_buttonBox_clicked(QAbstractButton *button)
{
    // clicked comes before accepted, so the target is written before the dialog closes.
    if (ui->buttonBox->buttonRole(button) != QDialogButtonBox::AcceptRole)
        return;
    const QString address = ui->lineEdit_net->text();
    // An invalid text leaves the target as it was; accept then reports it.
    if (QLineEditIP::isAddress(address))
        *target = address;
}

void NetWorkDialog::accept()
{
    if (!refuseInvalidAddress(this, {ui->lineEdit_net->text()}))
        return;
    QDialog::accept();
}

void NetWorkDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        return;
    QDialog::changeEvent(event);
}

void editTargetIp(QWidget *parent, QString *target)
{
    // The dialog keeps only the pointer, so the string must live until exec returns.
    NetWorkDialog dialog(parent, target);
    dialog.exec();
}
