#pragma once

class QApplication;

// The desktop's scale as the editor takes it.
class DesktopScale
{
public:
    // Before the QApplication exists: the scale follows the screen's DPI and passes through
    // unrounded, so a 125 % desktop draws at 125 % (not at 100 % with fonts a quarter larger)
    // and a 150 % one at 150 % (not at 200 %).
    static void prepare();

    // How much larger the fonts are than the 96 dpi the forms were laid out for: 1 while the
    // scale carries the desktop's DPI, more where a logical DPI above 96 stands at scale 1
    // (scaling switched off, a font DPI of its own).
    static double fontGrowth();
    // A width or height of the forms at the fonts' size.
    static int grown(int length);
    // Once the application exists: where the fonts are larger, every widget's set widths and
    // heights (and a hand-placed widget's place) grow with them as it is first shown, so that
    // the texts fit the widgets they were laid out for.
    static void fitFormsToFonts(QApplication &app);
};
