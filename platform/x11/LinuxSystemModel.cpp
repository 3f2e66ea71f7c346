#include "platform/x11/LinuxSystemModel.h"

#include "platform/SystemModelError.h"

namespace vd {

SystemModel::Response LinuxSystemModel::respond(const Request&, std::stop_token) {
  throw SystemModelError(SystemModelError::Kind::assetsUnavailable, "no system language model on Linux");
}

}  // namespace vd
