#pragma once
// A screen's ratio is fixed when the application starts, so a test that looks at several ratios
// runs its own program again, offscreen, under QT_SCALE_FACTOR, with arguments that tell it
// what to draw or check there.
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs this program at the ratio with the arguments; true if it ended with status 0. What it
// wrote to its error channel goes to *errors.
inline bool runAtRatio(const QString &ratio, const QStringList &arguments,
                       QByteArray *errors = nullptr)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    if (!errors)
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // Only a hang: a busy machine runs the child several times slower.
    const bool ended = child.waitForFinished(240000);
    if (errors)
        *errors = child.readAllStandardError();
    return ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
