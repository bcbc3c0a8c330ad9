// The compressor editor (CH1, or the channel named), in its sub-window of 620 x 340.
#include "SHOW/compview.h"
#include "editorhost.h"

namespace {

const ViewRegistrar
    registrar("comp", "the compressor editor (CH1, or the channel named)", [](ViewHostContext &c) {
        return editorhost::makeEditor<CompView>(c, channelWord(CH_INPUT, 0), {620, 340});
    });

} // namespace
