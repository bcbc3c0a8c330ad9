#include "controls/desktopplatform.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <future>
#include <vector>

#ifdef TQ_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

bool isEmpty(const char *s)
{
    return !s || !*s;
}

// The compositor's socket: a name under the runtime folder, or a path of its own.
bool waylandSocketExists(const char *waylandDisplay, const char *runtimeDir)
{
    const QString name =
        QString::fromLocal8Bit(isEmpty(waylandDisplay) ? "wayland-0" : waylandDisplay);
    if (name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).exists();
    if (isEmpty(runtimeDir))
        return false;
    return QFileInfo(QString::fromLocal8Bit(runtimeDir) + QLatin1Char('/') + name).exists();
}

// The set-up's thread; a program that ends meanwhile waits for it as the future goes.
std::future<void> &fontSetUp()
{
    static std::future<void> setUp;
    return setUp;
}

// Qt takes "--option" as "-option".
QByteArray optionOf(const char *arg)
{
    const QByteArray a(arg);
    return a.startsWith("--") ? a.mid(1) : a;
}

} // namespace

const char *DesktopPlatform::platformFor(const char *qpaPlatform, const char *display,
                                         const char *waylandDisplay, const char *runtimeDir)
{
    if (!isEmpty(qpaPlatform) || !isEmpty(display))
        return nullptr;
    return waylandSocketExists(waylandDisplay, runtimeDir) ? "wayland" : nullptr;
}

void DesktopPlatform::choose(int argc, char **argv)
{
#ifdef TQ_FONTCONFIG
    if (!fontSetUp().valid())
        fontSetUp() = std::async(std::launch::async, [] { FcInit(); });
#endif
    // Nothing here draws with OpenGL. Left to itself, Qt gives every window a surface that
    // OpenGL widgets could join, and its X platform sets OpenGL up for it at the first window
    // (Mesa's software renderer and its compiler: some 50 MB and 60 ms or more of the start).
    // A user who names Qt's X OpenGL integration asks for it: that stands.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    const Named given = named(argc, argv);
    if (!given.platform.isEmpty() || !given.display.isEmpty())
        return;
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM"), display = qgetenv("DISPLAY"),
                     wayland = qgetenv("WAYLAND_DISPLAY"), runtime = qgetenv("XDG_RUNTIME_DIR");
    if (const char *platform = platformFor(qpa.constData(), display.constData(),
                                           wayland.constData(), runtime.constData()))
        qputenv("QT_QPA_PLATFORM", platform);
}

void DesktopPlatform::awaitFonts()
{
    if (fontSetUp().valid())
        fontSetUp().wait();
}

DesktopPlatform::Named DesktopPlatform::named(int argc, char **argv)
{
    Named given;
    // QGuiApplication's options first: each of these takes the argument after it.
    static const char *const withValue[] = {
        "-platformpluginpath", "-platformtheme", "-qwindowgeometry", "-qwindowtitle",
        "-qwindowicon",        "-geometry",      "-title",           "-icon"};
    std::vector<const char *> left;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        const QByteArray option = optionOf(argv[i]);
        if (option == "-platform") {
            if (++i < argc)
                given.platform = argv[i];
        } else if (std::find(std::begin(withValue), std::end(withValue), option) !=
                   std::end(withValue)) {
            ++i;
        } else {
            left.push_back(argv[i]);
        }
    }
    // Then the X platform's, among the arguments left.
    for (size_t i = 0; i < left.size(); ++i) {
        const QByteArray option = optionOf(left[i]);
        const bool hasValue = i + 1 < left.size();
        if (option == "-display" && hasValue)
            given.display = left[++i];
        else if ((option == "-name" || option == "-visual") && hasValue)
            ++i;
    }
    return given;
}

QByteArray DesktopPlatform::xDisplay(int argc, char **argv)
{
    const Named given = named(argc, argv);
    const QByteArray platform =
        given.platform.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : given.platform;
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return QByteArray();
    return given.display.isEmpty() ? qgetenv("DISPLAY") : given.display;
}
