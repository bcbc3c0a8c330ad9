#pragma once

#include <QString>

// The path a file is saved under so that an open dialog with the same filter lists it: a file
// name without a suffix gets the filter's first one ("mode_c" with "Lumen Files(*.lmx)" becomes
// "mode_c.lmx"); a name with a suffix of its own, and a filter without a plain "*.suffix"
// pattern, leave the path as it is.
QString withFilterSuffix(const QString &path, const QString &filter);
// The suffix of the filter's first pattern, "lmx" of "Lumen Files(*.lmx)"; empty when that
// pattern is no plain "*.suffix".
QString filterSuffix(const QString &filter);
