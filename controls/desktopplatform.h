#pragma once

#include <QByteArray>

// Which of Qt's display platforms the editor starts on.
class DesktopPlatform
{
public:
    // Before the QApplication exists: on a desktop that offers only a Wayland display (no X
    // server beside it), the Wayland platform; Qt itself would try X and abort. A platform the
    // user names (QT_QPA_PLATFORM, or Qt's -platform or -display argument) stands. The
    // windows draw with the raster engine alone (no OpenGL set up), unless the user names
    // Qt's X OpenGL integration (QT_XCB_GL_INTEGRATION).
    // It also starts fontconfig's set-up (its configuration and its list of fonts, which the
    // first text of the window needs) in a thread of its own, beside Qt's start.
    static void choose(int argc, char **argv);
    // Waits for that set-up, before the first font is asked for: Qt would otherwise do it a
    // second time meanwhile, on the GUI thread.
    static void awaitFonts();
    // The rule itself, for the display variables as the environment holds them.
    static const char *platformFor(const char *qpaPlatform, const char *display,
                                   const char *waylandDisplay, const char *runtimeDir);

    // The platform and the X display Qt's own command-line arguments name, as QGuiApplication
    // (-platform) and then its X platform (-display, among the arguments left) take them,
    // with one dash or two; empty where not given.
    struct Named
    {
        QByteArray platform, display;
    };
    static Named named(int argc, char **argv);
    // The X display Qt will open: its -display argument, else DISPLAY; empty where Qt starts
    // on another platform (its -platform argument, else QT_QPA_PLATFORM) or has no display.
    static QByteArray xDisplay(int argc, char **argv);
};
