/*
 * Builds images that repeat from run to run, since the size alone seeds them, and stores them as
 * files, answering a failed open or short write with a null QString instead of the path.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A firmware image whose bytes differ from their neighbours and cover every value.
inline QByteArray firmwareBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 0x12345678u + quint32(size);
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat soonest.
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

inline QString writeFirmware(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}
