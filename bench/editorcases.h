#pragma once

// The editors of the main window as the shell benchmarks open them: each from its strip's
// button (the network and level pages from their menu entries), the way a user does.
#include "MAIN/mainwindow.h"
#include "SHOW/channelstrip.h"
#include "SHOW/homewindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QtTest>

struct EditorCase
{
    const char *editor; // the class, also the case's name
    int flat;           // the strip whose button opens it; -1: a menu entry
    const char *opener; // the button's or the menu entry's object name
};

// The strips and buttons the mixer page opens them from (the EQ editor of an input: 15 bands).
inline const EditorCase kEditorCases[] = {
    {"SendWindows", 0, "widget_send"},      {"GateView", 1, "toolButton_gate"},
    {"CompView", 2, "toolButton_comp"},     {"PeqView", 5, "toolButton_peq"},
    {"EffParam", 19, "toolButton_mode"},    {"DynamicBassWindows", 3, "toolButton_bass"},
    {"CopyWindows", 4, "toolButton_Copy"},  {"LHPassView", 21, "toolButton_LHM"},
    {"NetworkSet", -1, "networkAction"},    {"MaxVolView", -1, "maxVolAction"},
    {"CopyOutView", 22, "toolButton_copy"},
};

// The widget a case's click lands on (the menu entry: nullptr), scrolled into view.
inline QWidget *editorOpener(MainWindow &window, const EditorCase &c)
{
    if (c.flat < 0)
        return nullptr;
    auto *home = window.findChild<HomeWindow *>();
    ChannelStrip *strip = home ? home->strip(c.flat) : nullptr;
    QWidget *button = strip ? strip->findChild<QWidget *>(QString::fromLatin1(c.opener)) : nullptr;
    if (!button)
        return nullptr;
    for (QWidget *p = button->parentWidget(); p; p = p->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(p))
            scroll->ensureWidgetVisible(button, 0, 0);
    return button;
}

// Opens the editor the way a user does, the button already in view.
inline void clickOpener(MainWindow &window, const EditorCase &c, QWidget *button)
{
    if (c.flat < 0) {
        if (auto *entry = window.findChild<QAction *>(QString::fromLatin1(c.opener)))
            entry->trigger();
    } else if (button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
}

// The case's editor's sub-window when it is shown in the area, else null.
inline QMdiSubWindow *openedEditor(MainWindow &window, const EditorCase &c)
{
    for (QMdiSubWindow *sub : window.findChild<QMdiArea *>()->subWindowList())
        if (sub->isVisible() && sub->widget() && sub->widget()->inherits(c.editor))
            return sub;
    return nullptr;
}
