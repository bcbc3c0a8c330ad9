#pragma once

#include <QString>
#include <QVariant>

class CS_Slider;
class QToolButton;
class QWidget;

// The looks that the strips of the mixer page share (and the switch buttons of the editors):
// the six switch-button looks, the strips' sheet and the volume fader's drawn dB scale.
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
// Shows the look on a button: under the strips' sheet (a strip's button) by its "look"
// property (see setLook), elsewhere (an editor's) by the look's sheet, set unless the button
// has it already; a button holds no widget, so only the button is restyled.
void apply(QToolButton *button, Look look);
// The name a button under the strips' sheet carries in its "look" property, which the sheet
// selects on.
QString name(Look look);
// Sets the button's "look" property (see setState).
void setLook(QToolButton *button, Look look);
// Sets a style sheet unless the widget has it already: every change of a sheet re-polishes the
// widget and everything inside it.
void setSheet(QWidget *widget, const QString &sheet);
// Sets a dynamic property that a style sheet selects on and, when the value changed on a
// widget already polished, re-polishes the widget alone: its children keep their polish, and
// a widget not yet polished takes the value at its first polish.
void setState(QWidget *widget, const char *property, const QVariant &value);

// The rules of every strip's widgets and switch looks, in one sheet on the widget that holds
// the strips (the page; a strip made alone holds its own), so that it is parsed once.
QString stripSheet();
// Marks the widget as the strips' holder, before the strips inside it are made: they leave
// the sheet to it, and it sets the sheet before they are polished.
void holdStrips(QWidget *holder);
// Whether the widget or a widget above it holds the strips' sheet.
bool underStripSheet(const QWidget *widget);
// A sheet from the resources (":/style/...").
QString sheetFile(const QString &path);

// The ten dB marks of every volume fader (also the maximum-level view's).
void setVolumeScale(CS_Slider *fader);

} // namespace StripLook
