// UDP port 8080 held by another program when the window starts: the connect says so, and once
// the port is free the next connect binds it and links. A program of its own, so that the
// process's link has not bound the port before.
#include "MAIN/mainwindow.h"
#include "communication/serialportlist.h"
#include "shellrig.h"

#include <QUdpSocket>

class TestPortInUse : public QObject
{
    Q_OBJECT

private slots:
    void portTakenThenFreed();
};

void TestPortInUse::portTakenThenFreed()
{
    SerialPortList::setTestPorts({});
    ShellDir dir;
    auto holder = std::make_unique<QUdpSocket>();
    QVERIFY(holder->bind(QHostAddress::AnyIPv4, 8080, QUdpSocket::DontShareAddress));
    MainWindow w;
    QSignalSpy status(&w.spine(), &Spine::sigDeviceStatus);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(status.count() > 0 || status.wait(10000)); // the bind at start-up failed
    QCOMPARE(status.at(0).at(0).toString(), QString("SOCKET_INIT_ERROR"));
    MessageBoxAnswerer boxes;
    auto *entry = w.findChild<QAction *>("connectAction");

    for (int attempt = 0; attempt < 2; ++attempt) {
        boxes.clear();
        entry->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 10000);
        QCOMPARE(boxes.seen()[0].title, QString("网络联机"));
        QCOMPARE(boxes.seen()[0].text, QString("UDP端口8080已被占用，无法网络联机!"));
        QVERIFY(entry->isEnabled());
        QCOMPARE(entry->text(), QString("&连接"));
        QVERIFY(!busy(w)->isVisible());
        QVERIFY(AllData::CurrentAddress.isEmpty());
    }

    holder.reset();
    SimUnit unit(unitOptions());
    PayloadRecorder payloads;
    payloads.attach(unit);
    QVERIFY(unit.start());
    boxes.clear();
    entry->trigger();
    QVERIFY(payloads.waitFor(hex("F57F"), 10000));
    QTRY_VERIFY_WITH_TIMEOUT(entry->isEnabled() && entry->text() == "&断开", 10000);
    QCOMPARE(AllData::CurrentAddress, QString("127.0.0.2"));
    QVERIFY(boxes.seen().isEmpty());
    AllData::CurrentAddress.clear();
}

QTEST_MAIN(TestPortInUse)
#include "tst_portinuse.moc"
