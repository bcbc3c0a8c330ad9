#pragma once

#include <QObject>

class MainWindow;
class QSocketNotifier;

// How the editor ends when its session ends rather than its window: SIGTERM (a logout, a
// shutdown) and SIGHUP (its terminal gone) close the window as its close button does, link-off
// to the unit included, and end the program; where the display is lost (Qt says so, then exits
// at once), the linked unit is still told it is let go if the link can reach it.
//
// One per program, made after the window and before its event loop runs, in the GUI thread.
// A signal that was ignored when the program started (nohup) stays ignored.
class SessionEnd : public QObject
{
    Q_OBJECT
public:
    explicit SessionEnd(MainWindow &window);
    ~SessionEnd() override;

private:
    void onSignal();

    MainWindow &window_;
    QSocketNotifier *notifier_ = nullptr;
};
