/*
 * Checks which text LpLineEdit shows for its stored number: the bare number when only a prefix and
 * suffix are set, and one of two formatter results as focus comes and goes. The second test needs
 * an active window with another field to take the focus.
 */
#include "controls/lplineedit.h"

#include <QHBoxLayout>
#include <QtTest>

class TestLpLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void plainNumber();
    void editAndFocusOutForms();
};

void TestLpLineEdit::plainNumber()
{
    LpLineEdit edit;
    edit.setPrefixText("Delay ");
    edit.setSuffixText(" ms");
    edit.setValue(-5);
    QCOMPARE(edit.text(), QString("-5"));
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(edit.text(), QString("-5"));
}

void TestLpLineEdit::editAndFocusOutForms()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *edit = new LpLineEdit;
    auto *other = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setEditFormatter([](int v) { return QString::number(v); });
    edit->setFocusOutFormatter([](int v) { return QString::number(v) + QStringLiteral(" ms"); });
    // Before any focus change the edit form shows; the " ms" form appears on leaving.
    edit->setValue(12);
    QCOMPARE(edit->text(), QString("12"));

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts elsewhere, so the click below really brings it in.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());

    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), QString("12"));

    // What the user types is not taken: leaving shows the stored value's display form.
    QTest::keyClicks(edit, "345");
    // Proves the keys arrived; otherwise the discard check below would mean nothing.
    QVERIFY(edit->text() != QString("12"));
    QTest::mouseClick(other, Qt::LeftButton);
    QVERIFY(other->hasFocus());
    QCOMPARE(edit->text(), QString("12 ms"));

    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(edit->text(), QString("12"));
}

QTEST_MAIN(TestLpLineEdit)
#include "tst_lplineedit.moc"
