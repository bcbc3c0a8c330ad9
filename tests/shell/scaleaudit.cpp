// tq40-scaleaudit: the editor's main window as main() opens it, checked on the screen it
// finds: the overview meters dark and labelled before a link, every text of the page and of
// each editor whole in width and height and clear of the others, every fader, level field and
// strip scroll bar within reach (inside the page's sub-window and what the document area
// scrolls to) with no vertical scroll bar in the strip rows, each editor's title bar in view,
// the rest within reach, and at least its layout's least size, the about box wide enough for
// its title, and the screen's ratio not a hair off a whole number. Prints one line per check
// and a summary; with --shots DIR it saves the page, each editor and the about box as PNG
// files. Run it on a private X display at each desktop scale and font size
// (scripts/scale-audit.sh), or on a Wayland display. Only for the network page, which opens
// with a unit linked, it links at the end to a simulated unit of its own at 127.0.0.2 (run it
// in a network namespace of its own). --editors a,b checks only the editors named (send, gate,
// comp, peq, peq-fx, effects-mode, effects-0..4, bass, copy, cut, copy-out, levels, about,
// network; none: the page alone); --growth G is a fault unless the fonts are G times as large
// as the 9 pt at 96 dpi the forms were laid out for (DesktopScale::fontGrowth, to four
// decimals); --style S unless the widget style is S (exit 77 where S is not installed);
// --ratio R unless the screen's ratio is R, --logical WxH unless the logical screen
// is WxH; --same-page PNG unless the window with the page shows as that picture does, pixel
// for pixel.
#include "MAIN/mainwindow.h"
#include "SHOW/channelstrip.h"
#include "SHOW/homewindow.h"
#include "communication/linkshutdown.h"
#include "controls/cs_slider.h"
#include "controls/dabout.h"
#include "controls/desktopplatform.h"
#include "controls/desktopscale.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "controls/titledbox.h"
#include "messageboxanswerer.h"
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "shellfixture.h"
#include "sim/simunit.h"
#include "spinerig.h"
#include "textfit.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString &line)
{
    const QByteArray b = line.toLocal8Bit() + '\n';
    fwrite(b.constData(), 1, size_t(b.size()), stdout);
    fflush(stdout);
}

// Where a scroll area's view can be brought, in its own coordinates: the view, stretched by
// what each bar it shows scrolls to either side.
QRect reach(const QAbstractScrollArea *area)
{
    QRect r = area->viewport()->rect();
    if (const QScrollBar *h = area->horizontalScrollBar(); h->isVisible())
        r.adjust(h->minimum() - h->value(), 0, h->maximum() - h->value(), 0);
    if (const QScrollBar *v = area->verticalScrollBar(); v->isVisible())
        r.adjust(0, v->minimum() - v->value(), 0, v->maximum() - v->value());
    return r;
}

// Where w stands once the scroll areas that hold it (the strip rows, the document area) are
// scrolled to bring it into view, in the coordinates of the document area's view, and whether
// every part of it can be brought into view that way: it is inside every widget that holds it
// (the strip row, the page, the page's sub-window) and inside what each scroll area's bars
// reach. Where w is longer than a scroll area's view it is shown a part at a time: from there
// on the view stands for it.
struct Reach
{
    QRect at;
    bool whole = true;
};

Reach reachOf(const QWidget *w, const QAbstractScrollArea *area)
{
    Reach r{w->rect()};
    const auto clip = [&r](const QRect &to) {
        if (!to.contains(r.at))
            r.whole = false;
        r.at &= to;
    };
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const auto *scroll = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        if (scroll && scroll->viewport() == p) {
            clip(reach(scroll));
            const QRect view = p->rect();
            QRect &at = r.at;
            if (at.width() > view.width())
                at.setCoords(view.left(), at.top(), view.right(), at.bottom());
            else
                at.translate(at.left() < view.left() ? view.left() - at.left()
                                                     : qMin(0, view.right() - at.right()),
                             0);
            if (at.height() > view.height())
                at.setCoords(at.left(), view.top(), at.right(), view.bottom());
            else
                at.translate(0, at.top() < view.top() ? view.top() - at.top()
                                                      : qMin(0, view.bottom() - at.bottom()));
        }
        clip(p->rect());
        if (p == area->viewport())
            return r;
        r.at.translate(p->pos());
    }
    return {QRect(), false};
}

bool wholeReachable(const QWidget *w, const QAbstractScrollArea *area)
{
    return reachOf(w, area).whole;
}

// An unlit meter shows none of the bar's colours; its label is light grey at the bottom.
QString meterFault(QWidget *meter)
{
    const QImage img = meter->grab().toImage();
    int lit = 0, label = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (qMax(c.red(), c.green()) > 150 && c.blue() < 100)
                ++lit;
            else if (y > img.height() * 86 / 100 && c.lightness() > 150)
                ++label;
        }
    if (lit > 0)
        return QStringLiteral("%1 lit pixels").arg(lit);
    if (label < 3)
        return QStringLiteral("no label");
    return QString();
}

struct Audit
{
    MainWindow &window;
    QString shots;
    QString tag;
    QStringList only; // editors to check; empty: all
    QString samePage; // a picture the page must equal, pixel for pixel
    int faults = 0;

    void fault(const QString &what)
    {
        ++faults;
        say(QStringLiteral("FAULT %1").arg(what));
    }
    void shot(const QString &name)
    {
        if (!shots.isEmpty())
            window.grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, tag, name));
    }

    QMdiArea *area() const { return window.findChild<QMdiArea *>(); }

    // Texts cut in width or height, and texts that run into each other.
    struct TextCount
    {
        int cut = 0, overlapping = 0;
        TextCount &operator+=(const TextCount &o)
        {
            cut += o.cut;
            overlapping += o.overlapping;
            return *this;
        }
        QString said() const
        {
            return QStringLiteral("cut texts %1, overlapping %2").arg(cut).arg(overlapping);
        }
    };

    TextCount checkTexts(const QString &where, const QWidget *root)
    {
        const QStringList cut = textfit::cutTexts(root);
        for (const QString &c : cut)
            fault(QStringLiteral("%1: cut %2").arg(where, c));
        const QStringList overlapping = textfit::overlappingTexts(root);
        for (const QString &o : overlapping)
            fault(QStringLiteral("%1: overlapping %2").arg(where, o));
        return {int(cut.size()), int(overlapping.size())};
    }

    void checkPage()
    {
        // The area shows or hides its bars for a new range once the events in flight are
        // handled.
        settle();
        HomeWindow *home = window.findChild<HomeWindow *>();
        int dark = 0;
        for (int f = 0; f < AllData::ChannelCount; ++f) {
            QWidget *m = home->monoMeter(f) ? static_cast<QWidget *>(home->monoMeter(f))
                                            : static_cast<QWidget *>(home->stereoMeter(f));
            const QString why = meterFault(m);
            if (why.isEmpty())
                ++dark;
            else
                fault(QStringLiteral("meter %1: %2").arg(f).arg(why));
        }
        QMdiArea *const docs = area();
        // The strip rows scroll sideways only, and the user can reach their bars.
        for (const char *name : {"scrollArea_in", "scrollArea_out"}) {
            auto *s = home->findChild<QScrollArea *>(QLatin1String(name));
            if (s->verticalScrollBar()->isVisible())
                fault(QStringLiteral("%1 scrolls vertically").arg(QLatin1String(name)));
            if (!wholeReachable(s->horizontalScrollBar(), docs))
                fault(
                    QStringLiteral("%1: its scroll bar is out of reach").arg(QLatin1String(name)));
        }
        // The page has what its layout needs; its sub-window is 1024 x 600 at the fonts' size
        // (the faders' least length; a smaller area scrolls to the rest), and as tall as the
        // area where the area is taller: there the area does not scroll.
        auto *sub = qobject_cast<QMdiSubWindow *>(home->parentWidget());
        const QSize least = home->minimumSizeHint().expandedTo(home->minimumSize());
        if (home->height() < least.height() || home->width() < least.width())
            fault(QStringLiteral("the page is %1x%2, below its layout's least %3x%4")
                      .arg(home->width())
                      .arg(home->height())
                      .arg(least.width())
                      .arg(least.height()));
        const int need = DesktopScale::grown(600);
        const QSize view = docs->viewport()->size();
        if (sub->height() < need || sub->height() > qMax(need, view.height()))
            fault(QStringLiteral("the page's sub-window is %1 px tall in a view of %2 px; the "
                                 "page is laid out for %3")
                      .arg(sub->height())
                      .arg(view.height())
                      .arg(need));
        const QRect scrolls = reach(docs);
        // A page that fits the area (without its bars) is shown whole without scrolling.
        if (DesktopScale::grown(1024) <= docs->width() && need <= docs->height() &&
            scrolls.size() != docs->size())
            fault(QStringLiteral("the area scrolls to %1x%2 though the page (%3x%4) fits its "
                                 "%5x%6")
                      .arg(scrolls.width())
                      .arg(scrolls.height())
                      .arg(DesktopScale::grown(1024))
                      .arg(need)
                      .arg(docs->width())
                      .arg(docs->height()));
        say(QStringLiteral("area view %1x%2 reaches %3x%4; page sub-window %5x%6, least %7")
                .arg(view.width())
                .arg(view.height())
                .arg(scrolls.width())
                .arg(scrolls.height())
                .arg(sub->width())
                .arg(sub->height())
                .arg(need));

        QMap<QString, QVector<int>> heights;
        int fields = 0;
        for (int f = 0; f < AllData::ChannelCount + AllData::DcaCount; ++f) {
            ChannelStrip *strip = home->strip(f);
            auto *fader = strip->findChild<CS_Slider *>(QStringLiteral("horizontalSlider_Vol"));
            if (!wholeReachable(fader, docs))
                fault(QStringLiteral("strip %1: fader %2 px, %3 in view at most")
                          .arg(f)
                          .arg(fader->height())
                          .arg(reachOf(fader, docs).at.height()));
            heights[QLatin1String(strip->metaObject()->className())] << fader->height();
            for (QLineEdit *e : strip->findChildren<QLineEdit *>()) {
                if (!e->isVisibleTo(strip))
                    continue;
                ++fields;
                if (!wholeReachable(e, docs))
                    fault(QStringLiteral("strip %1: field %2 out of reach")
                              .arg(f)
                              .arg(e->objectName()));
            }
        }
        QStringList line;
        for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
            const auto [lo, hi] = std::minmax_element(it.value().begin(), it.value().end());
            line << QStringLiteral("%1 %2").arg(it.key()).arg(
                *lo == *hi ? QString::number(*lo) : QStringLiteral("%1..%2").arg(*lo).arg(*hi));
        }
        const TextCount texts = checkTexts(QStringLiteral("page"), home);
        say(QStringLiteral("page %1x%2: meters dark and labelled %3/27, level fields %4, "
                           "faders %5; %6")
                .arg(home->width())
                .arg(home->height())
                .arg(dark)
                .arg(fields)
                .arg(line.join(QStringLiteral(", ")))
                .arg(texts.said()));
        shot(QStringLiteral("page"));
        if (!samePage.isEmpty())
            comparePage();
    }

    // The same desktop set another way (Xft.dpi: 96 for a screen of 96 dpi) draws the same.
    void comparePage()
    {
        const QImage want(samePage), got = window.grab().toImage();
        if (want.isNull()) {
            fault(QStringLiteral("no picture %1 to compare with").arg(samePage));
            return;
        }
        if (want.size() != got.size()) {
            fault(QStringLiteral("the window is %1x%2, %3 is %4x%5")
                      .arg(got.width())
                      .arg(got.height())
                      .arg(samePage)
                      .arg(want.width())
                      .arg(want.height()));
            return;
        }
        const QImage a = want.convertToFormat(QImage::Format_RGB32),
                     b = got.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        if (differing > 0)
            fault(QStringLiteral("the page differs from %1 in %2 pixels")
                      .arg(samePage)
                      .arg(differing));
        else
            say(QStringLiteral("page equal to %1").arg(samePage));
    }

    // Sub-windows are widgets inside the window, not windows of the display: their showing,
    // polish and layout are posted events of this thread, all handled here without a wait.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Opens an editor through the window's slot, checks it and closes it again.
    TextCount checkEditor(const QString &name, const std::function<void()> &open)
    {
        if (!only.isEmpty() && !only.contains(name))
            return {};
        const QList<QMdiSubWindow *> before = area()->subWindowList();
        open();
        settle();
        // A page that asks the unit shows the busy overlay until the answer is in.
        const QWidget *busy = window.findChild<QWidget *>(QStringLiteral("busyIndicator"));
        if (busy && !QTest::qWaitFor([busy] { return !busy->isVisible(); }, 20000))
            fault(QStringLiteral("%1: the window stays busy").arg(name));
        QMdiSubWindow *sub = area()->activeSubWindow();
        for (QMdiSubWindow *s : area()->subWindowList())
            if (!before.contains(s) || (s->isVisible() && s != before.first()))
                sub = s;
        if (!sub || !sub->widget()) {
            fault(QStringLiteral("%1: no sub-window").arg(name));
            return {};
        }
        // On each axis a sub-window that fits the area's view stands inside it; a longer one
        // starts at the view's edge, so that its title bar and close button show, and the
        // area's scroll bars reach the rest.
        const QRect view = area()->viewport()->rect(), g = sub->geometry();
        const auto placed = [](int start, int length, int room) {
            return length <= room ? start >= 0 && start + length <= room : start == 0;
        };
        if (!placed(g.x(), g.width(), view.width()) || !placed(g.y(), g.height(), view.height()))
            fault(QStringLiteral("%1: at %2,%3 %4x%5 in the visible %6x%7: its title bar or "
                                 "part of what fits is out of view")
                      .arg(name)
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(view.width())
                      .arg(view.height()));
        if (!wholeReachable(sub, area()))
            fault(QStringLiteral("%1: at %2,%3 %4x%5, beyond what the area scrolls to (%6x%7)")
                      .arg(name)
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(reach(area()).width())
                      .arg(reach(area()).height()));
        // A sub-window smaller than its contents' layout squeezes them below their least size.
        const QWidget *editor = sub->widget();
        const QSize least = editor->layout() ? editor->layout()->minimumSize() : QSize();
        if (editor->width() < least.width() || editor->height() < least.height() ||
            sub->width() < sub->minimumSizeHint().width() ||
            sub->height() < sub->minimumSizeHint().height())
            fault(QStringLiteral("%1: %2x%3 inside (%4x%5 in all) below its layout's least "
                                 "%6x%7 (%8x%9 in all)")
                      .arg(name)
                      .arg(editor->width())
                      .arg(editor->height())
                      .arg(sub->width())
                      .arg(sub->height())
                      .arg(least.width())
                      .arg(least.height())
                      .arg(sub->minimumSizeHint().width())
                      .arg(sub->minimumSizeHint().height()));
        const TextCount texts = checkTexts(name, editor);
        say(QStringLiteral("editor %1 %2x%3: %4")
                .arg(name)
                .arg(sub->width())
                .arg(sub->height())
                .arg(texts.said()));
        shot(name);
        sub->close();
        settle();
        return texts;
    }

    TextCount checkEditors()
    {
        const auto msg = [](int type, int index, int value = -1) {
            MessageCtl m;
            m.chType = quint8(type);
            m.chIndex = quint8(index);
            m.value = value;
            return m;
        };
        MainWindow *w = &window;
        TextCount cut;
        cut += checkEditor("send", [=] { w->onSendWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("gate", [=] { w->onGateWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("comp", [=] { w->onCompWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("peq", [=] { w->onPeqWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("peq-fx", [=] { w->onPeqWind(msg(CH_FX, 0)); });
        for (int tab = -1; tab < 5; ++tab)
            cut += checkEditor(QStringLiteral("effects-%1")
                                   .arg(tab < 0 ? QStringLiteral("mode") : QString::number(tab)),
                               [=] { w->onFxParamWind(msg(CH_FX, 0, tab)); });
        cut += checkEditor("bass", [=] { w->onDynamicBassWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("copy", [=] { w->onCopyWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("cut", [=] { w->onLHPassWind(msg(CH_INPUT, 0)); });
        cut += checkEditor("copy-out", [=] { w->onCopyOutWind(msg(CH_AUX, 0)); });
        cut += checkEditor("levels", [=] { w->onSetMaxVol(); });
        return cut;
    }

    // The about box, from its menu entry: its texts whole, and wide enough for its title
    // beside the title bar's icon and buttons.
    TextCount checkAbout()
    {
        if (!only.isEmpty() && !only.contains(QStringLiteral("about")))
            return {};
        TextCount texts;
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<DAbout *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            seen = true;
            const int least = TitledBox::widthForTitle(*box);
            if (box->width() < least)
                fault(QStringLiteral("about: %1 px wide, its title \"%2\" needs %3")
                          .arg(box->width())
                          .arg(box->windowTitle())
                          .arg(least));
            texts = checkTexts(QStringLiteral("about"), box);
            say(QStringLiteral("about box %1x%2, title needs %3: %4")
                    .arg(box->width())
                    .arg(box->height())
                    .arg(least)
                    .arg(texts.said()));
            if (!shots.isEmpty())
                box->grab().save(QStringLiteral("%1/%2-about.png").arg(shots, tag));
            box->close();
        });
        poll.start();
        window.findChild<QAction *>(QStringLiteral("aboutAction"))->trigger();
        if (!seen)
            fault(QStringLiteral("about: no box"));
        return texts;
    }

    // The network page opens with a unit linked: the simulated one on loopback.
    TextCount checkNetworkPage()
    {
        if (!only.isEmpty() && !only.contains(QStringLiteral("network")))
            return {};
        SimUnit unit(SpineRig::unitOptions());
        QString error;
        if (!unit.start(&error)) {
            fault(QStringLiteral("network: the simulated unit did not start: %1").arg(error));
            return {};
        }
        window.spine().ensureNetwork();
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        QAction *entry = window.findChild<QAction *>(QStringLiteral("connectAction"));
        entry->trigger();
        if (!QTest::qWaitFor(
                [&] {
                    return entry->text() == QStringLiteral("&断开") &&
                           !AllData::CurrentAddress.isEmpty();
                },
                30000)) {
            fault(QStringLiteral("network: no link to the simulated unit"));
            return {};
        }
        MainWindow *w = &window;
        const TextCount cut = checkEditor("network", [=] { w->onSetNetwork(); });
        entry->trigger(); // unlinks; the link closes after its short delay
        if (!QTest::qWaitFor([entry] { return entry->isEnabled(); }, 30000))
            fault(QStringLiteral("network: the link did not close"));
        return cut;
    }
};

} // namespace

int main(int argc, char **argv)
{
    DesktopPlatform::choose(argc, argv);
    DesktopScale::prepare(argc, argv);
    QApplication app(argc, argv);
    prepareApplication(app);
    QString shots, tag = QStringLiteral("shot");
    QStringList only;
    double growth = 0; // the fonts' growth the desktop is meant to give; 0: any
    double ratio = 0;  // the ratio the desktop is meant to give; 0: any
    QSize logical;     // the logical screen it is meant to give; empty: any
    QString samePage;
    QString style; // the widget style the desktop is meant to give; empty: any
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--growth") == 0)
            growth = QString::fromLocal8Bit(argv[i + 1]).toDouble();
        else if (qstrcmp(argv[i], "--shots") == 0)
            shots = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrcmp(argv[i], "--tag") == 0)
            tag = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrcmp(argv[i], "--editors") == 0)
            only = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char(','));
        else if (qstrcmp(argv[i], "--ratio") == 0)
            ratio = QString::fromLocal8Bit(argv[i + 1]).toDouble();
        else if (qstrcmp(argv[i], "--logical") == 0) {
            const QStringList wh = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char('x'));
            logical = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else if (qstrcmp(argv[i], "--same-page") == 0)
            samePage = QString::fromLocal8Bit(argv[i + 1]);
        else if (qstrcmp(argv[i], "--style") == 0)
            style = QString::fromLocal8Bit(argv[i + 1]);
    }
    // A style the machine lacks cannot be audited (exit 77: skipped).
    if (!style.isEmpty() && !QStyleFactory::keys().contains(style, Qt::CaseInsensitive)) {
        say(QStringLiteral("the style %1 is not installed").arg(style));
        return 77;
    }
    int faults = 0;
    {
        ShellDir dir; // settings naming a loopback unit; nothing links
        MainWindow window;
        // The longest effect-mode names on both returns.
        AllData::AllChData[18].FxParam.Preset = 41;
        AllData::AllChData[19].FxParam.Preset = 42;
        window.findChild<HomeWindow *>()->refreshAll();
        window.showMaximized();
        if (!QTest::qWaitForWindowExposed(&window))
            say(QStringLiteral("FAULT the window was never shown"));
        const QScreen *screen = window.screen();
        // A Wayland client neither knows nor chooses its place, and the compositor's own panels
        // are not in the screen's free area: there the window is maximised when its frame
        // spans the free width and stays within the free height.
        const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        const auto maximised = [&] {
            const QRect frame = window.frameGeometry(), free = screen->availableGeometry();
            if (!wayland)
                return frame == free;
            return (window.windowState() & Qt::WindowMaximized) && frame.width() == free.width() &&
                   frame.height() <= free.height();
        };
        // The display server answers the geometry in its own time; a window that never takes
        // the free area is found below.
        (void)QTest::qWaitFor(maximised, 10000);
        say(QStringLiteral("platform %1").arg(QGuiApplication::platformName()));
        say(QStringLiteral("screen %1x%2 ratio %3, logical %4x%5, available %6x%7, logical dpi "
                           "%8, font %9 pt = %10 px; window %11x%12 at %13,%14")
                .arg(qRound(screen->geometry().width() * screen->devicePixelRatio()))
                .arg(qRound(screen->geometry().height() * screen->devicePixelRatio()))
                .arg(screen->devicePixelRatio())
                .arg(screen->geometry().width())
                .arg(screen->geometry().height())
                .arg(screen->availableGeometry().width())
                .arg(screen->availableGeometry().height())
                .arg(screen->logicalDotsPerInch())
                .arg(QApplication::font().pointSizeF())
                .arg(QFontInfo(QApplication::font()).pixelSize())
                .arg(window.width())
                .arg(window.height())
                .arg(window.x())
                .arg(window.y()));
        Audit audit{window, shots, tag, only, samePage};
        // A screen's DPI a hair off a whole multiple of 96 (its size in whole millimetres)
        // would resample every line and glyph.
        const double dpr = screen->devicePixelRatio(), whole = qRound(dpr);
        if (dpr != whole && qAbs(dpr - whole) < 0.01)
            audit.fault(
                QStringLiteral("the ratio %1 is a hair off %2").arg(dpr, 0, 'g', 9).arg(whole));
        if (ratio > 0 && dpr != ratio)
            audit.fault(QStringLiteral("the ratio is %1, not %2").arg(dpr, 0, 'g', 9).arg(ratio));
        if (!logical.isEmpty() && screen->geometry().size() != logical)
            audit.fault(QStringLiteral("the logical screen is %1x%2, not %3x%4")
                            .arg(screen->geometry().width())
                            .arg(screen->geometry().height())
                            .arg(logical.width())
                            .arg(logical.height()));
        if (!style.isEmpty() &&
            QApplication::style()->objectName().compare(style, Qt::CaseInsensitive) != 0)
            audit.fault(QStringLiteral("the style is %1, not %2")
                            .arg(QApplication::style()->objectName(), style));
        // A desktop setting that did not take would check the plain case under another name.
        if (growth > 0 && qAbs(DesktopScale::fontGrowth() - growth) > 1e-4)
            audit.fault(QStringLiteral("the fonts grow by %1, not by %2")
                            .arg(DesktopScale::fontGrowth())
                            .arg(growth));
        // Maximised fills the screen's free area, with or without a window manager.
        if (!maximised())
            audit.fault(QStringLiteral("the maximised window stands at %1,%2 %3x%4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height()));
        audit.checkPage();
        Audit::TextCount texts = audit.checkEditors();
        texts += audit.checkAbout();
        texts += audit.checkNetworkPage();
        say(QStringLiteral("editors: %1").arg(texts.said()));
        faults = audit.faults;
        say(QStringLiteral("faults %1").arg(faults));
        window.hide();
    }
    shutdownLink(1000);
    return faults == 0 ? 0 : 1;
}
