#include "controls/qlineeditip.h"

#include "share/ipv4address.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <climits>

namespace {
constexpr int FieldCount = 4;
constexpr int FieldStride = 6; // three characters of field and " . "
constexpr int MaxOctet = 254;  // anything above shows as 255
const QString separator = QStringLiteral(" . ");

QString strip(QString text)
{
    return text.remove(QLatin1Char(' '));
}

bool isDigits(const QString &part)
{
    if (part.isEmpty())
        return false;
    for (QChar ch : part) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A part that is not a number reads as 0; digits too long for an int are simply large.
int partValue(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok);
    if (ok)
        return value;
    return isDigits(part) ? INT_MAX : 0;
}

// Number of characters a part takes in its field, blanks not counted.
int shownLength(const QString &part)
{
    if (!isDigits(part))
        return part.size();
    const int value = partValue(part);
    return value > MaxOctet ? 3 : QString::number(value).size();
}

QString fieldText(const QString &part)
{
    if (part.isEmpty())
        return QStringLiteral("   ");
    const int value = partValue(part);
    if (value > MaxOctet)
        return QStringLiteral("255");
    // Digits are re-printed from their value: leading zeros would widen the field and move
    // every caret position behind it.
    const QString shown = isDigits(part) ? QString::number(value) : part;
    if (value <= 9)
        return QStringLiteral("  ") + shown;
    if (value <= 99)
        return QStringLiteral(" ") + shown;
    return shown;
}

bool isBlankOrDot(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('.');
}
} // namespace

QLineEditIP::QLineEditIP(QWidget *parent) : QLineEdit(parent) {}

void QLineEditIP::setText(const QString &text)
{
    QLineEdit::setText(formatIp(text));
}

QString QLineEditIP::text() const
{
    return strip(QLineEdit::text());
}

QString QLineEditIP::formatIp(QString ip)
{
    if (ip.isEmpty())
        return QString();
    const QStringList parts = strip(ip).split(QLatin1Char('.'));
    QStringList fields;
    for (int i = 0; i < FieldCount; ++i)
        fields << fieldText(i < parts.size() ? parts.at(i) : QString());
    return fields.join(separator);
}

bool QLineEditIP::isAddress(const QString &text)
{
    return Ipv4Address::isValid(text);
}

int QLineEditIP::caretAfterEdit(QString left, QString inserted, QString right)
{
    const QStringList leftParts = left.split(QLatin1Char('.'));
    // Text with surplus full stops is cut back to four fields, so any field beyond the fourth
    // ends where the fourth does.
    const int field = qMin(int(leftParts.size()), FieldCount);
    const int fieldEnd = FieldStride * field - 3;
    const QString rightPart = strip(right.section(QLatin1Char('.'), 0, 0));
    const QString octet = strip(leftParts.last()) + inserted + rightPart;
    if (octet.contains(QLatin1Char('.')))
        return fieldEnd;
    if (partValue(octet) > MaxOctet)
        return fieldEnd + FieldStride;
    const int behind =
        isDigits(octet) ? qMin(rightPart.size(), shownLength(octet)) : int(rightPart.size());
    return fieldEnd - behind;
}

void QLineEditIP::placeCaret(int position)
{
    setCursorPosition(qBound(0, position, int(QLineEdit::text().size())));
}

void QLineEditIP::moveCaretLeft(const QString &before, int caret)
{
    if (before.isEmpty())
        return;
    const QChar last = before.back();
    if (last == QLatin1Char('.')) {
        placeCaret(caret - 2);
        return;
    }
    if (last != QLatin1Char(' ')) {
        placeCaret(caret - 1);
        return;
    }
    for (int j = before.size() - 2; j >= 0; --j) {
        const QChar ch = before.at(j);
        if (ch == QLatin1Char(' '))
            continue;
        placeCaret(ch == QLatin1Char('.') ? j - 1 : j + 1);
        return;
    }
}

void QLineEditIP::moveCaretRight(const QString &after, int caret)
{
    int blanks = 0;
    for (int i = 0; i < after.size(); ++i) {
        const QChar ch = after.at(i);
        if (ch == QLatin1Char(' ')) {
            if (++blanks > 3) {
                placeCaret(caret + i + 1);
                return;
            }
        } else if (ch == QLatin1Char('.')) {
            blanks = 0;
        } else {
            placeCaret(i == 0 ? caret + 1 : caret + i);
            return;
        }
    }
}

void QLineEditIP::showEdit(const QString &left, const QString &inserted, const QString &right)
{
    setText(left + inserted + right);
    placeCaret(caretAfterEdit(left, inserted, right));
}

void QLineEditIP::insertDigit(QChar digit)
{
    const QString shown = QLineEdit::text();
    const QString selected = selectedText();
    if (selected.contains(QLatin1Char('.')))
        return;
    const int start = selected.isEmpty() ? cursorPosition() : selectionStart();
    const QString left = strip(shown.left(start));
    const QString right = strip(shown.mid(start + selected.size()));
    showEdit(left, QString(digit), right);
    // Past the end of the edited field: the caret went on to the next field by itself.
    const int field = qMin(int(left.split(QLatin1Char('.')).size()), FieldCount);
    if (cursorPosition() > FieldStride * field - 3) {
        autoMovedText_ = QLineEdit::text();
        autoMovedCaret_ = cursorPosition();
    }
}

void QLineEditIP::deleteSelection()
{
    const QString shown = QLineEdit::text();
    const QString selected = selectedText();
    const int start = selectionStart();
    // The separators survive, the digits go.
    const QString dots(selected.count(QLatin1Char('.')), QLatin1Char('.'));
    showEdit(strip(shown.left(start)), dots, strip(shown.mid(start + selected.size())));
}

void QLineEditIP::deleteForward()
{
    const QString shown = QLineEdit::text();
    const int caret = cursorPosition();
    if (caret < shown.size() && isBlankOrDot(shown.at(caret))) {
        moveCaretRight(shown.mid(caret), caret);
        return;
    }
    showEdit(strip(shown.left(caret)), QString(), strip(shown.mid(caret + 1)));
}

void QLineEditIP::deleteBackward()
{
    const QString shown = QLineEdit::text();
    const int caret = cursorPosition();
    if (caret == 0)
        return;
    if (isBlankOrDot(shown.at(caret - 1))) {
        moveCaretLeft(shown.left(caret), caret);
        return;
    }
    showEdit(strip(shown.left(caret - 1)), QString(), strip(shown.mid(caret)));
}

void QLineEditIP::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QString shown = QLineEdit::text();
    const int caret = cursorPosition();
    // Only the key right after the automatic move may stand for it, and only while text and
    // caret are as that move left them (no click or program change came between).
    const bool afterAutoMove = caret == autoMovedCaret_ && shown == autoMovedText_;
    autoMovedText_.clear();
    autoMovedCaret_ = -1;

    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        insertDigit(QLatin1Char(char('0' + (key - Qt::Key_0))));
        return;
    }
    switch (key) {
    case Qt::Key_Left:
        if (caret > 0)
            moveCaretLeft(shown.left(caret), caret);
        return;
    case Qt::Key_Period:
    case Qt::Key_Comma: // a keypad's decimal key types ',' in many languages
        if (afterAutoMove)
            return;
        moveCaretRight(shown.mid(caret), caret);
        return;
    case Qt::Key_Right:
    case Qt::Key_Space:
        moveCaretRight(shown.mid(caret), caret);
        return;
    case Qt::Key_Delete:
        hasSelectedText() ? deleteSelection() : deleteForward();
        return;
    case Qt::Key_Backspace:
        hasSelectedText() ? deleteSelection() : deleteBackward();
        return;
    default:
        break;
    }

    // Plain keys are swallowed (so Return and Escape do not reach a dialog either); the usual
    // Shift/Ctrl combinations keep their line-edit meaning, except paste, which could bring in
    // anything.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool passOn = mods == Qt::ShiftModifier || mods == Qt::ControlModifier ||
                        mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (passOn && !event->matches(QKeySequence::Paste))
        QLineEdit::keyPressEvent(event);
}
