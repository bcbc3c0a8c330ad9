// The output copy dialog (source A1, or the aux named; pick=A3,A4), at its sub-window size.
#include "SHOW/copyoutview.h"
#include "editorhost.h"

namespace {

const ViewRegistrar registrar("copy-out",
                              "the output copy dialog (source A1, or the aux named; pick=A3,A4)",
                              [](ViewHostContext &c) -> QWidget * {
                                  // Only the first word can name the source: with pick=A3,A4 alone
                                  // it matches no channel name, and A1 is used.
                                  const quint16 word = editorhost::channelArgument(
                                      c.arguments, channelWord(CH_AUX, 0));
                                  auto *view = new CopyOutView;
                                  editorhost::connectEditor(view, c);
                                  view->setChannel(word);
                                  // Each pick is handed over as a flat channel number; names that
                                  // match no channel are dropped, so pick=A3,X9 picks A3 alone.
                                  for (int id : editorhost::picks(c.arguments))
                                      view->allButtonPointSlot(id);
                                  return editorhost::inSubWindow(view, {630, 200});
                              });

} // namespace
