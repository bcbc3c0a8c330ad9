// Loaded into a build of the editor with LD_PRELOAD (any build of it: the module knows only Qt
// and the widgets' object and class names), so that a script can drive the real window under
// X as a user does and grab what the X server shows. The script clicks with xdotool; the
// module only says where things are and when the window has settled.
//
// TQ_SHOTDRIVER names a folder holding two pipes: "in" takes one command a line, "out" gets
// one line of answer for each. A PATH is object names joined by '/', each looked for among the
// widgets under the one before (the first anywhere); "=Class" stands for a widget of that
// class, "~Text" for a button of that text, "^" (first) for the modal window or pop-up up; the
// shown widget is taken over a hidden one of the same name. Points are in the X
// screen's pixels.
//   ready             ok, once the main window is shown
//   pos PATH [FX FY]  the point at the fractions FX, FY (0.5 0.5) of the widget, or none
//   handle PATH       the middle of the slider's handle
//   tab PATH I        the middle of tab I of the tab widget or tab bar
//   tabs CLASS        the shown tab widgets of the shown editor of that class, with their tabs
//   action NAME       the middle of the action (or of a menu's entry) where it is shown
//   ensure PATH       scrolls the scroll areas around the widget until it is in view
//   scrolls CLASS     the shown scroll areas under the editor that scroll, with their ranges
//   scroll PATH N     shows the N-th page of the scroll area (its bar's page steps)
//   opened CLASS      yes when a shown sub-window holds a widget of that class
//   close             closes the active sub-window
//   repaint PATH      repaints the widget and all inside it (to tell pixels left from an
//                     earlier paint from a paint that differs)
//   modal             the class of the modal window or pop-up up, or none
//   modalpos          the middle of that window (where X sends the keys without a window
//                     manager), or none
//   settle            ok once 8 of the driver's own turns of the event loop in a row saw no
//                     paint ("still painting" after 300 turns)
//   dump FILE         every shown widget, one line each: its place, class, geometry, font,
//                     palette, sheet and the properties sheets select on
// Text cursors do not blink while it is loaded, so that no shot catches one half-way.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSocketNotifier>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

bool shownAndNamed(const QWidget *w, const QString &segment)
{
    if (segment.startsWith(QLatin1Char('=')))
        return w->inherits(segment.mid(1).toLatin1().constData());
    if (segment.startsWith(QLatin1Char('~'))) {
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        return button && button->text().remove(QLatin1Char('&')) == segment.mid(1);
    }
    return w->objectName() == segment;
}

QWidget *upFront()
{
    QWidget *up = QApplication::activePopupWidget();
    return up ? up : QApplication::activeModalWidget();
}

QWidget *pick(const QList<QWidget *> &candidates, const QString &segment)
{
    QWidget *hidden = nullptr;
    for (QWidget *w : candidates) {
        if (!shownAndNamed(w, segment))
            continue;
        if (w->isVisible())
            return w;
        if (!hidden)
            hidden = w;
    }
    return hidden;
}

QWidget *resolve(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QWidget *at = nullptr;
    for (const QString &s : segments) {
        if (s == QLatin1String("^") && !at) {
            if (!(at = upFront()))
                return nullptr;
            continue;
        }
        at = pick(at ? at->findChildren<QWidget *>() : QApplication::allWidgets(), s);
        if (!at)
            return nullptr;
    }
    return at;
}

QString screenPoint(const QWidget *w, QPointF local)
{
    const QPoint global = w->mapToGlobal(local.toPoint());
    const qreal ratio = w->devicePixelRatioF();
    return QStringLiteral("%1 %2").arg(qRound(global.x() * ratio)).arg(qRound(global.y() * ratio));
}

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("MainWindow"))
            return w;
    return nullptr;
}

QMdiSubWindow *editorSub(const QString &className)
{
    QWidget *window = mainWindow();
    if (!window)
        return nullptr;
    const QByteArray name = className.toLatin1();
    for (auto *area : window->findChildren<QMdiArea *>())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->isVisible() && sub->widget() && sub->widget()->inherits(name.constData()))
                return sub;
    return nullptr;
}

// A name for the widget among its siblings: its object name, else its class and its place.
QString stepName(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    int index = 0;
    if (const QObject *p = w->parent())
        for (const QObject *o : p->children()) {
            if (o == w)
                break;
            if (o->isWidgetType() && o->objectName().isEmpty() &&
                qstrcmp(o->metaObject()->className(), w->metaObject()->className()) == 0)
                ++index;
        }
    return QStringLiteral("%1#%2").arg(QLatin1String(w->metaObject()->className())).arg(index);
}

QString placeOf(const QWidget *w)
{
    QStringList steps;
    for (; w; w = w->parentWidget())
        steps.prepend(stepName(w));
    return steps.join(QLatin1Char('/'));
}

QString colours(const QPalette &p)
{
    QStringList out;
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
          QPalette::ButtonText, QPalette::Highlight})
        out << p.color(QPalette::Active, role).name(QColor::HexArgb);
    return out.join(QLatin1Char(','));
}

class ShotDriver : public QObject
{
public:
    explicit ShotDriver(const QString &folder)
    {
        in_ = ::open(QFile::encodeName(folder + QStringLiteral("/in")).constData(),
                     O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        out_ = ::open(QFile::encodeName(folder + QStringLiteral("/out")).constData(),
                      O_WRONLY | O_CLOEXEC);
        QApplication::setCursorFlashTime(0);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!listening_ && in_ >= 0) {
            // Made in the program's own thread once it handles events.
            listening_ = true;
            auto *notifier = new QSocketNotifier(in_, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, &ShotDriver::readCommands);
        }
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++paints_;
        return false;
    }

private:
    void readCommands()
    {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(in_, chunk, sizeof chunk)) > 0)
            pending_.append(chunk, int(n));
        int end;
        while ((end = pending_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            if (!line.isEmpty())
                run(line);
        }
    }

    void answer(const QString &text)
    {
        const QByteArray bytes = text.toUtf8() + '\n';
        [[maybe_unused]] const ssize_t n = ::write(out_, bytes.constData(), size_t(bytes.size()));
    }

    void run(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        const QString arg = words.value(1);
        if (command == QLatin1String("ready")) {
            waitFor([] {
                QWidget *w = mainWindow();
                return w && w->isVisible() ? QStringLiteral("ok") : QString();
            });
        } else if (command == QLatin1String("settle")) {
            waitSettled();
        } else if (command == QLatin1String("pos")) {
            QWidget *w = resolve(arg);
            const qreal fx = words.size() > 3 ? words[2].toDouble() : 0.5;
            const qreal fy = words.size() > 3 ? words[3].toDouble() : 0.5;
            answer(w ? screenPoint(w, QPointF(w->width() * fx, w->height() * fy))
                     : QStringLiteral("none"));
        } else if (command == QLatin1String("handle")) {
            auto *slider = qobject_cast<QSlider *>(resolve(arg));
            answer(slider ? screenPoint(slider, handleRect(slider).center())
                          : QStringLiteral("none"));
        } else if (command == QLatin1String("tab")) {
            QWidget *w = resolve(arg);
            QTabBar *bar = qobject_cast<QTabBar *>(w);
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                bar = tabs->tabBar();
            const int index = words.value(2).toInt();
            answer(bar && index < bar->count() ? screenPoint(bar, bar->tabRect(index).center())
                                               : QStringLiteral("none"));
        } else if (command == QLatin1String("tabs")) {
            QStringList found;
            if (QMdiSubWindow *sub = editorSub(arg))
                for (auto *tabs : sub->findChildren<QTabWidget *>())
                    if (tabs->isVisible())
                        found << QStringLiteral("%1:%2").arg(tabs->objectName()).arg(tabs->count());
            answer(found.join(QLatin1Char(' ')));
        } else if (command == QLatin1String("action")) {
            answer(actionPoint(arg));
        } else if (command == QLatin1String("ensure")) {
            if (QWidget *w = resolve(arg))
                for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
                    if (auto *scroll = qobject_cast<QScrollArea *>(p))
                        scroll->ensureWidgetVisible(w, 0, 0);
            answer(QStringLiteral("ok"));
        } else if (command == QLatin1String("scrolls")) {
            QStringList found;
            if (QMdiSubWindow *sub = editorSub(arg))
                for (auto *area : sub->findChildren<QAbstractScrollArea *>())
                    if (area->isVisible() && (area->horizontalScrollBar()->maximum() > 0 ||
                                              area->verticalScrollBar()->maximum() > 0))
                        found << QStringLiteral("%1:%2,%3")
                                     .arg(area->objectName())
                                     .arg(pages(area->horizontalScrollBar()))
                                     .arg(pages(area->verticalScrollBar()));
            answer(found.join(QLatin1Char(' ')));
        } else if (command == QLatin1String("scroll")) {
            auto *area = qobject_cast<QAbstractScrollArea *>(resolve(arg));
            const int page = words.value(2).toInt();
            if (area)
                for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                    bar->setValue(std::min(bar->maximum(), page * bar->pageStep()));
            answer(area ? QStringLiteral("ok") : QStringLiteral("none"));
        } else if (command == QLatin1String("opened")) {
            answer(editorSub(arg) ? QStringLiteral("yes") : QStringLiteral("no"));
        } else if (command == QLatin1String("close")) {
            QWidget *window = mainWindow();
            QMdiArea *area = window ? window->findChild<QMdiArea *>() : nullptr;
            QMdiSubWindow *sub = area ? area->activeSubWindow() : nullptr;
            if (sub)
                sub->close();
            answer(sub ? QStringLiteral("ok") : QStringLiteral("none"));
        } else if (command == QLatin1String("repaint")) {
            QWidget *w = resolve(arg);
            if (w) {
                w->update();
                for (QWidget *child : w->findChildren<QWidget *>())
                    child->update();
            }
            answer(w ? QStringLiteral("ok") : QStringLiteral("none"));
        } else if (command == QLatin1String("modal")) {
            const QWidget *up = upFront();
            answer(up ? QLatin1String(up->metaObject()->className()) : QStringLiteral("none"));
        } else if (command == QLatin1String("modalpos")) {
            const QWidget *up = upFront();
            answer(up ? screenPoint(up, QPointF(up->width() / 2.0, up->height() / 2.0))
                      : QStringLiteral("none"));
        } else if (command == QLatin1String("dump")) {
            answer(dump(arg) ? QStringLiteral("ok") : QStringLiteral("failed"));
        } else {
            answer(QStringLiteral("unknown command ") + command);
        }
    }

    // What QSlider::initStyleOption gives (protected there).
    static QRect handleRect(const QSlider *slider)
    {
        QStyleOptionSlider opt;
        opt.initFrom(slider);
        opt.subControls = QStyle::SC_None;
        opt.activeSubControls = QStyle::SC_None;
        opt.orientation = slider->orientation();
        opt.maximum = slider->maximum();
        opt.minimum = slider->minimum();
        opt.tickPosition = slider->tickPosition();
        opt.tickInterval = slider->tickInterval();
        opt.upsideDown = slider->orientation() == Qt::Horizontal
                             ? slider->invertedAppearance() != (opt.direction == Qt::RightToLeft)
                             : !slider->invertedAppearance();
        opt.direction = Qt::LeftToRight;
        opt.sliderPosition = slider->sliderPosition();
        opt.sliderValue = slider->value();
        opt.singleStep = slider->singleStep();
        opt.pageStep = slider->pageStep();
        if (slider->orientation() == Qt::Horizontal)
            opt.state |= QStyle::State_Horizontal;
        return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle,
                                               slider);
    }

    static int pages(const QScrollBar *bar)
    {
        if (bar->maximum() <= 0)
            return 0;
        return (bar->maximum() + bar->pageStep() - 1) / std::max(1, bar->pageStep());
    }

    // Answers what ready() gives once it gives a text.
    template <class Ready> void waitFor(Ready ready)
    {
        const QString now = ready();
        if (!now.isEmpty()) {
            answer(now);
            return;
        }
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, ready] {
            const QString text = ready();
            if (text.isEmpty())
                return;
            timer->deleteLater();
            answer(text);
        });
        timer->start(50);
    }

    // Counted in turns of the event loop that reached the driver, not in time: a program kept
    // from running on a busy machine has painted nothing because it ran nothing, which says
    // nothing about its window being still.
    void waitSettled()
    {
        struct Turns
        {
            int all = 0;
            int quiet = 0;
            int paints = 0;
        };
        auto turns = std::make_shared<Turns>();
        turns->paints = paints_;
        waitFor([this, turns] {
            turns->quiet = paints_ == turns->paints ? turns->quiet + 1 : 0;
            turns->paints = paints_;
            if (turns->quiet >= 8)
                return QStringLiteral("ok");
            return ++turns->all >= 300 ? QStringLiteral("still painting") : QString();
        });
    }

    static QString actionPoint(const QString &name)
    {
        QAction *action = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            action = top->findChild<QAction *>(name);
            if (!action)
                if (auto *menu = top->findChild<QMenu *>(name))
                    action = menu->menuAction();
            if (action)
                break;
        }
        if (!action)
            return QStringLiteral("none");
        for (QWidget *w : action->associatedWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *bar = qobject_cast<QMenuBar *>(w))
                return screenPoint(bar, bar->actionGeometry(action).center());
            if (auto *menu = qobject_cast<QMenu *>(w))
                return screenPoint(menu, menu->actionGeometry(action).center());
        }
        return QStringLiteral("none");
    }

    static bool dump(const QString &path)
    {
        QStringList lines;
        for (QWidget *w : QApplication::allWidgets()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            const QMargins m = w->contentsMargins();
            QStringList props;
            for (const QByteArray &p : w->dynamicPropertyNames())
                props << QString::fromLatin1(p) + QLatin1Char('=') +
                             w->property(p.constData()).toString();
            props.sort();
            lines << QStringLiteral("%1 | %2 | %3,%4 %5x%6 | %7 | %8 | sheet %9 | %10 | "
                                    "margins %11,%12,%13,%14 | min %15x%16 max %17x%18 | "
                                    "styled %19 fill %20 focus %21")
                         .arg(placeOf(w), QLatin1String(w->metaObject()->className()))
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(w->font().toString(), colours(w->palette()))
                         .arg(qHash(w->styleSheet()), 8, 16, QLatin1Char('0'))
                         .arg(props.join(QLatin1Char(',')))
                         .arg(m.left())
                         .arg(m.top())
                         .arg(m.right())
                         .arg(m.bottom())
                         .arg(w->minimumWidth())
                         .arg(w->minimumHeight())
                         .arg(w->maximumWidth())
                         .arg(w->maximumHeight())
                         .arg(w->testAttribute(Qt::WA_StyledBackground))
                         .arg(w->autoFillBackground())
                         .arg(w->hasFocus());
        }
        lines.sort();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QTextStream(&file) << lines.join(QLatin1Char('\n')) << '\n';
        return true;
    }

    int in_ = -1;
    int out_ = -1;
    bool listening_ = false;
    QByteArray pending_;
    int paints_ = 0; // paint events seen, in any widget
};

void install()
{
    const QString folder = qEnvironmentVariable("TQ_SHOTDRIVER");
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !folder.isEmpty())
        QCoreApplication::instance()->installEventFilter(new ShotDriver(folder));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
