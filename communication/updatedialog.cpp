#include "communication/updatedialog.h"

#include "communication/serialline.h"
#include "communication/serialportlist.h"
#include "communication/updateprotocol.h"
#include "communication/updatethread.h"
#include "controls/titledbox.h"
#include "ui_updatedialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>

UpdateDialog::UpdateDialog(QWidget *parent) : QDialog(parent), ui(new Ui::UpdateDialog)
{
    // setupUi also ties the buttons to the on_ slots by name.
    ui->setupUi(this);
    setWindowTitle(tr("固件更新"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resetProgress();

    worker = new UpdateThread(this);
    connect(this, &UpdateDialog::ReadyWrite, worker, &UpdateThread::init);
    connect(worker, &UpdateThread::progress, ui->progressBar, &QProgressBar::setValue);
    connect(worker, &UpdateThread::progress, this, &UpdateDialog::UpData_wait);
    connect(worker, &UpdateThread::error, this, &UpdateDialog::error_window);
    connect(worker, &UpdateThread::portRefused, this,
            [this](const QString &port, const QString &reason, bool permission) {
                showMessage(SerialLine::describe({SerialLine::deviceOf(port), reason, permission}));
                setEnabled(true);
            });
    connect(this, &UpdateDialog::closeSerial, worker, &UpdateThread::closeSerial);
}

UpdateDialog::~UpdateDialog()
{
    // The worker ends with the dialog, in its own thread; a port it still holds after a
    // failed upload is released so the link can open it.
    worker->deleteLater();
    delete ui;
}

QString UpdateDialog::errorText(int code)
{
    switch (code) {
    case UpdateHeaderError:
        return tr("文件传输头文件出错");
    case UpdateFrameCountError:
        return tr("帧数出错");
    case UpdateChecksumError:
        return tr("校验和出错");
    case UpdateNoResponse:
        return tr("设备没有响应");
    case UpdateDeviceError:
        return tr("设备出现错");
    default:
        return QString();
    }
}

void UpdateDialog::setUploadTimings(int repeatIntervalMs, int readyPauseMs)
{
    worker->setTimings(repeatIntervalMs, readyPauseMs);
}

void UpdateDialog::on_file_select_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("打开数据"), QString(), tr("Lumen Files(*.bin)"));
    ui->label_address->setText(path);
}

void UpdateDialog::on_updata_clicked()
{
    if (ui->label_address->text().isEmpty()) {
        showMessage(tr("请先选择更新文件!"));
        return;
    }
    // A pipe, a device, an empty file or one too large to count in percent is refused
    // before the port is opened: the upload could never end, or never start.
    if (!UpdateThread::isSendableFile(ui->label_address->text())) {
        showMessage(errorText(UpdateHeaderError));
        return;
    }
    setEnabled(false);
    // The adapter listed last wins; with none, the port of an earlier start stays.
    const QStringList ports = SerialPortList::candidatePorts();
    if (!ports.isEmpty())
        portName = ports.last();
    baud = Baud;
    emit ReadyWrite(ui->label_address->text(), portName, baud);
}

void UpdateDialog::UpData_wait(int percent)
{
    if (percent != 100)
        return;
    emit closeSerial();
    setEnabled(true);
    showMessage(tr("更新已经完成"));
    ui->progressBar->setValue(0);
}

void UpdateDialog::error_window(int code)
{
    showMessage(errorText(code));
    setEnabled(true);
}

void UpdateDialog::closeEvent(QCloseEvent *event)
{
    // Disabled from the press of the update button until success or an error is reported.
    if (!isEnabled()) {
        showMessage(tr("请等待固件更新完成!"));
        event->ignore();
        return;
    }
    event->accept();
}

void UpdateDialog::resetProgress()
{
    ui->progressBar->setValue(0);
    ui->progressBar->setRange(0, 100);
}

void UpdateDialog::showMessage(const QString &text)
{
    TitledBox::information(this, tr("更新"), text, QMessageBox::Ok);
}
