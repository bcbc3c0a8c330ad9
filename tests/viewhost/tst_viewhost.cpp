// The view host as a developer runs it: listing, refusing addresses off this machine, a shot
// without a unit and a shot linked to a running tq40-sim.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int code = -1;
    QString out, err;
};

Run host(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("TQ_VIEWHOST_BIN"), args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class TestViewHost : public QObject
{
    Q_OBJECT
private slots:
    void listsItsViews()
    {
        const Run r = host({"--list"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("fader-demo"), qPrintable(r.out));
    }

    void refusesAddressesOffThisMachine_data()
    {
        QTest::addColumn<QString>("address");
        for (const char *a : {"192.168.1.1", "10.0.0.5", "8.8.8.8", "::1", "localhost", ""})
            QTest::newRow(a) << QString(a);
    }
    void refusesAddressesOffThisMachine()
    {
        QFETCH(QString, address);
        const Run r = host({"--unit", address, "--shot", "never.png", "fader-demo"});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("refusing to connect"), qPrintable(r.err));
        QVERIFY(!QFile::exists("never.png"));
    }

    void unknownView()
    {
        const Run r = host({"--offline", "no-such-view"});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("no view no-such-view"));
    }

    // Offline the fader shows the start-up default; linked, the unit's own 0 dB. The size is
    // above the view's least, which grows with the fonts of the offscreen platform's DPI.
    void shots()
    {
        QTemporaryDir dir;
        const QString offline = dir.filePath("offline.png"), linked = dir.filePath("linked.png");
        Run r = host({"--offline", "--shot", offline, "--size", "120x400", "fader-demo"});
        QCOMPARE(r.code, 0);
        const QImage a(offline);
        QCOMPARE(a.size(), QSize(120, 400));

        // Nothing listens yet: no link, no shot.
        r = host({"--shot", linked, "fader-demo"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("no unit answered at 127.0.0.2"));

        QProcess sim;
        sim.start(qEnvironmentVariable("TQ_SIM_BIN"), {"--no-serial"});
        QVERIFY(sim.waitForStarted());
        QVERIFY(sim.waitForReadyRead(10000));
        QVERIFY(sim.readLine().startsWith("tq40-sim ready udp=127.0.0.2:8080"));
        r = host({"--shot", linked, "--size", "120x400", "fader-demo"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("linked 127.0.0.2"), qPrintable(r.out + r.err));
        const QImage b(linked);
        QCOMPARE(b.size(), QSize(120, 400));
        QVERIFY(a != b);
        // The link-off is the host's last frame; the unit logs every frame it takes.
        QString log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += QString::fromLocal8Bit(sim.readAllStandardOutput()).toLower())
                .contains("f0 00"),
            10000);
        sim.terminate();
        sim.waitForFinished(5000);
        for (const char *seen : {"ff f7", "ff f2 00", "f5 7f", "f0 00"})
            QVERIFY2(log.contains(seen), qPrintable(QString("%1 in\n%2").arg(seen, log)));
    }

    // The mixer page: offline with the varied state and a channel outlined; linked, the unit
    // takes the varied state, the page shows it read back, and the frames are logged.
    void homeShots()
    {
        QTemporaryDir dir;
        const QString offline = dir.filePath("offline.png"), linked = dir.filePath("linked.png");
        Run r = host({"--offline", "--shot", offline, "--size", "1366x768", "home", "varied",
                      "select", "fx2"});
        QCOMPARE(r.code, 0);
        QCOMPARE(QImage(offline).size(), QSize(1366, 768));

        r = host({"--offline", "--shot", offline, "home", "select", "ch17"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("select wants ch1..ch16"), qPrintable(r.err));

        QProcess sim;
        sim.start(qEnvironmentVariable("TQ_SIM_BIN"), {"--no-serial"});
        QVERIFY(sim.waitForStarted());
        QVERIFY(sim.waitForReadyRead(10000));
        r = host({"--shot", linked, "--size", "1366x768", "home", "varied", "select", "a4"});
        sim.terminate();
        sim.waitForFinished(5000);
        QCOMPARE(r.code, 0);
        QVERIFY2(!r.err.contains("not ready"), qPrintable(r.err));
        for (const char *seen : {"linked 127.0.0.2", "giving the unit the varied state",
                                 "frame to 127.0.0.2: f2 00 ", "frame to 127.0.0.2: f5 7f"})
            QVERIFY2(r.out.contains(seen), qPrintable(QString("%1 in\n%2").arg(seen, r.out)));
        QCOMPARE(QImage(linked).size(), QSize(1366, 768));
    }
};

QTEST_GUILESS_MAIN(TestViewHost)
#include "tst_viewhost.moc"
