#pragma once

#include <QPainterPath>
#include <QRegion>

#include "core/panel/Outline.h"

namespace vd {

// An outline for Qt's painting, and as the whole pixels it covers (a pixel
// belongs to it when its centre does), for a window's shape.
namespace OutlinePath {

QPainterPath path(const Outline& outline);
QRegion region(const Outline& outline);

}  // namespace OutlinePath
}  // namespace vd
