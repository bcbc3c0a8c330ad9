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

// A length of the forms at fonts growth times as large, to the pixel above.
int grownBy(int length, double growth)
{
    return qCeil(length * growth);
}

// Grows each widget's set minimum and maximum width and height by the fonts' growth when the
// widget is polished, before its first show, and the place and size of a widget a form placed
// by hand; sizes given later by code use DesktopScale::grown.
class FormGrower : public QObject
{
public:
    explicit FormGrower(double growth, QObject *parent) : QObject(parent), growth_(growth) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::Polish && event->type() != QEvent::Show) ||
            !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() || qobject_cast<QMdiSubWindow *>(w))
            return false;
        if (event->type() == QEvent::Show) {
            // A box of fixed size also holds what does not grow with the fonts (the marks of
            // radio buttons, spacing, frames): it takes at least what its contents need.
            // Children are shown first, so their needs stand.
            if (w->layout()) {
                const QSize least = w->layout()->minimumSize();
                if (least.width() > w->maximumWidth())
                    w->setMaximumWidth(least.width());
                if (least.height() > w->maximumHeight())
                    w->setMaximumHeight(least.height());
            }
            return false;
        }
        // The limits first: a grown place must not be held to the limits of the smaller fonts.
        const QRect g = w->geometry();
        const QSize least = w->minimumSize(), most = w->maximumSize();
        w->setMaximumSize(most.width() < QWIDGETSIZE_MAX ? grow(most.width()) : QWIDGETSIZE_MAX,
                          most.height() < QWIDGETSIZE_MAX ? grow(most.height()) : QWIDGETSIZE_MAX);
        w->setMinimumSize(grow(least.width()), grow(least.height()));
        // A widget a form placed by hand (its parent has no layout): its place and size.
        const QWidget *parent = w->parentWidget();
        if (!parent->layout() && isPlainBox(parent))
            w->setGeometry(grow(g.x()), grow(g.y()), grow(g.width()), grow(g.height()));
        // A choice's text beside its mark: a layout would squeeze it below its text.
        if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w))
            w->setMinimumSize(w->minimumSize().expandedTo(w->sizeHint()));
        return false;
    }

private:
    int grow(int length) const { return grownBy(length, growth_); }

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

int DesktopScale::grown(int length)
{
    return grownBy(length, fontGrowth());
}

void DesktopScale::fitFormsToFonts(QApplication &app)
{
    const double growth = fontGrowth();
    if (growth > 1)
        app.installEventFilter(new FormGrower(growth, &app));
}
