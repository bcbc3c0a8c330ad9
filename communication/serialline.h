#pragma once

#include <QSerialPort>
#include <QString>

// The unit's serial line as the link and the firmware update both open it: 8 data bits, no
// parity, one stop bit, no flow control.
class SerialLine
{
public:
    // Opens a port not yet open, on the device name, for reading and writing at baud. The settings
    // are given before the open, so the port applies them inside it: a line that goes during the
    // set-up fails the open, and no error of an open port is raised under the caller.
    static bool open(QSerialPort &port, const QString &name, int baud);
    // True for the errors an open port gives once its device is gone (the adapter pulled).
    static bool isLineGone(QSerialPort::SerialPortError error);
};
