/*
 * Gives switch buttons their looks by one of two routes, chosen by walking up the parents for a
 * marked holder. Below a holder only a dynamic property changes and the holder's sheet does the
 * styling; elsewhere the button receives a complete sheet of its own. Both routes skip the work
 * when nothing changed, as restyling is costly. The marking therefore has to come before the first
 * look is applied.
 */
#include "controls/striplook.h"

#include "controls/cs_slider.h"

#include <QFile>
#include <QStyle>
#include <QToolButton>

namespace StripLook {

// The switch has no default, so a compiler can warn about an enumerator without a case; the empty
// string after it serves values outside the enumeration.
QString styleSheet(Look look)
{
    // The runs of four blanks belong to the literals.
    switch (look) {
    case Look::Off:
        return QStringLiteral(
            "QToolButton{padding: 0px;    border: 1px solid rgb(40,40,40);    border-radius: 3px;  "
            "  color: "
            "rgb(150,150,150);    background-color: rgba(83, 26, 26, 0);}QToolButton:hover{    "
            "border: 1px solid rgb(150,150,150);}QToolButton:pressed{    border: 1px solid "
            "rgb(150,150,150);} QLabel{color:rgb(0,0,0);}");
    case Look::On:
        return QStringLiteral(
            "QToolButton{padding: 0px;    border-radius: 3px;    color:rgb(255,255,255);    "
            "border: 1px solid "
            "rgb(50,50,50);    background-color: rgb(41, 83, 41);}QToolButton:hover{    "
            "background-color: rgb(49, 100, 49);}QToolButton:pressed{    background-color: "
            "rgb(49, 100, 49);}QLabel{color:rgb(0,0,0);}");
    case Look::Mute:
        return QStringLiteral(
            "QToolButton{padding: 0px;    border: 1px solid rgb(50,50,50);    border-radius: 3px;  "
            "  color: "
            "rgb(255,255,255);    background-color: rgb(160, 51, 51);}QToolButton:hover{    "
            "background-color: rgb(180, 58, 58);}QToolButton:pressed{    background-color: "
            "rgb(180, 58, 58);}");
    case Look::Phase:
        return QStringLiteral(
            "QToolButton{padding: 0px;    border: 1px solid rgb(50,50,50);    border-radius: 3px;  "
            "  color: "
            "rgb(255,255,255);    background-color: rgb(160,160,50);}QToolButton:hover{    "
            "background-color: rgb(180, 180, 56);}QToolButton:pressed{    background-color: "
            "rgb(180, 180, 56);}");
    case Look::RouteOn:
        return QStringLiteral(
            "QToolButton{    border-radius: 3px;    color:rgb(255,255,255);    background-color: "
            "rgb(41, 83, 41);}QToolButton:hover{    background-color: rgb(49, 100, "
            "49);}QToolButton:pressed{    background-color: rgb(49, 100, 49);}");
    case Look::RouteOff:
        return QStringLiteral(
            "QToolButton{    border-radius: 3px;    color: rgb(255,255,255);    background-color: "
            "rgb(60, 60,60);}QToolButton:hover{    background-color: rgb(80, 80,80);    "
            "border-right:0px;}QToolButton:pressed{    background-color: rgb(80, 80,80);    "
            "border-right:0px;}");
    }
    return QString();
}

void apply(QToolButton *button, Look look)
{
    if (!button)
        return;
    // The route is chosen anew on each call, from the parents the button has at that moment. A
    // button styled before it is placed under the holder gets its own sheet, and later calls that
    // set only the property do not remove it.
    if (underStripSheet(button))
        setLook(button, look);
    else
        setSheet(button, styleSheet(look));
}

// These strings are matched by selectors in the strips' sheet, so a changed name needs the same
// change there.
QString name(Look look)
{
    switch (look) {
    case Look::Off:
        return QStringLiteral("off");
    case Look::On:
        return QStringLiteral("on");
    case Look::Mute:
        return QStringLiteral("mute");
    case Look::Phase:
        return QStringLiteral("phase");
    case Look::RouteOn:
        return QStringLiteral("routeOn");
    case Look::RouteOff:
        return QStringLiteral("routeOff");
    }
    return QString();
}

void setLook(QToolButton *button, Look look)
{
    setState(button, "look", name(look));
}

void setSheet(QWidget *widget, const QString &sheet)
{
    // The comparison is with the widget's own sheet, not with rules it inherits from above. Unlike
    // setState(), this needs a widget that is not null.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void setState(QWidget *widget, const char *property, const QVariant &value)
{
    if (!widget || widget->property(property) == value)
        return;
    widget->setProperty(property, value);
    // Before the first polish there is no computed style to discard, and storing the value is
    // enough.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    QStyle *style = widget->style();
    // Property selectors are evaluated when a widget is polished, so a new value alone would leave
    // the old look showing. Unpolishing first drops the style's earlier setup.
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

namespace {

// The one key shared by the function that marks a holder and the one that looks for it.
const char *const kHolder = "holdsStripSheet";

} // namespace

QString sheetFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QString stripSheet()
{
    // Read on the first call and kept for the rest of the run; later calls return the same text
    // without opening the resource.
    static const QString sheet = sheetFile(QStringLiteral(":/style/strips.qss"));
    return sheet;
}

void holdStrips(QWidget *holder)
{
    holder->setProperty(kHolder, true);
}

bool underStripSheet(const QWidget *widget)
{
    // The search starts at the widget itself, so a holder counts as being under its own sheet. A
    // null widget gives false.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(kHolder).toBool())
            return true;
    return false;
}

void setVolumeScale(CS_Slider *fader)
{
    // Small enough that the marks stay apart on a fader at its lowest height.
    QFont font = fader->font();
    font.setPointSize(7);
    fader->setFont(font);
    // Values and texts pair up by index, so both lists must keep the same length and order: 160
    // goes with "-5", 0 with "-120" and 190 with "0". The scale is not linear in dB: 25 steps
    // cover 10 dB from "-50" to "-10", but only 5 dB from "-10" to "-5".
    fader->scaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
    fader->scaleTexts = QStringList{
        QStringLiteral("-5"),  QStringLiteral("-10"), QStringLiteral("-20"),  QStringLiteral("-30"),
        QStringLiteral("-40"), QStringLiteral("-50"), QStringLiteral("-120"), QStringLiteral("0"),
        QStringLiteral("5"),   QStringLiteral("10")};
}

} // namespace StripLook
