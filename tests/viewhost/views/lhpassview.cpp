// The low and high cut editor with its chart, at least its sub-window's minimum size.
#include "SHOW/lhpassview.h"
#include "editorhost.h"
#include "share/channelkinds.h"

namespace {

const ViewRegistrar registrar("cuts", "the low and high cut editor (CH1, or the channel named)",
                              [](ViewHostContext &c) -> QWidget * {
                                  const quint16 word = editorhost::channelArgument(
                                      c.arguments, channelWord(CH_INPUT, 0));
                                  editorhost::applyPresets(c.arguments, word);
                                  auto *view = new LHPassView;
                                  editorhost::connectRefreshingEditor(view, c);
                                  const ChannelKind *kind = channelKind(word & 0xFF);
                                  view->setChannel(word, kind ? kind->eqBands : 15);
                                  QWidget *area = editorhost::inSubWindow(view, {300, 300}, false);
                                  // The form's own size, which its labels and type boxes need.
                                  auto *sub = area->findChild<QMdiSubWindow *>();
                                  sub->resize(editorhost::grownSize(sub, {560, 330}));
                                  area->resize(sub->size());
                                  return area;
                              });

} // namespace
