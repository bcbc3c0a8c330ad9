#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Information, question and about boxes wide enough for their titles. A box is as wide as its
// text needs, and the window manager's title bar, with its icon and buttons, cuts a title
// that is wider than a short text ("通信超时!" left no room for "通信"): these boxes keep
// room for the whole title. Each runs modally and returns the button pressed, as the
// QMessageBox statics do.
namespace TitledBox {

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                            QMessageBox::No);
// The application's icon beside the text, one Ok button.
void about(QWidget *parent, const QString &title, const QString &text);

// The least width of a box whose title is shown whole: the title in a bold face of the box's
// font and room for the title bar's icon and buttons (any box: the about box keeps it too).
int widthForTitle(const QWidget &box);

} // namespace TitledBox
