// The main window on a laptop docked to an external monitor, moved and undocked as a user
// does it: run by twoscreens.sh (two RandR outputs, DUMMY0 a 1366 x 768 panel on the left,
// DUMMY1 an external 1920 x 1080 on its right), with or without a window manager (--wm); the
// window is moved with wmctrl and the panel switched off with xrandr. Editors opened on the
// external monitor come into the smaller area when the window moves to the panel (a window
// manager moves it); a maximised window whose panel goes off takes the external monitor's
// free area whole, whether a window manager moves it there or nobody does.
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
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace {

const QString kPanel = QStringLiteral("DUMMY0");
const QString kExternal = QStringLiteral("DUMMY1");

QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// A desktop tool run to its end; its status.
int run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Where the X server has the window (its client area, without a frame), in its pixels.
QRect xGeometry(const QWidget &window)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    p.waitForFinished(60000);
    QMap<QString, int> v;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int colon = line.lastIndexOf(':');
        if (colon > 0)
            v[QString::fromLatin1(line.left(colon).trimmed())] = line.mid(colon + 1).toInt();
    }
    return QRect(v.value(QStringLiteral("Absolute upper-left X")),
                 v.value(QStringLiteral("Absolute upper-left Y")), v.value(QStringLiteral("Width")),
                 v.value(QStringLiteral("Height")));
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

    // The window manager's own ways: maximised on or off, and a move of the window's frame.
    void wm(const QStringList &args)
    {
        QCOMPARE(run(QStringLiteral("wmctrl"),
                     QStringList{QStringLiteral("-i"), QStringLiteral("-r"), windowId()} + args),
                 0);
    }

    // Moves the maximised window to the screen of that name as a user does with a window
    // manager: un-maximised, moved, maximised again there.
    void moveMaximisedTo(const QString &name)
    {
        QScreen *to = screenNamed(name);
        QVERIFY2(to, qPrintable(name));
        const QPoint at = to->geometry().topLeft() + QPoint(40, 40);
        wm({QStringLiteral("-b"), QStringLiteral("remove,maximized_vert,maximized_horz")});
        wm({QStringLiteral("-e"), QStringLiteral("0,%1,%2,-1,-1").arg(at.x()).arg(at.y())});
        wm({QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return window_->screen() == to &&
                                window_->frameGeometry() == to->availableGeometry();
                     },
                     20000),
                 qPrintable(QStringLiteral("the window stands at %1,%2 %3x%4 on %5")
                                .arg(window_->frameGeometry().x())
                                .arg(window_->frameGeometry().y())
                                .arg(window_->frameGeometry().width())
                                .arg(window_->frameGeometry().height())
                                .arg(window_->screen()->name())));
    }

    QList<QMdiSubWindow *> openEditors() const
    {
        QList<QMdiSubWindow *> open;
        QMdiArea *area = window_->findChild<QMdiArea *>();
        for (QMdiSubWindow *s : area->subWindowList())
            if (s->isVisible() && s->windowFlags() & Qt::WindowSystemMenuHint)
                open << s;
        return open;
    }

    // On each axis an editor that fits the area's view stands inside it, a longer one at its
    // edge: its title bar and close button are in view.
    QStringList outOfView() const
    {
        QStringList out;
        const QRect view = window_->findChild<QMdiArea *>()->viewport()->rect();
        const auto placed = [](int start, int length, int room) {
            return length <= room ? start >= 0 && start + length <= room : start == 0;
        };
        for (QMdiSubWindow *s : openEditors()) {
            const QRect g = s->geometry();
            if (!placed(g.x(), g.width(), view.width()) ||
                !placed(g.y(), g.height(), view.height()))
                out << QStringLiteral("%1 at %2,%3 %4x%5 in a view of %6x%7")
                           .arg(QLatin1String(s->widget()->metaObject()->className()))
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(view.width())
                           .arg(view.height());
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
        hasWm_ = run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}) == 0;
        dir_ = new ShellDir; // settings naming a loopback unit; nothing links
        window_ = new MainWindow;
        window_->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    // Editors opened on the large monitor, then the window moved to the panel: every one comes
    // back into the smaller area, as one opened there would stand.
    void editorsComeIntoTheSmallerArea()
    {
        if (!hasWm_)
            QSKIP("the window is moved by a window manager");
        moveMaximisedTo(kExternal);
        window_->onPeqWind(channel(CH_INPUT, 0));
        window_->onFxParamWind(channel(CH_FX, 0, 0));
        window_->onSendWind(channel(CH_INPUT, 1));
        window_->onSetMaxVol();
        QTRY_COMPARE(openEditors().size(), 4);
        QVERIFY2(outOfView().isEmpty(), qPrintable(outOfView().join(QStringLiteral("; "))));
        // Centred on the large monitor's area, the EQ and effects editors reach past the panel.
        moveMaximisedTo(kPanel);
        QTRY_VERIFY2_WITH_TIMEOUT(outOfView().isEmpty(),
                                  qPrintable(outOfView().join(QStringLiteral("; "))), 10000);
        QCOMPARE(openEditors().size(), 4);
    }

    // The lid closed while docked: the panel goes off under the maximised window, and Qt puts
    // it on the external monitor; it fills that monitor's free area, and the X window and the
    // window's widgets agree on its size (all of it is drawn and answers).
    void maximisedTakesTheRemainingScreen()
    {
        if (hasWm_)
            moveMaximisedTo(kPanel);
        QTRY_VERIFY_WITH_TIMEOUT(
            window_->frameGeometry() == screenNamed(kPanel)->availableGeometry(), 20000);
        QCOMPARE(run(QStringLiteral("xrandr"),
                     {QStringLiteral("--output"), kPanel, QStringLiteral("--off")}),
                 0);
        QScreen *external = screenNamed(kExternal);
        QVERIFY(external);
        QTRY_VERIFY_WITH_TIMEOUT(window_->screen() == external, 20000);
        const auto whole = [&] {
            const qreal dpr = window_->devicePixelRatioF();
            const QRect g = window_->geometry();
            const QRect native(QPoint(qRound(g.x() * dpr), qRound(g.y() * dpr)),
                               QSize(qRound(g.width() * dpr), qRound(g.height() * dpr)));
            return window_->frameGeometry() == external->availableGeometry() &&
                   xGeometry(*window_) == native;
        };
        const bool taken = QTest::qWaitFor(whole, 20000);
        const QRect x = xGeometry(*window_);
        QVERIFY2(taken, qPrintable(QStringLiteral("the window's frame is %1,%2 %3x%4, its widgets "
                                                  "%5x%6, the X window %7,%8 %9x%10; the free "
                                                  "area %11x%12")
                                       .arg(window_->frameGeometry().x())
                                       .arg(window_->frameGeometry().y())
                                       .arg(window_->frameGeometry().width())
                                       .arg(window_->frameGeometry().height())
                                       .arg(window_->width())
                                       .arg(window_->height())
                                       .arg(x.x())
                                       .arg(x.y())
                                       .arg(x.width())
                                       .arg(x.height())
                                       .arg(external->availableGeometry().width())
                                       .arg(external->availableGeometry().height())));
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
