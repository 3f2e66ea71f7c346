#pragma once

#include <string_view>

#include "core/model/ClipKind.h"

namespace vd {

// The symbol and tint of a clip's kind icon. Secrets are red whatever their
// kind: a one-time code by its number sign, any other by a lock.
namespace KindStyle {

struct Look {
  std::string_view symbol;
  std::string_view tint;  // a system tint's name, see SystemTints
};

Look of(ClipKind kind, bool secret, std::string_view meta);

}  // namespace KindStyle
}  // namespace vd
