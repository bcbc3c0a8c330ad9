// Qt's X connection is made while the desktop scale's reading of the screen still holds its
// own: an X server with no other client (xinit with no window manager, xvfb-run) resets as its
// last client leaves and refuses a client that connects in that moment, so a start failed now
// and then with "could not connect to display". Run on a private X server of its own.
#include "controls/desktopscale.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

namespace {

// The server gives each client the lowest slot free (slot 0 is its own), and the client's
// resource ids start at the slot times a stride.
quint32 idBase(xcb_connection_t *c)
{
    return xcb_get_setup(c)->resource_id_base;
}

xcb_connection_t *first = nullptr;

} // namespace

class TstXProbe : public QObject
{
    Q_OBJECT
private slots:
    // The test holds slot 1 from before the reading (the server never resets meanwhile); the
    // reading took slot 2 and Qt slot 3, so the reading's slot is the one free now. Had the
    // reading let go before Qt connected, Qt would hold slot 2 and this one would get 3.
    void qtConnectedWhileTheReadingHeld()
    {
        xcb_connection_t *next = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(next));
        const quint32 stride = idBase(first);
        const quint32 slot = idBase(next) / stride;
        xcb_disconnect(next);
        QCOMPARE(slot, quint32(2));
    }
};

int main(int argc, char **argv)
{
    first = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(first)) {
        qCritical("no X display");
        return 1;
    }
    DesktopScale::prepare(argc, argv);
    QGuiApplication app(argc, argv);
    TstXProbe test;
    const int failed = QTest::qExec(&test, argc, argv);
    xcb_disconnect(first);
    return failed;
}

#include "tst_xprobe.moc"
