#include "communication/portclaim.h"
#include "linkharness.h"
#include "otheruser.h"

#include <QProcess>

#include <cstdio>
#include <cstring>

using namespace linkframes;

namespace {

const char *const kHoldClaimArg = "--hold-claim";

// Another editor's claim on port 8080, held until its standard input ends.
int holdClaim()
{
    PortClaim claim(8080);
    if (!claim.tryClaim())
        return 1;
    std::puts("held");
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

} // namespace

// Port 8080 held by someone else: the link must not claim a bound socket.
class TestLinkBindFail : public QObject
{
    Q_OBJECT
private slots:
    // Another editor (of another user, where the test can be one) binds the port shared as we
    // do, so our bind would succeed and take its replies: its claim keeps us out, and ends
    // with it. First: the link has not bound the port yet.
    void claimedByAnotherEditor()
    {
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        otheruser::start(other, QCoreApplication::applicationFilePath(),
                         {QString::fromLatin1(kHoldClaimArg)});
        QVERIFY(other.waitForStarted());
        QVERIFY(other.waitForReadyRead(30000));
        QCOMPARE(other.readLine(), QByteArray("held\n"));

        LinkHarness h;
        h.inLink([&] { h.link->onDeviceInit(); });
        QTRY_COMPARE(h.statuses, QStringList{"SOCKET_INIT_ERROR"});

        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QVERIFY(PortClaim(8080).tryClaim());
    }

    // With port 8080 taken exclusively by another program, the bind fails.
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

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kHoldClaimArg) == 0)
        return holdClaim();
    QCoreApplication app(argc, argv);
    TestLinkBindFail test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_link_bindfail.moc"
