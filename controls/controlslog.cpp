/*
 * Holds the one definition that code including the header links against.
 */
#include "controls/controlslog.h"

Q_LOGGING_CATEGORY(lcControls, "tq.controls", QtInfoMsg)
