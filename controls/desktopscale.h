#pragma once

class QApplication;
class QString;
class QStringList;

// The desktop's scale as the editor takes it.
class DesktopScale
{
public:
    // Before the QApplication exists, with the arguments it will be given: the scale follows
    // the screen's DPI and passes through unrounded, so a 125 % desktop draws at 125 % (not at
    // 100 % with fonts a quarter larger) and a 150 % one at 150 % (not at 200 %). An X screen
    // without Xft.dpi whose DPI is a whole multiple of 96 but for its size in whole
    // millimetres is taken at that multiple, so that it draws at exactly 1 (or 2) and stays
    // sharp: the screen of the display Qt will open (its -display argument, else DISPLAY),
    // where no per-screen factor takes the DPI's place.
    static void prepare(int argc, char **argv);

    // Whether QT_SCREEN_SCALE_FACTORS (factors) gives one of the screens, named in Qt's order
    // (the primary first), a factor other than 1, as Qt 5.15 reads it: "name=factor" for the
    // screen of that name, a plain factor for the screen at its place in the list; an entry
    // that is no number, names no screen or stands past the last one is ignored. Where none
    // does ("DUMMY0=1;DUMMY1=1;" as KDE sets it at 100 %), Qt takes the screens' DPI as if the
    // variable were not set.
    static bool setsScreenFactor(const QString &factors, const QStringList &screens);

    // The DPI an X screen of that width means: the multiple of 96 whose width in millimetres
    // rounds to the one the server gives, where that differs from the DPI the millimetres
    // make (361 mm for 1366 px: 96, not 96.11); 0 where the millimetres are exact or mean
    // another DPI.
    static int wholeDpi(int widthPixels, int widthMillimetres);

    // How much larger the application's font is than the 9 pt at 96 dpi the forms were laid
    // out for, size and DPI together: more where the desktop sets a larger font (KDE's 10 pt,
    // GNOME's 11 pt) and where a logical DPI above 96 stands at scale 1 (scaling switched off,
    // a font DPI of its own); 1 where the scale carries the desktop's DPI and the font is 9 pt
    // or smaller.
    static double fontGrowth();
    // A width or height of the forms at the fonts' size.
    static int grown(int length);
    // Once the application exists: where the fonts are larger, every widget's set widths and
    // heights (and a hand-placed widget's place) grow with them as it is first shown, so that
    // the texts fit the widgets they were laid out for.
    static void fitFormsToFonts(QApplication &app);
};
