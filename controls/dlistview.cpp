/*
 * Styles the list's own vertical bar and can keep an external bar in step with it. Range and value
 * travel outwards from the inner bar, and a value comes back only while the external handle is
 * held down. The inner bar therefore decides the position.
 */
#include "controls/dlistview.h"

#include <QScrollBar>

namespace {
// The handle's 10px and its 2px margins on either side fill the bar's 14px width.
const char *const scrollBarStyle = R"(QScrollBar:vertical {
    width: 14px;
    background: rgba(68,68,68,0%);
    margin: 0px 0px 0px 0px;
    padding-top: 14px;
    padding-bottom: 14px;
}
QScrollBar::handle:vertical {
    width: 10px;
    background: rgba(0,0,0,25%);
    margin: 0px 2px;
    border-radius: 4px;
    min-height: 20;
}
QScrollBar::handle:vertical:hover {
    background: rgba(0,0,0,50%);
}
QScrollBar::handle:vertical:pressed {
    background: rgba(0,0,0,50%);
}
QScrollBar::add-line:vertical {
    border: 2px solid rgba(255,255,255,0);
    background-color: rgba(255,255,255,0);
}
QScrollBar::add-line:vertical:hover {
    border: 1px solid rgba(255,255,255,0);
}
QScrollBar::sub-line:vertical {
    border: 2px solid rgba(255,255,255,0);
    background-color: rgba(255,255,255,0);
}
QScrollBar::sub-line:vertical:hover {
    border: 1px solid rgba(255,255,255,0);
}
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {
    background: rgba(0,0,0,0%);
    border-radius: 5px;
}
QScrollBar::up-arrow:vertical {
    border-image: url(:/new/prefix1/image/up.png);
    subcontrol-position: top;
}
QScrollBar::down-arrow:vertical {
    border-image: url(:/new/prefix1/image/down.png);
    subcontrol-position: bottom;
}
)";
} // namespace

DListView::DListView(QWidget *parent) : QListView(parent), innerScrollBar(verticalScrollBar())
{
    innerScrollBar->setStyleSheet(QString::fromLatin1(scrollBarStyle));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DListView::setExternalScrollBar(QScrollBar *bar)
{
    if (externalScrollBar)
        externalScrollBar->disconnect(this);
    innerScrollBar->disconnect(this);
    externalScrollBar = bar;
    if (!bar)
        return;
    connect(innerScrollBar, &QScrollBar::rangeChanged, this, &DListView::rangeChanged);
    connect(innerScrollBar, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, this, &DListView::ScrollBarValueChanged);
    // Connections report only later changes, so the present state is copied here. The range comes
    // first because setValue clamps to it: 150 would become 99 on a bar with the default range.
    rangeChanged(innerScrollBar->minimum(), innerScrollBar->maximum());
    bar->setValue(innerScrollBar->value());
}

void DListView::rangeChanged(int min, int max)
{
    if (!externalScrollBar)
        return;
    externalScrollBar->setRange(min, max);
    externalScrollBar->setPageStep(innerScrollBar->pageStep());
    // A list that fits gives the range 0 to 0, which hides the bar.
    externalScrollBar->setVisible(max > 0);
}

void DListView::ScrollBarValueChanged(int value)
{
    // A drag to 40 sets the inner bar to 40, which sets the external one to 40 again; an unchanged
    // value emits nothing, so the exchange ends.
    if (externalScrollBar && externalScrollBar->isSliderDown())
        innerScrollBar->setValue(value);
}

void DListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
}
