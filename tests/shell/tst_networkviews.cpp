// The unit's network page and the connection target dialog, driven with QTest.
#include "SHOW/networkdialog.h"
#include "SHOW/networkset.h"
#include "controls/qlineeditip.h"
#include "messageboxanswerer.h"
#include "share/alldata.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Replaces the whole text at once without key events; commaTypedAsDot() sends real keys instead.
void typeAddress(QLineEditIP *edit, const QString &address)
{
    edit->setFocus();
    edit->setText(address);
}

// Looks the field up by its object name. The result is null for an unknown name and callers use it
// unchecked, so renaming a field in the form means changing it here as well.
QLineEditIP *field(QWidget *w, const char *name)
{
    return w->findChild<QLineEditIP *>(name);
}

} // namespace

// The page tests fill a NetworkSet from AllData, click its buttons and compare AllData, the
// signals and the message boxes. The dialog tests go through runDialog(), because editTargetIp()
// blocks until the dialog is closed.
class TestNetworkViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void showsValues();
    void resetWritesModel_data();
    void resetWritesModel();
    void resetRefusesIncompleteAddress_data();
    void resetRefusesIncompleteAddress();
    void refreshOnlyAsks();
    void dialogOkWritesTarget();
    void dialogCancelKeepsTarget();
    void dialogRefusesIncompleteAddress();
    void dialogIgnoresReturnAndEscape();
    void commaTypedAsDot();
};

void TestNetworkViews::init()
{
    // AllData is static and the reset tests write to it, so every test function and data row
    // starts from these addresses and with no link recorded.
    AllData::DeviceIp = "192.168.1.88";
    AllData::NetMask = "255.255.255.0";
    AllData::Gateway = "192.168.1.1";
    AllData::CurrentAddress.clear();
    AllData::NetAddress.clear();
}

void TestNetworkViews::showsValues()
{
    NetworkSet page;
    // The title is still the form's placeholder here; the proper one is there once setValues() has
    // run.
    QCOMPARE(page.windowTitle(), QString("Form"));
    page.setValues("192.168.1.88", "255.255.255.0", "192.168.1.1");
    QCOMPARE(page.windowTitle(), QString("设置网络"));
    // displayText() pads each octet to three places, so 1 shows as two blanks and a 1, whereas
    // text() gives the plain address.
    QCOMPARE(field(&page, "lineEdit_IP")->displayText(), QString("192 . 168 .   1 .  88"));
    QCOMPARE(field(&page, "lineEdit_Mask")->displayText(), QString("255 . 255 . 255 .   0"));
    QCOMPARE(field(&page, "lineEdit_gateway")->displayText(), QString("192 . 168 .   1 .   1"));
}

void TestNetworkViews::resetWritesModel_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("net");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("reset");
    QTest::newRow("serial link: no warning") << "/dev/pts/7"
                                             << "127.0.0.2" << 0 << true;
    QTest::newRow("network link: warning, Ok") << "127.0.0.2"
                                               << "127.0.0.2" << 1 << true;
}

void TestNetworkViews::resetWritesModel()
{
    QFETCH(QString, current);
    QFETCH(QString, net);
    QFETCH(int, boxes);
    QFETCH(bool, reset);
    AllData::CurrentAddress = current;
    AllData::NetAddress = net;
    NetworkSet page;
    page.setValues(AllData::DeviceIp, AllData::NetMask, AllData::Gateway);
    page.show();
    QSignalSpy resets(&page, &NetworkSet::sigNetworkReset);
    typeAddress(field(&page, "lineEdit_IP"), "127.1.2.3");
    typeAddress(field(&page, "lineEdit_gateway"), "127.1.2.254");
    // Must exist before the click: the warning is modal, so it has to be answered while
    // mouseClick() is still running.
    MessageBoxAnswerer answerer;
    QTest::mouseClick(page.findChild<QToolButton *>("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), boxes);
    if (boxes) {
        QCOMPARE(answerer.seen().at(0).title, QString("设置网络"));
        QCOMPARE(answerer.seen().at(0).text, QString("当前网口连接，设置网络后会导致连接断开！"));
    }
    QCOMPARE(resets.count(), reset ? 1 : 0);
    QCOMPARE(AllData::DeviceIp, QString(reset ? "127.1.2.3" : "192.168.1.88"));
    // The mask was not edited, so the reset must write back the value the page was filled with.
    QCOMPARE(AllData::NetMask, QString("255.255.255.0"));
    QCOMPARE(AllData::Gateway, QString(reset ? "127.1.2.254" : "192.168.1.1"));
}

// Each row spoils one field and leaves the other two valid, so every field's own check is
// exercised.
void TestNetworkViews::resetRefusesIncompleteAddress_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("address with empty octet") << "lineEdit_IP"
                                              << "127.0..1";
    QTest::newRow("mask emptied") << "lineEdit_Mask"
                                  << "";
    QTest::newRow("gateway 3 octets") << "lineEdit_gateway"
                                      << "127.0.1";
}

void TestNetworkViews::resetRefusesIncompleteAddress()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // Linked over the network: the refusal comes before the disconnect warning.
    AllData::CurrentAddress = AllData::NetAddress = "127.0.0.2";
    NetworkSet page;
    page.setValues(AllData::DeviceIp, AllData::NetMask, AllData::Gateway);
    page.show();
    QSignalSpy resets(&page, &NetworkSet::sigNetworkReset);
    typeAddress(field(&page, qPrintable(name)), text);
    MessageBoxAnswerer answerer;
    QTest::mouseClick(page.findChild<QToolButton *>("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QString("网络设置"));
    QCOMPARE(answerer.seen().at(0).text, QString("IP地址无效!"));
    QCOMPARE(resets.count(), 0);
    // None of the three may change, not even those whose fields were valid: the check comes before
    // any write.
    QCOMPARE(AllData::DeviceIp, QString("192.168.1.88"));
    QCOMPARE(AllData::NetMask, QString("255.255.255.0"));
    QCOMPARE(AllData::Gateway, QString("192.168.1.1"));
    QVERIFY(page.isVisible());
}

void TestNetworkViews::refreshOnlyAsks()
{
    NetworkSet page;
    // These addresses differ from the ones in AllData on purpose, so a refresh that copied values
    // in either direction would show up below.
    page.setValues("127.0.0.10", "255.0.0.0", "127.0.0.254");
    page.show();
    QSignalSpy refreshes(&page, &NetworkSet::sigNetworkRefresh);
    QSignalSpy resets(&page, &NetworkSet::sigNetworkReset);
    QTest::mouseClick(page.findChild<QToolButton *>("toolButton_Refresh"), Qt::LeftButton);
    QCOMPARE(refreshes.count(), 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(field(&page, "lineEdit_IP")->text(), QString("127.0.0.10"));
    QCOMPARE(AllData::DeviceIp, QString("192.168.1.88"));
}

// Runs editTargetIp on target while act drives the open dialog.
static void runDialog(QString &target, const std::function<void(NetWorkDialog *)> &act)
{
    // Queued before editTargetIp() blocks, so it fires inside the dialog's own event loop.
    // Capturing by reference works because this function can't return before the dialog closes.
    // For that reason act has to close the dialog itself.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<NetWorkDialog *>(QApplication::activeModalWidget());
        // A failed check inside the lambda leaves the lambda alone, not the test function.
        QVERIFY(dialog);
        act(dialog);
    });
    editTargetIp(nullptr, &target);
}

static QPushButton *button(NetWorkDialog *d, QDialogButtonBox::StandardButton which)
{
    return d->findChild<QDialogButtonBox *>("buttonBox")->button(which);
}

void TestNetworkViews::dialogOkWritesTarget()
{
    QString target = "127.0.0.2";
    // Proves that the callback ran to the point of clicking Ok, since a check failing in there
    // does not stop the code after runDialog().
    bool checked = false;
    runDialog(target, [&](NetWorkDialog *d) {
        QCOMPARE(d->windowTitle(), QString("网络设置"));
        QVERIFY(!(d->windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(d->findChild<QLabel *>("label_T_IP")->text(), QString("目标IP地址："));
        auto *edit = d->findChild<QLineEditIP *>("lineEdit_net");
        QCOMPARE(edit->displayText(), QString("127 .   0 .   0 .   2"));
        edit->setText("127.0.0.3");
        checked = true;
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QVERIFY(checked);
    QCOMPARE(target, QString("127.0.0.3"));

    // Ok without an edit writes the address form of what is shown.
    target = "127.000.0.2";
    runDialog(target, [&](NetWorkDialog *d) {
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QCOMPARE(target, QString("127.0.0.2"));
}

void TestNetworkViews::dialogCancelKeepsTarget()
{
    QString target = "127.0.0.2";
    runDialog(target, [&](NetWorkDialog *d) {
        d->findChild<QLineEditIP *>("lineEdit_net")->setText("127.0.0.9");
        QTest::mouseClick(button(d, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QCOMPARE(target, QString("127.0.0.2"));
    runDialog(target, [&](NetWorkDialog *d) {
        d->findChild<QLineEditIP *>("lineEdit_net")->setText("127.0.0.9");
        d->close();
    });
    QCOMPARE(target, QString("127.0.0.2"));
}

void TestNetworkViews::dialogRefusesIncompleteAddress()
{
    QString target = "127.0.0.2";
    MessageBoxAnswerer answerer;
    bool stayedOpen = false;
    runDialog(target, [&](NetWorkDialog *d) {
        auto *edit = d->findChild<QLineEditIP *>("lineEdit_net");
        edit->setText("127.0..1");
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
        // The box has been answered inside the click; the dialog is still there.
        stayedOpen = d->isVisible();
        // Checked while the dialog is still open, so a refused Ok that had already written the
        // target would be caught before the valid one overwrites it.
        QCOMPARE(target, QString("127.0.0.2"));
        // A valid address now lets Ok close the dialog, which ends runDialog(). The box count of
        // one shows that this second click raised no refusal.
        edit->setText("127.0.0.4");
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QVERIFY(stayedOpen);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QString("网络设置"));
    QCOMPARE(answerer.seen().at(0).text, QString("IP地址无效!"));
    QCOMPARE(target, QString("127.0.0.4"));
}

void TestNetworkViews::dialogIgnoresReturnAndEscape()
{
    QString target = "127.0.0.2";
    bool stillOpen = false;
    runDialog(target, [&](NetWorkDialog *d) {
        auto *edit = d->findChild<QLineEditIP *>("lineEdit_net");
        edit->setFocus();
        edit->setText("127.0.0.5");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
        stillOpen = d->isVisible();
        // Neither key closed the dialog, so it is ended here, and rejecting must leave the target
        // alone.
        d->reject();
    });
    QVERIFY(stillOpen);
    QCOMPARE(target, QString("127.0.0.2"));
}

// The keypad's decimal key types ',' in many languages: in both views it moves on to the next
// octet as '.' does, so the address typed there is the one stored.
void TestNetworkViews::commaTypedAsDot()
{
    // Sends real key events, because setText() would bypass the handling of the comma. Selecting
    // and deleting first makes the typing start from an empty field.
    auto typeKeypad = [](QLineEditIP *edit, const char *keys) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const char *k = keys; *k; ++k) {
            if (*k == ',')
                QTest::keyClick(edit, Qt::Key_Comma, Qt::KeypadModifier);
            else
                QTest::keyClick(edit, *k);
        }
    };
    // A serial path that differs from the empty NetAddress, so the reset asks nothing. No answerer
    // is set up here, and a warning box would hold up the click.
    AllData::CurrentAddress = "/dev/pts/7";
    NetworkSet page;
    page.setValues(AllData::DeviceIp, AllData::NetMask, AllData::Gateway);
    page.show();
    // Covers short and full octets: the comma after 127 must move on by exactly one octet, and so
    // must the one after 0.
    typeKeypad(field(&page, "lineEdit_IP"), "127,0,0,8");
    typeKeypad(field(&page, "lineEdit_Mask"), "255,255,0,0");
    QCOMPARE(field(&page, "lineEdit_IP")->displayText(), QString("127 .   0 .   0 .   8"));
    QTest::mouseClick(page.findChild<QToolButton *>("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(AllData::DeviceIp, QString("127.0.0.8"));
    QCOMPARE(AllData::NetMask, QString("255.255.0.0"));

    QString target = "127.0.0.2";
    runDialog(target, [&](NetWorkDialog *d) {
        typeKeypad(d->findChild<QLineEditIP *>("lineEdit_net"), "127,0,0,9");
        QTest::mouseClick(button(d, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QCOMPARE(target, QString("127.0.0.9"));
}

// Supplies main() with a QApplication, which the widgets need. The .moc include must follow
// because the test class is declared in a source file.
QTEST_MAIN(TestNetworkViews)
#include "tst_networkviews.moc"
