#pragma once

#include <QByteArray>
#include <QString>

// Files the user picks may be anything the file system holds: a named pipe, a device, a
// directory, a file of gigabytes, a disk that is full. These two calls read and write such
// a file without blocking the caller and without ever destroying what was there.
namespace SafeFile {

struct ReadResult
{
    bool ok = false;      // a regular file was opened and read without error
    bool tooLong = false; // it holds more than the bytes asked for
    QByteArray bytes;     // at most maxBytes of its head
};

// Reads at most maxBytes of a regular file. Anything else (a pipe, a device, a socket, a
// directory, a file that vanished) is refused without waiting: open does not block on a
// pipe, and the kind is checked on the opened file itself, so nothing can be swapped in
// between the check and the read.
ReadResult readRegular(const QString &path, qint64 maxBytes);

// Replaces path with bytes, or leaves it byte for byte as it was: the data is written
// beside it, flushed and synced to the disk, and only then renamed over it. A full disk, a
// size limit or a failing sync ends in false with the old file untouched.
bool writeDurably(const QString &path, const QByteArray &bytes);

} // namespace SafeFile
