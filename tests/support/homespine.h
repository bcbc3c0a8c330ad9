#pragma once

// The mixer page on the application's spine, connected as the main window connects it: its
// edits go to the change path, which hands every applied change back to it; the reply dispatch
// refreshes it after a full state, shows each meter block and tells it of the unit's effect
// blocks.
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "SHOW/homewindow.h"

inline void connectHome(HomeWindow &home, ChangePath &path, ReplyDispatcher &dispatcher)
{
    QObject::connect(&home, &HomeWindow::sigDataChange, &path, &ChangePath::onMessageHandle);
    QObject::connect(&path, &ChangePath::sigHomeMessage, &home, &HomeWindow::onMessageHandle);
    QObject::connect(&dispatcher, &ReplyDispatcher::sigRefreshAll, &home, &HomeWindow::refreshAll);
    QObject::connect(&dispatcher, &ReplyDispatcher::sigUpdateMeters, &home,
                     &HomeWindow::updateMeters);
    QObject::connect(&dispatcher, &ReplyDispatcher::sigHomeMessage, &home,
                     &HomeWindow::onMessageHandle);
}
