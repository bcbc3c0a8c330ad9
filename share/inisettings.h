#pragma once

#include <QString>

// The settings file of the application and the one key it holds.
inline const char *const kSettingsPath = "./translations/user.ini";
inline const char *const kSettingsKeyIp = "IP";

// The file is Qt's INI format in UTF-8. Users keep their own lines in it (comments, keys of
// their own, in any language): a save changes the one value and keeps every other byte.

// Reads "config/<key>" from the INI file at path into value. A missing or unreadable file or
// a missing key is no failure and gives an empty value; only an empty path or key returns
// false.
bool readIni(const QString &path, const QString &key, QString &value);

// Stores "config/<key>" = value in the INI file at path (the entry's value replaced, or the
// entry and if need be the group added) and replaces the file durably. Returns false for an
// empty path, a key that is not plain letters, digits, '_', '-' and '.', and when the file
// could not be read whole or written; the file then stays as it was.
bool writeIni(const QString &path, const QString &key, const QString &value);

// The build date as "yyyy.MM.dd".
QString buildDateText();
// The same for a compiler date text of the form "MMM dd yyyy" (e.g. "Feb  4 2023"); an
// unparsable text gives an empty string.
QString buildDateText(const QString &compilerDate);
