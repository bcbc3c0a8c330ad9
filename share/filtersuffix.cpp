/*
 * Pulls the first plain suffix out of a file dialog's filter text and adds it to a path whose file
 * name has none.
 */
#include "share/filtersuffix.h"

#include <QRegularExpression>

QString filterSuffix(const QString &filter)
{
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = patterns.match(filter);
    // Without parentheses the whole text serves as the pattern list.
    const QString all = m.hasMatch() ? m.captured(1) : filter;
    const QString first = all.simplified().section(QLatin1Char(' '), 0, 0);
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    const QRegularExpressionMatch p = plain.match(first);
    return p.hasMatch() ? p.captured(1) : QString();
}

QString withFilterSuffix(const QString &path, const QString &filter)
{
    const QString suffix = filterSuffix(filter);
    // Only the part after the last separator counts, so the dot in "v1.2/mode" is not taken for a
    // suffix.
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    if (suffix.isEmpty() || name.isEmpty())
        return path;
    if (name.endsWith(QLatin1Char('.')))
        return path + suffix;
    if (name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}
