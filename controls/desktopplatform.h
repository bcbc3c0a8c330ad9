#pragma once

// Which of Qt's display platforms the editor starts on.
class DesktopPlatform
{
public:
    // Before the QApplication exists: on a desktop that offers only a Wayland display (no X
    // server beside it), the Wayland platform; Qt itself would try X and abort. A platform the
    // user names (QT_QPA_PLATFORM) stands.
    static void choose();
    // The rule itself, for the display variables as the environment holds them.
    static const char *platformFor(const char *qpaPlatform, const char *display,
                                   const char *waylandDisplay, const char *runtimeDir);
};
