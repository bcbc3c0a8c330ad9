#pragma once

// The words after a view's name on the host's command line.
#include <QStringList>

// The last word that is a number, or fallback.
inline int numberArgument(const QStringList &words, int fallback)
{
    int number = fallback;
    for (const QString &w : words) {
        bool ok = false;
        const int n = w.toInt(&ok);
        if (ok)
            number = n;
    }
    return number;
}

inline bool hasWord(const QStringList &words, const char *word)
{
    return words.contains(QLatin1String(word));
}
