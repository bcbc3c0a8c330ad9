// The main window on a laptop docked to an external monitor, moved and undocked as a user
// does it: run by twoscreens.sh (two RandR outputs, DUMMY0 a 1366 x 768 panel on the left,
// DUMMY1 an external 1920 x 1080 on its right), with or without a window manager (--wm; or
// after one ran, --wm-gone), at the screens' scales the test is given (QT_SCREEN_SCALE_FACTORS).
// The window is moved with wmctrl under a window manager and with xdotool without one, the panel
// switched off with xrandr. Editors opened on the external monitor come into the panel's smaller
// area, in front of the page, when the window moves there; a maximised window whose panel goes off
// takes the external monitor whole, in whatever order the outputs change. What the monitors show is
// judged in the X server's pixels: where the X window and its frame are, against the outputs'
// places.
//
// TQ_SHOTS=DIR saves what the monitors show after each step (the X screen's picture).
#include "MAIN/mainwindow.h"
#include "communication/linkshutdown.h"
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"
#include "share/channel.h"
#include "share/messagectl.h"
#include "shellfixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

namespace {

const QString kPanel = QStringLiteral("DUMMY0");
const QString kExternal = QStringLiteral("DUMMY1");
// Rounds of each case in one run: the failures were of some runs, not of all.
constexpr int kRounds = 10;
// Only what catches a hang: the checks wait for a final state, never for a span.
constexpr int kSettleMs = 30000;

QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// A desktop tool run to its end; its output, and its status in status.
QByteArray run(const QString &program, const QStringList &args, int *status = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    const bool ended = p.waitForFinished(60000);
    if (status)
        *status = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

int status(const QString &program, const QStringList &args)
{
    int s = -1;
    run(program, args, &s);
    return s;
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The output's place on the X screen; empty while it is off.
QRect outputRect(const QString &name)
{
    static const QRegularExpression place(QStringLiteral("(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)"));
    for (const QByteArray &line :
         run(QStringLiteral("xrandr"), {QStringLiteral("--current")}).split('\n')) {
        if (!line.startsWith(name.toLatin1() + " connected"))
            continue;
        const QRegularExpressionMatch m = place.match(QString::fromLatin1(line));
        return m.hasMatch() ? QRect(m.captured(3).toInt(), m.captured(4).toInt(),
                                    m.captured(1).toInt(), m.captured(2).toInt())
                            : QRect();
    }
    return QRect();
}

// Where the X server has the window's client area, in its pixels.
QRect xGeometry(const QWidget &window)
{
    QMap<QString, int> v;
    for (const QByteArray &line :
         run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())})
             .split('\n')) {
        const int colon = line.lastIndexOf(':');
        if (colon > 0)
            v[QString::fromLatin1(line.left(colon).trimmed())] = line.mid(colon + 1).toInt();
    }
    return QRect(v.value(QStringLiteral("Absolute upper-left X")),
                 v.value(QStringLiteral("Absolute upper-left Y")), v.value(QStringLiteral("Width")),
                 v.value(QStringLiteral("Height")));
}

// The window with the frame a window manager put round it (none without one).
QRect xFrame(const QWidget &window)
{
    const QRect client = xGeometry(window);
    const QList<QByteArray> parts =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                      QStringLiteral("_NET_FRAME_EXTENTS")})
            .split('=');
    const QList<QByteArray> e = parts.size() == 2 ? parts[1].split(',') : QList<QByteArray>();
    if (e.size() != 4)
        return client;
    return client.adjusted(-e[0].trimmed().toInt(), -e[2].trimmed().toInt(), e[1].trimmed().toInt(),
                           e[3].trimmed().toInt());
}

MessageCtl channel(int type, int index, int value = -1)
{
    MessageCtl m;
    m.chType = quint8(type);
    m.chIndex = quint8(index);
    m.value = value;
    return m;
}

} // namespace

class TestTwoScreens : public QObject
{
    Q_OBJECT

private:
    QString windowId() const { return QString::number(window_->winId()); }

    void shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("TQ_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // Painted where it stands now, not what the X screen held there before.
        window_->repaint();
        QCoreApplication::processEvents();
        status(QStringLiteral("import"),
               {QStringLiteral("-window"), QStringLiteral("root"),
                QStringLiteral("%1/%2%3.png")
                    .arg(dir, hasWm_ ? QStringLiteral("wm-") : QString(), name)});
    }

    // Nothing but the window: it fills the output of that name (its frame, where a window
    // manager framed it, covers the output exactly), and the X window and the window's
    // widgets agree on its size (all of it is drawn and answers).
    QString notFilling(const QString &name) const
    {
        const QRect out = outputRect(name), frame = xFrame(*window_), client = xGeometry(*window_);
        const qreal dpr = window_->devicePixelRatioF();
        const auto agrees = [dpr](int device, int logical) {
            return qAbs(device - logical * dpr) < dpr;
        };
        QScreen *on = window_->screen();
        if (!out.isEmpty() && frame == out && on && on->name() == name &&
            agrees(client.width(), window_->width()) && agrees(client.height(), window_->height()))
            return QString();
        return QStringLiteral("%1 is at %2; the window's frame at %3, the X window at %4, its "
                              "widgets %5 on %6 (which Qt has at %7)")
            .arg(name, text(out), text(frame), text(client), text(window_->geometry()),
                 on ? on->name() : QStringLiteral("no screen"),
                 on ? text(on->geometry()) : QString());
    }

    // The window fills the output at last; what the monitors show then is saved as shotName.
    void waitFilling(const QString &name, const QString &shotName = QString())
    {
        const bool fills = QTest::qWaitFor([&] { return notFilling(name).isEmpty(); }, kSettleMs);
        if (!shotName.isEmpty())
            shot(shotName);
        QVERIFY2(fills, qPrintable(notFilling(name)));
    }

    // The window moved to the screen of that name and maximised there as a user has it: with
    // a window manager un-maximised, moved and maximised again; without one the window is
    // moved, and it keeps the new screen whole itself.
    void moveTo(const QString &name)
    {
        if (notFilling(name).isEmpty())
            return;
        const QRect out = outputRect(name);
        QVERIFY2(!out.isEmpty(), qPrintable(name));
        const QPoint at = out.topLeft() + QPoint(40, 40);
        // Without a window manager the window would be put back on its screen as that screen
        // settles; nobody moves a maximised window then.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isSettlingOnScreen(), kSettleMs);
        if (hasWm_) {
            wm({QStringLiteral("-b"), QStringLiteral("remove,maximized_vert,maximized_horz")});
            wm({QStringLiteral("-e"), QStringLiteral("0,%1,%2,-1,-1").arg(at.x()).arg(at.y())});
            wm({QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
        } else {
            QCOMPARE(status(QStringLiteral("xdotool"),
                            {QStringLiteral("windowmove"), windowId(), QString::number(at.x()),
                             QString::number(at.y())}),
                     0);
        }
        waitFilling(name);
    }

    void wm(const QStringList &args)
    {
        QCOMPARE(status(QStringLiteral("wmctrl"),
                        QStringList{QStringLiteral("-i"), QStringLiteral("-r"), windowId()} + args),
                 0);
    }

    static void xrandr(const QString &args)
    {
        QCOMPARE(status(QStringLiteral("xrandr"), args.split(QLatin1Char(' '))), 0);
    }

    // Docked: the panel on the left of the external monitor, the window on the panel. Docked
    // again, the window first keeps the monitor it is on whole (that monitor moves right).
    void dock()
    {
        if (outputRect(kPanel) != QRect(0, 0, 1366, 768) ||
            outputRect(kExternal) != QRect(1366, 0, 1920, 1080)) {
            xrandr(QStringLiteral("--output DUMMY0 --mode 1366x768 --pos 0x0 --primary --output "
                                  "DUMMY1 --mode 1920x1080 --pos 1366x0"));
            QTRY_VERIFY_WITH_TIMEOUT(screenNamed(kPanel) && screenNamed(kExternal), kSettleMs);
            QTRY_VERIFY_WITH_TIMEOUT(!window_->isSettlingOnScreen(), kSettleMs);
            waitFilling(window_->screen()->name());
            if (QTest::currentTestFailed())
                return;
        }
        moveTo(kPanel);
    }

    QMdiArea *area() const { return window_->findChild<QMdiArea *>(); }

    QMdiSubWindow *pageWindow() const
    {
        for (QMdiSubWindow *s : area()->subWindowList())
            if (!(s->windowFlags() & Qt::WindowSystemMenuHint))
                return s;
        return nullptr;
    }

    QList<QMdiSubWindow *> openEditors() const
    {
        QList<QMdiSubWindow *> open;
        for (QMdiSubWindow *s : area()->subWindowList())
            if (s->isVisible() && s->windowFlags() & Qt::WindowSystemMenuHint)
                open << s;
        return open;
    }

    // Each open editor stands where the user finds it: on each axis inside the area's view
    // where it fits, at the view's edge where it is longer (its title bar and close button in
    // view, the rest within the scroll bars' reach), and in front of the mixer page.
    QStringList misplaced() const
    {
        QStringList out;
        const QWidget *view = area()->viewport();
        const QRect room = view->rect();
        const QObjectList stack = view->children(); // bottom to top
        const int page = stack.indexOf(pageWindow());
        // reach: how far beyond the view the scroll bar goes from where it stands.
        const auto placed = [](int start, int length, int room, const QScrollBar *bar) {
            const int reach = bar->maximum() - bar->value();
            return length <= room ? start >= 0 && start + length <= room
                                  : start == 0 && length <= room + reach;
        };
        for (QMdiSubWindow *s : openEditors()) {
            const QRect g = s->geometry();
            const QString name = QLatin1String(s->widget()->metaObject()->className());
            if (!placed(g.x(), g.width(), room.width(), area()->horizontalScrollBar()) ||
                !placed(g.y(), g.height(), room.height(), area()->verticalScrollBar()))
                out << QStringLiteral("%1 at %2 in a view of %3x%4")
                           .arg(name, text(g))
                           .arg(room.width())
                           .arg(room.height());
            if (stack.indexOf(s) < page)
                out << QStringLiteral("%1 behind the page").arg(name);
        }
        return out;
    }

    bool hasWm_ = false;
    ShellDir *dir_ = nullptr;
    MainWindow *window_ = nullptr;

private slots:
    void initTestCase()
    {
        if (!screenNamed(kPanel) || !screenNamed(kExternal))
            QSKIP("the display has no two monitors DUMMY0 and DUMMY1");
        hasWm_ = status(QStringLiteral("wmctrl"), {QStringLiteral("-m")}) == 0;
        dir_ = new ShellDir; // settings naming a loopback unit; nothing links
        window_ = new MainWindow;
        // Qt takes a screen's new place within a few milliseconds here; the window still
        // looks again a dozen times, so that a move waits a moment only.
        window_->setScreenSettle(25, MainWindow::ScreenSettleChecks);
        window_->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        waitFilling(kPanel);
    }

    // Editors opened on the large monitor (the user went back to the page after), then the
    // window moved to the panel: every one comes into the smaller area as one opened there
    // would stand, in front of the page.
    void editorsComeIntoTheSmallerArea()
    {
        for (int round = 1; round <= kRounds; ++round) {
            dock();
            if (!QTest::currentTestFailed())
                moveTo(kExternal);
            if (QTest::currentTestFailed())
                return;
            window_->onPeqWind(channel(CH_INPUT, 0));
            window_->onFxParamWind(channel(CH_FX, 0, 0));
            window_->onSendWind(channel(CH_INPUT, 1));
            window_->onSetMaxVol();
            QTRY_COMPARE(openEditors().size(), 4);
            QVERIFY2(misplaced().isEmpty(), qPrintable(misplaced().join(QStringLiteral("; "))));
            // Back to the page: a click on its title bar, left of the editors.
            QMdiSubWindow *page = pageWindow();
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_));
            QTest::mouseClick(page, Qt::LeftButton, {},
                              QPoint(page->width() / 8, page->widget()->geometry().top() / 2));
            QTRY_COMPARE(area()->activeSubWindow(), page);
            const QObjectList stack = area()->viewport()->children();
            for (QMdiSubWindow *s : openEditors())
                QVERIFY(stack.indexOf(s) < stack.indexOf(page)); // the page over them all
            if (round == 1)
                shot(QStringLiteral("editors-on-monitor"));
            // Centred on the large monitor's area, the EQ and effects editors reach past the
            // panel's.
            moveTo(kPanel);
            if (QTest::currentTestFailed())
                return;
            const bool inPlace = QTest::qWaitFor([&] { return misplaced().isEmpty(); }, kSettleMs);
            if (round == 1)
                shot(QStringLiteral("editors-on-panel"));
            QVERIFY2(inPlace, qPrintable(misplaced().join(QStringLiteral("; "))));
            QCOMPARE(openEditors().size(), 4);
        }
    }

    // The lid closed while docked: the panel goes off under the maximised window, and Qt puts
    // it on the external monitor, which then stands at the left edge of the X screen. The
    // outputs change in one step (xrandr moves the monitor as it switches the panel off) or
    // in two, either way round, as a desktop's display settings may do it.
    void maximisedTakesTheRemainingScreen_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("picture");
        QTest::newRow("panel off")
            << QStringList{QStringLiteral("--output DUMMY0 --off")} << QStringLiteral("panel-off");
        QTest::newRow("panel off, then the monitor moved left")
            << QStringList{QStringLiteral("--output DUMMY0 --off --output DUMMY1 --pos 1366x0"),
                           QStringLiteral("--output DUMMY1 --pos 0x0")}
            << QStringLiteral("panel-off-then-moved");
        QTest::newRow("the monitor moved over the panel, then the panel off")
            << QStringList{QStringLiteral("--output DUMMY1 --pos 0x0"),
                           QStringLiteral("--output DUMMY0 --off")}
            << QStringLiteral("moved-then-panel-off");
    }

    void maximisedTakesTheRemainingScreen()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, picture);
        for (int round = 1; round <= kRounds; ++round) {
            dock();
            if (QTest::currentTestFailed())
                return;
            for (const QString &step : steps)
                xrandr(step);
            waitFilling(kExternal, round == 1 ? picture : QString());
            if (QTest::currentTestFailed())
                return;
        }
    }

    void cleanupTestCase()
    {
        delete window_;
        delete dir_;
        shutdownLink(1000);
    }
};

int main(int argc, char **argv)
{
    DesktopPlatform::choose(argc, argv);
    DesktopScale::prepare(argc, argv);
    QApplication app(argc, argv);
    prepareApplication(app);
    TestTwoScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoscreens.moc"
