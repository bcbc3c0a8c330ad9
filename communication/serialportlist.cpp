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

bool isCandidate(const QSerialPortInfo &info)
{
    if (info.description().contains(QLatin1String("CH340")))
        return true;
    return info.hasVendorIdentifier() && info.hasProductIdentifier() &&
           info.vendorIdentifier() == kCh340Vendor && info.productIdentifier() == kCh340Product;
}

} // namespace

QStringList SerialPortList::candidatePorts()
{
    {
        TestPorts &t = testPorts();
        QMutexLocker lock(&t.mutex);
        if (t.active)
            return t.ports;
    }
    QStringList result;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (isCandidate(info))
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
