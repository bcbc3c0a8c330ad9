#pragma once

#include <QLayoutItem>
#include <QRect>

class QWidget;

// Holds a strip's place in its row until the strip is made: as large, in every measure a
// layout asks of it, as a strip of the same kind that is made (the form gives every strip of
// a kind the same limits), so the row, its scroll bar and every strip in view stand as they
// will when the strip takes the place.
class StripStandIn : public QLayoutItem
{
public:
    explicit StripStandIn(QWidget *model) : model_(model) {}

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    QSizePolicy::ControlTypes controlTypes() const override;
    void setGeometry(const QRect &rect) override { rect_ = rect; }
    QRect geometry() const override { return rect_; }
    // Never empty: the strip it stands for will be shown.
    bool isEmpty() const override { return false; }

private:
    QWidget *model_;
    QRect rect_;
};
