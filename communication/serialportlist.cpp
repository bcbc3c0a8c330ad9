/*
 * Picks ports from the system's list by description or USB id, unless a test list is set, which is
 * returned unfiltered. The test list is one state shared by the whole process and is read and
 * written under its mutex, so threads may set and query it at the same time.
 */
#include "communication/serialportlist.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSerialPortInfo>

namespace {

constexpr quint16 kCh340Vendor = 0x1A86;
constexpr quint16 kCh340Product = 0x7523;

struct TestPorts
{
    QMutex mutex;
    bool active = false;
    QStringList ports;
};

TestPorts &testPorts()
{
    static TestPorts instance;
    return instance;
}

} // namespace

QStringList SerialPortList::candidatePorts()
{
    {
        TestPorts &t = testPorts();
        QMutexLocker lock(&t.mutex);
        // The flag decides, not the list: an empty test list means no ports at all, not a return
        // to the system's.
        if (t.active)
            return t.ports;
    }
    QStringList result;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (isCandidate(info.description(),
                        info.hasVendorIdentifier() && info.hasProductIdentifier(),
                        info.vendorIdentifier(), info.productIdentifier()))
            result.append(info.portName());
    }
    return result;
}

void SerialPortList::setTestPorts(const QStringList &ports)
{
    TestPorts &t = testPorts();
    QMutexLocker lock(&t.mutex);
    t.active = true;
    t.ports = ports;
}

void SerialPortList::clearTestPorts()
{
    TestPorts &t = testPorts();
    QMutexLocker lock(&t.mutex);
    t.active = false;
    t.ports.clear();
}

bool SerialPortList::isCandidate(const QString &description, bool hasUsbId, quint16 vendor,
                                 quint16 product)
{
    if (description.contains(QLatin1String("CH340")))
        return true;
    // Both numbers must match: 1A86 with another product is refused here.
    return hasUsbId && vendor == kCh340Vendor && product == kCh340Product;
}
