/*
 * Records a source object's signals without declared slots: the constructor connects each signal
 * to a made-up method number, qt_metacall catches the resulting calls and appends name and
 * arguments to one list, and the queries scan that list.
 */
#include "signallog.h"

#include <QMetaMethod>

SignalLog::SignalLog(QObject *source) : source_(source)
{
    const QMetaObject *meta = source->metaObject();
    // Starting past QObject's own methods leaves out signals such as destroyed.
    const int base = QObject::staticMetaObject.methodCount();
    // Each signal calls a slot number of its own that qt_metacall below turns back into the
    // signal's index.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            QMetaObject::connect(source, i, this, base + i, Qt::DirectConnection);
    }
}

int SignalLog::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // QObject subtracts its own method count, the base added when connecting, so id is the
    // signal's index again.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    const QMetaMethod method = source_->metaObject()->method(id);
    Entry entry{method.name(), {}};
    // args[0] is the return value's place, so parameter p is at args[p + 1].
    for (int p = 0; p < method.parameterCount(); ++p)
        entry.args.append(QVariant(method.parameterType(p), args[p + 1]));
    entries_.append(entry);
    return -1;
}

QByteArrayList SignalLog::names() const
{
    QByteArrayList out;
    for (const Entry &e : entries_)
        out.append(e.name);
    return out;
}

int SignalLog::count(const QByteArray &name) const
{
    int n = 0;
    for (const Entry &e : entries_)
        n += e.name == name;
    return n;
}

QVariantList SignalLog::last(const QByteArray &name) const
{
    for (int i = entries_.size() - 1; i >= 0; --i)
        if (entries_.at(i).name == name)
            return entries_.at(i).args;
    return {};
}
