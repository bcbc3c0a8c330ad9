#include "inisettings.h"

#include <QDate>
#include <QLocale>
#include <QSettings>
#include <QVariant>

namespace {
const QString kGroup = QStringLiteral("config");
}

bool readIni(const QString &path, const QString &key, QString &value)
{
    value.clear();
    if (path.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    value = settings.value(kGroup + QLatin1Char('/') + key).toString();
    return true;
}

bool writeIni(const QString &path, const QString &key, const QString &value)
{
    if (path.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    const QVariant previous = settings.value(key);
    settings.setValue(key, value);
    // Flush now so that an unwritable file is reported to the caller instead of being lost
    // silently when the settings object goes away.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Qt keeps unsaved entries in a per-file cache shared by later settings objects; put the
    // old entry back so that a later read does not see a value that never reached the disk.
    if (previous.isValid())
        settings.setValue(key, previous);
    else
        settings.remove(key);
    settings.sync();
    return false;
}

QString buildDateText(const QString &compilerDate)
{
    // The compiler pads a one-digit day with a blank ("Feb  4 2023"); make it "04".
    QString text = compilerDate.simplified();
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() == 3 && parts.at(1).size() == 1)
        text = parts.at(0) + QStringLiteral(" 0") + parts.at(1) + QLatin1Char(' ') + parts.at(2);
    const QDate date = QLocale(QLocale::English).toDate(text, QStringLiteral("MMM dd yyyy"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

QString buildDateText()
{
    return buildDateText(QStringLiteral(__DATE__));
}
