// The response chart set up as the cut editor sets it: only the two cut points, draggable,
// and the summed curve with the channel's EQ bands.
//   tq40-viewhost chart-cut [number] [look]
// "look" puts a Bworth-24 low cut at 80 Hz and a Lnkwtz-12 high cut at 12 kHz on input
// [number] (give --offline, or the unit's state replaces them).
#include "MAIN/replydispatcher.h"
#include "SHOW/chartview.h"
#include "share/alldata.h"
#include "viewarguments.h"
#include "viewregistry.h"

namespace {

void show(Chartview *chart, int flat)
{
    chart->setPaintEnabled(false);
    chart->setLowCutVisible(true);
    chart->setHighCutVisible(true);
    chart->setCutPointsSelectable(true);
    chart->setBandPointsVisible(false);
    chart->setBandCurvesVisible(false);
    chart->setEqOn(true);
    chart->setData(Chartview::dataFromRecord(AllData::AllChData[flat], 15));
    chart->setPaintEnabled(true);
}

QWidget *makeCutChart(ViewHostContext &c)
{
    const int number = numberArgument(c.arguments, 1);
    const bool look = hasWord(c.arguments, "look");
    if (number < 1 || number > 16)
        return nullptr;
    const int flat = number - 1;
    if (look) {
        ChData &r = AllData::AllChData[flat];
        r.LowCutType = CUT_BWORTH_24;
        r.LowCutFreq = 80;
        r.HighCutType = CUT_LNKWTZ_12;
        r.HighCutFreq = 12000;
    }
    auto *chart = new Chartview;
    chart->setObjectName(QStringLiteral("chartWidget"));
    chart->resize(600, 230);
    show(chart, flat);
    QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, chart,
                     [chart, flat] { show(chart, flat); });
    return chart;
}

const ViewRegistrar registrar("chart-cut",
                              "the response chart in the cut editor's mode: [number] [look]",
                              makeCutChart);

} // namespace
