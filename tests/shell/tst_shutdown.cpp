// Closing the linked window ends the program cleanly: the link-off reaches the unit, the link
// closes, its threads are joined and the process exits 0. The program runs as a child process
// of its own (this binary with --child), so that its statics and threads really end.
#include "MAIN/mainwindow.h"
#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "communication/linkshutdown.h"
#include "communication/serialportlist.h"
#include "payloadrecorder.h"
#include "share/alldata.h"
#include "shellfixture.h"
#include "sim/simunit.h"

#include <QAction>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstring>

namespace {

const char *const kChildArg = "--child";

// The program's main, with the close done by the window as a user would, once linked.
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerMetaTypes();
    SerialPortList::setTestPorts({});
    int result = 0;
    {
        ShellDir dir;
        MainWindow window;
        window.show();
        auto *entry = window.findChild<QAction *>("connectAction");
        QTimer::singleShot(0, entry, &QAction::trigger);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            if (entry->isEnabled() && entry->text() == "&断开") {
                poll.stop();
                window.close();
            }
        });
        poll.start(10);
        QTimer::singleShot(20000, &app, [&] { app.exit(4); }); // never linked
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
    void closeLinkedWindow();
};

void TestShutdown::closeLinkedWindow()
{
    SimOptions o;
    o.address = QHostAddress(QStringLiteral("127.0.0.2"));
    o.serial = false;
    o.meterRateHz = 20;
    SimUnit unit(o);
    PayloadRecorder payloads;
    payloads.attach(unit);
    QVERIFY(unit.start());

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildArg)});
    QVERIFY(child.waitForStarted());
    QVERIFY(payloads.waitFor(QByteArray::fromHex("F57F"), 20000));
    QVERIFY(payloads.waitFor(QByteArray::fromHex("F000"), 20000));
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The link-off was the last the unit took: closed after the link, and nothing after.
    QCOMPARE(payloads.payloads().last(), QByteArray::fromHex("F000"));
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
