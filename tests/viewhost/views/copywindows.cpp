// The channel copy dialog (source CH1, or the input named; pick=CH5,CH6), at its sub-window size.
#include "SHOW/copywindows.h"
#include "editorhost.h"

#include <QMessageBox>

namespace {

const ViewRegistrar registrar(
    "copy", "the channel copy dialog (source CH1, or the input named; pick=CH5,CH6)",
    [](ViewHostContext &c) -> QWidget * {
        const quint16 word = editorhost::channelArgument(c.arguments, channelWord(CH_INPUT, 0));
        auto *view = new CopyWindows;
        editorhost::connectEditor(view, c);
        // As the main window does: a link made while the dialog is shown completes its picks,
        // and a copy ends with the "复制成功" box.
        c.changePath.setCopyEditorShown([view] { return view->isVisible(); });
        QObject::connect(&c.changePath, &ChangePath::sigSyncLinkedSelection, view,
                         &CopyWindows::syncLinkedSelection);
        c.changePath.setCopyDoneNotice([view] {
            QMessageBox::information(view, QObject::tr("通道复制"), QObject::tr("复制成功"));
        });
        view->setChannel(word);
        for (int id : editorhost::picks(c.arguments))
            view->allButtonPointSlot(id);
        return editorhost::inSubWindow(view, {630, 200});
    });

} // namespace
