#include "communication/VrSendDatahandle.h"
#include "communication/communicationexecute.h"
#include "communication/linkshutdown.h"
#include "linkframes.h"
#include "sim/simunit.h"

#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cstdio>

using communication::CommunicationExecute;
using namespace linkframes;

// The link's shutdown at the end of a program. Each case runs in a process of its own (this
// program started again with --child), because a shut-down link stays down, and because what
// is checked is that the process then ends cleanly: exit code 0, no sanitizer report.
namespace {

// A bound the shutdown must never reach with an answering unit (the test's wait for the child
// ends long before), and the bound that ends it for a silent one.
constexpr int MaxWaitMs = 600000;
constexpr int SilentWaitMs = 400;

int report(bool ok, const QString &what)
{
    printf("%s %s\n", ok ? "ok" : "FAIL", qPrintable(what));
    fflush(stdout);
    return ok ? 0 : 1;
}

int runChild(const QString &scenario)
{
    if (scenario == "never") {
        // A program that never made the link: nothing to wait for (it returns at once, not
        // after the bound), nothing made.
        shutdownLink(MaxWaitMs);
        return report(!VrSendDatahandle::createdInstance() &&
                          !CommunicationExecute::createdInstance(),
                      "nothing created");
    }
    const bool silent = scenario == "silent";
    SimOptions o;
    o.serial = false;
    o.meterRateHz = 0;
    o.faults.delayMs = 20;
    o.faults.silent = silent;
    SimUnit unit(o);
    QMutex lock;
    QStringList received;
    unit.setLogHook([&](const QString &line) {
        QMutexLocker l(&lock);
        if (line.startsWith("rx "))
            received << line;
    });
    QString error;
    if (!unit.start(&error))
        return report(false, error);

    VrSendDatahandle *queue = VrSendDatahandle::getInstance();
    CommunicationExecute *link = CommunicationExecute::getInstance();
    QObject::connect(queue, &VrSendDatahandle::sigUpdateWrite, link,
                     &CommunicationExecute::onUpdateWrite);
    QMetaObject::invokeMethod(
        link, [link] { link->onDeviceInit(); }, Qt::BlockingQueuedConnection);

    // As the main window closes: edits still on their way, then the link-off. A silent unit
    // never settles a frame, so there only the link-off is sent.
    QList<QByteArray> frames;
    const QList<QByteArray> payloads =
        silent ? QList<QByteArray>{hex("f0 00")}
               : QList<QByteArray>{hex("01 01 00 10"), hex("01 01 01 20"), hex("02 01 02 7f"),
                                   hex("f0 00")};
    quint8 seq = 0;
    for (const QByteArray &p : payloads) {
        const ComData data = comData(++seq, p);
        frames << data.data;
        QMetaObject::invokeMethod(queue,
                                  [queue, data] { queue->onDisposeData("127.0.0.2", data); });
    }
    QElapsedTimer clock;
    clock.start();
    shutdownLink(silent ? SilentWaitMs : MaxWaitMs);
    const qint64 took = clock.elapsed();
    unit.stop();

    QStringList failures;
    if (!queue->thread()->isFinished() || !link->thread()->isFinished())
        failures << "a worker thread still runs";
    {
        QMutexLocker l(&lock);
        // Every frame reached the unit, in order, the link-off last.
        int at = 0;
        for (const QByteArray &f : frames) {
            const QString hexFrame = SimFrames::hex(f);
            while (at < received.size() && !received.at(at).contains(hexFrame))
                ++at;
            if (at == received.size())
                failures << "the unit never got " + hexFrame;
        }
    }
    // With an answering unit it returned when the link-off was settled, long before the bound.
    // A silent unit holds it until the bound (which ends it: a shutdown without one would
    // outlast the test's wait for the child).
    if (silent && took < SilentWaitMs)
        failures << QString("the shutdown gave a silent unit only %1 ms").arg(took);
    if (!failures.isEmpty())
        return report(false, failures.join("; "));
    return report(true, QString("shut down in %1 ms").arg(took));
}

} // namespace

class TestLinkShutdown : public QObject
{
    Q_OBJECT
private slots:
    void shutdown_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("link never made") << "never";
        QTest::newRow("answering unit, edits queued before the link-off") << "answering";
        QTest::newRow("silent unit: the wait is bounded") << "silent";
    }
    void shutdown()
    {
        QFETCH(QString, scenario);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--child", scenario});
        // Far below the bound of an answering unit's shutdown: reaching it fails here.
        QVERIFY(child.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        QVERIFY2(said.startsWith("ok"), qPrintable(said));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestLinkShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_link_shutdown.moc"
