#pragma once

#include "share/alldata.h"

// The two rules by which one channel record takes another's settings. Views, the change
// path and the applier (the unit's side) call these, so the PC and the unit agree on what a
// copy or a link carries.

// A channel copy: the target takes every setting of the source but keeps its own fader and
// mute.
void copyChannelSettings(const ChData &from, ChData &to);

// Linking a stereo pair: the partner takes the clicked channel's settings but keeps its own
// delay, its sends with their pre/post flags (and the reserved bytes between them), its main
// assignment and its pan.
void takeLinkedSettings(const ChData &from, ChData &to);
