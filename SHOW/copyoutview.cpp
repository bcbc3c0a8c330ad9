/*
 * Fits the shared copy form to the six aux outputs: the ten spare buttons are hidden and the rest
 * handed to CopyDialog.
 */
#include "SHOW/copyoutview.h"

CopyOutView::CopyOutView(QWidget *parent) : CopyDialog(Editor::CopyOut, parent)
{
    ui.setupUi(this);
    for (QToolButton *b :
         {ui.toolButton_7, ui.toolButton_8, ui.toolButton_9, ui.toolButton_10, ui.toolButton_11,
          ui.toolButton_12, ui.toolButton_13, ui.toolButton_14, ui.toolButton_15, ui.toolButton_16})
        b->hide();
    // Ids are flat channel numbers, so the six buttons stand for 20 to 25.
    setUpTargets(&ui,
                 {ui.toolButton_1, ui.toolButton_2, ui.toolButton_3, ui.toolButton_4,
                  ui.toolButton_5, ui.toolButton_6},
                 20, QT_TRANSLATE_NOOP("CopyDialog", "辅助%1"));
}
