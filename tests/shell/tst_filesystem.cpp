// The real main window's files on a file system that misbehaves as real ones do: a full disk
// under a save, a pipe, a device or a huge file picked to load, a settings folder that cannot
// be written and a settings file that names no address. Each goes through the real menu entry
// and the real file dialog, answered as a user would answer it.
#include "MAIN/mainwindow.h"
#include "dialoganswerer.h"
#include "messageboxanswerer.h"
#include "share/alldata.h"
#include "share/inisettings.h"
#include "shellfixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "controls/qlineeditip.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Bytes this process has read through read() and its kin: what a load took from the disk.
qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// The calling thread (the GUI thread, where the window reads and writes its files) gets a
// mount namespace of its own, so what a test mounts is seen by nobody else and goes with it.
bool privateMounts()
{
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A file-size limit for this process: a write beyond it fails as on a full disk (with the
// signal it would raise ignored), until the object goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

// Unblocks a reader that opened path (a named pipe) and waits for a writer, should the window
// ever do so: after a bound that only a hang reaches, it opens the pipe for writing and closes
// it, so that a failing test fails instead of hanging. Whether it had to is the finding.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const QString &path) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; }))
                return;
            fired_ = true;
            const int fd = ::open(path_.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeWatchdog() { stop(); }
    // True when the window waited on the pipe until the watchdog had to let it go.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    QByteArray path_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
};

} // namespace

class TestFileSystem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveOnAFullDiskKeepsTheOldFile_data();
    void saveOnAFullDiskKeepsTheOldFile();
    void saveOnAFullFileSystemKeepsTheOldFile();
    void nameWithoutSuffixInADottedFolderAsksBeforeReplacing();
    void loadReadsOnlyARegularFileAndOnlyAnImage_data();
    void loadReadsOnlyARegularFileAndOnlyAnImage();
    void targetThatCannotBeSavedIsSaidSo_data();
    void targetThatCannotBeSavedIsSaidSo();
    void targetThatIsNoAddressIsRefusedAtTheConnect_data();
    void targetThatIsNoAddressIsRefusedAtTheConnect();
    void handEditedSettingsFile_data();
    void handEditedSettingsFile();
};

void TestFileSystem::init()
{
    AllData::CurrentAddress.clear();
    AllData::NetAddress.clear();
    AllData::applyStartupDefaults();
}

// The new image fits the file's write buffer, so the failure shows only when it is flushed:
// no room at all, and room for part of it.
void TestFileSystem::saveOnAFullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("no room") << 0;
    QTest::newRow("4 KiB of room") << 4096;
}

void TestFileSystem::saveOnAFullDiskKeepsTheOldFile()
{
    QFETCH(int, room);
    ShellDir dir;
    QVERIFY(QDir().mkdir("data"));
    const QString file = dir.path() + "/data/mode.lmx";
    AllData::AllChData[3].Vol = 11;
    const QByteArray old = AllData::saveUserMode(2);
    QVERIFY(writeFile(file, old));

    MainWindow w;
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    AllData::CurrentAddress = "127.0.0.2"; // as if linked: a save sends nothing
    AllData::AllChData[3].Vol = 222;
    // Yes to the file dialog's question whether to replace the file.
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    DialogAnswerer dialogs;
    dialogs.answerFileDialog(file);
    {
        // A size limit makes every write beyond it fail as a full disk does.
        FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.ok());
        action(w, "saveToPcAction")->trigger();
    }
    QCOMPARE(answerer.texts().size(), 2);
    QCOMPARE(answerer.texts().last(), QString("数据保存中，出现未知错误!"));
    QCOMPARE(readFile(file), old);
    // Nothing of the failed save is left beside it.
    QCOMPARE(QDir(dir.path() + "/data").entryList(QDir::Files | QDir::Hidden),
             QStringList({"mode.lmx"}));
    QCOMPARE(frames.count(), 0);

    // Room again: the same entry saves.
    answerer.clear();
    action(w, "saveToPcAction")->trigger();
    AllData::CurrentAddress.clear();
    QVERIFY(!answerer.texts().isEmpty());
    QCOMPARE(answerer.texts().last(), QString("数据保存完成!"));
    QCOMPARE(readFile(file), AllData::saveUserMode(2));
}

// A real full file system: a small tmpfs in a mount namespace of the test's own (root only).
void TestFileSystem::saveOnAFullFileSystemKeepsTheOldFile()
{
    if (!isRoot())
        QSKIP("mounting a small file system needs root");
    if (!privateMounts())
        QSKIP("no mount namespace of its own");
    ShellDir dir;
    QVERIFY(QDir().mkdir("data"));
    const QString data = dir.path() + "/data";
    // Four pages: the old image takes three, so one page is left for the new one.
    QCOMPARE(::mount("tmpfs", QFile::encodeName(data).constData(), "tmpfs", 0, "size=16k"), 0);
    const QString file = data + "/mode.lmx";
    AllData::AllChData[3].Vol = 11;
    const QByteArray old = AllData::saveUserMode(2);
    QVERIFY(writeFile(file, old));

    {
        MainWindow w;
        QSignalSpy frames(&w, &MainWindow::sigDisposeData);
        AllData::CurrentAddress = "127.0.0.2";
        AllData::AllChData[3].Vol = 222;
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        DialogAnswerer dialogs;
        dialogs.answerFileDialog(file);
        action(w, "saveToPcAction")->trigger();
        AllData::CurrentAddress.clear();
        QCOMPARE(answerer.texts().size(), 2);
        QCOMPARE(answerer.texts().last(), QString("数据保存中，出现未知错误!"));
        QCOMPARE(readFile(file), old);
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList({"mode.lmx"}));
        QCOMPARE(frames.count(), 0);
    }
    QCOMPARE(::umount2(QFile::encodeName(data).constData(), MNT_DETACH), 0);
}

// The file dialog adds its suffix only to a path without any dot, folders included; in a
// folder such as "john.doe" the name typed without ".lmx" must not replace "name.lmx" unasked.
void TestFileSystem::nameWithoutSuffixInADottedFolderAsksBeforeReplacing()
{
    ShellDir dir;
    const QString folder = dir.path() + "/john.doe";
    QVERIFY(QDir().mkdir(folder));
    const QString existing = folder + "/mode_c.lmx";
    const QByteArray old("an earlier save");
    QVERIFY(writeFile(existing, old));
    MainWindow w;
    AllData::CurrentAddress = "127.0.0.2";
    AllData::AllChData[4].Vol = 99;
    MessageBoxAnswerer answerer(QMessageBox::No);
    DialogAnswerer dialogs;
    dialogs.answerFileDialog(folder + "/mode_c");
    action(w, "saveToPcAction")->trigger();
    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.texts()[0].contains("mode_c.lmx"), qPrintable(answerer.texts()[0]));
    QCOMPARE(readFile(existing), old);

    answerer.clear();
    answerer.setButton(QMessageBox::Yes);
    action(w, "saveToPcAction")->trigger();
    AllData::CurrentAddress.clear();
    QCOMPARE(answerer.texts().size(), 2);
    QCOMPARE(answerer.texts()[1], QString("数据保存完成!"));
    QCOMPARE(readFile(existing), AllData::saveUserMode(2));
    QVERIFY(!QFile::exists(folder + "/mode_c"));
}

// What the file dialog may hand the loader. Only a regular file is read, and of it no more
// than an image and the byte that tells a longer one; the window answers all along (the box
// is answered from its event loop).
void TestFileSystem::loadReadsOnlyARegularFileAndOnlyAnImage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loads");
    QTest::newRow("named pipe") << "named pipe" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("sparse 3 GiB") << "sparse" << false;
    QTest::newRow("image and 1.5 GiB of padding") << "padded" << true;
}

void TestFileSystem::loadReadsOnlyARegularFileAndOnlyAnImage()
{
    QFETCH(QString, kind);
    QFETCH(bool, loads);
    ShellDir dir;
    QVERIFY(QDir().mkdir("data"));
    QString path = dir.path() + "/data/" + kind + ".lmx";
    AllData::AllChData[5].Vol = 44;
    const QByteArray image = AllData::saveUserMode(2);
    if (kind == "named pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        path = QStringLiteral("/dev/zero");
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "padded")
            QCOMPARE(f.write(image), qint64(image.size()));
        // Holes: the size is there without the disk space.
        QVERIFY(f.resize(kind == "sparse" ? (qint64(3) << 30) : (qint64(3) << 29)));
    }
    MainWindow w; // starts from the model's defaults
    AllData::AllChData[5].Vol = 99;
    const QByteArray before = AllData::saveUserMode(2);
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    AllData::CurrentAddress = "127.0.0.2";
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    dialogs.answerFileDialog(path);
    PipeWatchdog watchdog(path);
    const qint64 readBefore = bytesReadByProcess();
    action(w, "loadFromPcAction")->trigger();
    const qint64 read = bytesReadByProcess() - readBefore;
    QVERIFY2(!watchdog.stop(), "the window waited on the pipe");
    AllData::CurrentAddress.clear();
    // The dialog reads a little of its own; a load of megabytes would show.
    QVERIFY2(read < (qint64(1) << 20), qPrintable(QString::number(read)));
    if (loads) {
        QVERIFY(answerer.texts().isEmpty());
        QCOMPARE(AllData::saveUserMode(2), image);
        QCOMPARE(frames.count(), 1); // the state as loaded, to the unit
    } else {
        QCOMPARE(answerer.texts(), QStringList({"数据错误，请核对数据!"}));
        QCOMPARE(AllData::saveUserMode(2), before);
        QCOMPARE(frames.count(), 0);
    }
}

// A target chosen with "&目标IP" where the settings file cannot be saved (a folder that cannot
// be written, a full disk, a named pipe in place of the file) serves the session, the user is
// told it will not be there at the next start, and what was there stays as it was.
void TestFileSystem::targetThatCannotBeSavedIsSaidSo_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("named pipe") << "named pipe";
}

void TestFileSystem::targetThatCannotBeSavedIsSaidSo()
{
    QFETCH(QString, place);
    ShellDir dir;
    const QString folder = dir.path() + "/translations";
    const QString ini = QString::fromLatin1(kSettingsPath);
    const bool pipe = place == "named pipe";
    if (pipe) {
        QVERIFY(QFile::remove(ini));
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    }
    const QByteArray before = pipe ? QByteArray() : readFile(ini);
    bool mounted = false;
    if (place == "read-only folder") {
        if (isRoot()) {
            // Root writes through permissions: the folder is mounted read-only instead.
            if (!privateMounts())
                QSKIP("no mount namespace of its own");
            const QByteArray f = QFile::encodeName(folder);
            QCOMPARE(::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr), 0);
            QCOMPARE(
                ::mount(nullptr, f.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                0);
            mounted = true;
        } else {
            QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    }
    {
        PipeWatchdog watchdog(ini);
        MainWindow w;
        MessageBoxAnswerer answerer;
        DialogAnswerer dialogs;
        dialogs.handler = [](QDialog *d) {
            d->findChild<QLineEditIP *>("lineEdit_net")->setText("127.0.0.3");
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        };
        {
            // A size limit makes every write beyond it fail as a full disk does.
            std::unique_ptr<FileSizeLimit> limit;
            if (place == "full disk") {
                limit = std::make_unique<FileSizeLimit>(0);
                QVERIFY(limit->ok());
            }
            action(w, "targetIpAction")->trigger();
        }
        QVERIFY2(!watchdog.stop(), "the window waited on the pipe");
        // A pipe at the start is no file the default could go into: the user heard so then.
        const QString told = "设置文件无法写入，目标IP仅本次有效!";
        QCOMPARE(answerer.texts(), pipe ? QStringList({told, told}) : QStringList({told}));
        QCOMPARE(answerer.seen()[0].title, QString("网络设置"));
        QCOMPARE(w.target(), QString("127.0.0.3"));
        if (pipe) {
            QVERIFY(QFileInfo(ini).exists() && !QFileInfo(ini).isFile());
        } else {
            QCOMPARE(readFile(ini), before);
            QString ip;
            readIni(ini, "IP", ip);
            QCOMPARE(ip, QString("127.0.0.2"));
        }
        // Nothing of the failed save is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList({"user.ini"}));
    }
    if (mounted)
        QCOMPARE(::umount2(QFile::encodeName(folder).constData(), MNT_DETACH), 0);
    else if (place == "read-only folder")
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
}

void TestFileSystem::targetThatIsNoAddressIsRefusedAtTheConnect_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("octet above 255") << QByteArray("999.1.1.1");
    QTest::newRow("three octets") << QByteArray("127.0.2");
    QTest::newRow("a 4 MiB line") << QByteArray(4 << 20, '7');
}

void TestFileSystem::targetThatIsNoAddressIsRefusedAtTheConnect()
{
    QFETCH(QByteArray, address);
    ShellDir dir{QString()}; // the settings file is this test's own
    QVERIFY(QDir().mkdir("translations"));
    QVERIFY(writeFile(QString::fromLatin1(kSettingsPath), "[config]\nIP=" + address + "\n"));
    MainWindow w;
    QCOMPARE(w.target().toLatin1(), address); // kept as it stands: the dialog can mend it
    // Its own wait is never reached: the refusal comes at once.
    ConnectSequence::Waits waits;
    waits.networkMs = 600000;
    w.connectSequence().setWaits(waits);
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    MessageBoxAnswerer answerer;
    QAction *connect = action(w, "connectAction");
    connect->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 1, 10000);
    QCOMPARE(answerer.seen()[0].title, QString("网络设置"));
    QCOMPARE(answerer.seen()[0].text, QString("IP地址无效!"));
    QCOMPARE(frames.count(), 0);
    QVERIFY(connect->isEnabled());
    QCOMPARE(connect->text(), QString("&连接"));
    QCOMPARE(w.connectSequence().step(), ConnectSequence::Step::Idle);
    QVERIFY(AllData::CurrentAddress.isEmpty());
}

void TestFileSystem::handEditedSettingsFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("target");   // the window's target at the start
    QTest::addColumn<QByteArray>("after"); // once "&目标IP" chose 127.0.0.3; empty: kept
    QTest::newRow("CR line ends") << QByteArray("; my unit\r[config]\rIP=127.0.0.9\r")
                                  << "127.0.0.9"
                                  << QByteArray("; my unit\r[config]\rIP=127.0.0.3\r");
    QTest::newRow("comment after the address")
        << QByteArray("; the rack\n[config]\nIP=127.0.0.9 ; the rack unit, second shelf\n")
        << "127.0.0.9"
        << QByteArray("; the rack\n[config]\nIP=127.0.0.3 ; the rack unit, second shelf\n");
    QByteArray notepad("\xFF\xFE");
    for (const char c : QByteArray("[config]\r\nIP=127.0.0.9\r\n"))
        notepad.append(c).append('\0');
    QTest::newRow("Notepad's Unicode") << notepad << "192.168.1.1" << QByteArray();
}

// A settings file edited by hand, through the real window: the start reads the address as
// every earlier version read it and adds nothing; "&目标IP" changes the address alone. A file
// that cannot take an address without damage stays as it is, and the user hears at the start
// and at the save that the address serves this session only.
void TestFileSystem::handEditedSettingsFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, target);
    QFETCH(QByteArray, after);
    ShellDir dir{QString()};
    QVERIFY(QDir().mkdir("translations"));
    const QString ini = QString::fromLatin1(kSettingsPath);
    QVERIFY(writeFile(ini, before));
    MessageBoxAnswerer answerer;
    MainWindow w;
    QSignalSpy frames(&w, &MainWindow::sigDisposeData);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString told = "设置文件无法写入，目标IP仅本次有效!";
    if (after.isEmpty())
        QTRY_COMPARE(answerer.texts(), QStringList{told});
    QCOMPARE(w.target(), target);
    QCOMPARE(readFile(ini), before);

    DialogAnswerer dialogs;
    dialogs.handler = [](QDialog *d) {
        d->findChild<QLineEditIP *>("lineEdit_net")->setText("127.0.0.3");
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    action(w, "targetIpAction")->trigger();
    QCOMPARE(w.target(), QString("127.0.0.3"));
    if (after.isEmpty()) {
        QCOMPARE(answerer.texts(), QStringList({told, told}));
        QCOMPARE(answerer.seen()[1].title, QString("网络设置"));
        QCOMPARE(readFile(ini), before);
    } else {
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(readFile(ini), after);
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value("config/IP").toString(),
                 QString("127.0.0.3"));
    }
    QCOMPARE(frames.count(), 0);
}

QTEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
