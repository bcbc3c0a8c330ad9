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

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The font the forms were laid out for: 9 pt (the default on X11 and on Windows) at 96 dpi.
constexpr double kFormPoints = 9;
constexpr double kFormDpi = 96;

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

// The default X screen as Qt's X platform will find it: its width in pixels and millimetres
// (Qt makes the DPI from these when no Xft.dpi is set), and whether Xft.dpi is set.
struct XScreen
{
    int pixels = 0, millimetres = 0;
    bool xftDpi = false;
};

bool readXScreen(XScreen *out)
{
    int number = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    const bool found = it.rem > 0;
    if (found) {
        out->pixels = it.data->width_in_pixels;
        out->millimetres = it.data->width_in_millimeters;
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            c, 0, it.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr)) {
            const QByteArray resources(static_cast<const char *>(xcb_get_property_value(reply)),
                                       xcb_get_property_value_length(reply));
            for (const QByteArray &line : resources.split('\n'))
                if (line.startsWith("Xft.dpi:") && line.mid(8).trimmed().toInt() > 0)
                    out->xftDpi = true;
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return found;
}

// Qt's X platform takes its DPI from the screen's size unless Xft.dpi, QT_FONT_DPI or
// per-screen factors say otherwise; a factor the user set passes through.
bool takesDpiFromScreenSize()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!(platform.isEmpty() || platform.startsWith("xcb")) || qgetenv("DISPLAY").isEmpty())
        return false;
    return !qEnvironmentVariableIsSet("QT_FONT_DPI") &&
           !qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS");
}

} // namespace

void DesktopScale::prepare()
{
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // An X server set to 96 dpi gives its size in whole millimetres, so the DPI Qt makes of
    // it is a hair off (96.11 at 1366 px) and every line and glyph would be resampled by
    // that ratio. The font DPI Qt takes in place of the screen's puts it at the whole one.
    XScreen screen;
    if (!takesDpiFromScreenSize() || !readXScreen(&screen) || screen.xftDpi)
        return;
    if (const int dpi = wholeDpi(screen.pixels, screen.millimetres))
        qputenv("QT_FONT_DPI", QByteArray::number(dpi));
}

int DesktopScale::wholeDpi(int widthPixels, int widthMillimetres)
{
    if (widthPixels <= 0 || widthMillimetres <= 0)
        return 0;
    const double dpi = 25.4 * widthPixels / widthMillimetres; // as Qt makes it
    const int whole = 96 * qMax(1, qRound(dpi / 96));
    const double wholeMillimetres = 25.4 * widthPixels / whole;
    if (qAbs(wholeMillimetres - widthMillimetres) >= 1 || qAbs(dpi - whole) < 1e-6)
        return 0;
    return whole;
}

double DesktopScale::fontGrowth()
{
    // The DPI fonts are made at now: a 72 pt font is that many pixels high.
    const QFont font = QGuiApplication::font();
    QFont probe(font.family());
    probe.setPointSizeF(72);
    const double dpi = QFontInfo(probe).pixelSize();
    // The desktop's own font size counts as much: 12 pt at 96 dpi is as large as 9 pt at 128.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72 / dpi;
    return qMax(1.0, dpi / kFormDpi * points / kFormPoints);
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
