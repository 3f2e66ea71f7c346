#pragma once

#include "core/model/Date.h"

namespace vd {

// The post-copy pop-up's countdown: a card stays showFor seconds after it
// is shown, as long as the pointer rests on it, afterHover seconds once
// the pointer leaves, and never longer than maxLifetime in all. Pure: the
// caller brings the time.
struct PopupSchedule {
  static constexpr double showFor = 2.0;
  static constexpr double afterHover = 1.2;
  static constexpr double maxLifetime = 8.0;
  // The platform's distant past and future, as seconds since 1970.
  static constexpr Date distantPast = -62135769600.0;
  static constexpr Date distantFuture = 64092211200.0;

  bool isShowing = false;
  bool isHovering = false;
  Date shownAt = distantPast;
  Date deadline = distantFuture;

  // A card shows from `at`; a pointer already on it stays counted.
  void show(Date at);
  // The pointer entered (true) or left (false) the card. Only leaving
  // moves the deadline, and it may move it earlier.
  void hover(bool inside, Date at);
  void dismiss();
  bool isExpired(Date at) const;

  bool operator==(const PopupSchedule&) const = default;
};

}  // namespace vd
