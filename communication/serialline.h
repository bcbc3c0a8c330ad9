#pragma once

#include <QSerialPort>
#include <QString>

// The unit's serial line as the link and the firmware update both open it: 8 data bits, no
// parity, one stop bit, no flow control.
class SerialLine
{
public:
    // Why a port the search found did not open: the device, the system's words, and whether
    // the user lacks the right to it (rather than another program holding it).
    struct Refusal
    {
        QString device;
        QString reason;
        bool permission = false;
    };

    // Opens a port not yet open, on the device name, for reading and writing at baud. The settings
    // are given before the open, so the port applies them inside it: a line that goes during the
    // set-up fails the open, and no error of an open port is raised under the caller.
    static bool open(QSerialPort &port, const QString &name, int baud);
    // True for the errors an open port gives once its device is gone (the adapter pulled).
    static bool isLineGone(QSerialPort::SerialPortError error);
    // What kept the port named name from opening, read right after open failed on it.
    static Refusal refusal(const QSerialPort &port, const QString &name);
    // The refusal as the user is told it: which port, why, and where it is a permission, what
    // the user needs.
    static QString describe(const Refusal &refusal);
    // The device file of a port name ("ttyUSB0" is /dev/ttyUSB0, a path stays as it is).
    static QString deviceOf(const QString &name);
};
