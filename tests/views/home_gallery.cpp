// Renders the mixer page with a varied state to PNG files for a look by eye:
// home_gallery <directory>. Run under Xvfb or offscreen.
#include "SHOW/homewindow.h"
#include "variedstate.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    const DeviceState s = variedState();
    AllData::parseFullState(AllData::fullState(s));
    for (int f = 0; f < AllData::ChannelCount; ++f)
        for (int side = 0; side < 2; ++side)
            AllData::MeterLevel[f][side] = s.MeterLevel[f][side];
    const QSize sizes[] = {{1920, 1080}, {1366, 768}, {800, 480}};
    for (const QSize &size : sizes) {
        HomeWindow home;
        home.resize(size);
        home.show();
        home.refreshAll();
        home.updateMeters();
        // One picture with CH5 outlined, one scrolled to the effect returns with FX2 outlined.
        const struct
        {
            ChType type;
            int index;
            int scroll;
            const char *name;
        } views[] = {{CH_INPUT, 4, 540, "left"}, {CH_FX, 1, 2505, "right"}};
        for (const auto &v : views) {
            home.selectChannel(v.type, quint8(v.index), v.scroll);
            home.onTimerCH();
            app.processEvents();
            const QString file = QStringLiteral("%1/home-%2x%3-%4.png")
                                     .arg(dir)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(QLatin1String(v.name));
            if (!home.grab().save(file))
                qWarning("cannot write %s", qPrintable(file));
        }
    }
    return 0;
}
