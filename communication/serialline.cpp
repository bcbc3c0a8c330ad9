/*
 * Sets up and opens a serial port, and turns a failed open into text for the user. After open
 * returns false, refusal reads the error the port still keeps, and describe builds the message
 * from that result alone, without the port.
 */
#include "communication/serialline.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

bool SerialLine::open(QSerialPort &port, const QString &name, int baud)
{
    port.setPortName(name);
    port.setBaudRate(baud, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // An empty name fails here without the port being tried.
    return !name.isEmpty() && port.open(QIODevice::ReadWrite);
}

bool SerialLine::isLineGone(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}

QString SerialLine::deviceOf(const QString &name)
{
#ifdef Q_OS_UNIX
    if (!name.isEmpty() && !name.startsWith(QLatin1Char('/')))
        return QStringLiteral("/dev/") + name;
#endif
    return name;
}

SerialLine::Refusal SerialLine::refusal(const QSerialPort &port, const QString &name)
{
    Refusal r;
    r.device = deviceOf(name);
    r.reason = port.errorString();
    // Qt says "permission" for a device another program holds too (EBUSY, its lock file): only
    // the device's own mode tells a want of rights.
    r.permission = port.error() == QSerialPort::PermissionError;
#ifdef Q_OS_UNIX
    // access gives 0 when the user may both read and write, so a device of mode 0666 held by
    // another program ends with permission false.
    if (r.permission)
        r.permission = ::access(QFile::encodeName(r.device).constData(), R_OK | W_OK) != 0;
#endif
    return r;
}

QString SerialLine::describe(const Refusal &refusal)
{
    // Both places are filled in one call, so a %2 inside the device name would not be replaced.
    QString text = QCoreApplication::translate("SerialLine", "串口 %1 无法打开：%2")
                       .arg(refusal.device, refusal.reason);
    if (refusal.permission) {
        text += QLatin1Char('\n');
        text += QCoreApplication::translate("SerialLine",
                                            "当前用户没有读写该串口的权限（在 Linux 上需把用户"
                                            "加入 dialout 组，再重新登录）。");
    }
    return text;
}
