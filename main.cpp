#include "MAIN/mainwindow.h"
#include "MAIN/sessionend.h"
#include "communication/linkshutdown.h"
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"

#include <QApplication>

int main(int argc, char **argv)
{
    DesktopPlatform::choose(argc, argv);
    DesktopScale::prepare(argc, argv);
    QApplication app(argc, argv);
    prepareApplication(app);
    int result = 0;
    {
        MainWindow window;
        SessionEnd sessionEnd(window); // a logout or a lost display lets the unit go too
        window.showMaximized();
        result = app.exec();
    }
    // The link-off sent on close gets its answer (or a second), then the link threads end.
    shutdownLink(1000);
    return result;
}
