#include "messageboxanswerer.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton button, QObject *parent)
    : QObject(parent), button_(button)
{
    connect(&timer_, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer_.start(10);
}

void MessageBoxAnswerer::poll()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A box is answered once; it may stay visible for a moment after the click.
        if (!box || !box->isVisible() || box->property("tqAnswered").toBool())
            continue;
        box->setProperty("tqAnswered", true);
        seen_.append({box->windowTitle(), box->text()});
        if (onShown_)
            onShown_(box); // may run events: the box is marked answered already
        QAbstractButton *b = box->button(button_);
        if (!b)
            b = box->escapeButton();
        if (b)
            b->click();
        else
            box->reject();
    }
}
