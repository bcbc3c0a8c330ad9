#pragma once

// What the editor tests share: the model reset between cases, records of distinct values,
// reading the messages an editor emitted, and the user's QTest actions on real widgets.
#include "share/alldata.h"
#include "share/messagectl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace editortest {

inline void clearModel()
{
    std::memset(AllData::AllChData, 0, sizeof AllData::AllChData);
    for (int &l : AllData::Link)
        l = AllData::NotLinked;
    AllData::CopyTargets.clear();
}

// Every byte of the record differs from its neighbours and from the other records'.
inline void fillDistinct(int flat)
{
    auto *b = reinterpret_cast<quint8 *>(&AllData::AllChData[flat]);
    for (size_t i = 0; i < sizeof(ChData); ++i)
        b[i] = quint8(7 + 3 * i + 11 * flat);
}

// The whole channel model as bytes, to show that something left it untouched.
inline QByteArray modelBytes()
{
    return QByteArray(reinterpret_cast<const char *>(AllData::AllChData),
                      int(sizeof AllData::AllChData));
}

inline MessageCtl message(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<MessageCtl>();
}

template <class W> W *child(QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Moves a slider the way a user does with the keyboard: v is reached from the current value by
// single steps (Right/Up), or Home/End for the ends.
inline void keyTo(QAbstractSlider *s, int v)
{
    if (v == s->minimum()) {
        QTest::keyClick(s, Qt::Key_Home);
        return;
    }
    if (v == s->maximum()) {
        QTest::keyClick(s, Qt::Key_End);
        return;
    }
    while (s->value() < v)
        QTest::keyClick(s, Qt::Key_Right);
    while (s->value() > v)
        QTest::keyClick(s, Qt::Key_Left);
}

} // namespace editortest
