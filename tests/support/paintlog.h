#pragma once

// Every paint event the application hands to a widget, in order, with the region it repaints:
// what a change made the window paint again, counted instead of timed.
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QVector>
#include <QWidget>
#include <functional>

class PaintLog : public QObject
{
public:
    struct Paint
    {
        QPointer<QWidget> widget;
        QString className;
        QRegion region; // in the widget's own logical pixels
    };
    using Filter = std::function<bool(const Paint &)>;

    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    void clear() { paints_.clear(); }
    const QVector<Paint> &paints() const { return paints_; }

    // Logical pixels of a region (its rectangles do not overlap).
    static qint64 area(const QRegion &region)
    {
        qint64 a = 0;
        for (const QRect &r : region)
            a += qint64(r.width()) * r.height();
        return a;
    }
    int count(const Filter &which = {}) const
    {
        int n = 0;
        for (const Paint &p : paints_)
            n += !which || which(p);
        return n;
    }
    qint64 area(const Filter &which = {}) const
    {
        qint64 a = 0;
        for (const Paint &p : paints_)
            if (!which || which(p))
                a += area(p.region);
        return a;
    }
    // The paints of that widget, or of what lies inside it.
    static Filter within(const QWidget *w)
    {
        return [w](const Paint &p) {
            return p.widget && (p.widget == w || w->isAncestorOf(p.widget));
        };
    }
    static Filter inherits(const char *className)
    {
        return [className](const Paint &p) { return p.widget && p.widget->inherits(className); };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            paints_.push_back({w, QString::fromLatin1(w->metaObject()->className()),
                               static_cast<QPaintEvent *>(event)->region()});
        }
        return false;
    }

private:
    QVector<Paint> paints_;
};
