// The send editor (CH1, or the source named), in its sub-window of 680 x 340.
#include "SHOW/sendwindows.h"
#include "editorhost.h"

namespace {

const ViewRegistrar
    registrar("send", "the send editor (CH1, or the source named)", [](ViewHostContext &c) {
        return editorhost::makeEditor<SendWindows>(c, channelWord(CH_INPUT, 0), {680, 340});
    });

} // namespace
