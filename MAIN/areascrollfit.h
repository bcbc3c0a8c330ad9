#pragma once

#include <QObject>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Keeps the document area's scroll bars fitted to the sub-windows it shows. The area sets
// them as a sub-window moves or resizes, not as one shows or hides where it stands: an
// editor that opens beyond the view would stay out of reach, and one closed would leave the
// area scrolled over the empty place it left (and the next one opened scrolled away from
// where it was put). The area also counts what a style puts beside a sub-window in its view
// (KDE's Breeze: a shadow, cut to the view); that is fitted again as the view changes size.
class AreaScrollFit : public QObject
{
public:
    explicit AreaScrollFit(QMdiArea *area);

    // Watches the sub-window's showing and hiding; once for each.
    void watch(QMdiSubWindow *sub);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refit();
    void fitDecorations();

    QMdiArea *area_;
    QWidget *view_;
};
