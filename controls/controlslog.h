#pragma once

#include <QLoggingCategory>

// Diagnostics of the custom controls; debug lines are off unless "tq.controls.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcControls)
