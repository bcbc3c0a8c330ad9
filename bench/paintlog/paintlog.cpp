// Loaded into a program of this project (any build of it) with LD_PRELOAD, so that a
// benchmark can count what the program repaints without a line of its own in the program:
// every paint event of the application, the device pixels it repaints, summed for the level
// meters, the busy spinner and everything else. On SIGUSR1 the totals so far go to the file
// that TQ_PAINTLOG names, as one line:
//   meters_paints meters_px spinner_paints spinner_px other_paints other_px
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPaintEvent>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFds[1], &c, 1);
}

class PaintTotals : public QObject
{
public:
    PaintTotals()
    {
        if (pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) == 0)
            std::signal(SIGUSR1, onSignal);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!listening_ && wakeFds[0] >= 0) {
            // Made in the program's own thread once it handles events (its making is an event
            // too).
            listening_ = true;
            auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read);
            connect(notifier, &QSocketNotifier::activated, this, &PaintTotals::dump);
        }
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const qreal ratio = w->devicePixelRatioF();
            qint64 area = 0;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += qint64(r.width()) * r.height();
            area = qint64(area * ratio * ratio);
            const int kind = w->inherits("LevelMeter")           ? 0
                             : w->inherits("QProgressIndicator") ? 1
                                                                 : 2;
            ++paints_[kind];
            pixels_[kind] += area;
        }
        return false;
    }

private:
    void dump()
    {
        char drop[64];
        while (read(wakeFds[0], drop, sizeof drop) > 0) {
        }
        QSaveFile out(qEnvironmentVariable("TQ_PAINTLOG"));
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(QByteArray::number(paints_[0]) + ' ' + QByteArray::number(pixels_[0]) + ' ' +
                  QByteArray::number(paints_[1]) + ' ' + QByteArray::number(pixels_[1]) + ' ' +
                  QByteArray::number(paints_[2]) + ' ' + QByteArray::number(pixels_[2]) + '\n');
        out.commit();
    }

    bool listening_ = false;
    qint64 paints_[3] = {};
    qint64 pixels_[3] = {};
};

void install()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) &&
        !qEnvironmentVariableIsEmpty("TQ_PAINTLOG"))
        QCoreApplication::instance()->installEventFilter(new PaintTotals);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
