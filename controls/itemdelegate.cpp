/*
 * Paints each item from an altered copy of the view's option, leaving the drawing itself to
 * QItemDelegate.
 */
#include "controls/itemdelegate.h"
#include "controls/controlslog.h"

#include <QDebug>

ItemDelegate::ItemDelegate() : QItemDelegate(nullptr) {}

ItemDelegate::~ItemDelegate()
{
    qCDebug(lcControls) << "delegate is not existed";
}

void ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyleOptionViewItem itemOption(option);
    itemOption.state &= ~QStyle::State_HasFocus;
    // Alpha 90 of 255 is about 35 % opaque, so what lies beneath the highlight shows through.
    itemOption.palette.setColor(QPalette::All, QPalette::Highlight, QColor(0, 0, 0, 90));
    itemOption.palette.setColor(QPalette::All, QPalette::Text, Qt::black);
    QItemDelegate::paint(painter, itemOption, index);
}
