// What the desktop scale's whole-DPI rule is taken for before Qt starts: the X display Qt
// will open, its command-line arguments read as Qt reads them, and whether the per-screen
// factors of QT_SCREEN_SCALE_FACTORS leave the screens to their DPI (all 1, as KDE sets them
// at 100 %) as Qt 5.15 reads the variable. The rows of the factors were checked against Qt on
// two RandR outputs: where the table says false, Qt drew both screens at the DPI's ratio.
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"

#include <QTest>

#include <vector>

namespace {

// argv as main gets it, from a list of words (the program's name first).
class Args
{
public:
    explicit Args(const QStringList &words)
    {
        for (const QString &w : words)
            bytes_.push_back(w.toLocal8Bit());
        for (QByteArray &b : bytes_)
            argv_.push_back(b.data());
        argv_.push_back(nullptr);
    }
    int argc() const { return int(bytes_.size()); }
    char **argv() { return argv_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<char *> argv_;
};

} // namespace

class TestDesktopDisplay : public QObject
{
    Q_OBJECT
private slots:
    void named_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        const QString p = QStringLiteral("tq40-editor");
        QTest::newRow("none") << QStringList{p} << QString() << QString();
        QTest::newRow("-display") << QStringList{p, "-display", ":1"} << QString() << ":1";
        QTest::newRow("--display") << QStringList{p, "--display", ":1.0"} << QString() << ":1.0";
        QTest::newRow("-platform")
            << QStringList{p, "-platform", "wayland"} << "wayland" << QString();
        QTest::newRow("both, among others")
            << QStringList{p, "-style", "fusion", "--platform", "xcb", "-display", ":2"} << "xcb"
            << ":2";
        // The value of another option of Qt's is not an option itself.
        QTest::newRow("a title named -display")
            << QStringList{p, "-qwindowtitle", "-display", ":1"} << QString() << QString();
        QTest::newRow("an X name named -display")
            << QStringList{p, "-name", "-display", ":1"} << QString() << QString();
        QTest::newRow("-display without a value")
            << QStringList{p, "-display"} << QString() << QString();
    }
    void named()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        Args a(args);
        const DesktopPlatform::Named given = DesktopPlatform::named(a.argc(), a.argv());
        QCOMPARE(QString::fromLocal8Bit(given.platform), platform);
        QCOMPARE(QString::fromLocal8Bit(given.display), display);
    }

    // The argument before the variables; another platform than X opens no X display.
    void xDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("opened");
        const QString p = QStringLiteral("tq40-editor");
        QTest::newRow("DISPLAY") << QStringList{p} << QByteArray() << QByteArray(":0")
                                 << QByteArray(":0");
        QTest::newRow("-display over DISPLAY") << QStringList{p, "-display", ":1"} << QByteArray()
                                               << QByteArray(":0") << QByteArray(":1");
        QTest::newRow("-display, no DISPLAY")
            << QStringList{p, "-display", ":1"} << QByteArray() << QByteArray() << QByteArray(":1");
        QTest::newRow("xcb named")
            << QStringList{p} << QByteArray("xcb") << QByteArray(":0") << QByteArray(":0");
        QTest::newRow("Wayland named")
            << QStringList{p} << QByteArray("wayland") << QByteArray(":0") << QByteArray();
        QTest::newRow("-platform over QT_QPA_PLATFORM")
            << QStringList{p, "-platform", "xcb"} << QByteArray("wayland") << QByteArray(":0")
            << QByteArray(":0");
        QTest::newRow("-platform wayland") << QStringList{p, "-platform", "wayland"} << QByteArray()
                                           << QByteArray(":0") << QByteArray();
        QTest::newRow("no display")
            << QStringList{p} << QByteArray() << QByteArray() << QByteArray();
    }
    void xDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, opened);
        const QByteArray oldQpa = qgetenv("QT_QPA_PLATFORM"), oldDisplay = qgetenv("DISPLAY");
        qputenv("QT_QPA_PLATFORM", qpa);
        qputenv("DISPLAY", display);
        Args a(args);
        const QByteArray got = DesktopPlatform::xDisplay(a.argc(), a.argv());
        qputenv("QT_QPA_PLATFORM", oldQpa);
        qputenv("DISPLAY", oldDisplay);
        QCOMPARE(got, opened);
    }

    void setsScreenFactor_data()
    {
        QTest::addColumn<QString>("factors");
        QTest::addColumn<bool>("sets");
        QTest::newRow("KDE at 100 %") << "DUMMY0=1;DUMMY1=1;" << false;
        QTest::newRow("plain 1s") << "1;1" << false;
        QTest::newRow("blanks, decimals") << " 1 ; 1.0000" << false;
        QTest::newRow("a hair off 1, another spelling")
            << "DUMMY0=+1e0;DUMMY1=1.0000000000001" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("a screen that is not there") << "HDMI-1=2;DUMMY0=1" << false;
        QTest::newRow("past the last screen") << "1;1;2" << false;
        QTest::newRow("no numbers") << "DUMMY0=abc;abc" << false;
        QTest::newRow("a decimal comma") << "1,5" << false;
        QTest::newRow("no name") << "=2" << false;
        QTest::newRow("a name with a blank") << "DUMMY0 =2" << false;
        QTest::newRow("named 2 and 1") << "DUMMY0=2;DUMMY1=1" << true;
        QTest::newRow("the second screen by name") << "DUMMY1=1.5" << true;
        QTest::newRow("the second screen by place") << "1;2" << true;
    }
    void setsScreenFactor()
    {
        QFETCH(QString, factors);
        QFETCH(bool, sets);
        // Qt's order: the primary first.
        const QStringList screens{QStringLiteral("DUMMY0"), QStringLiteral("DUMMY1")};
        QCOMPARE(DesktopScale::setsScreenFactor(factors, screens), sets);
    }
};

QTEST_GUILESS_MAIN(TestDesktopDisplay)
#include "tst_desktopdisplay.moc"
