/*
 * Gives CopyDialog the form's sixteen input buttons and the stereo link lookup by which it picks
 * and drops partners together.
 */
#include "SHOW/copywindows.h"

#include "ui_copywindows.h"

CopyWindows::CopyWindows(QWidget *parent) : CopyDialog(Editor::Copy, parent), ui(new Ui_CopyWindows)
{
    ui->setupUi(this);
    // Ids start at 0, so toolButton_1 is flat channel 0; nullptr keeps the form's own button
    // texts.
    setUpTargets(ui,
                 {ui->toolButton_1, ui->toolButton_2, ui->toolButton_3, ui->toolButton_4,
                  ui->toolButton_5, ui->toolButton_6, ui->toolButton_7, ui->toolButton_8,
                  ui->toolButton_9, ui->toolButton_10, ui->toolButton_11, ui->toolButton_12,
                  ui->toolButton_13, ui->toolButton_14, ui->toolButton_15, ui->toolButton_16},
                 0, nullptr);
}

CopyWindows::~CopyWindows()
{
    delete ui;
}

int CopyWindows::partnerOf(int id) const
{
    return AllData::linkedPartner(id);
}
