#include "share/alldata.h"

#include "controls/striplook.h"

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

int AllData::setSwitchButton(bool on, QToolButton *button)
{
    StripLook::apply(button, on ? StripLook::Look::On : StripLook::Look::Off);
    button->setText(QCoreApplication::translate("QLabel", on ? "开" : "关"));
    return on ? 0 : 1;
}
