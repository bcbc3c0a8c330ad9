// Serial ports that refuse the user, through the real window as an ordinary user would meet
// them: one the user has no right to (another owner's, mode 0600) and one another program holds
// (TIOCEXCL). The connect that found no unit ends naming both ports and why, and the firmware
// update says why its port never opened instead of "设备没有响应".
//
// Root passes both checks, so the tests run in a child process as an ordinary user (nobody,
// where this runs as root). This process makes the two lines, holds the second one, and hands
// both to the child.
#include "MAIN/mainwindow.h"
#include "communication/communicationexecute.h"
#include "communication/serialportlist.h"
#include "dialoganswerer.h"
#include "messageboxanswerer.h"
#include "otheruser.h"
#include "share/alldata.h"
#include "shellfixture.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kChildArg = "--as-user";
const char *const kDeniedEnv = "TQ_TEST_DENIED_PORT";
const char *const kHeldEnv = "TQ_TEST_HELD_PORT";

// The slave of a new pseudo-terminal; its master stays open with the object.
class Pty
{
public:
    Pty()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            path_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~Pty()
    {
        if (held_ >= 0)
            ::close(held_);
        if (master_ >= 0)
            ::close(master_);
    }
    QString path() const { return path_; }
    bool chmod(mode_t mode) const { return ::chmod(QFile::encodeName(path_), mode) == 0; }
    // Opened and taken for exclusive use, as a terminal program or another serial tool does.
    bool holdExclusively()
    {
        held_ = ::open(QFile::encodeName(path_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return held_ >= 0 && ::ioctl(held_, TIOCEXCL) == 0;
    }

private:
    int master_ = -1;
    int held_ = -1;
    QString path_;
};

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class TestSerialRefusal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void connectNamesThePorts_data();
    void connectNamesThePorts();
    void firmwareNamesThePort_data();
    void firmwareNamesThePort();

private:
    QString denied_;
    QString held_;
};

void TestSerialRefusal::initTestCase()
{
    // As root nothing would be refused: the test would show nothing.
    QVERIFY(::geteuid() != 0);
    denied_ = qEnvironmentVariable(kDeniedEnv);
    held_ = qEnvironmentVariable(kHeldEnv);
    QVERIFY(!denied_.isEmpty() && !held_.isEmpty());
    communication::CommunicationExecute::getInstance()->setResendIntervalMs(20);
}

void TestSerialRefusal::init()
{
    AllData::CurrentAddress.clear();
}

void TestSerialRefusal::connectNamesThePorts_data()
{
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("first");
    // The network target does not answer either: the link's time-out ends the connect.
    QTest::newRow("then the network target") << true << "通信"
                                             << "通信超时!";
    // Nothing else to try: the ports' refusals are all there is to tell.
    QTest::newRow("no network target") << false << "网络联机" << QString();
}

void TestSerialRefusal::connectNamesThePorts()
{
    QFETCH(bool, network);
    QFETCH(QString, title);
    QFETCH(QString, first);
    SerialPortList::setTestPorts({denied_, held_});
    ShellDir dir;
    MainWindow window;
    if (!network)
        window.connectSequence().setTarget(QString());
    window.show();
    MessageBoxAnswerer boxes;
    action(window, "connectAction")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 20000);
    SerialPortList::clearTestPorts();

    QCOMPARE(boxes.seen()[0].title, title);
    const QStringList parts = boxes.seen()[0].text.split("\n\n");
    const QString deniedText = QString("串口 %1 无法打开：%2\n").arg(denied_, reasonOf(EACCES)) +
                               "当前用户没有读写该串口的权限（在 Linux 上需把用户加入 "
                               "dialout 组，再重新登录）。";
    const QString heldText = QString("串口 %1 无法打开：%2").arg(held_, reasonOf(EBUSY));
    QStringList expected{deniedText, heldText};
    if (!first.isEmpty())
        expected.prepend(first);
    QCOMPARE(parts, expected);
    QTRY_VERIFY(action(window, "connectAction")->isEnabled());
    QVERIFY(AllData::CurrentAddress.isEmpty());
}

void TestSerialRefusal::firmwareNamesThePort_data()
{
    QTest::addColumn<bool>("denied");
    QTest::newRow("no right to the port") << true;
    QTest::newRow("port held by another program") << false;
}

void TestSerialRefusal::firmwareNamesThePort()
{
    QFETCH(bool, denied);
    const QString port = denied ? denied_ : held_;
    SerialPortList::setTestPorts({port});
    ShellDir dir;
    const QString file = dir.path() + "/fw.bin";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(300, 'x')) == 300);
    }
    MainWindow window;
    window.show();
    MessageBoxAnswerer boxes;
    DialogAnswerer dialogs;
    bool started = false;
    dialogs.handler = [&](QDialog *d) {
        if (!started) {
            started = true;
            d->findChild<QLabel *>("label_address")->setText(file);
            d->findChild<QPushButton *>("updata")->click();
        } else if (!boxes.seen().isEmpty() && d->isEnabled() &&
                   QApplication::activeModalWidget() == d) {
            d->close();
        }
    };
    action(window, "firmwareAction")->trigger();
    SerialPortList::clearTestPorts();

    QCOMPARE(boxes.seen().size(), 1);
    QCOMPARE(boxes.seen()[0].title, QString("更新"));
    const QString text = boxes.seen()[0].text;
    QVERIFY2(text.startsWith(
                 QString("串口 %1 无法打开：%2").arg(port, reasonOf(denied ? EACCES : EBUSY))),
             qPrintable(text));
    QCOMPARE(text.contains("dialout"), denied);
    QVERIFY(!text.contains("设备没有响应"));
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildArg) == 0) {
        QApplication app(argc, argv);
        registerMetaTypes();
        TestSerialRefusal test;
        QStringList args = app.arguments();
        args.removeAt(1);
        return QTest::qExec(&test, args);
    }

    QCoreApplication app(argc, argv);
    // The user's own home and temporary files, where that user can write them.
    QTemporaryDir home(QStringLiteral("/tmp/tq-refusal-XXXXXX"));
    const QString run = home.path() + "/run";
    if (!home.isValid() || !QDir().mkpath(home.path() + "/tmp") || !QDir().mkpath(run) ||
        !QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !otheruser::giveDirectory(home.path()) || !otheruser::giveDirectory(home.path() + "/tmp") ||
        !otheruser::giveDirectory(run)) {
        qWarning("no home for the ordinary user");
        return 1;
    }
    // Another owner's port the user may not open (as an ordinary user running this, the
    // user's own port with no rights left stands for it), and a port anyone may open but
    // another program holds for itself.
    Pty denied, held;
    if (denied.path().isEmpty() || !denied.chmod(otheruser::switches() ? 0600 : 0000) ||
        held.path().isEmpty() || !held.chmod(0666) || !held.holdExclusively()) {
        qWarning("no pseudo-terminals to refuse");
        return 1;
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("TMPDIR", home.path() + "/tmp");
    env.insert("XDG_RUNTIME_DIR", run);
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert(kDeniedEnv, denied.path());
    env.insert(kHeldEnv, held.path());
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args = app.arguments().mid(1);
    args.prepend(QString::fromLatin1(kChildArg));
    otheruser::start(child, app.applicationFilePath(), args);
    if (!child.waitForStarted() || !child.waitForFinished(-1))
        return 1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

#include "tst_serialrefusal.moc"
