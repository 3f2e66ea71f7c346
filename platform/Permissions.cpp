#include "platform/Permissions.h"

namespace vd::Permissions {

std::string paneURL(Pane) { return {}; }

bool grantedWhileRunning(Pane) { return false; }

void open(std::string_view url, Workspace& workspace) {
  if (url.empty()) return;
  // The workspace refuses what is no URL; its answer is not needed here.
  (void)workspace.openURL(url);
}

}  // namespace vd::Permissions
