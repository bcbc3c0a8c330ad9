#include "controls/striplook.h"

#include "controls/cs_slider.h"

#include <QStyle>
#include <QToolButton>

namespace StripLook {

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
    if (button)
        setSheet(button, styleSheet(look));
}

void setSheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void setState(QWidget *widget, const char *property, const QVariant &value)
{
    if (!widget || widget->property(property) == value)
        return;
    widget->setProperty(property, value);
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

QString faderStyle()
{
    return QStringLiteral(
        "QSlider::groove:vertical{width:4px;background:rgb(0,0,0);border-radius:2px;"
        "margin:20 0px;}"
        "QSlider::handle:vertical{height:40px;width:10px;margin:-20 -11px;"
        "image:url(:/img/image/Fader.png);}"
        "QSlider::handle:vertical:focus,QSlider::handle:vertical:hover{"
        "image:url(:/img/image/Fader_hover .png);}");
}

QString sliderStyle()
{
    return QStringLiteral(
        "QSlider::groove:horizontal{height:5px;background:transparent;}"
        "QSlider::handle:horizontal{width:13px;height:15px;margin:-5px 0px;"
        "image:url(:/img/image/button2.png);}"
        "QSlider::add-page:horizontal{background:rgb(100, 100,100);border-radius:2px;"
        "margin-right:10px;}"
        "QSlider::sub-page:horizontal{background:rgb(100, 100,100);border-radius:2px;"
        "margin-left:9px;}");
}

void setVolumeScale(CS_Slider *fader)
{
    // Small enough that the marks stay apart on a fader at its lowest height.
    QFont font = fader->font();
    font.setPointSize(7);
    fader->setFont(font);
    fader->scaleValues = {160, 135, 110, 85, 60, 35, 0, 190, 215, 250};
    fader->scaleTexts = QStringList{
        QStringLiteral("-5"),  QStringLiteral("-10"), QStringLiteral("-20"),  QStringLiteral("-30"),
        QStringLiteral("-40"), QStringLiteral("-50"), QStringLiteral("-120"), QStringLiteral("0"),
        QStringLiteral("5"),   QStringLiteral("10")};
}

} // namespace StripLook
