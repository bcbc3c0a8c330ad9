#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Answers the modal dialogs other than message boxes (those are MessageBoxAnswerer's) that a
// test provokes: every few milliseconds the visible one goes to the handler, which closes it.
class DialogAnswerer : public QObject
{
public:
    DialogAnswerer()
    {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, &DialogAnswerer::poll);
        timer_.start();
    }

    std::function<void(QDialog *)> handler;

    // The next file dialog is answered with path as if typed (an empty path cancels it);
    // caption, when given, gets "title|start directory|filters".
    void answerFileDialog(const QString &path, QString *caption = nullptr)
    {
        handler = [path, caption](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            if (!fd) {
                d->reject();
                return;
            }
            if (caption)
                *caption = fd->windowTitle() + "|" + fd->directory().dirName() + "|" +
                           fd->nameFilters().join(";");
            if (path.isEmpty()) {
                fd->reject();
                return;
            }
            // Typed into the name field: selectFile alone waits for the directory to load.
            fd->findChild<QLineEdit *>("fileNameEdit")->setText(path);
            static_cast<QDialog *>(fd)->accept();
        };
    }

private:
    void poll()
    {
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (!dialog || qobject_cast<QMessageBox *>(w) || !dialog->isVisible() ||
                !dialog->isModal() || !handler)
                continue;
            handler(dialog);
            return;
        }
    }

    QTimer timer_;
};
