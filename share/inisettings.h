#pragma once

#include <QString>

// The settings file of the application and the one key it holds.
inline const char *const kSettingsPath = "./translations/user.ini";
inline const char *const kSettingsKeyIp = "IP";

// The file is Qt's INI format, as every earlier version read and wrote it through QSettings.
// Users keep their own lines in it (comments, keys of their own, in any language) and edit it
// by hand: an entry is read exactly as QSettings reads it, and a save changes the one value
// and keeps every other byte.

// What a read of the settings file found.
enum class IniRead
{
    Missing,    // there is no file: nothing of the user's is at stake
    Read,       // read as QSettings reads it (the entry may be absent or empty)
    Unreadable, // something is there that cannot be read (not a regular file, not readable,
                // larger than any settings file): it is left as it is
};

// Reads "config/<key>" from the INI file at path into value, exactly as a read-only
// QSettings (INI format, no codec set) reads it from those bytes, and says what it found.
// Never blocks (a pipe or a device in the file's place is Unreadable) and keeps nothing
// cached: each call reads the file as it is now.
IniRead readIniEntry(const QString &path, const QString &key, QString &value);

// readIniEntry without the kind of result: a missing or unreadable file or a missing key is
// no failure and gives an empty value; only an empty path or key returns false.
bool readIni(const QString &path, const QString &key, QString &value);

// Stores "config/<key>" = value in the INI file at path and replaces the file durably. Only
// the entry's value changes (a comment after it on its line stays), or a line with the entry
// and if need be its group is added in the file's own line ends; every other byte stays.
// The result is checked as QSettings reads it before it replaces the file. Returns false,
// with the file as it was, for an empty path, a key that is not plain letters, digits, '_',
// '-' and '.', a file that could not be read whole or written, and one that cannot take the
// value in place without damage (UTF-16 or UTF-32 text, which QSettings does not read; an
// entry that QSettings would not read where it can be put).
bool writeIni(const QString &path, const QString &key, const QString &value);

// Where the private copy that QSettings reads is kept: a file in memory where the system has
// them (Linux), else a file in a private temporary folder. Tests try the folder too.
void setIniCopiesInMemory(bool inMemory);

// The build date as "yyyy.MM.dd".
QString buildDateText();
// The same for a compiler date text of the form "MMM dd yyyy" (e.g. "Feb  4 2023"); an
// unparsable text gives an empty string.
QString buildDateText(const QString &compilerDate);
