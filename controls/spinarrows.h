#pragma once

class QAbstractSpinBox;
class QImage;
class QPainter;
class QRect;
class QStyleOptionSpinBox;

// The arrows of a spin box's two buttons where its style leaves them out. A box whose own
// style sheet gives it a background is drawn by the sheet's style, which hands the buttons to
// the desktop's style in a way some styles draw no arrows for (Fusion and GTK 2 draw only the
// buttons' outlines, Kvantum hides the down arrow); others (Breeze, Windows) draw them, and
// their look stays.
namespace SpinArrows {

// The pixels of a picture in the middle half of a button (in the picture's logical
// coordinates) that stand out (2:1) from a neighbour across and from one along: an arrow's
// slanted edges, not a background shaded from light to dark (Kvantum's buttons) nor an
// outline.
int arrowPixels(const QImage &picture, const QRect &button);
// Whether the box's style draws an arrow in each of its buttons, as opt describes them (the
// steps it can take among them: some styles hide the arrow of a step it cannot take).
bool styleDrawsBoth(const QAbstractSpinBox &box, const QStyleOptionSpinBox &opt);
// An arrow in each button, in the box's text colour on a patch of its base colour, greyed
// where the box cannot step that way.
void draw(QPainter &painter, const QAbstractSpinBox &box, const QStyleOptionSpinBox &opt);

} // namespace SpinArrows
