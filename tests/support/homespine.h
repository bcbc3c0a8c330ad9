#pragma once

// The mixer page on the application's spine, connected as the main window connects it: its
// edits go to the change path, which hands every applied change back to it; the reply dispatch
// refreshes it after a full state, shows each meter block and tells it of the unit's effect
// blocks.
#include "MAIN/spine.h"
#include "SHOW/homewindow.h"

inline void connectHome(HomeWindow &home, ChangePath &path, ReplyDispatcher &dispatcher)
{
    Spine::connectHome(home, path, dispatcher);
}
