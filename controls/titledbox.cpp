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
    QMessageBox box(QMessageBox::Information, title, text, buttons, parent);
    return run(box);
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    return run(box);
}

void about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    const QIcon icon = box.windowIcon();
    box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    run(box);
}

} // namespace TitledBox
