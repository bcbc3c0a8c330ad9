#include "controls/titledbox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QSpacerItem>

namespace TitledBox {

namespace {

// A title bar's icon, its three buttons and its margins, with some to spare for the larger
// decorations of some window managers.
constexpr int kTitleBarExtras = 160;

// A box lays itself out anew each time it is shown; a spacer across its grid is what that
// layout keeps.
void keepTitleWhole(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(widthForTitle(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton run(QMessageBox &box)
{
    keepTitleWhole(box);
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

// A box is a window of its own: owned by the window of the widget that asks, it takes its
// colours from the desktop, as the window does, and none of the style sheets of the page or
// the editor that asks (a strip's sheets give labels black text, unreadable on a dark
// scheme's box). It stands over that window either way.
QWidget *ownerOf(QWidget *parent)
{
    return parent ? parent->window() : nullptr;
}

} // namespace

int widthForTitle(const QWidget &box)
{
    if (box.windowTitle().isEmpty())
        return 0;
    QFont bold = box.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Information, title, text, buttons, ownerOf(parent));
    return run(box);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, ownerOf(parent));
    return run(box);
}

void about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, ownerOf(parent));
    const QIcon icon = box.windowIcon();
    box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    run(box);
}

} // namespace TitledBox
