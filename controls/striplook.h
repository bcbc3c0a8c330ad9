#pragma once

#include <QString>
#include <QVariant>

class CS_Slider;
class QToolButton;
class QWidget;

// The looks that the strips of the mixer page share (and the switch buttons of the editors):
// the six switch-button style sheets, the volume fader's style and drawn dB scale, and the
// style of the small horizontal sliders.
namespace StripLook {

enum class Look
{
    Off,      // grey text, transparent, 1 px dark border
    On,       // white on green
    Mute,     // white on red
    Phase,    // white on yellow
    RouteOn,  // L/R assignment on, and a member of a DCA group
    RouteOff, // L/R assignment off, and a channel outside a DCA group
};

QString styleSheet(Look look);
// Gives a button the look's sheet unless it shows that look already: a button holds no
// widget, so only the button is restyled.
void apply(QToolButton *button, Look look);
// Sets a style sheet unless the widget has it already: every change of a sheet re-polishes the
// widget and everything inside it.
void setSheet(QWidget *widget, const QString &sheet);
// Sets a dynamic property that the widget's own style sheet selects on and, when the value
// changed, re-polishes the widget alone: its children keep their polish. For a widget that
// holds others (a frame around strips), where a new sheet would re-polish all of them.
void setState(QWidget *widget, const char *property, const QVariant &value);
// Sets a dynamic property that the widget's style sheet selects on and, when the value
// changed, re-polishes the widget alone: its children keep their polish.
void setState(QWidget *widget, const char *property, const QVariant &value);

// Vertical volume fader: black groove, fader-knob image, hover image on focus and hover.
QString faderStyle();
// Pan, balance, gain, feedback and delay sliders.
QString sliderStyle();
// The ten dB marks of every volume fader (also the maximum-level view's).
void setVolumeScale(CS_Slider *fader);

} // namespace StripLook
