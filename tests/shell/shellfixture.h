#pragma once

#include "share/inisettings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

// The main window reads ./translations/user.ini and connects to the address it names: every
// test runs in a temporary directory whose settings file names a simulated unit on loopback,
// and refuses to go on if it names anything else.
class ShellDir
{
public:
    // An empty address writes no settings file.
    explicit ShellDir(const QString &address = QStringLiteral("127.0.0.2"))
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        if (address.isEmpty())
            return;
        QDir().mkpath(QStringLiteral("translations"));
        QFile ini(QString::fromLatin1(kSettingsPath));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[config]\nIP=" + address.toLatin1() + "\n");
        ini.close();
        QString read;
        readIni(QString::fromLatin1(kSettingsPath), QString::fromLatin1(kSettingsKeyIp), read);
        if (!QHostAddress(read).isLoopback())
            qFatal("settings file names %s, not a loopback address", qPrintable(read));
    }
    ~ShellDir() { QDir::setCurrent(previous); }

    QString path() const { return dir.path(); }
    static QString settingsText()
    {
        QFile ini(QString::fromLatin1(kSettingsPath));
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }

private:
    QTemporaryDir dir;
    QString previous;
};

// The window's menu entry of that object name; a test that names none it has stops at once.
inline QAction *action(QWidget &window, const char *name)
{
    auto *a = window.findChild<QAction *>(QString::fromLatin1(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}
