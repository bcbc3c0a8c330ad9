#pragma once

#include <QLineEdit>

// Editor for a dotted IPv4 address. It shows four fixed-width fields ("192 . 168 .   1 .  88")
// and keeps that layout while the user types: digits, caret and deletion keys are handled here,
// only a few modified keys reach the ordinary line-edit handling. A digit that fills an octet
// to 255 moves the caret on to the next field by itself; a '.' typed right after that is the
// move already made, so "255.255.255.0" typed key by key ends as typed. A ',' (the keypad's
// decimal key in many languages) is a '.' here.
class QLineEditIP : public QLineEdit
{
    Q_OBJECT

public:
    explicit QLineEditIP(QWidget *parent = nullptr);

    // Hide the base versions: owners put a dotted quad in and read it back without blanks.
    void setText(const QString &text);
    QString text() const;

    static QString formatIp(QString ip);
    // True for exactly four dot-separated octets of one to three digits, each 0..255: what
    // may be sent or stored as an address ("192.168..1" is not one).
    static bool isAddress(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    static int caretAfterEdit(QString left, QString inserted, QString right);
    void moveCaretLeft(const QString &before, int caret);
    void moveCaretRight(const QString &after, int caret);

    void insertDigit(QChar digit);
    void deleteSelection();
    void deleteForward();
    void deleteBackward();
    // Shows left + inserted + right re-formatted, with the caret just behind the edit.
    void showEdit(const QString &left, const QString &inserted, const QString &right);
    void placeCaret(int position);

    // Text and caret right after a digit moved the caret on by itself; empty when the last key
    // did not.
    QString autoMovedText_;
    int autoMovedCaret_ = -1;
};
