/*
 * Checks which serial ports count as candidates for the link, first by a table of descriptions and
 * USB ids, then by swapping the system's port list for a test list and back.
 */
#include "communication/serialportlist.h"

#include <QtTest>

class TestLinkPorts : public QObject
{
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("hasId");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("named CH340") << "USB-SERIAL CH340" << false << 0 << 0 << true;
        // The name match is case-sensitive, and without an id nothing else can qualify the port.
        QTest::newRow("lower case name") << "usb ch340" << false << 0 << 0 << false;
        // How Linux describes the adapter: only its id tells.
        QTest::newRow("USB id 1A86:7523") << "USB Serial" << true << 0x1A86 << 0x7523 << true;
        QTest::newRow("other product of the vendor")
            << "USB Serial" << true << 0x1A86 << 0x5523 << false;
        // The same numbers as the accepted adapter, but hasId is false, so they must be ignored.
        QTest::newRow("id fields without an id")
            << "USB Serial" << false << 0x1A86 << 0x7523 << false;
        QTest::newRow("other adapter") << "FT232R USB UART" << true << 0x0403 << 0x6001 << false;
    }
    void rule()
    {
        QFETCH(QString, description);
        QFETCH(bool, hasId);
        QFETCH(int, vendor);
        QFETCH(int, product);
        QFETCH(bool, candidate);
        QCOMPARE(SerialPortList::isCandidate(description, hasId, quint16(vendor), quint16(product)),
                 candidate);
    }

    void testPortsReplaceTheSystemList()
    {
        // Listed 7 before 3, so a sorted result would fail the comparison below.
        SerialPortList::setTestPorts({"/dev/pts/7", "/dev/pts/3"});
        QCOMPARE(SerialPortList::candidatePorts(), (QStringList{"/dev/pts/7", "/dev/pts/3"}));
        // An empty test list still replaces the system's: the result is no ports, not a fallback
        // to the real ones.
        SerialPortList::setTestPorts({});
        QVERIFY(SerialPortList::candidatePorts().isEmpty());
        // Only this call ends the replacement, which is held statically and outlasts any one
        // object.
        SerialPortList::clearTestPorts();
        const QStringList system = SerialPortList::candidatePorts();
        QVERIFY(!system.contains("/dev/pts/7"));
    }
};

QTEST_GUILESS_MAIN(TestLinkPorts)
#include "tst_link_ports.moc"
