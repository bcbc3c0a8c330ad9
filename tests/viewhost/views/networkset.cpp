// The unit's network settings page; "刷新" asks the unit, the answer fills the page.
#include "SHOW/networkset.h"
#include "MAIN/changepath.h"
#include "MAIN/replydispatcher.h"
#include "share/alldata.h"
#include "share/messagetype.h"
#include "viewregistry.h"

namespace {

// Puts a page on the host that starts from the stored address, mask and gateway, takes later
// values from the dispatcher, and has its refresh and reset signals turned into commands on the
// change path.
const ViewRegistrar
    registrar("network", "the unit's network settings (设置网络)",
              [](ViewHostContext &c) -> QWidget * {
                  auto *view = new NetworkSet;
                  view->setValues(AllData::DeviceIp, AllData::NetMask, AllData::Gateway);
                  QObject::connect(&c.dispatcher, &ReplyDispatcher::sigSetNetworkValues, view,
                                   &NetworkSet::setValues);
                  // Both lambdas copy this pointer, so neither needs c once this function has
                  // returned; the object behind it must outlive the page.
                  ChangePath *path = &c.changePath;
                  QObject::connect(view, &NetworkSet::sigNetworkRefresh, view,
                                   [path] { path->sendCommand(MT_QUERY, 0xF2, 0xD1); });
                  QObject::connect(view, &NetworkSet::sigNetworkReset, view,
                                   [path] { path->sendCommand(MT_NETWORK); });
                  view->resize(310, 200);
                  return view;
              });

} // namespace
