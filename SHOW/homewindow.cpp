#include "SHOW/homewindow.h"

#include "SHOW/dcaitem.h"
#include "SHOW/digitalitem.h"
#include "SHOW/effectitem.h"
#include "SHOW/inputitem.h"
#include "SHOW/mainputitem.h"
#include "SHOW/outputitem.h"
#include "SHOW/stripstandin.h"
#include "controls/desktopscale.h"
#include "controls/inplaceform.h"
#include "controls/newvumeter1.h"
#include "controls/newvumeter2.h"
#include "controls/striplook.h"
#include "controls/titledbox.h"
#include "share/channelcopy.h"
#include "share/channelkinds.h"
#include "share/commandcatalogue.h"
#include "share/messagetype.h"
#include "ui_homeinputs.h"
#include "ui_homeoutputs.h"
#include "ui_homewindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHome, "tq.view.home", QtInfoMsg)

namespace {

using StripSignal = void (ChannelStrip::*)(MessageCtl);
using HomeSignal = void (HomeWindow::*)(MessageCtl);

// Which strips have which signal relayed: those whose kind has what the editor shows (the
// channel-kind table); no condition for a signal every strip has, the DCA groups' too.
struct Relay
{
    StripSignal from;
    HomeSignal to;
    bool (*has)(const ChannelKind &kind);
};

const Relay kRelays[] = {
    {&ChannelStrip::sigSendWind, &HomeWindow::sigSendWind,
     [](const ChannelKind &k) { return k.auxSends > 0; }},
    {&ChannelStrip::sigGateWind, &HomeWindow::sigGateWind,
     [](const ChannelKind &k) { return k.gate; }},
    {&ChannelStrip::sigCompWind, &HomeWindow::sigCompWind,
     [](const ChannelKind &k) { return k.compressor; }},
    {&ChannelStrip::sigPeqWind, &HomeWindow::sigPeqWind,
     [](const ChannelKind &k) { return k.eqBands > 0; }},
    // The low and high cuts stand before the EQ of every kind that has one.
    {&ChannelStrip::sigLHPassWind, &HomeWindow::sigLHPassWind,
     [](const ChannelKind &k) { return k.eqBands > 0; }},
    {&ChannelStrip::sigFxParamWind, &HomeWindow::sigFxParamWind,
     [](const ChannelKind &k) { return k.effect; }},
    {&ChannelStrip::sigDynamicBassWind, &HomeWindow::sigDynamicBassWind,
     [](const ChannelKind &k) { return k.bassChannels > 0; }},
    {&ChannelStrip::sigCopyWind, &HomeWindow::sigCopyWind,
     [](const ChannelKind &k) { return k.copy == CopyEditor::Channels; }},
    {&ChannelStrip::sigCopyOutWind, &HomeWindow::sigCopyOutWind,
     [](const ChannelKind &k) { return k.copy == CopyEditor::Outputs; }},
    {&ChannelStrip::sigDataChange, &HomeWindow::sigDataChange, nullptr},
};

// Horizontal scroll position that brings each channel's strip into view; -1: the strip
// (main) is not in a scroll area. A link frame and its spacing take 270 px, a digital frame
// 94, an effect frame 135, an aux frame 94.
const int kScroll[AllData::ChannelCount] = {0,    0,    270,  270,  540,  540,  810,  810,  1080,
                                            1080, 1350, 1350, 1620, 1620, 1890, 1890, 2181, 2275,
                                            2370, 2505, 0,    94,   188,  282,  376,  470,  -1};

QString meterLabel(int flat)
{
    static const char *const middle[] = {"C1", "B1", "1", "2"}; // 16..19
    const ChannelKind *k = channelKindOfRecord(flat);
    if (k->type == CH_INPUT)
        return QString::number(flat + 1);
    if (k->type == CH_AUX)
        return QStringLiteral("A") + QString::number(flat - k->firstRecord + 1);
    if (k->type == CH_MAIN)
        return QStringLiteral("M");
    return QLatin1String(middle[flat - channelKind(CH_DIGITAL)->firstRecord]);
}

// Keeps the page's sub-window at homeGeometry while its area changes size, until the
// sub-window stands anywhere else: then the user has placed it, and it stays. Scrolling the
// area moves every sub-window in view; where the page stands is taken without it.
class AreaFollower : public QObject
{
public:
    explicit AreaFollower(QMdiSubWindow *sub) : QObject(sub), sub_(sub)
    {
        place(sub->mdiArea()->size());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == sub_->mdiArea()) {
            if (sub_->geometry().translated(scrolled()) != placed_) {
                deleteLater();
                return false;
            }
            place(static_cast<QResizeEvent *>(event)->size());
        }
        return false;
    }

private:
    QPoint scrolled() const
    {
        const QMdiArea *area = sub_->mdiArea();
        return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
    }

    // The area has no frame; an area narrower than the page shows its horizontal bar below.
    void place(QSize area)
    {
        if (area.width() < HomeWindow::homeGeometry(area).width())
            area.rheight() -= sub_->mdiArea()->horizontalScrollBar()->sizeHint().height();
        placed_ = HomeWindow::homeGeometry(area);
        sub_->setGeometry(placed_.translated(-scrolled()));
    }

    QMdiSubWindow *sub_;
    QRect placed_;
};

} // namespace

struct HomeForms : Ui::HomeWindow, Ui::HomeInputs, Ui::HomeOutputs
{
};

namespace {

// Whether a style sheet above the widget (an ancestor's, or the application's) styles it.
bool underStyleSheet(const QWidget *w)
{
    if (!qApp->styleSheet().isEmpty())
        return true;
    for (; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

} // namespace

QRect HomeWindow::homeGeometry(QSize area)
{
    return QRect(0, 0, DesktopScale::grown(1024), qMax(DesktopScale::grown(600), area.height()));
}

void HomeWindow::placeInArea(QMdiSubWindow *sub)
{
    if (!sub || !sub->mdiArea()) {
        if (sub)
            sub->setGeometry(homeGeometry(QSize()));
        return;
    }
    sub->mdiArea()->installEventFilter(new AreaFollower(sub));
}

HomeWindow::HomeWindow(QWidget *parent)
    : QWidget(parent), ui(new HomeForms), blinkTimer(new QTimer(this)),
      linkGroup(new QButtonGroup(this))
{
    StripLook::holdStrips(this);
    // The page's sheet holds the strips' rules as well: one sheet, parsed once, for them all.
    // Under a sheet of the window's, every widget is made with the sheets' style already: the
    // page's sheet is set once they are made (below), so that the questions each asks its
    // style as it is made are not matched against the page's rules, as they are again at its
    // polish. Without one the sheet comes first: set after, it would restyle each widget made.
    const QString sheet =
        StripLook::sheetFile(QStringLiteral(":/style/page.qss")) + StripLook::stripSheet();
    const bool styledAbove = underStyleSheet(parent);
    if (!styledAbove)
        setStyleSheet(sheet);
    ui->Ui::HomeWindow::setupUi(this);
    fillInPlaceUnshown<Ui::HomeInputs>(ui->scrollArea_in, "scrollAreaWidgetContents", *ui);
    fillInPlaceUnshown<Ui::HomeOutputs>(ui->scrollArea_out, "scrollAreaWidgetContents_2", *ui);
    // The strips the first screen shows are made with the form; a strip beyond them (nullptr
    // here, left out of the form) is made after the page's first paint (makeWaitingStrips),
    // and until then a stand-in holds its place, as large as the first strip of its kind.
    ChannelStrip *const s[StripCount] = {
        ui->widget_1,  ui->widget_2, ui->widget_3,  ui->widget_4,    ui->widget_5,  ui->widget_6,
        nullptr,       nullptr,      nullptr,       nullptr,         nullptr,       nullptr,
        nullptr,       nullptr,      nullptr,       nullptr,         ui->widget_D1, nullptr,
        ui->widget_F1, nullptr,      ui->widget_A1, ui->widget_A2,   ui->widget_A3, ui->widget_A4,
        nullptr,       nullptr,      ui->widget_M,  ui->widget_DCA1, nullptr,       nullptr,
        nullptr};
    std::copy(std::begin(s), std::end(s), strips);

    NewVumeter1 *const mono[] = {
        ui->widget_LEV_1,  ui->widget_LEV_2,  ui->widget_LEV_3,  ui->widget_LEV_4,
        ui->widget_LEV_5,  ui->widget_LEV_6,  ui->widget_LEV_7,  ui->widget_LEV_8,
        ui->widget_LEV_9,  ui->widget_LEV_10, ui->widget_LEV_11, ui->widget_LEV_12,
        ui->widget_LEV_13, ui->widget_LEV_14, ui->widget_LEV_15, ui->widget_LEV_16,
        ui->widget_OUT_1,  ui->widget_OUT_2,  ui->widget_OUT_3,  ui->widget_OUT_4,
        ui->widget_OUT_5,  ui->widget_OUT_6};
    NewVumeter2 *const stereo[] = {ui->widget_LEV_DIG_1, ui->widget_LEV_DIG_2, ui->widget_LEV_FX1,
                                   ui->widget_LEV_FX2, ui->widget_LEV_MAIN};
    QWidget *const frame[AllData::ChannelCount] = {
        ui->widget_CH1,  ui->widget_CH2,  ui->widget_CH3,  ui->widget_CH4,  ui->widget_CH5,
        ui->widget_CH6,  ui->widget_CH7,  ui->widget_CH8,  ui->widget_CH9,  ui->widget_CH10,
        ui->widget_CH11, ui->widget_CH12, ui->widget_CH13, ui->widget_CH14, ui->widget_CH15,
        ui->widget_CH16, ui->widget_DIG1, ui->widget_DIG2, ui->widget_FX1,  ui->widget_FX2,
        ui->widget_AUX1, ui->widget_AUX2, ui->widget_AUX3, ui->widget_AUX4, ui->widget_AUX5,
        ui->widget_AUX6, ui->widget_MAIN};
    std::copy(std::begin(frame), std::end(frame), frames);
    holdWaitingPlaces();
    int nextMono = 0, nextStereo = 0;
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        if (channelKindOfRecord(f)->stereoMeter)
            stereoMeters[f] = stereo[nextStereo++];
        else
            monoMeters[f] = mono[nextMono++];
    }
    // The mono meters first, then the stereo ones.
    for (NewVumeter1 *m : mono)
        m->installEventFilter(this);
    for (NewVumeter2 *m : stereo)
        m->installEventFilter(this);
    ui->scrollArea_in->installEventFilter(this);
    ui->scrollArea_out->installEventFilter(this);
    // A row scrolled before the waiting strips are made shows them made.
    for (QScrollArea *area : {ui->scrollArea_in, ui->scrollArea_out})
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &HomeWindow::makeWaitingStrips);

    connect(blinkTimer, &QTimer::timeout, this, &HomeWindow::onTimerCH);

    QFrame *const links[] = {ui->frame_Link_1, ui->frame_Link_2, ui->frame_Link_3,
                             ui->frame_Link_4, ui->frame_Link_5, ui->frame_Link_6,
                             ui->frame_Link_7, ui->frame_Link_8};
    std::copy(std::begin(links), std::end(links), linkFrames);
    // Both looks of a link frame are in the page's sheet, chosen by its "linked" property: a
    // new sheet would re-polish both strips inside the frame.
    for (QFrame *f : linkFrames)
        f->setProperty("linked", false);
    QToolButton *const linkButtons[AllData::LinkCount] = {
        ui->toolButton_Link1,  ui->toolButton_Link2,  ui->toolButton_Link3,  ui->toolButton_Link4,
        ui->toolButton_Link5,  ui->toolButton_Link6,  ui->toolButton_Link7,  ui->toolButton_Link8,
        ui->toolButton_Link9,  ui->toolButton_Link10, ui->toolButton_Link11, ui->toolButton_Link12,
        ui->toolButton_Link13, ui->toolButton_Link14, ui->toolButton_Link15, ui->toolButton_Link16};
    for (int n = 0; n < AllData::LinkCount; ++n)
        linkGroup->addButton(linkButtons[n], n);
    connect(linkGroup, &QButtonGroup::idClicked, this, &HomeWindow::allButtonLink);

    relayStrips();

    if (styledAbove) {
        // Before anything is polished, but a scroll area polishes its bars as it is made and
        // shows (polishes) its row as it takes it: those take the page's sheet again.
        setStyleSheet(sheet);
        for (QScrollArea *area : {ui->scrollArea_in, ui->scrollArea_out}) {
            for (QWidget *w :
                 {static_cast<QWidget *>(area->horizontalScrollBar()), area->widget()}) {
                w->style()->unpolish(w);
                w->style()->polish(w);
            }
        }
    }
}

HomeWindow::~HomeWindow()
{
    delete ui;
}

void HomeWindow::relayStrips()
{
    for (int f = 0; f < StripCount; ++f)
        if (strips[f])
            relayStrip(f);
}

void HomeWindow::relayStrip(int f)
{
    const ChannelKind *k = channelKindOfRecord(f);
    for (const Relay &r : kRelays)
        if (!r.has || (k && r.has(*k)))
            connect(strips[f], r.from, this, r.to);
}

// ---- the strips beyond the first screen

namespace {

// The flat channel of the first strip of the strip's kind (the first DCA group for a group).
int firstOfKind(int flat)
{
    return flat < AllData::ChannelCount ? channelKindOfRecord(flat)->firstRecord
                                        : AllData::ChannelCount;
}

} // namespace

ChannelStrip *HomeWindow::modelStrip(int flat) const
{
    return strips[firstOfKind(flat)];
}

QBoxLayout *HomeWindow::dcaRow() const
{
    return ui->Ui::HomeInputs::horizontalLayout;
}

void HomeWindow::holdWaitingPlaces()
{
    for (int f = 0; f < StripCount; ++f) {
        if (strips[f])
            continue;
        ChannelStrip *model = modelStrip(f);
        Waiting &w = waiting[f];
        w.standIn = new StripStandIn(model);
        // The form's limits of the kind, taken before any polish grows them with the fonts:
        // the strip takes them as it is made, and its own polish grows them.
        w.least = model->minimumSize();
        w.most = model->maximumSize();
        w.policy = model->sizePolicy();
        if (f < AllData::ChannelCount) {
            // Alone in its frame, as the model is in its own.
            w.layout = frames[f]->layout();
            static_cast<QGridLayout *>(w.layout)->addItem(w.standIn, 0, 0);
        } else {
            // A DCA group stands in the row after the group before it, in the model's layout.
            w.layout = dcaRow();
            const int before = strips[f - 1] ? dcaRow()->indexOf(strips[f - 1])
                                             : dcaRow()->indexOf(waiting[f - 1].standIn);
            dcaRow()->insertItem(before + 1, w.standIn);
        }
    }
}

void HomeWindow::makeWaitingStrips()
{
    for (int f = 0; f < StripCount; ++f)
        if (!strips[f])
            makeStrip(f);
}

void HomeWindow::makeNextWaitingStrip()
{
    // One strip a turn of the event loop: what the user does meanwhile is answered at once.
    ChannelStrip *const *next = std::find(std::begin(strips), std::end(strips), nullptr);
    if (next == std::end(strips))
        return;
    makeStrip(int(next - std::begin(strips)));
    QTimer::singleShot(0, this, &HomeWindow::makeNextWaitingStrip);
}

void HomeWindow::makeStrip(int f)
{
    Waiting &w = waiting[f];
    QWidget *parent = w.layout->parentWidget();
    ChannelStrip *s = nullptr;
    switch (f < AllData::ChannelCount ? channelKindOfRecord(f)->type : CH_DCA) {
    case CH_INPUT:
        s = new InputItem(parent);
        break;
    case CH_DIGITAL:
        s = new DigitalItem(parent);
        break;
    case CH_FX:
        s = new EffectItem(parent);
        break;
    case CH_AUX:
        s = new OutputItem(parent);
        break;
    default:
        s = new DcaItem(parent);
        break;
    }
    // Named as the form names the first of its kind: "widget_A1" makes "widget_A5".
    const ChannelStrip *model = modelStrip(f);
    QString name = model->objectName();
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    s->setObjectName(name + QString::number(f - firstOfKind(f) + 1));
    s->setMinimumSize(w.least);
    s->setMaximumSize(w.most);
    s->setSizePolicy(w.policy);
    strips[f] = s;
    relayStrip(f);
    if (model->bound()) {
        // As quiet as the first binding of the strips made with the form, which the window
        // makes before anything listens: a DCA group's fader reports every change of its
        // value, and showing the model is no edit to send.
        const QSignalBlocker quiet(s);
        bindStrip(f);
    }

    if (w.layout == dcaRow()) {
        const int at = dcaRow()->indexOf(w.standIn);
        delete dcaRow()->takeAt(at);
        dcaRow()->insertWidget(at, s);
    } else {
        w.layout->removeItem(w.standIn);
        delete w.standIn;
        static_cast<QGridLayout *>(w.layout)->addWidget(s, 0, 0);
    }
    w.standIn = nullptr;
    joinFocusChain(f);
    // Shown in a shown row, it is laid out in its place at once (Qt activates the layouts up
    // to the row): a strip made as its row scrolls into view is painted where it stands.
    s->show();
}

void HomeWindow::joinFocusChain(int f)
{
    // A widget made in a shown window joins the end of its focus chain. Tab goes through the
    // strip where it stands, in the strip's own order: right after its frame, or (a DCA group)
    // after the last widget of the group before that takes the focus.
    QWidget *s = strips[f];
    QWidget *before = f < AllData::ChannelCount ? frames[f] : nullptr;
    if (!before) {
        // Wherever the chain holds it: a group made late has only those in place.
        const QWidget *group = strips[f - 1];
        for (QWidget *n = window()->nextInFocusChain(); n != window(); n = n->nextInFocusChain())
            if (group->isAncestorOf(n) && n->focusPolicy() != Qt::NoFocus)
                before = n;
        if (!before)
            return;
    }
    QList<QWidget *> takers;
    for (QWidget *n = s; n == s || s->isAncestorOf(n); n = n->nextInFocusChain())
        if (n->focusPolicy() != Qt::NoFocus)
            takers << n;
    // Qt orders only widgets that take the focus, and leaves a widget where it is when only
    // widgets that take none stand between it and its place (the frames and the strips made
    // before it, which the next strip's place comes before): those take it for the moment.
    const auto ordered = [](QWidget *first, QWidget *second) {
        QWidget *between = second->previousInFocusChain();
        const Qt::FocusPolicy firstPolicy = first->focusPolicy();
        const Qt::FocusPolicy betweenPolicy = between->focusPolicy();
        first->setFocusPolicy(Qt::TabFocus);
        if (between != first)
            between->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(first, second);
        between->setFocusPolicy(betweenPolicy);
        first->setFocusPolicy(firstPolicy);
    };
    for (QWidget *n : qAsConst(takers)) {
        ordered(before, n);
        before = n;
    }
}

// ---- lookups

NewVumeter1 *HomeWindow::monoMeter(int flat) const
{
    return flat >= 0 && flat < AllData::ChannelCount ? monoMeters[flat] : nullptr;
}

NewVumeter2 *HomeWindow::stereoMeter(int flat) const
{
    return flat >= 0 && flat < AllData::ChannelCount ? stereoMeters[flat] : nullptr;
}

QFrame *HomeWindow::linkFrame(int pair) const
{
    return pair >= 0 && pair < AllData::LinkCount / 2 ? linkFrames[pair] : nullptr;
}

ChannelStrip *HomeWindow::strip(int flat) const
{
    if (flat < 0 || flat >= StripCount)
        return nullptr;
    if (!strips[flat])
        const_cast<HomeWindow *>(this)->makeWaitingStrips();
    return strips[flat];
}

DcaItem *HomeWindow::dcaStrip(int group) const
{
    return group >= 0 && group < AllData::DcaCount
               ? static_cast<DcaItem *>(strip(AllData::ChannelCount + group))
               : nullptr;
}

QWidget *HomeWindow::highlightFrame(int flat) const
{
    return flat >= 0 && flat < AllData::ChannelCount ? frames[flat] : nullptr;
}

int HomeWindow::meterChannel(QObject *o) const
{
    for (int f = 0; f < AllData::ChannelCount; ++f)
        if (o == monoMeters[f] || o == stereoMeters[f])
            return f;
    return -1;
}

bool HomeWindow::blinking() const
{
    return blinkTimer->isActive();
}

// ---- refresh

void HomeWindow::refreshAll()
{
    // One repaint of the page at the end instead of one per changed bar and button.
    setUpdatesEnabled(false);
    // A strip still to be made reads the model as it is made (as its kind's first is bound).
    for (int f = 0; f < StripCount; ++f)
        if (strips[f])
            bindStrip(f);
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        LevelMeter *m = monoMeters[f] ? static_cast<LevelMeter *>(monoMeters[f])
                                      : static_cast<LevelMeter *>(stereoMeters[f]);
        m->setText(meterLabel(f));
        m->setMaxValue(11);
        m->setMinValue(0);
    }
    refreshLinkFrames();
    setLinkButtonTexts();
    setUpdatesEnabled(true);
}

void HomeWindow::bindStrip(int f)
{
    if (f >= AllData::ChannelCount) {
        const int g = f - AllData::ChannelCount;
        static_cast<DcaItem *>(strips[f])->setDcaData(CH_DCA, quint8(g), AllData::DCA[g]);
        return;
    }
    const ChannelKind *k = channelKindOfRecord(f);
    strips[f]->setChannelData(k->type, quint8(f - k->firstRecord), AllData::AllChData[f]);
}

void HomeWindow::setLinkButtonTexts()
{
    const QString pattern =
        tr("通道") + QStringLiteral("%1") + tr("<联调>") + tr("通道") + QStringLiteral("%2");
    for (int n = 0; n < AllData::LinkCount; ++n) {
        const int first = (n & ~1) + 1;
        linkGroup->button(n)->setText(pattern.arg(first).arg(first + 1));
    }
}

void HomeWindow::refreshLinkFrames()
{
    for (int k = 0; k < AllData::LinkCount / 2; ++k)
        StripLook::setState(linkFrames[k], "linked", AllData::linkedPartner(2 * k) >= 0);
}

void HomeWindow::updateMeters()
{
    for (int f = 0; f < AllData::ChannelCount; ++f) {
        if (NewVumeter2 *m = stereoMeters[f]) {
            m->setLeftValue(AllData::MeterLevel[f][0]);
            m->setRightValue(AllData::MeterLevel[f][1]);
        } else {
            monoMeters[f]->setLeftValue(AllData::MeterLevel[f][0]);
        }
    }
}

// ---- routing

void HomeWindow::onMessageHandle(MessageCtl m)
{
    qCDebug(lcHome) << "数据处理" << m.type << m.chType << m.chIndex;
    if (m.chType == CH_DCA) {
        if (DcaItem *d = dcaStrip(m.chIndex))
            d->updateFromMessage(m);
        // Each group's member buttons also show the other groups' members.
        if (m.type == MT_DCA_ASSIGN || m.type == MT_CHANNEL_RESET)
            for (int g = 0; g < AllData::DcaCount; ++g)
                dcaStrip(g)->refreshMembers();
        return;
    }
    const ChannelKind *k = channelKind(m.chType);
    if (!k)
        return;
    // The main strip takes every main message; it ignores one for another index itself.
    if (k->type == CH_MAIN)
        strip(k->firstRecord)->updateFromMessage(m);
    else if (m.chIndex < k->count)
        strip(k->firstRecord + m.chIndex)->updateFromMessage(m);
}

void HomeWindow::onMaxVolChange(int flat)
{
    const ChannelKind *k = channelKindOfRecord(flat);
    if (!k || !k->levelLimit) {
        qCDebug(lcHome) << "HomeWindow::onMaxVolChange Error" << flat;
        return;
    }
    const int limit = AllData::MaxVol[flat];
    ChData &r = AllData::AllChData[flat];
    if (limit > r.Vol)
        return;
    r.Vol = quint8(limit);
    strip(flat)->setVolume(limit);
}

void HomeWindow::onFxText(int preset, int flat)
{
    qCDebug(lcHome) << "测试文本" << preset << flat;
    const ChannelKind *k = channelKindOfRecord(flat);
    if (k && k->type == CH_FX)
        static_cast<EffectItem *>(strip(flat))->setText(preset);
}

void HomeWindow::propagateDcaLinks(int channel)
{
    for (int g = 0; g < AllData::DcaCount; ++g)
        dcaStrip(g)->propagateLinkMember(channel);
    for (int g = 0; g < AllData::DcaCount; ++g)
        dcaStrip(g)->refreshMembers();
}

void HomeWindow::emitDataChange(int type, int flat, int value)
{
    MessageCtl m;
    m.type = qint16(type);
    splitChannel(flat, m.chType, m.chIndex);
    m.value = value;
    emit sigDataChange(m);
}

// ---- selection and blink

bool HomeWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        (watched == ui->scrollArea_in || watched == ui->scrollArea_out))
        return true; // all a scroll area does with it is repaint itself whole
    const int f = meterChannel(watched);
    if (f < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        tolerance.press(static_cast<QWidget *>(watched));
        return true; // the meter never sees the press
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (!tolerance.releaseIsClick())
            return true;
        quint8 type = 0, index = 0;
        splitChannel(f, type, index);
        selectChannel(type, index, stripScrollPosition(f));
    }
    return false;
}

int HomeWindow::stripScrollPosition(int flat) const
{
    if (kScroll[flat] < 0)
        return -1;
    // The table's places at the fonts' size. The strips do not grow exactly as the table does
    // (at 144 dpi a pair takes 404 px, not 405): a place that would cut the strip moves until
    // it shows the whole of it, its left edge first.
    int position = DesktopScale::grown(kScroll[flat]);
    const QScrollArea *area =
        channelKindOfRecord(flat)->type == CH_AUX ? ui->scrollArea_out : ui->scrollArea_in;
    const QWidget *frame = frames[flat];
    const int left = frame->mapTo(area->widget(), QPoint(0, 0)).x();
    const int right = left + frame->width();
    if (right > position + area->viewport()->width())
        position = right - area->viewport()->width();
    if (left < position)
        position = qMax(0, left - 1); // the pixel before it, as the table leaves at 96 dpi
    return position;
}

void HomeWindow::selectChannel(quint8 type, quint8 index, int position)
{
    makeWaitingStrips(); // the strip about to be shown
    selType = type;
    selIndex = index;
    blinkTimer->stop();
    clearHighlight();
    if (type < CH_AUX)
        ui->scrollArea_in->horizontalScrollBar()->setValue(position);
    else if (type == CH_AUX)
        ui->scrollArea_out->horizontalScrollBar()->setValue(position);
    blinkCount = 0;
    blinkTimer->start(300);
}

void HomeWindow::onTimerCH()
{
    QWidget *frame = highlightFrame(joinChannel(selType, selIndex));
    switch (blinkCount) {
    case 0:
    case 2:
        if (frame == ui->widget_MAIN)
            frame->setStyleSheet(QStringLiteral("QWidget#widget_MAIN{ background-color: rgb(80, "
                                                "80,80);border:1px solid rgb(85, 255, 255);}"));
        else if (frame)
            frame->setStyleSheet(QStringLiteral("QWidget#") + frame->objectName() +
                                 QStringLiteral("{ border:1px solid rgb(85, 255, 255);}"));
        ++blinkCount;
        break;
    case 1:
        clearHighlight();
        ++blinkCount;
        break;
    default:
        clearHighlight();
        blinkTimer->stop();
        break;
    }
}

void HomeWindow::clearHighlight()
{
    for (QWidget *frame : frames)
        if (frame != ui->widget_MAIN)
            StripLook::setSheet(frame, QString());
    StripLook::setSheet(ui->widget_MAIN,
                        QStringLiteral("QWidget#widget_MAIN{background-color: rgb(80, 80,80);}"));
}

// ---- stereo links

void HomeWindow::allButtonLink(int n)
{
    if (n < 0 || n >= AllData::LinkCount)
        return;
    if (TitledBox::question(ui->toolButton_Link1, QString(), tr("正在操作Linked？"),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int p = n ^ 1;
    if (AllData::linkedPartner(n) < 0) {
        AllData::Link[n] = p;
        AllData::Link[p] = n;
        takeLinkedSettings(AllData::AllChData[n], AllData::AllChData[p]);
        qCDebug(lcHome) << "测试联调通道" << p;
        emitDataChange(MT_LINK, p, -1);
        emitDataChange(MT_STATE, p, 51);
        // The channel block carries no dynamic bass: the partner's switch and both parameters
        // go on their own, or the unit would keep the partner's old bass while its strip shows
        // the copied one.
        const ChannelKind *k = channelKindOfRecord(p);
        if (k && p - k->firstRecord < k->bassChannels) {
            int count = 0;
            const CommandRow *rows = commandRows(count);
            for (int i = 0; i < count; ++i)
                if (rows[i].type == MT_DYN_BASS)
                    emitDataChange(MT_DYN_BASS, p, rows[i].matchValue);
        }
    } else {
        AllData::Link[n] = AllData::NotLinked;
        AllData::Link[p] = AllData::NotLinked;
        emitDataChange(MT_LINK, p, -1);
    }
    refreshLinkFrames();
}

void HomeWindow::focusInEvent(QFocusEvent *) {}

void HomeWindow::focusOutEvent(QFocusEvent *) {}

void HomeWindow::paintEvent(QPaintEvent *)
{
    // The first screen is painted: the strips beyond it are made once it is on the screen.
    if (!waitingPosted) {
        waitingPosted = true;
        QTimer::singleShot(0, this, &HomeWindow::makeNextWaitingStrip);
    }
    QStyleOption opt;
    opt.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
}
