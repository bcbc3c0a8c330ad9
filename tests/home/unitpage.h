#pragma once

// The mixer page against the simulated unit over real UDP, connected to the change path and
// the reply dispatch as the main window connects it, with a message-box answerer that says
// Yes unless told otherwise. What a test waits for is the event itself: a state read ends
// with the meters-on command, and rig.drain() proves that what an edit queued has landed.
#include "homefixture.h"
#include "homespine.h"
#include "messageboxanswerer.h"
#include "spinerig.h"

#include "share/devicestate.h"

#include <QLineEdit>

namespace homefixture {

// The unit and the editor agree on everything they exchange.
inline bool agree(const DeviceState &unit)
{
    return AllData::fullState(unit) == AllData::fullState();
}

struct UnitPage
{
    SpineRig rig;
    HomeWindow home;
    MessageBoxAnswerer answerer{QMessageBox::Yes};
    int refreshes = 0;

    UnitPage()
    {
        connectHome(home, rig.changePath(), rig.dispatcher());
        QObject::connect(&rig.dispatcher(), &ReplyDispatcher::sigRefreshAll, &home,
                         [this] { ++refreshes; });
        home.resize(1900, 1000);
        home.show();
        home.activateWindow();
        if (!QTest::qWaitForWindowActive(&home))
            qWarning("the page did not become active");
    }

    // The unit takes the state on its own and reports a finished DSP update, upon which the
    // editor reads the whole state again and binds the page to it. The read ends with the
    // meters-on command, sent after everything the refresh queued (the DCA faders send their
    // level whenever it changes): once the unit has that, the read is over.
    bool reseed(const DeviceState &s)
    {
        if (!rig.drain())
            return false;
        const int before = refreshes;
        const int from = rig.payloads().count();
        rig.unit().setState(s);
        rig.unit().sendDeviceStatus(0x00, 0x7F);
        if (!QTest::qWaitFor([&] { return refreshes > before; }, 5000) ||
            !rig.payloads().waitFor(QByteArray::fromHex("f57f"), 5000, from) || !rig.drain())
            return false;
        rig.payloads().clear();
        // Active before the test goes on: an activation still pending would take the window
        // from a control the test holds.
        home.activateWindow();
        if (!QTest::qWaitForWindowActive(&home))
            return false;
        return AllData::fullState() == AllData::fullState(s);
    }

    // What the unit took since payloads().count() was `from`, once all queued has landed.
    QList<QByteArray> sentSince(int from)
    {
        if (!rig.drain())
            return {QByteArrayLiteral("(the unit was not reached)")};
        return rig.payloads().payloads().mid(from);
    }

    template <typename T = QWidget> T *in(int flat, const char *name)
    {
        return child<T>(home.strip(flat), name);
    }
    CS_Slider *fader(int flat) { return in<CS_Slider>(flat, "horizontalSlider_Vol"); }
};

} // namespace homefixture
