// The tq40-sim program as the application's run command and end-to-end tests use it.
#include "simtestpc.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {
// Runs the simulator as a separate process and judges it from outside: exit codes, standard output
// and error, UDP datagrams, the pseudo-terminal and console commands on standard input. Each test
// starts its own process, so no simulator state passes between tests. Those that need a running
// unit read its ready line first, since traffic or commands make sense only after that, and end it
// with SIGTERM to check the closing line. The argument tests expect the program to exit by itself.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
QString simBinary()
{
    // If the variable is unset this is an empty string, no process starts, and the tests fail at
    // their first wait.
    return qEnvironmentVariable("TQ_SIM_BIN");
}
} // namespace

// QtTest runs the private slots in the order declared and feeds refusesBadArguments() from the
// slot of the same name ending in _data.
class TestSimProgram : public QObject
{
    Q_OBJECT
private slots:
    void runsOnPort8080BesideAWildcardPc();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void helpNamesTheFaultSwitches();
    void faultSwitchesAndCountersReadBack();
};

void TestSimProgram::runsOnPort8080BesideAWildcardPc()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("tq40"));
    QProcess sim;
    sim.start(simBinary(), {QStringLiteral("--pty-link"), link});
    QVERIFY2(sim.waitForStarted(), qPrintable(simBinary()));
    // The ready line also orders the test: the twin below must start after this unit holds the
    // port, or it could win the port itself.
    QVERIFY(sim.waitForReadyRead(5000));
    const QString ready = QString::fromLocal8Bit(sim.readLine()).trimmed();
    const QRegularExpression form(
        QStringLiteral("^tq40-sim ready udp=127\\.0\\.0\\.2:8080 serial=(/dev/pts/\\d+)$"));
    const QRegularExpressionMatch m = form.match(ready);
    QVERIFY2(m.hasMatch(), qPrintable(ready));
    QCOMPARE(QFileInfo(link).symLinkTarget(), m.captured(1));

    // A second unit on the same address and port is refused.
    QProcess twin;
    // Without a serial line, the UDP address is the only thing the two units can collide on.
    twin.start(simBinary(), {QStringLiteral("--no-serial")});
    QVERIFY(twin.waitForFinished(5000));
    QCOMPARE(twin.exitCode(), 2);
    QVERIFY(twin.readAllStandardError().contains("already listens on udp 127.0.0.2:8080"));

    // The PC's own socket holds the wildcard address on the same port, shared.
    QUdpSocket pcSocket;
    QVERIFY(pcSocket.bind(QHostAddress::Any, 8080, QUdpSocket::ShareAddress));
    pcSocket.writeDatagram(requestFrame(1, hex("FFF7")), QHostAddress(QStringLiteral("127.0.0.2")),
                           8080);
    QVERIFY(pcSocket.waitForReadyRead(3000));
    QByteArray answer(int(pcSocket.pendingDatagramSize()), 0);
    QHostAddress from;
    pcSocket.readDatagram(answer.data(), answer.size(), &from);
    QCOMPARE(answer, replyFrame(1, hex("F70000")));
    QCOMPARE(QHostAddress(from.toIPv4Address()), QHostAddress(QStringLiteral("127.0.0.2")));

    // A command on standard input: a status report to the PC that wrote last.
    sim.write("status 00 7e\n");
    QVERIFY(sim.waitForBytesWritten(1000));
    QVERIFY(pcSocket.waitForReadyRead(3000));
    QByteArray report(int(pcSocket.pendingDatagramSize()), 0);
    pcSocket.readDatagram(report.data(), report.size());
    // The unit numbers its reports itself, starting at 1, whatever sequence the PC used.
    QCOMPARE(report, requestFrame(1, hex("F1007E")));

    QSerialPort port(link);
    QVERIFY(port.open(QIODevice::ReadWrite));
    port.write(requestFrame(2, hex("FFD0")));
    QByteArray serialAnswer;
    QElapsedTimer waited;
    waited.start();
    // Nine bytes make the whole reply: marker 3, sequence 1, length 2, payload D0 00, checksum 1.
    // They may arrive in pieces, hence the loop with a deadline.
    while (serialAnswer.size() < 9 && waited.elapsed() < 10000) {
        port.waitForReadyRead(50);
        serialAnswer += port.readAll();
    }
    QCOMPARE(serialAnswer, replyFrame(2, hex("D000")));

    ::kill(pid_t(sim.processId()), SIGTERM);
    QVERIFY(sim.waitForFinished(5000));
    // A process killed by an unhandled SIGTERM would show as CrashExit, so this proves the program
    // catches the signal and shuts down in order.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(sim.readAllStandardOutput());
    // The last byte is the low byte of the payload's sum: FF + F7 = 1F6, so F6.
    QVERIFY2(out.contains(QStringLiteral("rx udp 127.0.0.1:8080 AD 21 56 01 02 00 FF F7 F6")),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("rx serial AD 21 56 02 02 00 FF D0 CF")));
    QVERIFY(out.contains(QStringLiteral("> sent F1 00 7E")));
    // The UDP and the serial request. The report was never acknowledged; an acknowledgement would
    // have counted as received too.
    QVERIFY(out.contains(QStringLiteral("stopped: received 2")));
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to show
    // that the link itself is gone.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

void TestSimProgram::refusesBadArguments_data()
{
    // Each row gives a command line and a word that the error text must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("not loopback") << QStringList{"--address", "10.1.2.3"}
                                  << QStringLiteral("loopback");
    QTest::newRow("wildcard") << QStringList{"--address", "0.0.0.0"} << QStringLiteral("loopback");
    QTest::newRow("share above 100")
        << QStringList{"--drop-in", "150"} << QStringLiteral("percentage");
    QTest::newRow("bad rate") << QStringList{"--meter-rate", "fast"} << QStringLiteral("meter");
    QTest::newRow("nothing to listen on")
        << QStringList{"--no-udp", "--no-serial"} << QStringLiteral("nothing");
}

void TestSimProgram::refusesBadArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess sim;
    sim.start(simBinary(), args);
    // Had the program accepted the arguments it would keep running, and this wait would time out.
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(sim.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    // No ready line may appear, so a caller waiting for one is not misled.
    QVERIFY(sim.readAllStandardOutput().isEmpty());
}

void TestSimProgram::helpNamesTheFaultSwitches()
{
    QProcess sim;
    sim.start(simBinary(), {QStringLiteral("--help")});
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(sim.readAllStandardOutput());
    for (const char *option : {"--address", "--port", "--meter-rate", "--seed", "--drop-in",
                               "--drop-out", "--delay", "--corrupt", "--split", "--duplicate",
                               "--reject-identity", "--silent", "--no-serial", "--pty-link"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

void TestSimProgram::faultSwitchesAndCountersReadBack()
{
    // The command line and the console take the same switches; info and the closing line
    // give the same counters.
    QProcess sim;
    sim.start(simBinary(), {"--no-serial", "--address", "127.0.0.4", "--drop-in", "20", "--delay",
                            "5", "--reject-identity", "--silent"});
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(5000));
    // Taking the ready line here leaves only console answers for the comparison by line number
    // below.
    QVERIFY(sim.readLine().startsWith("tq40-sim ready udp=127.0.0.4:8080"));
    sim.write("faults\ninfo\nfaults silent=off split=50\n");
    QByteArray out;
    // Each of the three commands answers with one line, but a read may return part of a line or
    // several, so newlines are counted. A timeout ends the loop as well.
    while (out.count('\n') < 3 && sim.waitForReadyRead(3000))
        out += sim.readAll();
    const QList<QByteArray> lines = out.split('\n');
    // value() yields an empty array for a line that never came, so the comparison fails instead of
    // the index asserting.
    QCOMPARE(lines.value(0), QByteArray("> faults drop-in=20 drop-out=0 delay=5 corrupt=0 split=0 "
                                        "duplicate=0 reject-identity=on silent=on"));
    QCOMPARE(lines.value(1),
             QByteArray("> user mode 1, meters off; received 0 (dropped 0, repeated 0), answered "
                        "0 (withheld 0), reports 0, meter blocks 0, acks 0"));
    // Only the switches named in the command change: split goes from 0 to 50 and silent to off,
    // while drop-in=20 and delay=5 stay from the command line.
    QCOMPARE(lines.value(2), QByteArray("> faults drop-in=20 drop-out=0 delay=5 corrupt=0 split=50 "
                                        "duplicate=0 reject-identity=on silent=off"));
    ::kill(pid_t(sim.processId()), SIGTERM);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
    // The earlier output has already been read, so the closing line must be all that remains; any
    // further output would fail the comparison.
    QCOMPARE(sim.readAllStandardOutput().trimmed(),
             QByteArray("tq40-sim stopped: received 0 (dropped 0, repeated 0), answered 0 "
                        "(withheld 0), reports 0, meter blocks 0, acks 0, bad sums 0"));
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_sim_program.moc"
