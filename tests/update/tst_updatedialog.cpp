#include "communication/serialportlist.h"
#include "communication/updatedialog.h"
#include "communication/updateprotocol.h"
#include "communication/updatethread.h"
#include "sim/simupdatemode.h"
#include "updaterig.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

struct Shown
{
    QString title;
    QString text;
    int bar; // the dialog's bar while the box was up
};

// Dismisses every message box that comes up, remembering what it said.
class MessageWatcher : public QObject
{
public:
    explicit MessageWatcher(QProgressBar *bar) : bar(bar)
    {
        connect(&poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown.append({box->windowTitle(), box->text(), this->bar->value()});
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out.append(s.text);
        return out;
    }
    QList<Shown> shown;

private:
    QProgressBar *bar;
    QTimer poll;
};

// A repetition period no test outlasts: the worker repeats a frame only for an answer.
constexpr int QuietMs = 600000;
// Short enough to count ten unanswered sends quickly.
constexpr int RepeatMs = 40;

struct DialogRig
{
    explicit DialogRig(int repeatMs = QuietMs)
        : bar(dialog.findChild<QProgressBar *>("progressBar")),
          label(dialog.findChild<QLabel *>("label_address")),
          updata(dialog.findChild<QPushButton *>("updata")), watcher(bar)
    {
        // No pause before the first data frame: what it is for is the worker's own test.
        dialog.setUploadTimings(repeatMs, 0);
        dialog.show();
    }
    UpdateDialog dialog;
    QProgressBar *bar;
    QLabel *label;
    QPushButton *updata;
    MessageWatcher watcher;
};

} // namespace

class TestUpdateDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noFileChosen();
    void cancelledFileChoiceClearsPath();
    void uploadSucceeds();
    void closeGuardHoldsWhileUploading();
    void failedUploadReleasesPort();
    void noAdapterReportsNoResponse();
    void unsendableFileIsRefused_data();
    void unsendableFileIsRefused();
    void fileAtTheSizeBoundIsSendable();
    void errorTexts_data();
    void errorTexts();

private:
    QTemporaryDir dir;
    SimUpdateMode *sim = nullptr;
};

void TestUpdateDialog::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestUpdateDialog::init()
{
    sim = new SimUpdateMode;
    QVERIFY(sim->openPty());
    // The adapter listed last is the one used.
    SerialPortList::setTestPorts({QStringLiteral("/dev/tq40-no-such-port"), sim->slavePath()});
}

void TestUpdateDialog::cleanup()
{
    SerialPortList::clearTestPorts();
    delete sim;
    sim = nullptr;
}

void TestUpdateDialog::noFileChosen()
{
    DialogRig rig;
    QSignalSpy started(&rig.dialog, &UpdateDialog::ReadyWrite);
    rig.updata->click();
    QCOMPARE(rig.watcher.shown.size(), 1);
    QCOMPARE(rig.watcher.shown[0].title, QStringLiteral("更新"));
    QCOMPARE(rig.watcher.shown[0].text, QStringLiteral("请先选择更新文件!"));
    QVERIFY(rig.dialog.isEnabled());
    QCOMPARE(started.count(), 0);
    sim->readWaiting();
    QVERIFY(sim->received().isEmpty());
}

void TestUpdateDialog::cancelledFileChoiceClearsPath()
{
    DialogRig rig;
    rig.label->setText(QStringLiteral("/tmp/old.bin"));
    QString filter, caption;
    // Cancels the file dialog as soon as it is up.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files || !files->isVisible())
            return;
        poll.stop();
        filter = files->nameFilters().join(';');
        caption = files->windowTitle();
        files->reject();
    });
    poll.start(10);
    rig.dialog.findChild<QPushButton *>("file_select")->click();
    QCOMPARE(filter, QStringLiteral("Lumen Files(*.bin)"));
    QCOMPARE(caption, QStringLiteral("打开数据"));
    QVERIFY(rig.label->text().isEmpty());
    rig.updata->click();
    QCOMPARE(rig.watcher.texts(), QStringList{QStringLiteral("请先选择更新文件!")});
}

void TestUpdateDialog::uploadSucceeds()
{
    DialogRig rig;
    const QByteArray content = firmwareBytes(1000);
    rig.label->setText(writeFirmware(dir, "fw.bin", content));
    QList<int> barValues;
    connect(rig.bar, &QProgressBar::valueChanged, this, [&](int v) { barValues.append(v); });

    rig.updata->click();
    QVERIFY(!rig.dialog.isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(rig.watcher.shown.size(), 1, 10000);
    QCOMPARE(rig.watcher.shown[0].title, QStringLiteral("更新"));
    QCOMPARE(rig.watcher.shown[0].text, QStringLiteral("更新已经完成"));
    // The box comes up over a full bar; dismissing it empties the bar.
    QCOMPARE(rig.watcher.shown[0].bar, 100);
    QCOMPARE(rig.bar->value(), 0);
    QCOMPARE(barValues, (QList<int>{12, 25, 38, 51, 64, 76, 89, 100, 0}));
    QVERIFY(rig.dialog.isEnabled());
    QCOMPARE(sim->image(), content);
    QVERIFY(rig.dialog.close());
}

void TestUpdateDialog::closeGuardHoldsWhileUploading()
{
    DialogRig rig;
    sim->setSilentAfterFrames(3);
    rig.label->setText(writeFirmware(dir, "fw.bin", firmwareBytes(1000)));
    rig.updata->click();

    // Refused already while the bar still shows 0 ...
    QVERIFY(!rig.dialog.close());
    QCOMPARE(rig.watcher.texts(), QStringList{QStringLiteral("请等待固件更新完成!")});
    // ... and at 25 %, while the worker waits for the fourth frame's answer.
    QTRY_COMPARE_WITH_TIMEOUT(rig.bar->value(), 25, 10000);
    QVERIFY(!rig.dialog.close());
    QVERIFY(rig.dialog.isVisible());
    QCOMPARE(rig.watcher.shown.size(), 2);

    // The unit falls silent: one wrong answer, then nothing while the worker repeats the
    // frame, now briskly. The error ends the upload, the bar keeps its value, and the dialog
    // may be closed.
    rig.dialog.setUploadTimings(RepeatMs, 0);
    sim->say(QByteArray::fromHex("aabbccdd"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.watcher.shown.size(), 3, 20000);
    QCOMPARE(rig.watcher.shown[2].text, QStringLiteral("设备没有响应"));
    QVERIFY(rig.dialog.isEnabled());
    QCOMPARE(rig.bar->value(), 25);
    QVERIFY(rig.dialog.close());
}

void TestUpdateDialog::failedUploadReleasesPort()
{
    auto rig = std::make_unique<DialogRig>(RepeatMs);
    sim->setSilentAfterFrames(2);
    rig->label->setText(writeFirmware(dir, "fw.bin", firmwareBytes(1000)));
    rig->updata->click();
    // Held while the upload runs ...
    QSerialPort other(sim->slavePath());
    QTRY_VERIFY_WITH_TIMEOUT(rig->bar->value() > 0, 10000);
    QVERIFY(!other.open(QIODevice::ReadWrite));
    QTRY_COMPARE_WITH_TIMEOUT(rig->watcher.texts(), QStringList{QStringLiteral("设备没有响应")},
                              20000);
    // ... and given back once it failed, with the dialog still open; then the link may open
    // it. A new "更新" opens it again.
    QTRY_VERIFY_WITH_TIMEOUT(other.isOpen() || other.open(QIODevice::ReadWrite), 10000);
    other.close();
    rig.reset();
}

// Each failure is reported once: a second start, whose report comes behind anything the first
// left, shows one message more and no other.
void TestUpdateDialog::noAdapterReportsNoResponse()
{
    SerialPortList::setTestPorts({});
    DialogRig rig;
    rig.label->setText(writeFirmware(dir, "fw.bin", firmwareBytes(300)));
    rig.updata->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.watcher.shown.size(), 1, 10000);
    QVERIFY(rig.dialog.isEnabled());
    rig.updata->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.watcher.shown.size(), 2, 10000);
    QCOMPARE(rig.watcher.texts(),
             (QStringList{QStringLiteral("设备没有响应"), QStringLiteral("设备没有响应")}));
    QVERIFY(rig.dialog.isEnabled());
}

// A file that cannot be sent is refused before the port is opened: the box, nothing at the
// unit, and a dialog that may be used again and closed. None of these may block the dialog
// (a pipe without a writer, a device without an end), and none may start an upload that
// cannot end.
void TestUpdateDialog::unsendableFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind :
         {"empty file", "named pipe", "directory", "over the size bound", "device"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestUpdateDialog::unsendableFileIsRefused()
{
    QFETCH(QString, kind);
    QString path = dir.filePath(kind);
    if (kind == "empty file") {
        path = writeFirmware(dir, "empty.bin", QByteArray());
    } else if (kind == "named pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "over the size bound") {
        // Sparse: its size is all that counts.
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(UpdateThread::MaxFileSize + 1));
    } else if (kind == "device") {
        path = QStringLiteral("/dev/zero");
    }
    DialogRig rig;
    QSignalSpy started(&rig.dialog, &UpdateDialog::ReadyWrite);
    rig.label->setText(path);
    for (int press = 1; press <= 2; ++press) {
        rig.updata->click();
        QTRY_COMPARE_WITH_TIMEOUT(rig.watcher.shown.size(), press, 10000);
        QVERIFY(rig.dialog.isEnabled());
    }
    QCOMPARE(rig.watcher.texts(), (QStringList{QStringLiteral("文件传输头文件出错"),
                                               QStringLiteral("文件传输头文件出错")}));
    QCOMPARE(started.count(), 0);
    QCOMPARE(rig.bar->value(), 0);
    sim->readWaiting();
    QVERIFY(sim->received().isEmpty());
    // The port was never taken: the link could open it at once.
    QSerialPort other(sim->slavePath());
    QVERIFY(other.open(QIODevice::ReadWrite));
    other.close();
    QVERIFY(rig.dialog.close());
}

// The largest file the percentage can count is taken.
void TestUpdateDialog::fileAtTheSizeBoundIsSendable()
{
    QFile big(dir.filePath("bound.bin"));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(UpdateThread::MaxFileSize));
    big.close();
    QVERIFY(UpdateThread::isSendableFile(big.fileName()));
}

void TestUpdateDialog::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("header") << int(UpdateHeaderError) << QStringLiteral("文件传输头文件出错");
    QTest::newRow("frame count") << int(UpdateFrameCountError) << QStringLiteral("帧数出错");
    QTest::newRow("checksum") << int(UpdateChecksumError) << QStringLiteral("校验和出错");
    QTest::newRow("no response") << int(UpdateNoResponse) << QStringLiteral("设备没有响应");
    QTest::newRow("device") << int(UpdateDeviceError) << QStringLiteral("设备出现错");
    QTest::newRow("unknown") << 6 << QString();
}

void TestUpdateDialog::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(UpdateDialog::errorText(code), text);
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
