#pragma once

#include "controls/handhold.h"

#include <QPoint>

class QWidget;

// A press and release on a passive widget (a strip's send or effect panel, an overview meter)
// count as a click only when the pointer has moved at most 4 px left or up, or 5 px right or
// down, between the two. Both positions are the global cursor's. A press that lost the mouse
// before its release (a box opened, the window went inactive) is over: no later release makes
// it a click.
class ClickTolerance
{
public:
    // Remembers where the cursor is now, for a press on widget.
    void press(QWidget *widget);
    // True when a press is held and the cursor now lies within the box around its position,
    // edges included. The press ends here.
    bool releaseIsClick();
    QPoint pressPosition() const { return pressPos; }

private:
    QPoint pressPos;
    HandHold hold_;
};
