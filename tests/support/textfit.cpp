#include "textfit.h"

#include "SHOW/chartview.h"
#include "SHOW/transfercurveview.h"
#include "controls/cs_slider.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextLayout>
#include <QToolButton>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <climits>

namespace textfit {

namespace {

// A device that keeps the texts painted on it, as the style hands them to the painter (an
// elided text as elided): what a widget draws, asked of the widget and its style themselves.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(const QWidget *w)
        : size_(w->size()), dpiX_(w->logicalDpiX()), dpiY_(w->logicalDpiY())
    {
    }
    ~TextRecorder() override = default;
    QPaintEngine *paintEngine() const override { return &engine_; }
    const QStringList &texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / (10 * dpiX_);
        case PdmHeightMM:
            return size_.height() * 254 / (10 * dpiY_);
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY_;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine
    {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        // Everything else drawn is of no interest (the defaults would call each other).
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &,
                       Qt::ImageConversionFlags) override
        {
        }
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize size_;
    int dpiX_, dpiY_;
    mutable Engine engine_;
};

// The texts w paints itself (its children aside).
QStringList paintedTexts(QWidget *w)
{
    TextRecorder recorder(w);
    w->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    return recorder.texts();
}

// The margins a button's style adds around its contents, asked of the style with contents too
// large for any least size it keeps.
QSize buttonMargins(const QAbstractButton *b)
{
    const QSize big(1000, 100);
    if (auto *tool = qobject_cast<const QToolButton *>(b)) {
        QStyleOptionToolButton opt;
        opt.initFrom(tool);
        opt.text = tool->text();
        opt.toolButtonStyle = tool->toolButtonStyle();
        opt.subControls = QStyle::SC_ToolButton;
        return tool->style()->sizeFromContents(QStyle::CT_ToolButton, &opt, big, tool) - big;
    }
    if (auto *push = qobject_cast<const QPushButton *>(b)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = push->text();
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
        return push->style()->sizeFromContents(QStyle::CT_PushButton, &opt, big, push) - big;
    }
    return QSize(4, 4);
}

int widest(const QFontMetrics &fm, const QString &text)
{
    int need = 0;
    // A line's trailing blanks draw nothing (the model name ends in one).
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        need = qMax(need, fm.horizontalAdvance(line));
    }
    return need;
}

// The glyphs of text as QPainter::drawText(box, flags, text) places them: each line as high
// as the faces its characters are drawn in (a fallback face for Chinese stands taller than the
// widget's own), the font's leading between lines, the block aligned in box; each line's ink
// measured from its baseline.
QRect drawnInk(const QFont &font, const QString &text, const QRectF &box, int flags)
{
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    layout.beginLayout();
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    qreal top = box.top();
    if (flags & Qt::AlignBottom)
        top += box.height() - height;
    else if (flags & Qt::AlignVCenter)
        top += (box.height() - height) / 2;

    const QFontMetrics fm(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QRect ink;
    for (int i = 0; i < layout.lineCount() && i < lines.size(); ++i) {
        const QTextLine line = layout.lineAt(i);
        qreal left = box.left();
        if (flags & Qt::AlignRight)
            left += box.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            left += (box.width() - line.horizontalAdvance()) / 2;
        const QRect glyphs = fm.tightBoundingRect(lines.at(i));
        ink |= glyphs.translated(qRound(left), qRound(top + line.y() + line.ascent()));
    }
    return ink;
}

Text drawn(const QWidget *w, const QString &text, const QRect &rows, int flags)
{
    Text t;
    t.what = w->objectName();
    t.text = text;
    t.need = widest(w->fontMetrics(), text);
    t.rows = rows;
    t.ink = drawnInk(w->font(), text, rows, flags);
    return t;
}

// A field draws its line centred by the face's own height, whatever face the characters
// take (QLineEdit::paintEvent).
QRect fieldInk(const QLineEdit *e, const QRect &r)
{
    const QFontMetrics fm = e->fontMetrics();
    const int baseline = r.y() + (r.height() - fm.height() + 1) / 2 + fm.ascent();
    const int advance = fm.horizontalAdvance(e->displayText());
    int left = r.x() + 2;
    const Qt::Alignment h = QStyle::visualAlignment(e->layoutDirection(), e->alignment());
    if (h & Qt::AlignRight)
        left = r.right() - 2 - advance;
    else if (h & Qt::AlignHCenter)
        left = r.x() + (r.width() - advance) / 2;
    return fm.tightBoundingRect(e->displayText()).translated(left, baseline);
}

// The text of a label, button, field, box or group title.
bool ownText(const QWidget *w, Text *t)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return false;
        const int m = l->margin();
        *t = drawn(w, l->text(), l->contentsRect().adjusted(m, m, -m, -m), int(l->alignment()));
        // A text keeps clear of a border: one that touches it reads as cut.
        t->room = t->rows.width() - (l->frameWidth() > 0 ? 6 : 0);
        return true;
    }
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return false;
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QStyle::SubElement e = qobject_cast<const QCheckBox *>(b)
                                             ? QStyle::SE_CheckBoxContents
                                             : QStyle::SE_RadioButtonContents;
            *t = drawn(w, b->text(), b->style()->subElementRect(e, &opt, b),
                       Qt::AlignLeft | Qt::AlignVCenter);
            t->room = t->rows.width();
            return true;
        }
        auto *tool = qobject_cast<const QToolButton *>(b);
        if (tool && !tool->icon().isNull() && tool->toolButtonStyle() != Qt::ToolButtonTextOnly)
            return false;
        // The room the style keeps for the label: the button less the margins the style adds
        // around its contents.
        const QSize m = buttonMargins(b);
        const int left = m.width() / 2, top = m.height() / 2;
        *t = drawn(w, b->text(),
                   b->rect().adjusted(left, top, -(m.width() - left), -(m.height() - top)),
                   Qt::AlignCenter);
        t->room = t->rows.width();
        return true;
    }
    if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        if (e->text().isEmpty())
            return false;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins();
        const QRect r = e->style()
                            ->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                            .marginsRemoved(QMargins(m.left(), m.top(), m.right(), m.bottom()));
        t->what = e->objectName();
        t->text = e->echoMode() == QLineEdit::Normal ? e->text() : QString();
        t->need = widest(fm, t->text);
        // The field's own margin of 2 pixels each side.
        t->room = r.width() - 4;
        t->rows = r;
        t->ink = fieldInk(e, r);
        return true;
    }
    if (auto *c = qobject_cast<const QComboBox *>(w)) {
        if (c->currentText().isEmpty() || c->isEditable())
            return false;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        *t = drawn(
            w, c->currentText(),
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c),
            Qt::AlignLeft | Qt::AlignVCenter);
        t->room = t->rows.width();
        return true;
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return false;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        // Centred in the title's room, as the styles draw it.
        *t = drawn(w, g->title(), label, int(g->alignment() | Qt::AlignHCenter | Qt::AlignVCenter));
        t->room = g->width() - 8;
        return true;
    }
    return false;
}

// Columns and rows of w that its parents up to root show, in w's coordinates: a parent
// smaller than its contents cuts them off. A scroll area's view is no cut, it scrolls; on the
// screen it shows only what stands in it.
enum class Scrolled
{
    Reachable,
    OnScreen
};

QRect shownRect(const QWidget *w, const QWidget *root, Scrolled scrolled)
{
    QRect r = w->rect();
    QPoint at = QPoint(0, 0);
    const QWidget *p = w;
    while (p != root && p->parentWidget()) {
        at += p->pos();
        p = p->parentWidget();
        auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p && scrolled == Scrolled::Reachable)
            break;
        r = r.intersected(p->rect().translated(-at));
    }
    return r;
}

// The part of a text's glyphs its room and its parents show, in root's coordinates.
QRect shownInk(const Text &t, const QWidget *w, const QWidget *root)
{
    const QRect shown = t.ink & t.rows & shownRect(w, root, Scrolled::OnScreen);
    return shown.isEmpty() ? QRect() : shown.translated(w->mapTo(root, QPoint(0, 0)));
}

QString describe(const QWidget *w, const Text &t)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(w->metaObject()->className()), t.what, t.text);
}

QList<const QWidget *> shownWidgets(const QWidget *root)
{
    QList<const QWidget *> widgets;
    if (root->isVisible())
        widgets << root;
    for (const QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible())
            widgets << w;
    return widgets;
}

// The labels a widget draws itself: the axes of the charts, a fader's scale.
QVector<DrawnLabel> drawnLabels(const QWidget *w)
{
    if (auto *chart = qobject_cast<const TransferCurveView *>(w))
        return chart->labels();
    if (auto *chart = qobject_cast<const Chartview *>(w))
        return chart->labels();
    if (auto *fader = qobject_cast<const CS_Slider *>(w))
        return fader->scaleLabels();
    return {};
}

// The lines a widget draws beside its labels, which must not run through them, as the pixels
// they take: a fader's scale lines (a line of one row: the row its pixel centres lie on) and
// its groove, which the scale lies under.
QVector<QRect> drawnLines(const QWidget *w)
{
    QVector<QRect> strokes;
    if (auto *fader = qobject_cast<const CS_Slider *>(w)) {
        for (const QLineF &line : fader->scaleLines()) {
            const QRect span = QRectF(line.p1(), line.p2()).normalized().toAlignedRect();
            strokes << QRect(span.left(), qFloor(qMin(line.y1(), line.y2())), span.width(), 1);
        }
        strokes << fader->grooveRect();
    }
    return strokes;
}

// A colour's relative luminance (WCAG).
double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QString colourName(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

struct Measured
{
    double ratio = 1;
    QColor ink, background;
};

// The commonest colour (to 4 bits a channel) of the picture's pixels in `area` outside `skip`,
// averaged over the pixels of that colour.
QColor commonest(const QImage &img, const QRect &area, const QRect &skip)
{
    QHash<int, int> counts;
    QHash<int, QVector<qint64>> sums;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (skip.contains(x, y))
                continue;
            const QRgb p = img.pixel(x, y);
            const int key = (qRed(p) >> 4) << 8 | (qGreen(p) >> 4) << 4 | (qBlue(p) >> 4);
            ++counts[key];
            QVector<qint64> &sum = sums[key];
            if (sum.isEmpty())
                sum = {0, 0, 0};
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
    if (counts.isEmpty())
        return QColor();
    int best = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(best))
            best = it.key();
    const int n = counts.value(best);
    const QVector<qint64> &sum = sums.value(best);
    return QColor(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n));
}

Measured measure(const QImage &picture, const QRect &ink, const QRect &around)
{
    const qreal ratio = picture.devicePixelRatio();
    const auto device = [&](const QRect &r) {
        return QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect() & picture.rect();
    };
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const QRect inkAt = device(ink), aroundAt = device(around | ink);
    Measured m;
    if (inkAt.isEmpty())
        return m;
    m.background = commonest(img, aroundAt, inkAt);
    if (!m.background.isValid())
        m.background = commonest(img, inkAt, QRect());
    const double back = luminance(m.background);
    m.ink = m.background;
    for (int y = inkAt.top(); y <= inkAt.bottom(); ++y)
        for (int x = inkAt.left(); x <= inkAt.right(); ++x) {
            const QColor c = QColor::fromRgb(img.pixel(x, y));
            const double l = luminance(c);
            const double r = (qMax(l, back) + 0.05) / (qMin(l, back) + 0.05);
            if (r > m.ratio) {
                m.ratio = r;
                m.ink = c;
            }
        }
    return m;
}

// What w shows on the screen: grabbed from its window, so that what shows through it (the main
// window's picture behind a menu bar that paints no background) is in the picture too.
QImage shownPicture(QWidget *w)
{
    QWidget *window = w->window();
    return window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size())).toImage();
}

QString contrastLine(const QString &what, const Measured &m)
{
    return QStringLiteral("%1: contrast %2, %3 on %4")
        .arg(what)
        .arg(m.ratio, 0, 'f', 2)
        .arg(colourName(m.ink), colourName(m.background));
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double x = luminance(a), y = luminance(b);
    return (qMax(x, y) + 0.05) / (qMin(x, y) + 0.05);
}

double textContrast(const QImage &picture, const QRect &ink, const QRect &around)
{
    return measure(picture, ink, around).ratio;
}

QStringList poorContrast(QWidget *root, double least)
{
    const QImage picture = shownPicture(root);
    QStringList poor;
    for (const QWidget *w : shownWidgets(root))
        for (const Text &t : textsOf(w)) {
            // Only texts wholly on the screen: one scrolled out of view, even in part, is not
            // (or not all) in the picture.
            const QRect onScreen = shownRect(w, w->window(), Scrolled::OnScreen)
                                       .translated(w->mapTo(root, QPoint(0, 0)));
            const QRect ink = shownInk(t, w, root);
            if (ink.isEmpty() || !onScreen.contains(ink) || t.text.trimmed().isEmpty())
                continue;
            // The glyphs' own pixels, and a few around them inside their widget.
            const QRect box = QRect(w->mapTo(root, QPoint(0, 0)), w->size());
            const QRect around = ink.adjusted(-3, -3, 3, 3) & box;
            const Measured m = measure(picture, ink.adjusted(0, 0, 1, 1) & box, around);
            if (m.ratio < least)
                poor << contrastLine(describe(w, t), m);
        }
    return poor;
}

QStringList poorContrastEntries(QWidget *barOrMenu, double least)
{
    const QImage picture = shownPicture(barOrMenu);
    QStringList poor;
    for (QAction *a : barOrMenu->actions()) {
        if (!a->isVisible() || a->isSeparator() || a->text().isEmpty())
            continue;
        QRect r;
        if (auto *bar = qobject_cast<QMenuBar *>(barOrMenu))
            r = bar->actionGeometry(a);
        else if (auto *menu = qobject_cast<QMenu *>(barOrMenu))
            r = menu->actionGeometry(a);
        if (r.isEmpty())
            continue;
        const Measured m = measure(picture, r, r);
        if (m.ratio < least)
            poor << contrastLine(QStringLiteral("%1 entry \"%2\"")
                                     .arg(barOrMenu->objectName().isEmpty()
                                              ? QLatin1String(barOrMenu->metaObject()->className())
                                              : barOrMenu->objectName(),
                                          a->text()),
                                 m);
    }
    return poor;
}

QVector<Text> textsOf(const QWidget *w)
{
    QVector<Text> texts;
    if (auto *bar = qobject_cast<const QTabBar *>(w)) {
        for (int i = 0; i < bar->count(); ++i) {
            Text t = drawn(w, bar->tabText(i), bar->tabRect(i), Qt::AlignCenter);
            t.what = QStringLiteral("%1 tab").arg(bar->objectName());
            t.room = t.rows.width() - 8;
            texts << t;
        }
    } else if (const QVector<DrawnLabel> labels = drawnLabels(w); !labels.isEmpty()) {
        // Drawn into a picture of the widget's size, each clipped to its box unless it may
        // run out of it.
        for (const DrawnLabel &l : labels) {
            const QRect box = l.flags & Qt::TextDontClip ? w->rect() : l.box.toRect() & w->rect();
            Text t;
            t.what = QStringLiteral("%1 label").arg(w->objectName());
            t.text = l.text;
            t.ink = drawnInk(l.font, l.text, l.box, l.flags);
            t.rows = box;
            // The glyphs' columns against those the box and the picture show.
            t.need = t.ink.width();
            t.room = (t.ink & QRect(box.left(), t.ink.top(), box.width(), t.ink.height())).width();
            texts << t;
        }
    } else {
        Text t;
        if (ownText(w, &t))
            texts << t;
    }
    return texts;
}

QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    for (const QWidget *w : shownWidgets(root)) {
        const QRect shown = shownRect(w, root, Scrolled::Reachable);
        const QVector<Text> texts = textsOf(w);
        // What the style draws: a text it elides is cut, whatever room it seemed to have.
        if (!texts.isEmpty()) {
            // A text may reach the painter in parts (a fallback face's glyphs apart).
            const QString painted = paintedTexts(const_cast<QWidget *>(w)).join(QString());
            if (painted.contains(QChar(0x2026)) &&
                std::none_of(texts.cbegin(), texts.cend(),
                             [](const Text &t) { return t.text.contains(QChar(0x2026)); }))
                cut << QStringLiteral("%1: drawn as \"%2\"")
                           .arg(describe(w, texts.first()), painted);
        }
        for (const Text &t : texts) {
            // Columns the parents hide come off the room; rows must hold the glyphs.
            const int room = t.room - (w->width() - shown.width());
            if (t.need > room)
                cut << QStringLiteral("%1: %2 in %3").arg(describe(w, t)).arg(t.need).arg(room);
            const int top = qMax(t.rows.top(), shown.top());
            const int bottom = qMin(t.rows.bottom(), shown.bottom());
            // The glyphs' tight bounds reach up to a pixel past the ink that is drawn.
            const int out = qMax(0, top - t.ink.top() - 1) + qMax(0, t.ink.bottom() - 1 - bottom);
            if (out > 0)
                cut << QStringLiteral("%1: %2 high in %3, %4 px cut")
                           .arg(describe(w, t))
                           .arg(t.ink.height())
                           .arg(qMax(0, bottom - top + 1))
                           .arg(out);
        }
    }
    return cut;
}

QStringList overlappingTexts(const QWidget *root)
{
    struct Shown
    {
        const QWidget *w;
        Text t;
        QRect ink;
    };
    QVector<Shown> shown;
    for (const QWidget *w : shownWidgets(root))
        for (const Text &t : textsOf(w)) {
            const QRect ink = shownInk(t, w, root);
            if (!ink.isEmpty())
                shown.append({w, t, ink});
        }
    QStringList overlaps;
    for (const Shown &s : shown)
        for (const QRect &stroke : drawnLines(s.w))
            if (stroke.intersects(s.t.ink))
                overlaps << QStringLiteral("%1 struck through by a line at %2,%3 %4x%5")
                                .arg(describe(s.w, s.t))
                                .arg(stroke.x())
                                .arg(stroke.y())
                                .arg(stroke.width())
                                .arg(stroke.height());
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            // Glyphs with no clear pixel between them run together.
            const QRect meet = shown[i].ink.adjusted(-1, -1, 1, 1) & shown[j].ink;
            if (!meet.isEmpty())
                overlaps << QStringLiteral("%1 and %2: %3x%4 px")
                                .arg(describe(shown[i].w, shown[i].t),
                                     describe(shown[j].w, shown[j].t))
                                .arg(meet.width())
                                .arg(meet.height());
        }
    return overlaps;
}

} // namespace textfit
