// The noise gate editor (CH1, or the input named), in its sub-window of 620 x 340.
#include "SHOW/gateview.h"
#include "editorhost.h"

namespace {

const ViewRegistrar
    registrar("gate", "the noise gate editor (CH1, or the input named)", [](ViewHostContext &c) {
        return editorhost::makeEditor<GateView>(c, channelWord(CH_INPUT, 0), {620, 340});
    });

} // namespace
