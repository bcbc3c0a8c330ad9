#include "communication/serialline.h"

bool SerialLine::open(QSerialPort &port, const QString &name, int baud)
{
    port.setPortName(name);
    port.setBaudRate(baud, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return !name.isEmpty() && port.open(QIODevice::ReadWrite);
}

bool SerialLine::isLineGone(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
           error == QSerialPort::WriteError;
}
