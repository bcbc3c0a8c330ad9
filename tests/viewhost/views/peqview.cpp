// The EQ editor in its sub-window, as the main window opens it:
//   tq40-viewhost peq [input|digital|fx|aux|main] [number] [look] [off]
// "look" fills the channel with a small set of bands and selects band 2 (give --offline, or
// the unit's state replaces them); "off" switches the EQ off as well.
#include "SHOW/peqview.h"
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "editorhost.h"
#include "share/alldata.h"
#include "share/channelkinds.h"
#include "viewarguments.h"
#include "viewregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const struct
{
    const char *word;
    ChType type;
} kKindWords[] = {{"input", CH_INPUT},
                  {"digital", CH_DIGITAL},
                  {"fx", CH_FX},
                  {"aux", CH_AUX},
                  {"main", CH_MAIN}};

// Low shelf +4 dB at 100 Hz, -6 dB at Q 4 at 400 Hz, +3 dB at 3 kHz, high shelf -2 dB at
// 10 kHz; the other bands flat.
void fillLook(ChData &r, bool eqOn)
{
    const struct
    {
        int type, gain, q, freq;
    } bands[] = {{EQ_LOW_SHELF, 220, 7, 100},
                 {EQ_PEAK, 120, 40, 400},
                 {EQ_PEAK, 210, 10, 3000},
                 {EQ_HIGH_SHELF, 160, 7, 10000}};
    for (int b = 0; b < 4; ++b) {
        r.EqType[b] = quint8(bands[b].type);
        r.EqGain[b] = quint16(bands[b].gain);
        r.EqQ[b] = quint8(bands[b].q);
        r.EqFreq[b] = bands[b].freq;
    }
    r.EqOn = eqOn ? 127 : 0;
}

QWidget *makePeq(ViewHostContext &c)
{
    ChType type = CH_INPUT;
    for (const auto &k : kKindWords)
        if (hasWord(c.arguments, k.word))
            type = k.type;
    const int number = numberArgument(c.arguments, 1);
    const bool look = hasWord(c.arguments, "look");
    const bool off = hasWord(c.arguments, "off");
    const ChannelKind *kind = channelKind(type);
    if (!kind || number < 1 || number > kind->count)
        return nullptr;
    const quint16 word = channelWord(type, quint8(number - 1));

    auto *area = new QMdiArea;
    area->setBackground(QColor(45, 45, 45));
    auto *view = new PeqView;
    QMdiSubWindow *sub = area->addSubWindow(view, Qt::WindowSystemMenuHint);
    const QSize size = editorhost::grownSize(sub, {850, 600});
    sub->setMinimumWidth(size.width());
    sub->setFixedHeight(size.height());
    sub->resize(size);
    area->resize(size + QSize(20, 20));
    QObject::connect(view, &PeqView::sigDataChange, &c.changePath, &ChangePath::onMessageHandle);
    QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, view,
                     [view] { view->refresh(); });
    QObject::connect(&c.changePath, &ChangePath::sigRefreshOpenEditors, view,
                     [view] { view->refresh(); });
    if (look || off)
        fillLook(AllData::AllChData[joinChannel(type, number - 1)], !off);
    view->setChannel(word, kind->eqBands);
    if (look)
        view->findChild<Chartview *>(QStringLiteral("chartView"))->selectPoint(1);
    sub->show();
    return area;
}

const ViewRegistrar registrar("peq",
                              "the EQ editor in its sub-window: [input|digital|fx|aux|main] "
                              "[number] [look] [off]",
                              makePeq);

} // namespace
