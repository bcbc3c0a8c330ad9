// Every editor registered in tq40-viewhost: listed, and rendered offline in a sub-window of
// the size the main window gives it (at the fonts' size), with the channel and presets named
// on the command line.
#include "controls/desktopscale.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstEditorsViewHost : public QObject
{
    Q_OBJECT
private slots:
    void rendersEachEditor_data();
    void rendersEachEditor();
};

void TstEditorsViewHost::rendersEachEditor_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QSize>("size");
    QTest::newRow("comp") << QStringList{"comp", "CH3", "CompThreshold=30", "CompRatio=75"}
                          << QSize(620, 340);
    QTest::newRow("gate") << QStringList{"gate", "CH1", "GateThreshold=25"} << QSize(620, 340);
    QTest::newRow("dynamic-bass") << QStringList{"dynamic-bass", "A2"} << QSize(300, 260);
    QTest::newRow("send") << QStringList{"send", "FX1"} << QSize(680, 340);
    QTest::newRow("copy") << QStringList{"copy", "CH1", "pick=CH5,CH6"} << QSize(630, 200);
    QTest::newRow("copy-out") << QStringList{"copy-out", "A1", "pick=A3"} << QSize(630, 200);
    QTest::newRow("cuts") << QStringList{"cuts", "DIG1", "LowCutType=4", "LowCutFreq=100"}
                          << QSize(560, 330);
}

void TstEditorsViewHost::rendersEachEditor()
{
    QFETCH(QStringList, args);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QProcess p;
    p.start(qEnvironmentVariable("TQ_VIEWHOST_BIN"),
            QStringList{"--offline", "--wait", "50", "--shot", png} + args);
    QVERIFY(p.waitForFinished(15000));
    QCOMPARE(p.exitCode(), 0);
    QImage img(png);
    size = QSize(DesktopScale::grown(size.width()), DesktopScale::grown(size.height()));
    QCOMPARE(img.size(), size);
    // The editor's own dark grey fills the sub-window's inside.
    const QRgb inside = img.pixel(size.width() / 2, size.height() - 12);
    QVERIFY2(qGray(inside) < 90, qPrintable(QString::number(inside, 16)));
}

// Offscreen as the view host runs there: at that platform's font DPI (QTEST_MAIN would hold
// the fonts at 96 dpi), so that the fonts' size is the one the host sees.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstEditorsViewHost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_editors_viewhost.moc"
