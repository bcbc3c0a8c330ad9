#pragma once

#include <QDialog>
#include <QStringList>

class QAbstractButton;

namespace Ui {
class NetWorkDialog;
}

// The address of the network unit to connect to. Writes the caller's string only when the
// user confirms a complete address.
class NetWorkDialog : public QDialog
{
    Q_OBJECT

public:
    NetWorkDialog(QWidget *parent, QString *target);
    ~NetWorkDialog() override;

public slots:
    // Stays open, with a box, while the editor holds no complete address.
    void accept() override;

private slots:
    void on_buttonBox_clicked(QAbstractButton *button);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::NetWorkDialog *ui;
    QString *target;
};

// Runs the dialog modally on the caller's target string.
void editTargetIp(QWidget *parent, QString *target);

// True when every text is a complete dotted IPv4 address; otherwise shows the box
// "网络设置" / "IP地址无效!" over parent and returns false.
bool refuseInvalidAddress(QWidget *parent, const QStringList &addresses);
