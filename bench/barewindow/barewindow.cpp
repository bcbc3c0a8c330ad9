// The start-up benchmark's baseline: a bare maximised QMainWindow, a program of its own with
// the same compile flags and high-DPI attribute as tq40-editor, and nothing of the project
// linked. Qt sets up OpenGL for it as for any window; the editor asks for raster surfaces only,
// and BM_Startup_OpenGlSetUp measures this window without OpenGL too ("bare_none").
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

int main(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QMainWindow window;
    // As large as the editor's window where no window manager maximises it: the editor takes
    // the screen's free area itself then.
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    return app.exec();
}
