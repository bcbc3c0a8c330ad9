/*
 * Exercises the switch and the about box in shown windows and checks what they display and signal.
 * The tolerance case runs once for each row of its data slot; both switch cases compare the
 * checked state with the emitted signals, and one also compares grabbed pictures. The about case
 * works from inside: a timer queued beforehand inspects and closes the modal box while showAbout
 * is still running, and the checks follow once it returns.
 */
#include "controls/chargeview.h"
#include "controls/dabout.h"
#include "controls/titledbox.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestShellWidgets : public QObject
{
    Q_OBJECT

private slots:
    // Registers the compiled-in images explicitly, as Qt needs when they are linked from a static
    // library; chargeToggles loads two of them by path.
    void initTestCase() { Q_INIT_RESOURCE(resources); }
    void chargeClickTolerance_data();
    void chargeClickTolerance();
    void chargeToggles();
    void aboutBox();
};

// The press is at (40, 40), and the row names say where it lies as seen from the release: with a
// release at (44, 36) the press is 4 left and 4 below. Press minus release passes at -4 and 5 on
// both axes and fails at -5 and 6, so the range is not symmetric.
void TestShellWidgets::chargeClickTolerance_data()
{
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("click");
    QTest::newRow("same point") << QPoint(40, 40) << true;
    QTest::newRow("4 left, 4 below") << QPoint(44, 36) << true;
    QTest::newRow("5 right, 5 below") << QPoint(35, 35) << true;
    QTest::newRow("4 above") << QPoint(40, 44) << true;
    QTest::newRow("5 left") << QPoint(45, 40) << false;
    QTest::newRow("6 right") << QPoint(34, 40) << false;
    QTest::newRow("5 above") << QPoint(40, 45) << false;
    QTest::newRow("6 below") << QPoint(40, 34) << false;
}

void TestShellWidgets::chargeClickTolerance()
{
    QFETCH(QPoint, release);
    QFETCH(bool, click);

    ChargeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy toggled(&view, &ChargeView::sigCheckedChange);

    // Through the window, so that the press at 40,40 (over the image button) is routed as the
    // window system's would be: the button lets it through to the switch.
    QWindow *window = view.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::mouseMove(window, release);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(toggled.count(), click ? 1 : 0);
    QCOMPARE(view.isChecked(), click);
    if (click)
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
}

void TestShellWidgets::chargeToggles()
{
    ChargeView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *button = view.findChild<QToolButton *>("toolButton");
    QVERIFY(button);
    QVERIFY(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(view.findChild<QLabel *>("label")->text(), QString("充电开关"));
    QSignalSpy toggled(&view, &ChargeView::sigCheckedChange);

    const QImage off = button->grab().toImage();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);

    // Set from code, the state changes without a signal: the count stays at the 2 from the clicks.
    view.setChecked(true);
    QVERIFY(view.isChecked());
    QCOMPARE(toggled.count(), 2);
    // The picture follows the state.
    QVERIFY(!QImage(":/img/image/charge_on.png").isNull());
    QVERIFY(!QImage(":/img/image/charge_off.png").isNull());
    QVERIFY(button->grab().toImage() != off);
    view.setChecked(false);
    QCOMPARE(button->grab().toImage(), off);
}

void TestShellWidgets::aboutBox()
{
    const QString text = QStringLiteral("版本：V1.3.19\n\n型号：TQ40-2 HDPI \n\n日期：2023.2.20");
    QWidget owner;
    owner.show();
    QString seenTitle, seenText;
    // These starting values fail the checks below, so a box that was not found cannot pass.
    bool helpButton = true;
    bool modal = false;
    QSize textSize;
    int width = 0, least = 0;
    // Has to be queued before showAbout, whose modal loop runs it. The findings leave in locals
    // because a QVERIFY failing inside the lambda would return from the lambda alone.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<DAbout *>(QApplication::activeModalWidget());
        if (!box)
            return;
        modal = box->isModal();
        seenTitle = box->windowTitle();
        helpButton = box->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        width = box->width();
        least = TitledBox::widthForTitle(*box);
        auto *label = box->findChild<QLabel *>("textBrowser");
        if (label) {
            seenText = label->text();
            textSize = label->size();
        }
        box->close();
    });
    showAbout(&owner, text, QStringLiteral("关于"));
    QVERIFY(modal);
    QCOMPARE(seenTitle, QString("关于"));
    QCOMPARE(seenText, text);
    QVERIFY(!helpButton);
    // Three lines with blank lines between them: the box grew to fit.
    QVERIFY(textSize.height() > 3 * QFontMetrics(QFont()).height());
    // Wide enough for its title beside the title bar's icon and buttons.
    QVERIFY2(least > QFontMetrics(QFont()).horizontalAdvance(seenTitle),
             qPrintable(QString::number(least)));
    QVERIFY2(width >= least, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(least)));
}

QTEST_MAIN(TestShellWidgets)
#include "tst_shellwidgets.moc"
