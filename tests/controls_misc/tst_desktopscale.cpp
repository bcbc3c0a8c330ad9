// The DPI an X screen means when the server gives its width in whole millimetres: a 96 dpi
// screen (or twice that) whose millimetres are rounded is taken at the whole DPI; exact
// millimetres and a screen of another DPI pass through.
#include "controls/desktopscale.h"

#include <QTest>

class TestDesktopScale : public QObject
{
    Q_OBJECT
private slots:
    void wholeDpi_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("millimetres");
        QTest::addColumn<int>("dpi");
        // What Xvfb and Xorg report at 96 dpi: 361.4 mm rounded to 361 makes 96.11 dpi.
        QTest::newRow("1366 px, 361 mm") << 1366 << 361 << 96;
        QTest::newRow("1600 px, 423 mm") << 1600 << 423 << 96;
        QTest::newRow("2560 px, 677 mm") << 2560 << 677 << 96;
        QTest::newRow("truncated: 1366 px, 362 mm") << 1366 << 362 << 96;
        QTest::newRow("twice: 2732 px, 361 mm") << 2732 << 361 << 192;
        // Exact already: nothing to take in its place.
        QTest::newRow("1920 px, 508 mm") << 1920 << 508 << 0;
        // A panel's real size, and a screen between the whole scales.
        QTest::newRow("1366 px, 344 mm") << 1366 << 344 << 0;
        QTest::newRow("1920 px, 406 mm (120 dpi)") << 1920 << 406 << 0;
        QTest::newRow("no size") << 1366 << 0 << 0;
    }
    void wholeDpi()
    {
        QFETCH(int, pixels);
        QFETCH(int, millimetres);
        QFETCH(int, dpi);
        QCOMPARE(DesktopScale::wholeDpi(pixels, millimetres), dpi);
    }
};

QTEST_GUILESS_MAIN(TestDesktopScale)
#include "tst_desktopscale.moc"
