#pragma once

#include <QDialog>
#include <QString>

class QCloseEvent;
class UpdateThread;

namespace Ui {
class UpdateDialog;
}

// Picks a firmware file, finds the unit's serial port and follows the upload in a bar.
// Disabled while an upload runs; refuses to close until it has ended.
class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget *parent = nullptr);
    ~UpdateDialog() override;

    static constexpr int Baud = 115200;
    // The message for an UpdateError code; empty for an unknown code.
    static QString errorText(int code);
    // The upload worker's repetition period and ready pause (UpdateThread::setTimings), for
    // tests.
    void setUploadTimings(int repeatIntervalMs, int readyPauseMs);

signals:
    void ReadyWrite(const QString &fileName, const QString &portName, int baud);
    void closeSerial();

private slots:
    void on_file_select_clicked();
    void on_updata_clicked();
    void UpData_wait(int percent);
    void error_window(int code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void resetProgress();
    void showMessage(const QString &text);

    QString portName;
    int baud = Baud;
    Ui::UpdateDialog *ui = nullptr;
    UpdateThread *worker = nullptr;
};
