#include "controls/desktopscale.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QWidget>
#include <QtMath>

namespace {

// Widens each widget's set minimum and maximum width by the fonts' growth when the widget is
// polished, before its first show; sizes given later by code use DesktopScale::grown.
class FormWidener : public QObject
{
public:
    explicit FormWidener(double growth, QObject *parent) : QObject(parent), growth_(growth) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::Polish && event->type() != QEvent::Show) ||
            !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            return false;
        if (event->type() == QEvent::Show) {
            // A box of fixed width also holds what does not grow with the fonts (the marks
            // of radio buttons, spacing): it takes at least what its contents need. Children
            // are shown first, so their needs stand.
            if (w->layout() && w->layout()->minimumSize().width() > w->maximumWidth())
                w->setMaximumWidth(w->layout()->minimumSize().width());
            return false;
        }
        // A widget a form placed by hand (its parent has no layout): its place and width.
        const QWidget *parent = w->parentWidget();
        if (!parent->layout() && isPlainBox(parent)) {
            const QRect g = w->geometry();
            w->setGeometry(qCeil(g.x() * growth_), g.y(), qCeil(g.width() * growth_), g.height());
        }
        const int least = w->minimumWidth(), most = w->maximumWidth();
        if (most < QWIDGETSIZE_MAX)
            w->setMaximumWidth(qCeil(most * growth_));
        if (least > 0)
            w->setMinimumWidth(qCeil(least * growth_));
        // A choice's text beside its mark: a layout would squeeze it below its text.
        if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w))
            w->setMinimumWidth(qMax(w->minimumWidth(), w->sizeHint().width()));
        return false;
    }

private:
    // A box a form fills, not a widget that places its own parts (a spin box, a tab bar).
    static bool isPlainBox(const QWidget *w)
    {
        const QMetaObject *m = w->metaObject();
        return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject ||
               m == &QGroupBox::staticMetaObject;
    }

    const double growth_;
};

} // namespace

void DesktopScale::prepare()
{
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

double DesktopScale::fontGrowth()
{
    // The DPI the fonts are made at: a 72 pt font is that many pixels high.
    QFont probe = QGuiApplication::font();
    probe.setPointSizeF(72);
    return qMax(1.0, QFontInfo(probe).pixelSize() / 96.0);
}

int DesktopScale::grown(int width)
{
    return qCeil(width * fontGrowth());
}

void DesktopScale::fitFormsToFonts(QApplication &app)
{
    const double growth = fontGrowth();
    if (growth > 1)
        app.installEventFilter(new FormWidener(growth, &app));
}
