#include "textfit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace textfit {

namespace {

int widest(const QFontMetrics &fm, const QString &text)
{
    int need = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        need = qMax(need, fm.horizontalAdvance(line));
    return need;
}

} // namespace

bool measure(const QWidget *w, QString *text, int *need, int *room)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return false;
        *text = l->text();
        // A text keeps clear of a border: one that touches it reads as cut.
        *room = l->contentsRect().width() - 2 * l->margin() - (l->frameWidth() > 0 ? 6 : 0);
    } else if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return false;
        *text = b->text();
        if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QStyle::SubElement e = qobject_cast<const QCheckBox *>(b)
                                             ? QStyle::SE_CheckBoxContents
                                             : QStyle::SE_RadioButtonContents;
            *room = b->style()->subElementRect(e, &opt, b).width();
        } else {
            auto *t = qobject_cast<const QToolButton *>(b);
            if (t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
                return false;
            // A button keeps a few pixels of its frame on each side.
            *room = b->width() - 4;
        }
    } else if (auto *e = qobject_cast<const QLineEdit *>(w)) {
        if (e->text().isEmpty())
            return false;
        *text = e->echoMode() == QLineEdit::Normal ? e->text() : QString();
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QMargins m = e->textMargins();
        // The field's own margin of 2 pixels each side.
        *room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() -
                m.left() - m.right() - 4;
    } else if (auto *c = qobject_cast<const QComboBox *>(w)) {
        if (c->currentText().isEmpty() || c->isEditable())
            return false;
        *text = c->currentText();
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        *room = c->style()
                    ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c)
                    .width();
    } else if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return false;
        *text = g->title();
        *room = g->width() - 8;
    } else {
        return false;
    }
    *need = widest(fm, *text);
    return true;
}

// Columns of w that its parents up to root show: a parent narrower than its contents cuts
// them off. A scroll area's view is no cut: it scrolls.
int shownWidth(const QWidget *w, const QWidget *root)
{
    QRect r = w->rect();
    const QWidget *at = w;
    while (at != root && at->parentWidget()) {
        r.translate(at->pos());
        at = at->parentWidget();
        auto *area = qobject_cast<const QAbstractScrollArea *>(at->parentWidget());
        if (area && area->viewport() == at)
            break;
        r = r.intersected(at->rect());
    }
    return r.width();
}

QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    QList<const QWidget *> widgets{root};
    for (QWidget *w : root->findChildren<QWidget *>())
        widgets << w;
    for (const QWidget *w : widgets) {
        if (!w->isVisible())
            continue;
        if (auto *bar = qobject_cast<const QTabBar *>(w)) {
            const QFontMetrics fm = bar->fontMetrics();
            for (int i = 0; i < bar->count(); ++i) {
                const int need = fm.horizontalAdvance(bar->tabText(i));
                const int room = bar->tabRect(i).width() - 8;
                if (need > room)
                    cut << QStringLiteral("%1 tab \"%2\": %3 in %4")
                               .arg(bar->objectName(), bar->tabText(i))
                               .arg(need)
                               .arg(room);
            }
            continue;
        }
        QString text;
        int need = 0, room = 0;
        if (!measure(w, &text, &need, &room))
            continue;
        const int shown = shownWidth(w, root);
        if (shown < w->width())
            room -= w->width() - shown;
        if (need > room)
            cut << QStringLiteral("%1 %2 \"%3\": %4 in %5")
                       .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text)
                       .arg(need)
                       .arg(room);
    }
    return cut;
}

} // namespace textfit
