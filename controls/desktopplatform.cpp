#include "controls/desktopplatform.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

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

} // namespace

const char *DesktopPlatform::platformFor(const char *qpaPlatform, const char *display,
                                         const char *waylandDisplay, const char *runtimeDir)
{
    if (!isEmpty(qpaPlatform) || !isEmpty(display))
        return nullptr;
    return waylandSocketExists(waylandDisplay, runtimeDir) ? "wayland" : nullptr;
}

void DesktopPlatform::choose()
{
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM"), display = qgetenv("DISPLAY"),
                     wayland = qgetenv("WAYLAND_DISPLAY"), runtime = qgetenv("XDG_RUNTIME_DIR");
    if (const char *platform = platformFor(qpa.constData(), display.constData(),
                                           wayland.constData(), runtime.constData()))
        qputenv("QT_QPA_PLATFORM", platform);
}
