#pragma once

#include <QWidget>

namespace Ui {
class NetworkSet;
}

// The unit's own network settings (address, mask, gateway). "刷新" asks the unit for them,
// "重置" puts the three edits into the model and asks the main window to send them.
class NetworkSet : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkSet(QWidget *parent = nullptr);
    ~NetworkSet() override;

    void setValues(const QString &address, const QString &mask, const QString &gateway);

signals:
    void sigNetworkReset();
    void sigNetworkRefresh();

private slots:
    void on_toolButton_Refresh_clicked();
    void on_toolButton_Reset_clicked();

private:
    Ui::NetworkSet *ui;
};
