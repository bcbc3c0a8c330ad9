// The real main window against a unit on a serial line (a pseudo-terminal): a line that goes
// while "连接" sets the port up, and the port given back whenever the unit on it is let go, so
// that the firmware update can open it.
#include "MAIN/mainwindow.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "dialoganswerer.h"
#include "shellrig.h"
#include "sim/simupdatemode.h"
#include "testline.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

class TestSerialLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineDropsAsThePortOpens();
    void firmwareUpdateAfterTheUnitWasLetGo_data();
    void firmwareUpdateAfterTheUnitWasLetGo();
};

namespace {

using communication::CommunicationExecute;

SimOptions serialUnit()
{
    SimOptions o = unitOptions();
    o.serial = true;
    return o;
}

// The adapter's device name: a link to whatever line stands behind it now.
QString adapterName(Shell &shell)
{
    return shell.dir.path() + QStringLiteral("/ttyCH340");
}

bool plugIn(const QString &adapter, const QString &line)
{
    QFile::remove(adapter);
    return QFile::link(line, adapter);
}

int countOf(const QSignalSpy &statuses, const QString &prefix)
{
    int n = 0;
    for (const QList<QVariant> &s : statuses)
        n += s.at(0).toString().startsWith(prefix);
    return n;
}

} // namespace

void TestSerialLine::init()
{
    AllData::CurrentAddress.clear();
    AllData::NetAddress.clear();
}

void TestSerialLine::cleanup()
{
    SerialPortList::setTestPorts({});
    CommunicationExecute::getInstance()->setResendIntervalMs(CommunicationExecute::kResendMs);
}

// The line hangs up at moments swept across the open of the port and its settings. Each
// connect ends with the entry usable and at most one report of the loss; afterwards, with a
// good line behind the same name, "连接" links and an edit reaches the unit.
void TestSerialLine::lineDropsAsThePortOpens()
{
    Shell shell(serialUnit());
    // A port that fails leaves nothing else to try: each attempt ends on its own.
    shell.sequence().setTarget(QString());
    // Only the port's status ends the open's step, however busy the machine.
    ConnectSequence::Waits waits;
    waits.portOpenMs = 600000;
    waits.identityMs = 2000;
    shell.sequence().setWaits(waits);
    const QString adapter = adapterName(shell);
    SerialPortList::setTestPorts({adapter});
    QSignalSpy statuses(&shell.window.spine(), &Spine::sigDeviceStatus);
    QSignalSpy lost(&shell.window.spine(), &Spine::sigSerialLost);
    QAction *entry = shell.action("connectAction");

    constexpr int Attempts = 48;
    int failedSetUps = 0;
    for (int i = 0; i < Attempts; ++i) {
        const int delayUs = (i % 24) * 5;
        TestLine line;
        QVERIFY(line.isOpen());
        QVERIFY(plugIn(adapter, line.path()));
        line.hangUpAfterOpen(delayUs);
        statuses.clear();
        lost.clear();
        shell.boxes.clear();
        entry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(entry->isEnabled(), 20000);
        QVERIFY2(line.hungUp(), qPrintable(QStringLiteral("attempt %1").arg(i)));
        QCOMPARE(entry->text(), QString("&连接"));
        QVERIFY(AllData::CurrentAddress.isEmpty());
        QVERIFY(!shell.busy()->isVisible());
        // One outcome each: a set-up that failed, or a port that opened and then lost its line.
        const int failed = countOf(statuses, "SERIAL_INIT_ERROR");
        const int opened = countOf(statuses, "SERIAL_INIT_DONE");
        QCOMPARE(failed + opened, 1);
        QVERIFY(lost.count() <= opened);
        QVERIFY(shell.boxes.seen().size() <= 1);
        failedSetUps += failed;
        QTRY_VERIFY_WITH_TIMEOUT(Shell::linkIdle(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(openDescriptorsOf(line.path()), 0, 10000);
    }
    qInfo("%d of %d set-ups failed with the line", failedSetUps, Attempts);

    // The line back: the unit is linked over it and takes an edit.
    QVERIFY(plugIn(adapter, shell.unit.serialPath()));
    QVERIFY(shell.connect(20000));
    QCOMPARE(AllData::CurrentAddress, adapter);
    shell.editFader(77);
    QTRY_COMPARE_WITH_TIMEOUT(int(shell.unit.snapshot().AllChData[0].Vol), 77, 10000);
}

void TestSerialLine::firmwareUpdateAfterTheUnitWasLetGo_data()
{
    QTest::addColumn<bool>("wasLinked");
    QTest::newRow("linked, then the wire cut") << true;
    QTest::newRow("identity query never answered") << false;
}

// The unit on the serial line is let go (a time-out after the wire was cut, or a connect whose
// identity query went unanswered): the window gives its port back, and "固件更新" uploads a
// whole image to the unit's update mode through it.
void TestSerialLine::firmwareUpdateAfterTheUnitWasLetGo()
{
    QFETCH(bool, wasLinked);
    Shell shell(serialUnit());
    const QString adapter = adapterName(shell);
    QVERIFY(plugIn(adapter, shell.unit.serialPath()));
    SerialPortList::setTestPorts({adapter});
    QAction *entry = shell.action("connectAction");
    SimFaults cut;
    cut.silent = true;

    if (wasLinked) {
        QVERIFY(shell.connect(20000));
        QCOMPARE(AllData::CurrentAddress, adapter);
        shell.unit.setFaults(cut);
        CommunicationExecute::getInstance()->setResendIntervalMs(20);
        shell.editFader(55);
        QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 20000);
        QCOMPARE(shell.boxes.seen()[0].title, QString("通信"));
        QCOMPARE(shell.boxes.seen()[0].text, QString("通信超时!"));
    } else {
        // The query is never given up by the link: the connect's own wait ends it.
        CommunicationExecute::getInstance()->setResendIntervalMs(600000);
        ConnectSequence::Waits waits;
        waits.identityMs = 300;
        shell.sequence().setWaits(waits);
        shell.unit.setFaults(cut);
        shell.payloads.clear();
        entry->trigger();
        QVERIFY(shell.payloads.waitFor(hex("FFF7"), 10000));
        QTRY_COMPARE_WITH_TIMEOUT(shell.boxes.seen().size(), 1, 20000);
        QCOMPARE(shell.boxes.seen()[0].text, QString("连接超时!"));
    }
    QVERIFY(AllData::CurrentAddress.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(entry->isEnabled(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(Shell::linkIdle(), 10000);

    // The wire back, the unit in its update mode.
    shell.unit.setFaults(SimFaults());
    SimUpdateMode updateMode;
    updateMode.setWriter([&shell](const QByteArray &bytes) { shell.unit.writeSerialRaw(bytes); });
    shell.unit.setSerialInterceptor([&updateMode](const QByteArray &chunk) {
        QMetaObject::invokeMethod(&updateMode, [&updateMode, chunk] { updateMode.feed(chunk); });
        return true;
    });
    const auto interceptorOff = qScopeGuard([&shell] { shell.unit.setSerialInterceptor(nullptr); });
    const QByteArray image = QByteArray::fromHex("0123456789abcdef").repeated(40);
    const QString file = shell.dir.path() + QStringLiteral("/fw.bin");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(image) == image.size());
    }

    // The dialog runs modally inside the menu entry: it is driven from there, and closed once
    // the upload has said how it ended.
    shell.boxes.clear();
    DialogAnswerer dialogs;
    bool started = false;
    dialogs.handler = [&](QDialog *d) {
        if (!started) {
            started = true;
            d->findChild<QLabel *>("label_address")->setText(file);
            d->findChild<QPushButton *>("updata")->click();
        } else if (!shell.boxes.seen().isEmpty() && d->isEnabled() &&
                   QApplication::activeModalWidget() == d) {
            d->close();
        }
    };
    shell.action("firmwareAction")->trigger();
    QCOMPARE(shell.boxes.seen().size(), 1);
    QCOMPARE(shell.boxes.seen()[0].title, QString("更新"));
    QCOMPARE(shell.boxes.seen()[0].text, QString("更新已经完成"));
    QVERIFY(updateMode.complete());
    QCOMPARE(updateMode.image(), image);
}

QTEST_MAIN(TestSerialLine)
#include "tst_serialline.moc"
