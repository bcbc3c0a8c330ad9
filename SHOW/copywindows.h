#pragma once

#include "SHOW/copydialog.h"

class Ui_CopyWindows;

// Copies one input channel onto others; a stereo-linked pair is picked as a pair.
class CopyWindows : public CopyDialog
{
    Q_OBJECT

public:
    explicit CopyWindows(QWidget *parent = nullptr);
    ~CopyWindows() override;

protected:
    int partnerOf(int id) const override;

private:
    Ui_CopyWindows *ui;
};
