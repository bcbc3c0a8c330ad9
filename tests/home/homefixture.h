#pragma once

// A mixer page on screen (offscreen platform) with a known model, and the tools the tests use
// on its real widgets: clicks, fader drags, typing, the global cursor, message boxes, and a
// recorder of every message the page emits.
#include "SHOW/homewindow.h"
#include "controls/cs_slider.h"
#include "messageboxanswerer.h"
#include "share/devicestate.h"
#include "share/messagetype.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace homefixture {

// Drops the debug lines of the views and the model, and Qt's notes on two colour literals of
// the looks (the off look's rgb with an alpha, the send bars' rgba without one), which the
// strips apply many times.
inline void quietLog()
{
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\ntq.view.home.debug=false"));
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg &&
                text.startsWith(QLatin1String("QCssParser::parseColorValue: Specified color")))
                return;
            previous(type, context, text);
        });
}

// The model of the tests: the start-up defaults, every level limit open, no links.
inline void resetModel()
{
    for (ChData &c : AllData::AllChData)
        c = ChData{};
    AllData::applyStartupDefaults();
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        AllData::MaxVol[f] = 250;
        AllData::AllChData[f].Vol = 100;
        AllData::AllChData[f].Mute = 0;
    }
    for (DcaData &d : AllData::DCA)
        d = DcaData{};
    for (auto &m : AllData::MeterLevel)
        m[0] = m[1] = 0;
}

// Writes a unit state into the model the way a full state from the unit does.
inline void loadState(const DeviceState &s)
{
    QVERIFY(AllData::parseFullState(AllData::fullState(s)));
}

template <typename T = QWidget> T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s in %s", name, qPrintable(parent->objectName()));
    return w;
}

inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

// What the fader does at the end of every user change: its value, then sliderMoved.
inline void userMove(CS_Slider *s, int v)
{
    s->setValue(v);
    emit s->sliderMoved(v);
}

inline void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A real drag with the mouse: press in the middle, move along the slider, release there.
inline void drag(CS_Slider *s, int pixels)
{
    const QPoint from = s->rect().center();
    const QPoint to =
        s->orientation() == Qt::Vertical ? from - QPoint(0, pixels) : from + QPoint(pixels, 0);
    sendMouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(s, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(s, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(s, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Types the text key by key, as a keyboard or an input method delivers it: QTest::keyClicks
// knows only ASCII keys, and a full-width digit is a text without one.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Clicks into the field (it shows the bare number), replaces the text as typed (an empty text
// leaves the field empty) and presses Return.
inline void typeReturn(QLineEdit *e, const QString &text)
{
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    typeText(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// A page bound to the model. The echo stands for the end of the change path: every message
// the page emits comes straight back to it, so strips re-read what they wrote.
class Page
{
public:
    explicit Page(bool echo = true)
    {
        home.resize(1900, 1000);
        home.show();
        home.activateWindow();
        if (!QTest::qWaitForWindowActive(&home))
            qWarning("the page did not become active");
        if (echo)
            QObject::connect(&home, &HomeWindow::sigDataChange, &home,
                             &HomeWindow::onMessageHandle);
        home.refreshAll();
        spy.clear();
    }

    template <typename T = ChannelStrip> T *strip(int flat)
    {
        return static_cast<T *>(home.strip(flat));
    }
    template <typename T = QWidget> T *in(int flat, const char *name)
    {
        return child<T>(home.strip(flat), name);
    }
    QList<MessageCtl> messages() const
    {
        QList<MessageCtl> out;
        for (const QList<QVariant> &args : spy)
            out.append(args.at(0).value<MessageCtl>());
        return out;
    }
    // The one message emitted since the last clear(); fails the test otherwise.
    MessageCtl only() const
    {
        const QList<MessageCtl> m = messages();
        if (m.size() != 1)
            QTest::qFail(qPrintable(QString("%1 messages instead of one").arg(m.size())), __FILE__,
                         __LINE__);
        return m.value(0);
    }
    // Binds every strip to the model again and forgets the messages so far.
    Page &fresh()
    {
        home.activateWindow();
        if (!QTest::qWaitForWindowActive(&home))
            qWarning("the page did not become active");
        home.refreshAll();
        spy.clear();
        return *this;
    }

    HomeWindow home;
    QSignalSpy spy{&home, &HomeWindow::sigDataChange};
};

// The page that the tests of a program share (building a page takes a while): made in
// initTestCase with a quiet log, bound again for each test by live().
class SharedPage
{
public:
    void start()
    {
        quietLog();
        resetModel();
        page.reset(new Page);
    }
    void stop() { page.reset(); }
    Page &live() { return page->fresh(); }

private:
    std::unique_ptr<Page> page;
};

} // namespace homefixture
