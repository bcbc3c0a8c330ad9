#pragma once

// The desktop's scale as the editor takes it.
class DesktopScale
{
public:
    // Before the QApplication exists: the scale follows the screen's DPI and passes through
    // unrounded, so a 125 % desktop draws at 125 % (not at 100 % with fonts a quarter larger)
    // and a 150 % one at 150 % (not at 200 %).
    static void prepare();
};
