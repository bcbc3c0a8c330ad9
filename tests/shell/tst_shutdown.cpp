// The linked editor ends cleanly however it is ended: closed through its window, or by the end
// of its session (SIGTERM at a logout, SIGHUP when its terminal goes), also while a box is up.
// The link-off reaches the unit, the link closes, its threads are joined, the process exits 0,
// and a new editor links to the same unit at once. The program runs as a child process of its
// own (this binary with --child), so that its statics and threads really end.
#include "MAIN/mainwindow.h"
#include "MAIN/sessionend.h"
#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "communication/linkshutdown.h"
#include "communication/serialportlist.h"
#include "payloadrecorder.h"
#include "share/alldata.h"
#include "shellfixture.h"
#include "sim/simunit.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char *const kChildArg = "--child";

// How the child ends once linked: "close" through its window, "wait" for a signal, "box" for
// a signal while the about box is up. argv: --child HOW [serial port].
int runChild(int argc, char **argv)
{
    const QByteArray how = argc > 2 ? QByteArray(argv[2]) : QByteArray("close");
    const QString port = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QApplication app(argc, argv);
    registerMetaTypes();
    SerialPortList::setTestPorts(port.isEmpty() ? QStringList{} : QStringList{port});
    int result = 0;
    {
        ShellDir dir;
        MainWindow window;
        SessionEnd sessionEnd(window);
        window.show();
        auto *entry = window.findChild<QAction *>("connectAction");
        QTimer::singleShot(0, entry, &QAction::trigger);
        QTimer poll;
        bool linked = false;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            if (!linked && entry->isEnabled() && entry->text() == "&断开") {
                linked = true;
                if (how == "close") {
                    poll.stop();
                    window.close();
                } else if (how == "box") {
                    QTimer::singleShot(
                        0, &window, [&] { window.findChild<QAction *>("aboutAction")->trigger(); });
                }
            }
            // Ready for the signal once linked, and with the box up where one is asked for.
            if (linked && how != "close" && (how != "box" || QApplication::activeModalWidget())) {
                poll.stop();
                std::puts("ready");
                std::fflush(stdout);
            }
        });
        poll.start(10);
        QTimer::singleShot(120000, &app, [&] { app.exit(4); }); // never linked, never ended
        result = app.exec();
    }
    shutdownLink(1000);
    const QThread *link = communication::CommunicationExecute::createdInstance()->thread();
    const QThread *queue = VrSendDatahandle::createdInstance()->thread();
    if (!link->isFinished() || !queue->isFinished())
        return 3;
    return result;
}

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void endsLinked_data();
    void endsLinked();

private:
    // Starts the child; true once it is linked and ready for how it is to end.
    bool startChild(QProcess &child, const char *how, const QString &port);
};

bool TestShutdown::startChild(QProcess &child, const char *how, const QString &port)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QString::fromLatin1(kChildArg), QString::fromLatin1(how)};
    if (!port.isEmpty())
        args << port;
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForStarted())
        return false;
    if (std::strcmp(how, "close") == 0)
        return true;
    return child.waitForReadyRead(120000) && child.readLine() == "ready\n";
}

void TestShutdown::endsLinked_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("serial");
    QTest::newRow("window closed") << QByteArray("close") << 0 << false;
    QTest::newRow("SIGTERM over UDP") << QByteArray("wait") << int(SIGTERM) << false;
    QTest::newRow("SIGHUP over UDP") << QByteArray("wait") << int(SIGHUP) << false;
    QTest::newRow("SIGTERM over a serial line") << QByteArray("wait") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP over a serial line") << QByteArray("wait") << int(SIGHUP) << true;
    QTest::newRow("SIGTERM with a box up") << QByteArray("box") << int(SIGTERM) << false;
}

void TestShutdown::endsLinked()
{
    QFETCH(QByteArray, how);
    QFETCH(int, signal);
    QFETCH(bool, serial);
    SimOptions o;
    o.address = QHostAddress(QStringLiteral("127.0.0.2"));
    o.serial = serial;
    o.meterRateHz = 20;
    SimUnit unit(o);
    PayloadRecorder payloads;
    payloads.attach(unit);
    QVERIFY(unit.start());
    const QString port = serial ? unit.serialPath() : QString();

    QProcess child;
    QVERIFY(startChild(child, how.constData(), port));
    QVERIFY(payloads.waitFor(QByteArray::fromHex("F57F"), 120000));
    if (signal != 0) {
        // Never kill(0): that would be this test's whole process group.
        QVERIFY(child.state() == QProcess::Running && child.processId() > 0);
        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
    }
    QVERIFY(payloads.waitFor(QByteArray::fromHex("F000"), 60000));
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The link-off was the last the unit took: closed after the link, and nothing after.
    QCOMPARE(payloads.payloads().last(), QByteArray::fromHex("F000"));

    // The next editor links to the unit on its first connect: port and unit were let go.
    const int before = payloads.count();
    QProcess next;
    QVERIFY(startChild(next, "close", port));
    QVERIFY(payloads.waitFor(QByteArray::fromHex("F57F"), 120000, before));
    QVERIFY(next.waitForFinished(120000));
    QCOMPARE(next.exitCode(), 0);
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildArg) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shutdown.moc"
