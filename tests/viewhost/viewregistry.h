#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ChangePath;
class QWidget;
class ReplyDispatcher;

// What a view's factory gets from tq40-viewhost: the spine the host has wired to the link, to
// connect the view to as the main window will, and the command-line words after the view's
// name. A view that needs more than the state read before its picture (meters that have moved,
// a state it gave the unit) sets readyForShot: the host waits until it returns true (for a few
// seconds at most). beforeShot runs just before the grab (to outline a channel, say).
struct ViewHostContext
{
    ChangePath &changePath;
    ReplyDispatcher &dispatcher;
    QStringList arguments;
    bool offline = false; // --offline: no unit will be linked
    std::function<bool()> readyForShot = {};
    std::function<void()> beforeShot = {};
};

// Builds the view (without parent) and connects it; null when it cannot.
using ViewFactory = std::function<QWidget *(ViewHostContext &context)>;

// The views tq40-viewhost can show. Each view registers itself from a file of its own under
// tests/viewhost/views/ (the host builds every file there), so views added on different
// branches never touch a shared list:
//
//   static const ViewRegistrar registrar("home", "the mixer page", [](ViewHostContext &c) {
//       auto *view = new HomeWindow;
//       QObject::connect(view, &HomeWindow::sigDataChange, &c.changePath,
//                        &ChangePath::onMessageHandle);
//       ...
//       return view;
//   });
class ViewRegistry
{
public:
    struct Entry
    {
        QString name;
        QString description;
        ViewFactory create;
    };

    // False, and the first registration kept, when the name is taken.
    static bool add(const Entry &entry);
    static const Entry *find(const QString &name);
    // Sorted by name.
    static QList<Entry> entries();
};

struct ViewRegistrar
{
    ViewRegistrar(const char *name, const char *description, ViewFactory create);
};
