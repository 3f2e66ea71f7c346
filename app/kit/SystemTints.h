#pragma once

#include <QColor>

#include <string_view>

namespace vd {

// The desktop's stand-ins for the system's named tints, each with its light
// and dark value.
namespace SystemTints {

// Nothing (an invalid colour) for an unknown name.
QColor of(std::string_view name, bool dark);

}  // namespace SystemTints
}  // namespace vd
