#pragma once

#include "SHOW/clicktolerance.h"
#include "share/alldata.h"
#include "share/messagectl.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizePolicy>
#include <QWidget>

class ChannelStrip;
class DcaItem;
class NewVumeter1;
class NewVumeter2;
class QBoxLayout;
class QButtonGroup;
class QFrame;
class QLayout;
class QMdiSubWindow;
class QTimer;
class StripStandIn;

// The page's forms: the page itself and the strips' two scroll rows.
struct HomeForms;

// The mixer page: a bar of 27 overview meters, the stereo-link buttons of the inputs and one
// strip per channel (inputs, digital inputs, effect returns and DCA groups in one scroll area,
// the main output fixed beside it, the aux outputs in a second scroll area). It holds no value
// of its own: strips re-read the model when told. It relays every strip's change and editor
// request as its own signal, so the main window connects to one object.
class HomeWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HomeWindow(QWidget *parent = nullptr);
    ~HomeWindow() override;

    // Where the page's sub-window stands in a document area of the given size: 1024 x 600 at
    // the top left, and on an area taller than that as tall as the area, so that the faders
    // take the height there is. Larger fonts grow both, as they grow the forms: the faders
    // keep the length they have at 600 (on a laptop screen with 120 dpi fonts the page does
    // not squeeze them to a sliver) and the area scrolls to the rest.
    static QRect homeGeometry(QSize area);
    // Places the page's sub-window by homeGeometry, and again as the area takes its size
    // (the main window opening maximised) until the user moves or resizes the sub-window.
    static void placeInArea(QMdiSubWindow *sub);

    // Binds every strip to its record and resets meter labels and ranges, link frames and
    // link-button texts.
    void refreshAll();
    // Shows AllData::MeterLevel on the overview meters.
    void updateMeters();
    // Scrolls the channel's strip into view and starts the blink of its frame.
    void selectChannel(quint8 type, quint8 index, int position);
    void clearHighlight();
    // Colours the link frames from AllData::Link.
    void refreshLinkFrames();
    void setLinkButtonTexts();
    void emitDataChange(int type, int flat, int value);
    // Copies a linked input's DCA membership to its partner in every group. Nothing calls it.
    void propagateDcaLinks(int channel);

    NewVumeter1 *monoMeter(int flat) const;
    NewVumeter2 *stereoMeter(int flat) const;
    QFrame *linkFrame(int pair) const;
    // The strip of flat channel 0..30 (27..30 the DCA groups), nullptr for any other. The
    // strips beyond the first screen are made after the page's first paint; asked for one
    // before, it makes them then.
    ChannelStrip *strip(int flat) const;
    DcaItem *dcaStrip(int group) const;
    // The frame that blinks when flat channel 0..26 is chosen.
    QWidget *highlightFrame(int flat) const;
    int blinkTicks() const { return blinkCount; }
    bool blinking() const;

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

public slots:
    void onTimerCH();
    void allButtonLink(int id);
    // Makes the strip of the message's channel show the change that was just applied.
    void onMessageHandle(MessageCtl m);
    void onMaxVolChange(int flat);
    void onFxText(int preset, int flat);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Nothing on the page shows where its focus is: the page and its two scroll areas, which
    // take the focus as an editor opens and closes, are not repainted whole for it.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void relayStrips();
    void relayStrip(int flat);
    // Shows the model's record (or DCA group) on the strip.
    void bindStrip(int flat);
    // The first strip of the flat channel's kind: a strip still to be made is made like it.
    ChannelStrip *modelStrip(int flat) const;
    QBoxLayout *dcaRow() const;
    void holdWaitingPlaces();
    void makeWaitingStrips();
    void makeNextWaitingStrip();
    void makeStrip(int flat);
    void joinFocusChain(int flat);
    // Flat channel of an overview meter, -1 for another widget.
    int meterChannel(QObject *o) const;
    // Where an overview meter scrolls its strip's area to (-1: the strip does not scroll).
    int stripScrollPosition(int flat) const;

    HomeForms *ui;
    ClickTolerance tolerance;
    quint8 selType = 0;
    quint8 selIndex = 0;
    QTimer *blinkTimer;
    QButtonGroup *linkGroup;
    int blinkCount = 0;

    static constexpr int StripCount = AllData::ChannelCount + AllData::DcaCount;
    ChannelStrip *strips[StripCount] = {};
    NewVumeter1 *monoMeters[AllData::ChannelCount] = {};
    NewVumeter2 *stereoMeters[AllData::ChannelCount] = {};
    QWidget *frames[AllData::ChannelCount] = {};
    QFrame *linkFrames[AllData::LinkCount / 2] = {};

    // A strip still to be made: its stand-in, the layout that holds it, the form's limits.
    struct Waiting
    {
        StripStandIn *standIn = nullptr;
        QLayout *layout = nullptr;
        QSize least, most;
        QSizePolicy policy;
    };
    Waiting waiting[StripCount];
    bool waitingPosted = false;
};
