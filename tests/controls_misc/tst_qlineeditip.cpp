/*
 * Tests QLineEditIP, a line edit that keeps an IPv4 address as four right-aligned fields with
 * fixed dots. The static formatIp() and isAddress() are called directly; the rest sends key clicks
 * to an editor and compares text and caret. QLineEdit::text() reads the padded text on screen,
 * while the editor's own text() gives it without blanks, so the qualified calls are deliberate.
 * Expected caret numbers count characters in the padded text.
 */
#include "controls/qlineeditip.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The padded form is 21 characters long: the fields start at 0, 6, 12 and 18 and end at 3, 9, 15
// and 21, with " . " between them. The caret positions in the tests below are read off this
// layout.
const QString full = QStringLiteral("127 . 168 .   1 .  88");

// Keys of a script: digits, "." and "," as typed, L/R for the arrows, D Delete, B Backspace,
// _ Space, K the keypad's decimal key of a language that writes decimals with a comma (",").
void typeScript(QWidget *w, const QString &script)
{
    // The capitals L, R, D, B and K and the underscore are commands here, so a script cannot type
    // them as characters.
    for (QChar ch : script) {
        switch (ch.toLatin1()) {
        case 'L':
            QTest::keyClick(w, Qt::Key_Left);
            break;
        case 'R':
            QTest::keyClick(w, Qt::Key_Right);
            break;
        case 'D':
            QTest::keyClick(w, Qt::Key_Delete);
            break;
        case 'B':
            QTest::keyClick(w, Qt::Key_Backspace);
            break;
        case '_':
            QTest::keyClick(w, Qt::Key_Space);
            break;
        case 'K':
            QTest::keyClick(w, Qt::Key_Comma, Qt::KeypadModifier);
            break;
        default:
            QTest::keyClick(w, ch.toLatin1());
        }
    }
}
} // namespace

class TestQLineEditIP : public QObject
{
    Q_OBJECT

private slots:
    void formatIp_data();
    void formatIp();
    void textWithoutBlanks();
    void editing_data();
    void editing();
    void typedAsTyped_data();
    void typedAsTyped();
    void dotAfterAutomaticMove();
    void consumedAndPassedKeys();
    void surplusDotsStayInRange();
    void isAddress_data();
    void isAddress();
};

void TestQLineEditIP::formatIp_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << "127.168.1.88" << full;
    // Missing parts become blank fields and all three dots stay, so the length is 21 here too.
    QTest::newRow("two parts") << "127.168"
                               << "127 . 168 .     .    ";
    // Empty input stays empty, while input of blanks gets the dots and four blank fields.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks only") << "   "
                                 << "    .     .     .    ";
    QTest::newRow("fifth part dropped") << "1.2.3.4.5"
                                        << "  1 .   2 .   3 .   4";
    QTest::newRow("over 254") << "300.1.1.1"
                              << "255 .   1 .   1 .   1";
    QTest::newRow("blanks ignored") << " 1 . 2 "
                                    << "  1 .   2 .     .    ";
    // Formatting its own output must change nothing, since the editor formats again text that is
    // already padded.
    QTest::newRow("own output") << full << full;
    QTest::newRow("leading zeros") << "05.010.000.1"
                                   << "  5 .  10 .   0 .   1";
    // Too large for a 32-bit int, yet it ends at 255 like 300 does, and not as a blank or wrapped
    // number.
    QTest::newRow("huge") << "99999999999.1.1.1"
                          << "255 .   1 .   1 .   1";
    QTest::newRow("not a number") << "A.1.1.1"
                                  << "  A .   1 .   1 .   1";
}

void TestQLineEditIP::formatIp()
{
    QFETCH(QString, input);
    QFETCH(QString, shown);
    QCOMPARE(QLineEditIP::formatIp(input), shown);
    QLineEditIP edit;
    edit.setText(input);
    // setText() has to give the same result as the static function.
    QCOMPARE(edit.QLineEdit::text(), shown);
}

void TestQLineEditIP::textWithoutBlanks()
{
    QLineEditIP edit;
    QCOMPARE(edit.text(), QString());
    edit.setText("127.168.1.88");
    QCOMPARE(edit.text(), QString("127.168.1.88"));
    edit.setText("127.168");
    // Unfilled fields leave their dots behind, so an unfinished address reads as "127.168.." and
    // isAddress() turns such empty octets down.
    QCOMPARE(edit.text(), QString("127.168.."));
}

void TestQLineEditIP::isAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "127.1.2.3" << true;
    QTest::newRow("bounds") << "0.0.0.255" << true;
    QTest::newRow("leading zero") << "127.000.0.002" << true;
    QTest::newRow("empty octet") << "127.0..1" << false;
    QTest::newRow("all empty") << "..." << false;
    QTest::newRow("256") << "127.1.2.256" << false;
    QTest::newRow("three parts") << "127.1.2" << false;
    QTest::newRow("five parts") << "127.1.2.3.4" << false;
    // The value would be 255, but an octet may have three digits at most; "000" and "002" above
    // pass.
    QTest::newRow("four digits") << "127.1.2.0255" << false;
    // A plain number conversion such as toInt() accepts "+2", so a range check alone would let
    // this through.
    QTest::newRow("sign") << "10.1.+2.3" << false;
    QTest::newRow("blank") << "10.1. 2.3" << false;
    QTest::newRow("empty") << "" << false;
}

void TestQLineEditIP::isAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(QLineEditIP::isAddress(text), valid);
}

// Each row sets a text and a caret or selection, types a script, and names the padded text and
// caret expected after it.
void TestQLineEditIP::editing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionLength"); // selection from caret on, when not 0
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caretAfter");

    const QString field2Empty = QStringLiteral("127 .     .   1 .  88");
    // clang-format off
    QTest::newRow("first digit") << "" << 0 << 0 << "5" << "  5 .     .     .    " << 3;
    QTest::newRow("type address") << "" << 0 << 0 << "127.168.1.88" << full << 21;
    QTest::newRow("type with right") << "" << 0 << 0 << "10R0R0R1" << " 10 .   0 .   0 .   1" << 21;
    // A ',' moves on as '.' does, also right after a digit moved the caret on by itself.
    QTest::newRow("type with comma") << "" << 0 << 0 << "10,0,0,8" << " 10 .   0 .   0 .   8" << 21;
    QTest::newRow("keypad comma") << "" << 0 << 0 << "10K0K0K8" << " 10 .   0 .   0 .   8" << 21;
    // 255 moves the caret on by itself, so the comma behind it must not move it again: otherwise
    // the second 255 would land in the third field.
    QTest::newRow("comma after 255") << "" << 0 << 0 << "255,255,255K0" << "255 . 255 . 255 .   0" << 21;
    QTest::newRow("comma at end") << full << 21 << 0 << "," << full << 21;
    // A fourth digit makes 1275, which is cut to 255, and the caret goes on to 9, the end of the
    // second field.
    QTest::newRow("4th digit -> 255") << full << 3 << 0 << "5" << "255 . 168 .   1 .  88" << 9;
    // The 1 stands at position 2 with the caret behind it; Left goes before it, and the typed 2
    // makes 21 with the caret between the digits.
    QTest::newRow("insert mid-field") << "1.2.3.4" << 3 << 0 << "L2" << " 21 .   2 .   3 .   4" << 2;
    QTest::newRow("leading zero") << "" << 0 << 0 << "05" << "  5 .     .     .    " << 3;
    QTest::newRow("left in field") << full << 9 << 0 << "L" << full << 8;
    QTest::newRow("left over dot") << full << 6 << 0 << "L" << full << 3;
    // Position 18 is only padding before "88", so Left from the first digit jumps over it and the
    // dot to 15, the end of the third field.
    QTest::newRow("left over fill") << full << 19 << 0 << "L" << full << 15;
    QTest::newRow("left at start") << full << 0 << 0 << "L" << full << 0;
    QTest::newRow("right to next") << full << 3 << 0 << "R" << full << 6;
    QTest::newRow("right in field") << full << 6 << 0 << "R" << full << 7;
    // A blank field is entered at its end, 9, where the first right-aligned digit will appear; a
    // filled one is entered before its first digit, as in the row "right to next".
    QTest::newRow("right to empty") << "127.." << 3 << 0 << "R" << "127 .     .     .    " << 9;
    QTest::newRow("right at end") << full << 21 << 0 << "R_." << full << 21;
    QTest::newRow("space as right") << full << 3 << 0 << "_" << full << 6;
    // Backspace behind a dot only moves the caret; dots are never removed.
    QTest::newRow("bs behind dot") << full << 6 << 0 << "B" << full << 3;
    // The digits left over slide right, "168" to " 16", so the caret stays at 9.
    QTest::newRow("bs digit") << full << 9 << 0 << "B" << "127 .  16 .   1 .  88" << 9;
    QTest::newRow("bs at start") << full << 0 << 0 << "B" << full << 0;
    QTest::newRow("bs to empty") << full << 15 << 0 << "B" << "127 . 168 .     .  88" << 15;
    // Only padding lies ahead, so Delete steps to the digit at 14 and removes nothing yet.
    QTest::newRow("del before fill") << full << 12 << 0 << "D" << full << 14;
    QTest::newRow("del before dot") << full << 3 << 0 << "D" << full << 6;
    QTest::newRow("del digit") << full << 6 << 0 << "D" << "127 .  68 .   1 .  88" << 7;
    QTest::newRow("del at end") << full << 21 << 0 << "D" << full << 21;
    // The selection covers positions 3 to 11, both dots and 168 between them: the digits go and
    // the dots stay.
    QTest::newRow("del selection dots") << full << 3 << 9 << "D" << field2Empty << 3;
    QTest::newRow("bs selection dots") << full << 3 << 9 << "B" << field2Empty << 3;
    // The same selection with a digit typed: the text stays whole, 168 included, and the caret
    // goes to the selection's end at 12.
    QTest::newRow("digit over dot") << full << 3 << 9 << "7" << full << 12;
    // "68" is replaced by the 5, leaving "15" with the caret at the field's end.
    QTest::newRow("digit over digits") << full << 7 << 2 << "5" << "127 .  15 .   1 .  88" << 9;
    // clang-format on
}

void TestQLineEditIP::editing()
{
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, caretAfter);

    QLineEditIP edit;
    // The text goes in first, as setting it would move a caret placed earlier.
    edit.setText(start);
    if (selectionLength)
        edit.setSelection(caret, selectionLength);
    else
        edit.setCursorPosition(caret);
    typeScript(&edit, keys);
    QCOMPARE(edit.QLineEdit::text(), shown);
    QCOMPARE(edit.cursorPosition(), caretAfter);
}

void TestQLineEditIP::typedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    // Rows with 255 before a dot cover the automatic move followed by a typed dot; those with
    // shorter numbers need the dot to move the caret.
    for (const char *t : {"255.255.255.0", "255.255.0.0", "255.0.0.0", "255.255.255.128",
                          "255.255.255.255", "0.0.0.0", "192.168.1.88", "192.168.255.1", "10.0.0.1",
                          "172.16.254.1", "1.255.3.4", "10.0.0.255", "255.1.2.3"})
        QTest::newRow(t) << QString(t);
}

// Typed key by key into an empty editor, the common masks and addresses end as typed (text in
// a widget only: this test has no socket).
void TestQLineEditIP::typedAsTyped()
{
    QFETCH(QString, typed);
    QLineEditIP edit;
    typeScript(&edit, typed);
    QCOMPARE(edit.text(), typed);
    QCOMPARE(edit.QLineEdit::text(), QLineEditIP::formatIp(typed));
}

// The '.' right after a digit moved the caret on by itself is that move; the next '.' moves
// again, and after anything else between (another key, a click) a '.' moves as ever.
void TestQLineEditIP::dotAfterAutomaticMove()
{
    QLineEditIP edit;
    // The first dot is absorbed after 255, the second leaves the second field blank, and the 1
    // lands in the third.
    typeScript(&edit, "255..1");
    QCOMPARE(edit.QLineEdit::text(), QString("255 .     .   1 .    "));
    // A fourth digit that shows as 255 moves the caret on too.
    edit.setText("");
    // 192 does not move the caret on, so the 5 still joins the first field; 1925 shows as 255 and
    // the dot after it is absorbed.
    typeScript(&edit, "1925.7");
    QCOMPARE(edit.text(), QString("255.7.."));
    // A caret put back by the user in between: the '.' moves from there.
    edit.setText("");
    typeScript(&edit, "255");
    QCOMPARE(edit.cursorPosition(), 9);
    edit.setCursorPosition(0);
    typeScript(&edit, ".");
    QCOMPARE(edit.cursorPosition(), 1); // one digit on, as Right steps
    // An arrow key in between is no automatic move either.
    edit.setText("");
    // Left goes back to 3 and Right returns to 9, the same place the automatic move chose. The dot
    // must still go on to 15, so the caret's position alone cannot tell whether a dot is to be
    // absorbed.
    typeScript(&edit, "255LR.");
    QCOMPARE(edit.cursorPosition(), 15);
}

void TestQLineEditIP::consumedAndPassedKeys()
{
    QLineEditIP edit;
    edit.setText("127.168.1.88");
    // A caret in the middle lets a Home or End that got through show up as a move.
    edit.setCursorPosition(6);
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);

    // Something to paste, so that Ctrl+V or Shift+Insert would change the text if either reached
    // the base class.
    QApplication::clipboard()->setText("9.9.9.9");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Home, Qt::AltModifier);
    QCOMPARE(returns.count(), 0);
    QCOMPARE(edit.QLineEdit::text(), full);
    QCOMPARE(edit.cursorPosition(), 6);

    // Shift+character inserts as typed, without re-formatting.
    QTest::keyClick(&edit, 'A', Qt::ShiftModifier);
    QCOMPARE(edit.QLineEdit::text(), QString("127 . A168 .   1 .  88"));
    // Ctrl combinations keep their meaning.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.selectedText(), edit.QLineEdit::text());
    // The next digit edit re-formats the whole text.
    edit.setCursorPosition(21);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.QLineEdit::text(), QString("127 .   A168 .   1 .   8"));
}

void TestQLineEditIP::surplusDotsStayInRange()
{
    // Text that came in through the base paths (context-menu paste) may hold any number of dots.
    const QStringList texts = {
        "1.2.3.4.5.6.7.8",      "........",     ".5", "5.", "1..2...3....4.....",
        "12345678901234567890", " . . . . . . "};
    const QString keys = QStringLiteral("0LRDB_.");
    for (const QString &text : texts) {
        // The bound includes text.size(), the caret behind the last character.
        for (int caret = 0; caret <= text.size(); ++caret) {
            for (QChar key : keys) {
                QLineEditIP edit;
                // The base setText() skips the formatting, so the editor meets the text in its raw
                // form; a new editor for each key keeps the cases apart.
                edit.QLineEdit::setText(text);
                edit.setCursorPosition(caret);
                typeScript(&edit, QString(key));
                const int length = edit.QLineEdit::text().size();
                QVERIFY2(edit.cursorPosition() >= 0 && edit.cursorPosition() <= length,
                         qPrintable(text + " / " + key));
                // An edit may pad a short text up to 21 characters, but a text that is already
                // longer must not grow.
                QVERIFY(length <= qMax(21, int(text.size())));
            }
        }
    }

    // A digit typed behind the fourth field's end lands in the fourth field, caret at the end.
    QLineEditIP edit;
    // The caret at 13 is behind the seventh part. Formatting keeps four parts, so the caret must
    // come back to 21, the end of the padded text; the typed 9 does not show.
    edit.QLineEdit::setText("1.2.3.4.5.6.7");
    edit.setCursorPosition(13);
    QTest::keyClick(&edit, Qt::Key_9);
    QCOMPARE(edit.QLineEdit::text(), QString("  1 .   2 .   3 .   4"));
    QCOMPARE(edit.cursorPosition(), 21);
}

QTEST_MAIN(TestQLineEditIP)
#include "tst_qlineeditip.moc"
