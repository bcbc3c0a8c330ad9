/*
 * Checks the images compiled into the resource bundle by reading them back through their
 * ":/img/image" paths. The bundle is registered once before the tests run, and each test then
 * opens what it needs, so they share no other state. The directory listing is checked first, then
 * decoding, size and opacity, the sizes inside the icon file, and that paired state images differ.
 * The two table-driven tests take their rows from the slot of the same name ending in _data.
 */
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// The bundle lives in a static library; pull its registration in explicitly.
static void initBundle()
{
    Q_INIT_RESOURCE(resources);
}

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others; without it the resource paths might not resolve.
    void initTestCase() { initBundle(); }

    void bundleHoldsExactlyTheTwelveImages()
    {
        QStringList names = QDir(QStringLiteral(":/img/image")).entryList(QDir::Files);
        // QDir lists names ignoring case by default, while this sort puts capitals first, so both
        // lists go through the same sort before they are compared.
        names.sort();
        QStringList expected{"background.jpeg",
                             "ICO.ico",
                             "Fader.png",
                             "Fader_hover .png",
                             "button2.png",
                             "Kavel_Fader_H.png",
                             "Kavel_Fader_Red.png",
                             "arrow_sans_down_black.png",
                             "charge_on.png",
                             "charge_off.png",
                             "btn_about_normal.png",
                             "circle.png"};
        expected.sort();
        QCOMPARE(names, expected);
    }

    void imageLoads_data()
    {
        // Column names and types must match the QFETCH lines in imageLoads. ICO.ico has no row
        // because it holds several sizes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        // Handles and switch images are drawn at twice their style-sheet size (high-DPI).
        QTest::newRow("background") << "background.jpeg" << QByteArray("jpeg") << QSize(1920, 1080);
        QTest::newRow("Fader") << "Fader.png" << QByteArray("png") << QSize(52, 80);
        // The space before the dot is part of the file name.
        QTest::newRow("Fader hover") << "Fader_hover .png" << QByteArray("png") << QSize(52, 80);
        QTest::newRow("button2") << "button2.png" << QByteArray("png") << QSize(26, 30);
        QTest::newRow("Kavel H") << "Kavel_Fader_H.png" << QByteArray("png") << QSize(60, 34);
        QTest::newRow("Kavel Red") << "Kavel_Fader_Red.png" << QByteArray("png") << QSize(36, 60);
        QTest::newRow("arrow") << "arrow_sans_down_black.png" << QByteArray("png") << QSize(26, 26);
        QTest::newRow("charge on") << "charge_on.png" << QByteArray("png") << QSize(144, 80);
        QTest::newRow("charge off") << "charge_off.png" << QByteArray("png") << QSize(144, 80);
        QTest::newRow("about") << "btn_about_normal.png" << QByteArray("png") << QSize(64, 64);
        QTest::newRow("circle") << "circle.png" << QByteArray("png") << QSize(48, 48);
    }

    void imageLoads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        const QString path = QStringLiteral(":/img/image/") + name;
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage img = reader.read();
        QVERIFY2(!img.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
        QCOMPARE(img.size(), size);
        // Style sheets stretch the handles over their whole rectangle: the image must fill its
        // frame, not be a small picture inside a transparent margin.
        if (format == "png" && name != QLatin1String("arrow_sans_down_black.png")) {
            const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
            // Samples the centre, pixel 26,40 for a 52x80 image, which must be fully opaque.
            QVERIFY(qAlpha(argb.pixel(size.width() / 2, size.height() / 2)) == 255);
        }
    }

    void windowIconHasEverySize()
    {
        QImageReader reader(QStringLiteral(":/img/image/ICO.ico"));
        QCOMPARE(reader.format(), QByteArray("ico"));
        QList<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            // Each read decodes the image jumped to; a failed check leaves the test at once.
            QVERIFY(reader.jumpToImage(i));
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(img.width(), img.height());
            sizes << img.width();
        }
        // Order counts as well as content, and an empty file fails here. The parentheses keep the
        // macro from splitting the list at its commas.
        QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 256}));

        const QIcon icon(QStringLiteral(":/img/image/ICO.ico"));
        QVERIFY(!icon.isNull());
        // QIcon shrinks images but does not enlarge them, so an icon holding only 16 and 24 would
        // fail.
        QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
    }

    void statesLookDifferent_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("fader hover") << "Fader.png"
                                     << "Fader_hover .png";
        QTest::newRow("charge") << "charge_on.png"
                                << "charge_off.png";
    }

    void statesLookDifferent()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QImage ia(QStringLiteral(":/img/image/") + a);
        const QImage ib(QStringLiteral(":/img/image/") + b);
        // A missing file gives a null image, which would differ from a loaded one and let the
        // comparison pass.
        QVERIFY(!ia.isNull() && !ib.isNull());
        QVERIFY(ia != ib);
    }
};

// Supplies main with an application object, which the pixmap made from the icon needs.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
