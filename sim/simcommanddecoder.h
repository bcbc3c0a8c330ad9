#pragma once

// The unit applies the PC's parameter commands with the applier the PC itself uses to foresee
// them.
#include "share/commandapplier.h"

using SimCommandDecoder = CommandApplier;
