#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

// Answers the modal boxes a test provokes: every visible QMessageBox is recorded (title,
// text) and closed with the button chosen for it; other modal dialogs go to a handler.
class BoxAnswerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
    };

    BoxAnswerer()
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer.start();
    }

    QList<Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // Gets any other modal dialog; it must close it (or leave it for a later poll).
    std::function<void(QDialog *)> dialogHandler;

    QStringList texts() const
    {
        QStringList out;
        for (const Box &b : boxes)
            out << b.text;
        return out;
    }

private:
    void poll()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets) {
            if (!w->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                boxes.append({box->windowTitle(), box->text()});
                QAbstractButton *button = box->button(answer);
                if (!button)
                    button = box->buttons().value(0);
                if (button)
                    button->click();
                else
                    box->done(0);
                return;
            }
            if (auto *dialog = qobject_cast<QDialog *>(w);
                dialog && dialog->isModal() && dialogHandler) {
                dialogHandler(dialog);
                return;
            }
        }
    }

    QTimer timer;
};
