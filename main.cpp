#include "MAIN/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    registerMetaTypes();
    appFontPointSize = float(QGuiApplication::font().pointSizeF());
    int result = 0;
    {
        MainWindow window;
        window.showMaximized();
        result = app.exec();
    }
    return result;
}
