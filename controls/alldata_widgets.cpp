#include "share/alldata.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The model's widget setters live in the GUI library, so that the model, codec and link build
// and test without QtWidgets.

void AllData::setFaderText(QLineEdit *edit, int pos)
{
    edit->setText(pos == 0 ? QStringLiteral("- ∞") : faderToDbText(pos));
}

void AllData::setFaderText(QLabel *label, int pos)
{
    label->setText(pos == 0 ? QStringLiteral("- ∞") : faderToDbText(pos));
}

QString AllData::switchStyleSheet(bool on)
{
    if (on)
        return QStringLiteral(
            "QToolButton{    border-radius: 3px;    color:rgb(255,255,255);    border: 1px solid "
            "rgb(50,50,50);    background-color: rgb(41, 83, 41);}QToolButton:hover{    "
            "background-color: rgb(49, 100, 49);}QToolButton:pressed{    background-color: "
            "rgb(49, 100, 49);}QLabel{color:rgb(0,0,0);}");
    return QStringLiteral(
        "QToolButton{    border: 1px solid rgb(40,40,40);    border-radius: 3px;    color: "
        "rgb(150,150,150);    background-color: rgb(83, 26, 26,0);}QToolButton:hover{    "
        "border: 1px solid rgb(150,150,150);}QToolButton:pressed{    border: 1px solid "
        "rgb(150,150,150);} QLabel{color:rgb(0,0,0);}");
}

int AllData::setSwitchButton(bool on, QToolButton *button)
{
    button->setStyleSheet(switchStyleSheet(on));
    button->setText(QCoreApplication::translate("QLabel", on ? "开" : "关"));
    return on ? 0 : 1;
}
