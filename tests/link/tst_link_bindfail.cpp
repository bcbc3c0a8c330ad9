#include "linkharness.h"

using namespace linkframes;

// With port 8080 taken exclusively by someone else, the link must not claim a bound socket.
class TestLinkBindFail : public QObject
{
    Q_OBJECT
private slots:
    void failedBindIsReported()
    {
        QUdpSocket squatter;
        QVERIFY(squatter.bind(QHostAddress::Any, 8080, QAbstractSocket::DontShareAddress));
        LinkHarness h;
        h.inLink([&] { h.link->onDeviceInit(); });
        QTRY_VERIFY(!h.statuses.isEmpty());
        QCOMPARE(h.statuses, QStringList{"SOCKET_INIT_ERROR"});

        // Once the port is free, a later attempt binds.
        squatter.close();
        h.inLink([&] { h.link->onDeviceInit(); });
        QTRY_COMPARE(h.statuses, (QStringList{"SOCKET_INIT_ERROR", "SOCKET_INIT_DONE"}));
    }
};

QTEST_GUILESS_MAIN(TestLinkBindFail)
#include "tst_link_bindfail.moc"
