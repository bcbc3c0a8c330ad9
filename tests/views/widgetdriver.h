#pragma once

// What the editor tests do with a form's widgets: find one by its object name, type into a box.
#include <QLineEdit>
#include <QTest>
#include <QWidget>

template <class T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qFatal("no widget %s", qPrintable(name));
    return c;
}

// Replaces the box's text by typing, then Return: as the user ends an edit.
inline void typeInto(QLineEdit *e, const QString &text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}
