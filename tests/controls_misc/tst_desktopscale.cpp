// The DPI an X screen means when the server gives its width in whole millimetres: a 96 dpi
// screen (or twice that) whose millimetres are rounded is taken at the whole DPI; exact
// millimetres and a screen of another DPI pass through. How much the forms grow for the
// desktop's font size, at 96 dpi.
#include "controls/desktopscale.h"

#include <QFontInfo>
#include <QGuiApplication>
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

    // The forms were laid out for 9 pt: a desktop font of 12 pt grows them as 128 dpi would,
    // KDE's stock 10 pt by a ninth; a smaller font shrinks nothing.
    void fontGrowth_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<double>("growth");
        QTest::newRow("9 pt") << 9.0 << 0 << 1.0;
        QTest::newRow("10 pt (KDE)") << 10.0 << 0 << 10 / 9.0;
        QTest::newRow("11 pt (GNOME)") << 11.0 << 0 << 11 / 9.0;
        QTest::newRow("12 pt") << 12.0 << 0 << 128 / 96.0;
        QTest::newRow("10.5 pt") << 10.5 << 0 << 10.5 / 9;
        QTest::newRow("8 pt") << 8.0 << 0 << 1.0;
        QTest::newRow("16 px") << 0.0 << 16 << 128 / 96.0;
    }
    void fontGrowth()
    {
        QFETCH(double, points);
        QFETCH(int, pixels);
        QFETCH(double, growth);
        QFont probe(QGuiApplication::font().family(), 72); // fonts are made at 96 dpi here
        QCOMPARE(QFontInfo(probe).pixelSize(), 96);
        const QFont kept = QGuiApplication::font();
        QFont font = kept;
        if (pixels > 0)
            font.setPixelSize(pixels);
        else
            font.setPointSizeF(points);
        QGuiApplication::setFont(font);
        const double got = DesktopScale::fontGrowth();
        QGuiApplication::setFont(kept);
        QVERIFY2(qAbs(got - growth) < 1e-9, qPrintable(QString::number(got, 'g', 12)));
    }
};

QTEST_MAIN(TestDesktopScale)
#include "tst_desktopscale.moc"
