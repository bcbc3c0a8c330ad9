// The dynamic bass editor (CH1, or the channel named), in its sub-window of 300 x 260.
#include "SHOW/dynamicbasswindows.h"
#include "editorhost.h"

namespace {

const ViewRegistrar registrar(
    "dynamic-bass", "the dynamic bass editor (CH1, or the channel named)", [](ViewHostContext &c) {
        return editorhost::makeEditor<DynamicBassWindows>(c, channelWord(CH_INPUT, 0), {300, 260});
    });

} // namespace
