#include "SHOW/channelstrip.h"

#include "controls/cs_slider.h"
#include "share/channelkinds.h"
#include "share/messagetype.h"
#include "share/typednumber.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

using StripLook::Look;

ChannelStrip::ChannelStrip(QWidget *parent) : QWidget(parent) {}

template <typename T> T *ChannelStrip::named(const char *name) const
{
    return findChild<T *>(QLatin1String(name));
}

void ChannelStrip::setupStrip(ReturnOrder order, FaderReports reports)
{
    // The forms give the shared widgets the same names in every strip.
    w.name = named<QLabel>("label_name");
    for (const char *edit : {"lineEdit", "lineEdit_vol", "lineEdit_Vol"})
        if (!w.volumeEdit)
            w.volumeEdit = named<QLineEdit>(edit);
    w.fader = named<CS_Slider>("horizontalSlider_Vol");
    w.mute = named<QToolButton>("toolButton_mute");
    w.phase = named<QToolButton>("toolButton_phaser");
    w.phantom = named<QToolButton>("toolButton_48V");
    w.eq = named<QToolButton>("toolButton_peq");
    w.comp = named<QToolButton>("toolButton_comp");
    w.gate = named<QToolButton>("toolButton_gate");
    w.bass = named<QToolButton>("toolButton_bass");
    w.toL = named<QToolButton>("toolButton_ToL");
    w.toR = named<QToolButton>("toolButton_ToR");
    w.lowHigh = named<QToolButton>("toolButton_LHM");
    w.pan = named<CS_Slider>("horizontalSlider_Pan");
    w.panLabel = named<QLabel>("label_PAN");
    findSendBars();
    returnOrder = order;
    if (w.fader) {
        w.fader->setStyleSheet(StripLook::faderStyle());
        StripLook::setVolumeScale(w.fader);
        if (reports == FaderReports::UserMoves)
            connect(w.fader, &QSlider::sliderMoved, this, &ChannelStrip::moveVolume);
        else
            connect(w.fader, &QSlider::valueChanged, this, &ChannelStrip::moveVolume);
    }
    if (w.pan) {
        w.pan->homeValue = 100; // a long press centres the pan
        w.pan->setStyleSheet(StripLook::sliderStyle());
        connect(w.pan, &QSlider::sliderMoved, this,
                [this](int v) { editField(&ChData::Pan, v, MT_PAN); });
    }
    StripLook::apply(w.lowHigh, Look::Off);
    if (w.volumeEdit) {
        watchEdit(
            w.volumeEdit, [this] { return AllData::faderToDbText(volume()); },
            [this] { return restingVolumeText(volume()); });
        connect(w.volumeEdit, &QLineEdit::returnPressed, this, &ChannelStrip::returnVolume);
    }
    auto onClick = [this](QToolButton *b, auto action) {
        if (b)
            connect(b, &QToolButton::clicked, this, action);
    };
    onClick(w.mute, [this] { toggleMute(); });
    onClick(w.phase, [this] { toggleField(&ChData::Phase, MT_PHASE); });
    onClick(w.toL, [this] { toggleRoute(&ChData::ToL); });
    onClick(w.toR, [this] { toggleRoute(&ChData::ToR); });
    onClick(w.eq, [this] { request(&ChannelStrip::sigPeqWind); });
    onClick(w.comp, [this] { request(&ChannelStrip::sigCompWind); });
    onClick(w.gate, [this] { request(&ChannelStrip::sigGateWind); });
    onClick(w.bass, [this] { request(&ChannelStrip::sigDynamicBassWind); });
    onClick(w.lowHigh, [this] { request(&ChannelStrip::sigLHPassWind); });
}

void ChannelStrip::findSendBars()
{
    static const char *const names[] = {"progressBar_F1", "progressBar_F2", "progressBar_A1",
                                        "progressBar_A2", "progressBar_A3", "progressBar_A4",
                                        "progressBar_A5", "progressBar_A6", "progressBar_ToMain",
                                        nullptr,          nullptr,          nullptr,
                                        nullptr,          "progressBar_OTG"};
    static_assert(sizeof(names) / sizeof(names[0]) == std::tuple_size<decltype(sendBars)>::value,
                  "one name per destination 18..31");
    for (size_t i = 0; i < sendBars.size(); ++i)
        sendBars[i] = names[i] ? findChild<QProgressBar *>(QLatin1String(names[i])) : nullptr;
}

void ChannelStrip::watchPanel(QWidget *panel, Request request, int value)
{
    panels.append({panel, request, value});
    panel->installEventFilter(this);
}

void ChannelStrip::watchEdit(QLineEdit *edit, std::function<QString()> editText,
                             std::function<QString()> restText)
{
    edits.append({edit, std::move(editText), std::move(restText), false});
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (WatchedEdit *e = watched(edit))
            e->typed = true;
    });
}

void ChannelStrip::handleTypes(std::initializer_list<int> types)
{
    for (int t : types)
        if (t >= 0 && t < 64)
            handled |= quint64(1) << t;
}

ChannelStrip::WatchedEdit *ChannelStrip::watched(QObject *o)
{
    for (WatchedEdit &e : edits)
        if (e.edit == o)
            return &e;
    return nullptr;
}

bool ChannelStrip::eventFilter(QObject *obj, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (WatchedEdit *e = watched(obj)) {
        if (t == QEvent::MouseButtonPress && bound() && !e->typed)
            e->edit->setText(e->editText());
        else if (t == QEvent::FocusOut && bound()) {
            e->typed = false;
            e->edit->setText(e->restText());
        }
    }
    // Strips without a panel use no tolerance at all.
    if (panels.isEmpty())
        return false;
    if (t == QEvent::MouseButtonPress) {
        tolerance.press();
    } else if (t == QEvent::MouseButtonRelease) {
        if (!tolerance.releaseIsClick())
            return true;
        for (const Panel &p : panels)
            if (p.widget == obj)
                request(p.request, p.value);
    }
    return false;
}

// ---- binding and refresh

void ChannelStrip::bind(quint8 type, quint8 index)
{
    chType = type;
    chIndex = index;
    flatChannel = joinChannel(type, index);
}

ChData *ChannelStrip::record() const
{
    if (!bound() || flatChannel < 0 || flatChannel >= AllData::ChannelCount)
        return nullptr;
    return &AllData::AllChData[flatChannel];
}

void ChannelStrip::setChannelData(quint8 type, quint8 index, ChData r)
{
    bind(type, index);
    updateName();
    showRecord(r);
}

void ChannelStrip::updateName()
{
    if (w.name)
        w.name->setText(AllData::chTypeName(chType) + QString::number(chIndex + 1));
}

void ChannelStrip::showRecord(const ChData &r)
{
    setVolume(r.Vol);
    setMute(r.Mute);
    setPhase(r.Phase);
    setPhantom(r.Phantom48V);
    setPan(r.Pan);
    setEqOn(r.EqOn);
    setCompOn(r.CompOn);
    setGateOn(r.GateOn);
    setBassOn(r.BassOn);
    if (const ChannelKind *kind = channelKind(chType)) {
        for (int i = 0; i < kind->fxSends; ++i)
            setSendLevel(18 + i, r.FxSend[i]);
        for (int i = 0; i < kind->auxSends; ++i) {
            setSendLevel(20 + i, r.AuxSend[i]);
            setSendPreColor(20 + i, r.AuxSendPre[i]);
        }
        if (kind->otgSend)
            setSendLevel(31, r.OtgSend);
        if (kind->mainSend)
            setSendLevel(26, r.ToL);
    }
    setRoute(0, r.ToL);
    setRoute(1, r.ToR);
}

void ChannelStrip::updateFromMessage(const MessageCtl &m)
{
    if (!bound() || m.chType != chType || m.chIndex != chIndex || !handles(m.type))
        return;
    showMessage(m);
}

void ChannelStrip::showMessage(const MessageCtl &m)
{
    const ChData *r = record();
    if (!r)
        return;
    const int d = m.dstIndex;
    switch (m.type) {
    case MT_VOL:
        setVolume(r->Vol);
        break;
    case MT_MUTE:
        setMute(r->Mute);
        break;
    case MT_PHASE:
        setPhase(r->Phase);
        break;
    case MT_PHANTOM:
        setPhantom(r->Phantom48V);
        break;
    case MT_PAN:
        setPan(r->Pan);
        break;
    case MT_EQ_ON:
        setEqOn(r->EqOn);
        break;
    case MT_COMP_ON:
        setCompOn(r->CompOn);
        break;
    case MT_GATE_ON:
        setGateOn(r->GateOn);
        break;
    case MT_DYN_BASS:
        setBassOn(r->BassOn);
        break;
    case MT_SEND_LR:
        setRoute(0, r->ToL);
        setRoute(1, r->ToR);
        if (const ChannelKind *kind = channelKind(chType); kind && kind->mainSend)
            setSendLevel(26, r->ToL);
        break;
    case MT_SEND_PRE_SET:
        if (d < 6)
            setSendPreColor(20 + d, r->AuxSendPre[d]);
        break;
    case MT_SEND_37:
        if (d < 6)
            setSendLevel(20 + d, r->AuxSend[d]);
        break;
    case MT_SEND_38:
        if (d < 2)
            setSendLevel(18 + d, r->FxSend[d]);
        break;
    case MT_SEND:
        if (m.dstType == CH_OTG)
            setSendLevel(31 + d, r->OtgSend);
        break;
    case MT_LINK:
    case MT_COPY:
        setChannelData(m.chType, m.chIndex, *r);
        break;
    default:
        break;
    }
}

// ---- setters

QString ChannelStrip::volumeText(int v)
{
    return AllData::faderToDbText(v) + QStringLiteral("dB");
}

QString ChannelStrip::restingVolumeText(int v)
{
    return v == 0 ? QStringLiteral("-∞") : volumeText(v);
}

QString ChannelStrip::delayRestText(int samples)
{
    return QCoreApplication::translate("QLabel", "延时") + QLatin1Char(':') +
           AllData::delayText(samples) + QStringLiteral("ms");
}

void ChannelStrip::setVolume(int v)
{
    if (w.volumeEdit)
        w.volumeEdit->setText(volumeText(v));
    if (w.fader)
        w.fader->setModelValue(v);
}

// Every switch counts any value other than 0 as on, as the toggles do.
void ChannelStrip::setMute(int v)
{
    StripLook::apply(w.mute, v != 0 ? Look::Mute : Look::Off);
}

void ChannelStrip::setPhase(int v)
{
    if (!w.phase)
        return;
    StripLook::apply(w.phase, v != 0 ? Look::Phase : Look::Off);
    w.phase->setText(v != 0 ? QStringLiteral(" 180°") : QStringLiteral(" 0°"));
}

void ChannelStrip::setPhantom(int v)
{
    StripLook::apply(w.phantom, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setEqOn(int v)
{
    StripLook::apply(w.eq, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setCompOn(int v)
{
    StripLook::apply(w.comp, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setGateOn(int v)
{
    StripLook::apply(w.gate, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setBassOn(int v)
{
    StripLook::apply(w.bass, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setPan(int p)
{
    if (!w.pan)
        return;
    w.pan->setModelValue(p);
    w.panLabel->setText(QStringLiteral("声像:") + AllData::panText(p));
}

void ChannelStrip::setRoute(int which, int v)
{
    QToolButton *b = which == 0 ? w.toL : which == 1 ? w.toR : nullptr;
    StripLook::apply(b, v != 0 ? Look::RouteOn : Look::RouteOff);
}

void ChannelStrip::setSendLevel(int destination, int level)
{
    if (destination < 18 || destination >= 18 + int(sendBars.size()))
        return;
    // A bar ignores a value outside its range and would go on showing the last one: a level
    // beyond the scale from the unit shows as full scale.
    if (QProgressBar *bar = sendBars[destination - 18])
        bar->setValue(qBound(bar->minimum(), level, bar->maximum()));
}

void ChannelStrip::setSendPreColor(int destination, int pre)
{
    if (destination < 20 || destination > 25)
        return;
    if (QProgressBar *bar = sendBars[destination - 18])
        StripLook::setSheet(
            bar,
            pre != 0
                ? QStringLiteral("QProgressBar::chunk{background-color: rgb(229, 74, 74);}")
                : QStringLiteral("QProgressBar::chunk{background-color: rgb(125, 248, 123);}"));
}

// ---- messages

void ChannelStrip::emitDataChange(int type, int kind, int index, int value)
{
    MessageCtl m;
    m.type = qint16(type);
    m.chType = quint8(kind);
    m.chIndex = quint8(index);
    m.value = value;
    emit sigDataChange(m);
}

void ChannelStrip::emitDestChange(int type, quint16 channel, quint16 destination)
{
    emit sigDataChange(destinationMessage(type, channel, destination));
}

void ChannelStrip::emitOwn(int type, int value)
{
    emitDataChange(type, chType, chIndex, value);
}

void ChannelStrip::request(Request r, int value)
{
    if (!bound())
        return;
    MessageCtl m;
    m.chType = chType;
    m.chIndex = chIndex;
    m.value = value;
    emit(this->*r)(m);
}

// ---- edits

void ChannelStrip::editField(quint8 ChData::*field, int value, int type)
{
    if (ChData *r = record()) {
        r->*field = quint8(value);
        emitOwn(type);
    }
}

void ChannelStrip::toggleField(quint8 ChData::*field, int type)
{
    if (ChData *r = record()) {
        r->*field = r->*field != 0 ? 0 : 127;
        emitOwn(type);
    }
}

void ChannelStrip::toggleRoute(quint8 ChData::*field)
{
    ChData *r = record();
    if (!r)
        return;
    r->*field = r->*field != 0 ? 0 : 127;
    emitDestChange(MT_SEND_LR, word(), channelWord(CH_MAIN, 0));
}

void ChannelStrip::toggleMute()
{
    toggleField(&ChData::Mute, MT_MUTE);
}

int ChannelStrip::volume() const
{
    const ChData *r = record();
    return r ? r->Vol : 0;
}

void ChannelStrip::storeVolume(int v)
{
    if (ChData *r = record())
        r->Vol = quint8(v);
}

int ChannelStrip::limitVolume(int v) const
{
    const ChannelKind *k = channelKind(chType);
    return k && k->levelLimit ? qMin(v, AllData::MaxVol[flatChannel]) : v;
}

void ChannelStrip::holdAtLimit(int, int) {}

void ChannelStrip::moveVolume(int v)
{
    if (!bound())
        return;
    const int stored = limitVolume(v);
    holdAtLimit(v, stored);
    storeVolume(stored);
    emitOwn(MT_VOL);
}

void ChannelStrip::returnVolume()
{
    if (!bound() || !w.volumeEdit)
        return;
    int pos = 0;
    if (!TypedNumber::level(w.volumeEdit->text(), pos)) {
        // Nothing to take: the level stays and the field shows it again.
        w.volumeEdit->setText(restingVolumeText(volume()));
        w.volumeEdit->clearFocus();
        return;
    }
    const int stored = limitVolume(pos);
    holdAtLimit(pos, stored);
    storeVolume(stored);
    if (returnOrder == ReturnOrder::EmitThenClearFocus) {
        emitOwn(MT_VOL);
        w.volumeEdit->clearFocus();
    } else {
        w.volumeEdit->clearFocus();
        emitOwn(MT_VOL);
    }
}

void ChannelStrip::storeDelay(ChData &r, int sub, int samples)
{
    if (sub == 0)
        r.Delay = quint16(samples);
    else
        r.DelayR = quint16(samples);
}

void ChannelStrip::returnDelay(QLineEdit *edit, CS_Slider *slider, int sub)
{
    ChData *r = record();
    if (!r)
        return;
    int samples = 0;
    if (!TypedNumber::delay(edit->text(), samples)) {
        edit->setText(delayRestText(delayOf(*r, sub)));
        edit->clearFocus();
        return;
    }
    storeDelay(*r, sub, samples);
    edit->clearFocus();
    slider->setValue(delayOf(*r, sub));
    emitOwn(MT_DELAY, sub);
}

void ChannelStrip::watchDelayEdit(QLineEdit *edit, int sub)
{
    watchEdit(
        edit, [this, sub] { return AllData::delayText(record() ? delayOf(*record(), sub) : 0); },
        [this, sub] { return delayRestText(record() ? delayOf(*record(), sub) : 0); });
}

void ChannelStrip::moveDelay(int sub, int v)
{
    if (ChData *r = record()) {
        storeDelay(*r, sub, v);
        emitOwn(MT_DELAY, sub);
    }
}
