#pragma once

#include <QItemDelegate>

// Item painter of the combo pop-up lists: no focus frame, a translucent black highlight and
// black text.
class ItemDelegate : public QItemDelegate
{
public:
    ItemDelegate();
    ~ItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
