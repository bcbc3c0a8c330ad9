#pragma once

#include "SHOW/clicktolerance.h"
#include "controls/striplook.h"
#include "share/alldata.h"
#include "share/messagectl.h"

#include <QVector>
#include <QWidget>
#include <functional>

class CS_Slider;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSlider;
class QToolButton;

// What every strip of the mixer page shares. A strip is bound to one channel (kind and index,
// the record of its flat channel); it keeps no copy of a value. An edit writes the model first
// and then emits exactly one sigDataChange; the change path answers synchronously by handing
// the message back through updateFromMessage, so the strip shows what the model holds before
// the edit slot returns. A strip that holds no channel writes nothing.
//
// A strip builds its form and calls setupStrip, which finds the widgets every strip may have by
// their form names (widgets a strip lacks stay null and are skipped by the shared setters);
// then it registers its panels and extra line edits and builds its field table: the shared
// fields of the widgets found (addSharedFields) and its own (addField). That one table says
// what binding shows and which messages the strip re-reads, and how.
class ChannelStrip : public QWidget
{
    Q_OBJECT

public:
    quint8 channelType() const { return chType; }
    quint8 channelIndex() const { return chIndex; }
    int flat() const { return flatChannel; }
    quint16 word() const { return channelWord(chType, chIndex); }
    bool bound() const { return chType != 0; }

    // Binds the strip to (kind, index) and shows the record. The DCA strip binds with its
    // own setDcaData.
    void setChannelData(quint8 type, quint8 index, ChData record);
    // Re-reads the field that a message for this strip's channel names; messages for other
    // channels and types this strip does not list are ignored.
    void updateFromMessage(const MessageCtl &m);

    void emitDataChange(int type, int kind, int index, int value);
    void emitDestChange(int type, quint16 channelWord, quint16 destinationWord);

    // Shared setters; each takes the raw model value.
    virtual void setVolume(int v);
    void setMute(int v);
    void setPhase(int v);
    void setPhantom(int v);
    void setEqOn(int v);
    void setCompOn(int v);
    void setGateOn(int v);
    void setBassOn(int v);
    void setPan(int p);
    // which 0: toolButton_ToL, 1: toolButton_ToR.
    void setRoute(int which, int v);
    // Destination as a flat channel: an effect return, an aux output, the main output or the
    // OTG bus; a destination without a bar on this strip is ignored.
    void setSendLevel(int destination, int level);
    // Aux output destinations only: red for pre-fader, green for post-fader.
    void setSendPreColor(int destination, int pre);
    virtual void updateName();

signals:
    void sigSendWind(MessageCtl m);
    void sigGateWind(MessageCtl m);
    void sigCompWind(MessageCtl m);
    void sigPeqWind(MessageCtl m);
    void sigFxParamWind(MessageCtl m);
    void sigDynamicBassWind(MessageCtl m);
    void sigCopyWind(MessageCtl m);
    void sigDataChange(MessageCtl m);
    void sigLHPassWind(MessageCtl m);
    void sigCopyOutWind(MessageCtl m);

protected:
    explicit ChannelStrip(QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether Return in the volume line edit emits before or after the field gives up focus;
    // the field then ends with the focus-out text or with the refresh's text.
    enum class ReturnOrder
    {
        EmitThenClearFocus,
        ClearFocusThenEmit,
    };
    // Which fader signal is an edit: sliderMoved (user actions only) on every strip but the
    // DCA strip, whose fader reports every change of its value.
    enum class FaderReports
    {
        UserMoves,
        EveryChange,
    };
    // Finds the shared widgets and the send bars (progressBar_F1, _A1.., _ToMain, _OTG) by
    // their names; fader style and scale, pan home value, the low/high-cut button's look, the
    // volume edit, and the edits and editor requests of the shared widgets.
    void setupStrip(ReturnOrder order, FaderReports reports = FaderReports::UserMoves);
    using Request = void (ChannelStrip::*)(MessageCtl);
    // A passive panel whose click (within the click tolerance) emits an editor request.
    void watchPanel(QWidget *panel, Request request, int value = 0);
    // A line edit that shows a bare number while the user edits it and a labelled text once
    // the focus has left. The press replaces the text only while nothing has been typed.
    void watchEdit(QLineEdit *edit, std::function<QString()> editText,
                   std::function<QString()> restText);
    // The field table. A row names the message type of its field and shows the field from a
    // record: while the strip binds (m is null) with the record it is given, and for a message
    // of that type with the model's record and the message. Rows run in the order added.
    using Show = std::function<void(const ChData &r, const MessageCtl *m)>;
    enum class Shown
    {
        OnBindAndMessage,
        OnBind,    // type -1: nothing but the binding shows it
        OnMessage, // the message alone (a rebinding, the DCA group's fields)
    };
    void addField(int type, Show show, Shown when = Shown::OnBindAndMessage);
    // A one-byte field shown by one setter of the strip.
    template <class Strip>
    void addField(int type, quint8 ChData::*field, void (Strip::*setter)(int))
    {
        Strip *strip = static_cast<Strip *>(this);
        addField(type, [strip, field, setter](const ChData &r, const MessageCtl *) {
            (strip->*setter)(r.*field);
        });
    }
    // The rows of the shared widgets setupStrip found: level, switches, pan, routes, send bars.
    void addSharedFields();
    // A message of this type makes the strip show its whole record again.
    void rebindOn(int type);

    // Stores the binding only.
    void bind(quint8 type, quint8 index);
    // The bound record, or nullptr while unbound and for a channel without a record (DCA).
    ChData *record() const;

    // Edit steps; each does nothing while the strip holds no record.
    void editField(quint8 ChData::*field, int value, int type);
    // Mute, phase, 48 V: 0 becomes 127, anything else 0.
    void toggleField(quint8 ChData::*field, int type);
    // ToL, ToR: toggles and sends the assignment to the main bus.
    void toggleRoute(quint8 ChData::*field);
    void request(Request r, int value = 0);
    void emitOwn(int type, int value = -1);

    virtual void toggleMute();

    // Volume: the model field, the limit, and the two edit paths.
    virtual int volume() const;
    virtual void storeVolume(int v);
    // Held below the channel's maximum level where its kind has one (aux and main).
    int limitVolume(int v) const;
    // Called before a limited level is stored (the main strip sets its fader back at once).
    virtual void holdAtLimit(int requested, int stored);
    void moveVolume(int v);
    void returnVolume();
    // The delays by their MT_DELAY sub-code: 0 ChData::Delay (aux, main left), 1 DelayR. The
    // record is packed, so its 16-bit fields are reached by name, never through a pointer.
    static int delayOf(const ChData &r, int sub) { return sub == 0 ? r.Delay : r.DelayR; }
    static void storeDelay(ChData &r, int sub, int samples);
    // A delay line edit: the bare milliseconds while edited, the labelled text at rest.
    void watchDelayEdit(QLineEdit *edit, int sub);
    // A delay fader moved: the field and MT_DELAY with its sub-code.
    void moveDelay(int sub, int v);
    // Return in a delay line edit: the typed milliseconds, in samples, into the field.
    void returnDelay(QLineEdit *edit, CS_Slider *slider, int sub);

public:
    static QString volumeText(int v);
    // Focus-out text of a volume edit: "-∞" for off.
    static QString restingVolumeText(int v);
    // The labelled delay text a field shows once the focus has left it.
    static QString delayRestText(int samples);

protected:
    struct Widgets
    {
        QLabel *name = nullptr;
        QLineEdit *volumeEdit = nullptr;
        CS_Slider *fader = nullptr;
        QToolButton *mute = nullptr;
        QToolButton *phase = nullptr;
        QToolButton *phantom = nullptr;
        QToolButton *eq = nullptr;
        QToolButton *comp = nullptr;
        QToolButton *gate = nullptr;
        QToolButton *bass = nullptr;
        QToolButton *toL = nullptr;
        QToolButton *toR = nullptr;
        QToolButton *lowHigh = nullptr;
        CS_Slider *pan = nullptr;
        QLabel *panLabel = nullptr;
    };
    Widgets w;

private:
    template <typename T> T *named(const char *name) const;
    void findSendBars();
    QProgressBar *sendBar(int destination) const;
    // Runs every row of the table that shows on binding, or that shows the message's type.
    void showRecord(const ChData &r);
    void showMessage(const MessageCtl &m);
    struct Field
    {
        int type;
        Show show;
        Shown when;
    };
    struct SendBar
    {
        int destination;
        QProgressBar *bar;
    };
    struct WatchedEdit
    {
        QLineEdit *edit;
        std::function<QString()> editText;
        std::function<QString()> restText;
        bool typed;
    };
    struct Panel
    {
        QWidget *widget;
        Request request;
        int value;
    };
    WatchedEdit *watched(QObject *o);
    bool handles(int type) const { return type >= 0 && type < 64 && (handled >> type) & 1; }

    int flatChannel = 0;
    quint8 chType = 0;
    quint8 chIndex = 0;
    ClickTolerance tolerance;
    ReturnOrder returnOrder = ReturnOrder::EmitThenClearFocus;
    quint64 handled = 0;
    QVector<Field> fields;
    QVector<SendBar> sendBars;
    QVector<WatchedEdit> edits;
    QVector<Panel> panels;
};
