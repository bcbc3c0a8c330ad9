// The output level limits page, as the main window wires it.
#include "SHOW/maxvolview.h"
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "viewregistry.h"

namespace {

// Puts a page on the host whose edits go straight to the context's change path, and which
// refreshes itself each time the dispatcher signals that open editors should.
const ViewRegistrar
    registrar("max-vol", "the output level limits (最大音量)", [](ViewHostContext &c) -> QWidget * {
        auto *view = new MaxVolView;
        QObject::connect(view, &MaxVolView::sigDataChange, &c.changePath,
                         &ChangePath::onMessageHandle);
        QObject::connect(&c.dispatcher, &ReplyDispatcher::sigRefreshOpenEditors, view,
                         &MaxVolView::refresh);
        view->resize(550, 370);
        return view;
    });

} // namespace
