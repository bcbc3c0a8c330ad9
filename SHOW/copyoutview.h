#pragma once

#include "SHOW/copydialog.h"
#include "ui_copywindows.h"

// Copies one aux output onto others. Aux outputs have no stereo links.
class CopyOutView : public CopyDialog
{
    Q_OBJECT

public:
    explicit CopyOutView(QWidget *parent = nullptr);

protected:
    int partnerOf(int) const override { return -1; }

private:
    Ui_CopyWindows ui;
};
