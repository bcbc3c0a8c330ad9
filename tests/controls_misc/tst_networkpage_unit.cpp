// The unit's network settings typed key by key on the network page, as the user types them,
// and "重置" through the change path to the simulated unit over real UDP: the address, mask
// and gateway the unit takes are those typed.
#include "SHOW/networkset.h"
#include "controls/qlineeditip.h"
#include "messageboxanswerer.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "spinerig.h"
#include "testbytes.h"

#include <QToolButton>
#include <QtTest>

class TstNetworkPageUnit : public QObject
{
    Q_OBJECT
private slots:
    void typedSettingsReachTheUnit();
};

void TstNetworkPageUnit::typedSettingsReachTheUnit()
{
    SpineRig rig;
    QVERIFY(rig.link());
    NetworkSet page;
    // What the main window does with the page's request.
    connect(&page, &NetworkSet::sigNetworkReset, this,
            [&rig] { rig.changePath().sendCommand(MT_NETWORK); });
    // The unit's own settings are data in the D1 frame to the unit at 127.0.0.2: nothing is
    // ever sent to these addresses.
    page.setValues("192.168.1.88", "255.255.0.0", "192.168.1.1");
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    MessageBoxAnswerer boxes(QMessageBox::Ok);

    const struct
    {
        const char *editor;
        const char *typed;
    } fields[] = {{"lineEdit_IP", "192.168.255.10"},
                  {"lineEdit_Mask", "255.255.255.0"},
                  {"lineEdit_gateway", "192.168.255.1"}};
    for (const auto &f : fields) {
        auto *edit = page.findChild<QLineEditIP *>(f.editor);
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, f.typed);
        QCOMPARE(edit->text(), QString(f.typed));
    }
    rig.payloads().clear();
    QTest::mouseClick(page.findChild<QToolButton *>("toolButton_Reset"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(AllData::NetMask, QString("255.255.255.0"));
    QVERIFY(rig.drain());
    QCOMPARE(rig.payloads().payloads(), QList<QByteArray>{hex("D1 C0A8FF0A FFFFFF00 C0A8FF01")});
}

QTEST_MAIN(TstNetworkPageUnit)
#include "tst_networkpage_unit.moc"
