#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariantList>

// Every signal one object emits (those its own classes declare), in the order emitted, with
// its arguments. Connected directly, so it records in the emitting thread; use it on objects
// of the test's thread.
//
//   SignalLog log(&dispatcher);
//   ...;
//   QCOMPARE(log.names(), (QByteArrayList{"sigRefreshAll", "sigSetCurrentMode"}));
class SignalLog : public QObject
{
public:
    struct Entry
    {
        QByteArray name;
        QVariantList args;
    };

    explicit SignalLog(QObject *source);

    const QList<Entry> &entries() const { return entries_; }
    QByteArrayList names() const;
    int count(const QByteArray &name) const;
    // The arguments of the last emission of name (empty when there was none).
    QVariantList last(const QByteArray &name) const;
    bool isEmpty() const { return entries_.isEmpty(); }
    void clear() { entries_.clear(); }

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    QObject *source_;
    QList<Entry> entries_;
};
