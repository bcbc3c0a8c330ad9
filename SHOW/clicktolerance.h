#pragma once

#include <QPoint>

// A press and release on a passive widget (a strip's send or effect panel, an overview meter)
// count as a click only when the pointer has moved at most 4 px left or up, or 5 px right or
// down, between the two. Both positions are the global cursor's.
class ClickTolerance
{
public:
    // Remembers where the cursor is now.
    void press();
    // True when the cursor now lies within the box around the press position, edges included.
    bool releaseIsClick() const;
    QPoint pressPosition() const { return pressPos; }

private:
    QPoint pressPos;
};
