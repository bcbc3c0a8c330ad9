#pragma once

#include <QString>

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
void apply(QToolButton *button, Look look);
// Sets a style sheet unless the widget has it already: every change of a sheet re-polishes the
// widget and everything inside it.
void setSheet(QWidget *widget, const QString &sheet);

// Vertical volume fader: black groove, fader-knob image, hover image on focus and hover.
QString faderStyle();
// Pan, balance, gain, feedback and delay sliders.
QString sliderStyle();
// The ten dB marks of every volume fader (also the maximum-level view's).
void setVolumeScale(CS_Slider *fader);

} // namespace StripLook
