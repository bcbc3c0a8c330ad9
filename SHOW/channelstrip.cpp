/*
 * Ties the widgets of one mixer strip to the channel record it is bound to, in both directions.
 * Outward, a slot of a slider, button or line edit stores its value through record() and then
 * emits sigDataChange. Inward, a binding or a message runs matching rows of the field table, which
 * pass record values to the setters. setupStrip must run before addSharedFields, because rows are
 * added just for widgets already found. The edit slots store nothing and the editor requests stay
 * silent until bind has given the strip a nonzero kind.
 */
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

namespace {

// Send destinations as flat channels, from the kinds' first records; the OTG bus has no
// record, so its flat channel comes from the addressing.
int fxReturn(int i)
{
    return channelKind(CH_FX)->firstRecord + i;
}
int auxOutput(int i)
{
    return channelKind(CH_AUX)->firstRecord + i;
}
int mainOutput()
{
    return channelKind(CH_MAIN)->firstRecord;
}
int otgBus()
{
    return joinChannel(CH_OTG, 0);
}

} // namespace

ChannelStrip::ChannelStrip(QWidget *parent) : QWidget(parent) {}

// findChild searches the whole tree below the strip, so nested widgets are found too. The result
// is nullptr unless a descendant has both the name and the type T.
template <typename T> T *ChannelStrip::named(const char *name) const
{
    return findChild<T *>(QLatin1String(name));
}

void ChannelStrip::setupStrip(ReturnOrder order, FaderReports reports)
{
    // The forms give the shared widgets the same names in every strip.
    w.name = named<QLabel>("label_name");
    // The three spellings are tried in this order and the first hit stays, since the test skips
    // the lookup once volumeEdit is set.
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
    // Has to come before addSharedFields, which asks sendBar() whether the strip needs the send
    // rows.
    findSendBars();
    returnOrder = order;
    // A strip made alone carries the strips' sheet itself; on the page, the page holds it.
    if (!StripLook::underStripSheet(this)) {
        StripLook::holdStrips(this);
        setStyleSheet(StripLook::stripSheet());
    }
    if (w.fader) {
        StripLook::setVolumeScale(w.fader);
        // QSlider emits sliderMoved for a dragged handle, but valueChanged for values set by code
        // as well, so with EveryChange a plain setValue can also arrive in moveVolume as an edit.
        if (reports == FaderReports::UserMoves)
            connect(w.fader, &QSlider::sliderMoved, this, &ChannelStrip::moveVolume);
        else
            connect(w.fader, &QSlider::valueChanged, this, &ChannelStrip::moveVolume);
    }
    if (w.pan) {
        w.pan->homeValue = 100; // a long press centres the pan
        connect(w.pan, &QSlider::sliderMoved, this,
                [this](int v) { editField(&ChData::Pan, v, MT_PAN); });
    }
    StripLook::setLook(w.lowHigh, Look::Off);
    if (w.volumeEdit) {
        // Both lambdas read volume() when the press or the focus loss happens, so the field shows
        // the level of that moment and follows later rebinding.
        watchEdit(
            w.volumeEdit, [this] { return AllData::faderToDbText(volume()); },
            [this] { return restingVolumeText(volume()); });
        connect(w.volumeEdit, &QLineEdit::returnPressed, this, &ChannelStrip::returnVolume);
    }
    // The null test lets one list of calls serve strips that lack some of the buttons. With the
    // strip as context object, Qt drops the connection when the strip is destroyed.
    auto onClick = [this](QToolButton *b, auto action) {
        if (b)
            connect(b, &QToolButton::clicked, this, action);
    };
    // Goes through the virtual toggleMute, so an override in a derived strip also decides what a
    // click does.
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

// The names count from 1 and the destinations from 0: progressBar_A1 belongs to aux output 0 and
// progressBar_A6 to aux output 5. A bar the form lacks gets no entry, which is how the rest of the
// class learns that it is absent.
void ChannelStrip::findSendBars()
{
    // The bars by their destinations' flat channels, from the kinds' first records.
    sendBars.clear();
    const auto find = [this](const QString &name, int destination) {
        if (auto *bar = findChild<QProgressBar *>(name))
            sendBars.append({destination, bar});
    };
    for (int i = 0; i < 2; ++i)
        find(QStringLiteral("progressBar_F%1").arg(i + 1), fxReturn(i));
    for (int i = 0; i < 6; ++i)
        find(QStringLiteral("progressBar_A%1").arg(i + 1), auxOutput(i));
    find(QStringLiteral("progressBar_ToMain"), mainOutput());
    find(QStringLiteral("progressBar_OTG"), otgBus());
}

// A null result has two uses: addSharedFields then adds no row, and the send setters ignore the
// destination.
QProgressBar *ChannelStrip::sendBar(int destination) const
{
    for (const SendBar &b : sendBars)
        if (b.destination == destination)
            return b.bar;
    return nullptr;
}

// The panel itself needs no signal, because eventFilter sees its presses and releases first. A
// panel registered twice with different requests emits both on one click.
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
    // textEdited reports the user's typing but not setText, so texts set by the strip leave typed
    // false. The entry is looked up by its edit on each call because a later append may move the
    // vector's elements.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (WatchedEdit *e = watched(edit))
            e->typed = true;
    });
}

void ChannelStrip::addField(int type, Show show, Shown when)
{
    fields.append({type, std::move(show), when});
    // Types 0 to 63 each own one bit of handled, so type 5 sets the bit of value 32. The 1 is
    // widened first, since shifting a 32-bit int by 32 or more is undefined. A type outside this
    // range still gets its row, but updateFromMessage never reaches it.
    if (when != Shown::OnBind && type >= 0 && type < 64)
        handled |= quint64(1) << type;
}

void ChannelStrip::rebindOn(int type)
{
    // OnMessage is essential here: setChannelData runs showRecord, and if that ran this row too,
    // the row would get a null message and dereference it.
    addField(
        type,
        [this](const ChData &r, const MessageCtl *m) { setChannelData(m->chType, m->chIndex, r); },
        Shown::OnMessage);
}

// Call it once, after setupStrip; a second call would add the rows again and show each field
// twice.
void ChannelStrip::addSharedFields()
{
    // One row is enough for both widgets, because setVolume updates whichever of them exists.
    if (w.fader || w.volumeEdit)
        addField(MT_VOL, &ChData::Vol, &ChannelStrip::setVolume);
    if (w.mute)
        addField(MT_MUTE, &ChData::Mute, &ChannelStrip::setMute);
    if (w.phase)
        addField(MT_PHASE, &ChData::Phase, &ChannelStrip::setPhase);
    if (w.phantom)
        addField(MT_PHANTOM, &ChData::Phantom48V, &ChannelStrip::setPhantom);
    if (w.pan)
        addField(MT_PAN, &ChData::Pan, &ChannelStrip::setPan);
    if (w.eq)
        addField(MT_EQ_ON, &ChData::EqOn, &ChannelStrip::setEqOn);
    if (w.comp)
        addField(MT_COMP_ON, &ChData::CompOn, &ChannelStrip::setCompOn);
    if (w.gate)
        addField(MT_GATE_ON, &ChData::GateOn, &ChannelStrip::setGateOn);
    if (w.bass)
        addField(MT_DYN_BASS, &ChData::BassOn, &ChannelStrip::setBassOn);
    if (w.toL || w.toR)
        addField(MT_SEND_LR, [this](const ChData &r, const MessageCtl *) {
            setRoute(0, r.ToL);
            setRoute(1, r.ToR);
        });
    // The send bars: binding shows every send the kind has, a message the one it names.
    const auto sends = [this](const MessageCtl *m, int ChannelKind::*count, auto show) {
        // The kind is looked up when the row runs, not when it is added, so a rebound strip uses
        // the send count of its present kind.
        const ChannelKind *kind = channelKind(channelType());
        if (!kind)
            return;
        if (!m) {
            for (int i = 0; i < kind->*count; ++i)
                show(i);
        } else if (m->dstIndex < kind->*count) {
            // An index at or above the count is dropped: with six sends, index 5 is shown and
            // index 6 ignored. The record's send arrays are thus not read past the sends of the
            // kind.
            show(m->dstIndex);
        }
    };
    // The first bar stands for the whole group. If a later bar is missing, setSendLevel finds no
    // entry for it and does nothing.
    if (sendBar(fxReturn(0)))
        addField(MT_SEND_38, [this, sends](const ChData &r, const MessageCtl *m) {
            // The row outlives this function, so it holds its own copy of sends; the inner lambda
            // may capture by reference because it is used up within the call.
            sends(m, &ChannelKind::fxSends, [&](int i) { setSendLevel(fxReturn(i), r.FxSend[i]); });
        });
    if (sendBar(auxOutput(0))) {
        addField(MT_SEND_37, [this, sends](const ChData &r, const MessageCtl *m) {
            sends(m, &ChannelKind::auxSends,
                  [&](int i) { setSendLevel(auxOutput(i), r.AuxSend[i]); });
        });
        addField(MT_SEND_PRE_SET, [this, sends](const ChData &r, const MessageCtl *m) {
            sends(m, &ChannelKind::auxSends,
                  [&](int i) { setSendPreColor(auxOutput(i), r.AuxSendPre[i]); });
        });
    }
    // The OTG send travels as MT_SEND with the bus as destination.
    if (sendBar(otgBus()))
        addField(MT_SEND, [this](const ChData &r, const MessageCtl *m) {
            // A binding has no message and shows bus 0. Other destinations travel under the same
            // message type, so the destination kind must be tested before the level is shown.
            if (!m || m->dstType == CH_OTG)
                setSendLevel(otgBus() + (m ? m->dstIndex : 0), r.OtgSend);
        });
    // An effect return's level into the main bus is its ToL.
    if (sendBar(mainOutput()))
        addField(MT_SEND_LR, [this](const ChData &r, const MessageCtl *) {
            // This may be the second row for MT_SEND_LR. That is allowed: a message runs all rows
            // of its type in the order they were added.
            setSendLevel(mainOutput(), r.ToL);
        });
}

// The pointer leads into the edits vector and holds only until the next watchEdit, which may move
// the entries.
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
        // After the first keystroke a press just places the cursor, as replacing the text then
        // would lose what was typed.
        if (t == QEvent::MouseButtonPress && bound() && !e->typed)
            e->edit->setText(e->editText());
        else if (t == QEvent::FocusOut && bound()) {
            // Clearing the flag lets the next press swap in the bare number again.
            e->typed = false;
            e->edit->setText(e->restText());
        }
    }
    // Strips without a panel use no tolerance at all.
    if (panels.isEmpty())
        return false;
    if (t == QEvent::MouseButtonPress) {
        tolerance.press(static_cast<QWidget *>(obj));
    } else if (t == QEvent::MouseButtonRelease) {
        // Returning true swallows the release, so neither a request is made nor does the widget
        // get the event.
        if (!tolerance.releaseIsClick())
            return true;
        for (const Panel &p : panels)
            if (p.widget == obj)
                request(p.request, p.value);
    }
    // The event goes on to the widget, so a watched line edit still handles its own presses and
    // focus changes.
    return false;
}

// ---- binding and refresh

void ChannelStrip::bind(quint8 type, quint8 index)
{
    // The three values must change together: messages are matched by kind and index, while
    // record() uses the flat channel. Kind 0 means unbound.
    chType = type;
    chIndex = index;
    flatChannel = joinChannel(type, index);
}

// The pointer leads straight into the model, so writing through it changes the channel for every
// reader. It is fetched anew for each edit, which keeps it right after a rebinding.
ChData *ChannelStrip::record() const
{
    if (!bound() || flatChannel < 0 || flatChannel >= AllData::ChannelCount)
        return nullptr;
    return &AllData::AllChData[flatChannel];
}

void ChannelStrip::setChannelData(quint8 type, quint8 index, ChData r)
{
    // The binding has to come first, since updateName and the send rows read the strip's kind. The
    // record passed in is what is shown now; later messages read the model's own.
    bind(type, index);
    updateName();
    showRecord(r);
}

void ChannelStrip::updateName()
{
    // Indexes count from 0 and names from 1, so index 0 ends in "1".
    if (w.name)
        w.name->setText(AllData::chTypeName(chType) + QString::number(chIndex + 1));
}

void ChannelStrip::showRecord(const ChData &r)
{
    for (const Field &f : qAsConst(fields))
        if (f.when != Shown::OnMessage)
            f.show(r, nullptr);
}

void ChannelStrip::updateFromMessage(const MessageCtl &m)
{
    // The bit test in handles() spares a scan of the table for types the strip does not show.
    if (!bound() || m.chType != chType || m.chIndex != chIndex || !handles(m.type))
        return;
    showMessage(m);
}

void ChannelStrip::showMessage(const MessageCtl &m)
{
    // The DCA strip has no channel record; its rows read the group.
    static const ChData kNoRecord{};
    const ChData *r = record();
    for (const Field &f : qAsConst(fields))
        if (f.type == m.type && f.when != Shown::OnBind)
            f.show(r ? *r : kNoRecord, &m);
}

// ---- setters

QString ChannelStrip::volumeText(int v)
{
    return AllData::faderToDbText(v) + QStringLiteral("dB");
}

// The off level gets its own text here, while setVolume shows volumeText for 0 as well.
QString ChannelStrip::restingVolumeText(int v)
{
    return v == 0 ? QStringLiteral("-∞") : volumeText(v);
}

QString ChannelStrip::delayRestText(int samples)
{
    // The word is looked up in the "QLabel" context, whereas tr() would search the context of this
    // class.
    return QCoreApplication::translate("QLabel", "延时") + QLatin1Char(':') +
           AllData::delayText(samples) + QStringLiteral("ms");
}

// The table reaches an override of this method too, because a call through a member pointer is
// dispatched virtually.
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
    StripLook::setLook(w.mute, v != 0 ? Look::Mute : Look::Off);
}

void ChannelStrip::setPhase(int v)
{
    // The button's text is set below without another test, so a strip without the button has to
    // leave here.
    if (!w.phase)
        return;
    StripLook::setLook(w.phase, v != 0 ? Look::Phase : Look::Off);
    w.phase->setText(v != 0 ? QStringLiteral(" 180°") : QStringLiteral(" 0°"));
}

void ChannelStrip::setPhantom(int v)
{
    StripLook::setLook(w.phantom, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setEqOn(int v)
{
    StripLook::setLook(w.eq, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setCompOn(int v)
{
    StripLook::setLook(w.comp, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setGateOn(int v)
{
    StripLook::setLook(w.gate, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setBassOn(int v)
{
    StripLook::setLook(w.bass, v != 0 ? Look::On : Look::Off);
}

void ChannelStrip::setPan(int p)
{
    if (!w.pan)
        return;
    w.pan->setModelValue(p);
    // A form with a pan slider must also have label_PAN, as the label is used without a test of
    // its own.
    w.panLabel->setText(QStringLiteral("声像:") + AllData::panText(p));
}

void ChannelStrip::setRoute(int which, int v)
{
    QToolButton *b = which == 0 ? w.toL : which == 1 ? w.toR : nullptr;
    StripLook::setLook(b, v != 0 ? Look::RouteOn : Look::RouteOff);
}

// On a bar that runs from 0 to 100, for example, a level of 130 shows as 100.
void ChannelStrip::setSendLevel(int destination, int level)
{
    // A bar ignores a value outside its range and would go on showing the last one: a level
    // beyond the scale from the unit shows as full scale.
    if (QProgressBar *bar = sendBar(destination))
        bar->setValue(qBound(bar->minimum(), level, bar->maximum()));
}

void ChannelStrip::setSendPreColor(int destination, int pre)
{
    const ChannelKind *aux = channelKind(CH_AUX);
    // The range is half open: the kind's first record up to, but not including, first plus count.
    // Bars of other destinations therefore keep their colour.
    if (destination < aux->firstRecord || destination >= aux->firstRecord + aux->count)
        return;
    // Red before the fader, green after it (the strips' sheet selects on "pre").
    if (QProgressBar *bar = sendBar(destination))
        StripLook::setState(bar, "pre", pre != 0);
}

// ---- messages

void ChannelStrip::emitDataChange(int type, int kind, int index, int value)
{
    MessageCtl m;
    // The casts narrow to the message's fields, so kind and index have to lie within 0 to 255.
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

// The value is -1 unless the caller has something to add; the delay edits pass their sub-code
// here.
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
    // Signals are ordinary member functions, so one pointer type can name whichever editor is
    // wanted.
    emit(this->*r)(m);
}

// ---- edits

void ChannelStrip::editField(quint8 ChData::*field, int value, int type)
{
    if (ChData *r = record()) {
        // The cast keeps the low eight bits, so 256 would be stored as 0; callers have to pass 0
        // to 255.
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
    // Both sides send the same message, with the main bus as destination, so it does not tell
    // which of ToL and ToR changed.
    emitDestChange(MT_SEND_LR, word(), channelWord(CH_MAIN, 0));
}

void ChannelStrip::toggleMute()
{
    toggleField(&ChData::Mute, MT_MUTE);
}

int ChannelStrip::volume() const
{
    const ChData *r = record();
    // Without a record the level reads as 0, which the volume edit shows at rest as "-∞".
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
    // MaxVol is read just for kinds with a limit. With a maximum of 90, a request for 110 gives 90
    // and one for 60 stays 60.
    return k && k->levelLimit ? qMin(v, AllData::MaxVol[flatChannel]) : v;
}

// By default nothing happens before the store; the refresh that follows the message sets the
// fader.
void ChannelStrip::holdAtLimit(int, int) {}

void ChannelStrip::moveVolume(int v)
{
    if (!bound())
        return;
    const int stored = limitVolume(v);
    holdAtLimit(v, stored);
    storeVolume(stored);
    // Emitted even when the limit left the stored level unchanged, so that the refresh can bring a
    // fader dragged too far back to it.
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
        // Losing the focus runs the focus-out branch of eventFilter, which also clears the typed
        // flag.
        w.volumeEdit->clearFocus();
        return;
    }
    const int stored = limitVolume(pos);
    holdAtLimit(pos, stored);
    storeVolume(stored);
    // The level is already stored, because the focus-out text is read from volume(). Whichever
    // step comes last sets the final text: for level 0, clearing the focus last leaves "-∞", while
    // emitting last leaves the text of setVolume.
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
    // Sub-code 0 picks Delay and any other value DelayR, the same rule as in delayOf. The cast
    // limits samples to 0 to 65535.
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
    // Comes after the store, since the focus-out text is made from the record and would otherwise
    // show the old delay.
    edit->clearFocus();
    // Reads the value back from the record, so the slider gets what was stored. QSlider limits it
    // to its own range, which does not alter the record.
    slider->setValue(delayOf(*r, sub));
    emitOwn(MT_DELAY, sub);
}

void ChannelStrip::watchDelayEdit(QLineEdit *edit, int sub)
{
    // The lambdas fetch the record at each event and show a delay of 0 while there is none, so
    // they survive an unbound strip.
    watchEdit(
        edit, [this, sub] { return AllData::delayText(record() ? delayOf(*record(), sub) : 0); },
        [this, sub] { return delayRestText(record() ? delayOf(*record(), sub) : 0); });
}

void ChannelStrip::moveDelay(int sub, int v)
{
    if (ChData *r = record()) {
        // The fader's position is taken as samples directly, whereas a typed delay is converted by
        // TypedNumber first.
        storeDelay(*r, sub, v);
        emitOwn(MT_DELAY, sub);
    }
}
