#pragma once

#include <QDialog>

class QLabel;
class QVBoxLayout;

// Modal box with a block of text under a title.
class DAbout : public QDialog
{
    Q_OBJECT

public:
    DAbout(QWidget *parent, const QString &text, const QString &title);
    ~DAbout() override;

private:
    struct Ui
    {
        QVBoxLayout *verticalLayout = nullptr;
        QLabel *textBrowser = nullptr;
    };
    Ui *ui;
};

// Shows text under title in a modal DAbout until the user closes it.
void showAbout(QWidget *parent, QString text, QString title);
