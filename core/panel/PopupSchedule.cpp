#include "core/panel/PopupSchedule.h"

namespace vd {

void PopupSchedule::show(Date at) {
  isShowing = true;
  shownAt = at;
  deadline = at + showFor;
}

void PopupSchedule::hover(bool inside, Date at) {
  if (!isShowing || inside == isHovering) return;
  isHovering = inside;
  if (!inside) deadline = at + afterHover;
}

void PopupSchedule::dismiss() {
  isShowing = false;
  isHovering = false;
  deadline = distantFuture;
}

bool PopupSchedule::isExpired(Date at) const {
  if (!isShowing) return false;
  // The cap holds even under the pointer.
  if (at >= shownAt + maxLifetime) return true;
  return !isHovering && at >= deadline;
}

}  // namespace vd
