#pragma once

#include <QString>

// The settings file of the application and the one key it holds.
inline const char *const kSettingsPath = "./translations/user.ini";
inline const char *const kSettingsKeyIp = "IP";

// Reads "config/<key>" from the INI file at path into value. A missing file or key is no
// failure and gives an empty value; only an empty path or key returns false.
bool readIni(const QString &path, const QString &key, QString &value);

// Stores "config/<key>" = value in the INI file at path and flushes it to disk. Returns false
// for an empty path or key, and when the file could not be written.
bool writeIni(const QString &path, const QString &key, const QString &value);

// The build date as "yyyy.MM.dd".
QString buildDateText();
// The same for a compiler date text of the form "MMM dd yyyy" (e.g. "Feb  4 2023"); an
// unparsable text gives an empty string.
QString buildDateText(const QString &compilerDate);
