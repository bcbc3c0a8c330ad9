#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// Runs a program as an ordinary user that is not the test's own: a user meets permission
// and exclusive-use checks that root passes. As root the program runs as nobody; as an
// ordinary user it runs as that user, who is ordinary already.
namespace otheruser {

inline bool switches()
{
    return ::geteuid() == 0;
}

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// The uid the program will run as.
inline uid_t uid()
{
    return switches() ? kNobody : ::geteuid();
}

// Starts program with args as that user (without supplementary groups: no dialout).
inline void start(QProcess &process, const QString &program, const QStringList &args = {})
{
    if (!switches()) {
        process.start(program, args);
        return;
    }
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(kNobody),
                              QStringLiteral("--regid=%1").arg(kNogroup),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                      args);
}

// Makes path (a directory the test made) the user's own, so that it can be its home.
inline bool giveDirectory(const QString &path)
{
    if (!switches())
        return true;
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNogroup) == 0;
}

} // namespace otheruser
