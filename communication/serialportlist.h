#pragma once

#include <QString>
#include <QStringList>

// The one place that lists the serial ports a unit may sit behind.
class SerialPortList
{
public:
    // Ports whose description names the CH340 adapter, or whose USB id is 1A86:7523
    // (on Linux the description rarely says "CH340"), in the system's order.
    // While test ports are set, those are returned instead.
    static QStringList candidatePorts();
    // Pseudo-terminals are never listed by the system, so tests hand in their own.
    static void setTestPorts(const QStringList &ports);
    static void clearTestPorts();

    // The rule itself, for one port's description and USB id.
    static bool isCandidate(const QString &description, bool hasUsbId, quint16 vendor,
                            quint16 product);
};
