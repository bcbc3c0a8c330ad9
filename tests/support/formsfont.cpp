// Linked into every unit test and the view host: offscreen, where they run, no desktop sets a
// font and Qt takes its own 12 pt, a third larger than the 9 pt the forms were laid out for,
// and every form would grow by that much (DesktopScale::fontGrowth). There they show the
// forms as on the desktop the forms were laid out for.
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

namespace {

void useFormsFont()
{
    if (!QCoreApplication::instance()->inherits("QGuiApplication") ||
        QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    QFont font = QGuiApplication::font();
    font.setPointSize(9);
    QGuiApplication::setFont(font);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useFormsFont)
