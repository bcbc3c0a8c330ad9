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
#include <QStringList>
#include <QWidget>
#include <QtMath>

// The X screen is read only where Qt's X platform runs, and where the build has libxcb.
#if defined(TQ_X11) && defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define TQ_READS_X_SCREEN
#endif

#ifdef TQ_READS_X_SCREEN
#include "controls/desktopplatform.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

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

#ifdef TQ_READS_X_SCREEN
// The default X screen of a display as Qt's X platform will find it: its width in pixels and
// millimetres (Qt makes the DPI from these when no Xft.dpi is set), whether Xft.dpi is set,
// and the names of the screens Qt makes of its RandR outputs (those connected and lit), the
// primary first as Qt lists them; none where RandR gives none.
struct XScreen
{
    int pixels = 0, millimetres = 0;
    bool xftDpi = false;
    QStringList outputs;
};

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T *r)
{
    return Reply<T>(r, &std::free);
}

QStringList readOutputs(xcb_connection_t *c, xcb_window_t root)
{
    QStringList names;
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present)
        return names;
    const auto version =
        reply(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
    if (!version || version->major_version != 1 || version->minor_version < 2)
        return names;
    // As Qt asks: the outputs the server knows now, or, where it has none yet, as it finds
    // them.
    auto resources = reply(xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, root), nullptr));
    const xcb_randr_output_t *outputs = nullptr;
    int count = 0;
    xcb_timestamp_t timestamp = 0;
    Reply<xcb_randr_get_screen_resources_reply_t> full(nullptr, &std::free);
    if (resources && xcb_randr_get_screen_resources_current_outputs_length(resources.get()) > 0) {
        outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        timestamp = resources->config_timestamp;
    } else {
        full = reply(xcb_randr_get_screen_resources_reply(
            c, xcb_randr_get_screen_resources(c, root), nullptr));
        if (!full)
            return names;
        outputs = xcb_randr_get_screen_resources_outputs(full.get());
        count = xcb_randr_get_screen_resources_outputs_length(full.get());
        timestamp = full->config_timestamp;
    }
    const auto primary = reply(
        xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
    for (int i = 0; i < count; ++i) {
        const auto info = reply(xcb_randr_get_output_info_reply(
            c, xcb_randr_get_output_info(c, outputs[i], timestamp), nullptr));
        if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE)
            continue;
        const QString name = QString::fromUtf8(
            reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
            xcb_randr_get_output_info_name_length(info.get()));
        if (primary && outputs[i] == primary->output)
            names.prepend(name);
        else
            names.append(name);
    }
    return names;
}

// The connection that read the screen. An X server with no other client (xinit with no
// window manager, xvfb-run) resets as its last client leaves, and a client that connects in
// that moment is refused: closed before Qt's own connection was made, a few starts in a
// hundred on a busy machine failed with "could not connect to display". It is closed once Qt
// has connected (the application's pre-routines run after its platform is made).
xcb_connection_t *probe = nullptr;

void closeProbe()
{
    xcb_disconnect(probe);
    probe = nullptr;
}

bool readXScreen(const QByteArray &display, XScreen *out)
{
    int number = 0;
    xcb_connection_t *c = xcb_connect(display.constData(), &number);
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
        if (const auto r = reply(xcb_get_property_reply(c, cookie, nullptr))) {
            const QByteArray resources(static_cast<const char *>(xcb_get_property_value(r.get())),
                                       xcb_get_property_value_length(r.get()));
            for (const QByteArray &line : resources.split('\n'))
                if (line.startsWith("Xft.dpi:") && line.mid(8).trimmed().toInt() > 0)
                    out->xftDpi = true;
        }
        out->outputs = readOutputs(c, it.data->root);
    }
    if (probe)
        closeProbe(); // read again: the last reading's connection is enough
    probe = c;
    qAddPreRoutine(closeProbe);
    return found;
}

// An X server set to 96 dpi gives its size in whole millimetres, so the DPI Qt makes of it is
// a hair off (96.11 at 1366 px) and every line and glyph would be resampled by that ratio. The
// font DPI Qt takes in place of the screen's puts it at the whole one. Qt's X platform takes
// its DPI from the screen's size unless Xft.dpi, QT_FONT_DPI or a per-screen factor says
// otherwise; a factor the user set passes through. Where the screens' names cannot be read,
// a factor set counts.
void takeWholeDpi(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
        return;
    const QByteArray display = DesktopPlatform::xDisplay(argc, argv);
    XScreen screen;
    if (display.isEmpty() || !readXScreen(display, &screen) || screen.xftDpi)
        return;
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS") &&
        (screen.outputs.isEmpty() ||
         DesktopScale::setsScreenFactor(qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS"),
                                        screen.outputs)))
        return;
    if (const int dpi = DesktopScale::wholeDpi(screen.pixels, screen.millimetres))
        qputenv("QT_FONT_DPI", QByteArray::number(dpi));
}
#endif

} // namespace

void DesktopScale::prepare(int argc, char **argv)
{
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#ifdef TQ_READS_X_SCREEN
    takeWholeDpi(argc, argv);
#else
    // Only Qt's X platform makes the scale of a screen's size in whole millimetres.
    Q_UNUSED(argc)
    Q_UNUSED(argv)
#endif
}

bool DesktopScale::setsScreenFactor(const QString &factors, const QStringList &screens)
{
    const QStringList entries = factors.split(QLatin1Char(';'));
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const int equals = entry.lastIndexOf(QLatin1Char('='));
        const bool applies = equals > 0 ? screens.contains(entry.left(equals)) : i < screens.size();
        bool number = false;
        const double factor = (equals > 0 ? entry.mid(equals + 1) : entry).toDouble(&number);
        if (applies && number && !qFuzzyCompare(factor, 1.0))
            return true;
    }
    return false;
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
