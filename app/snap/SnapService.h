#pragma once

namespace vd {

// What the application asks of the screen-area reader: the "snap"
// shortcut starts a selection.
class SnapService {
 public:
  virtual ~SnapService() = default;
  virtual void begin() = 0;
};

// The application without the screen-area reader.
class NoSnap final : public SnapService {
 public:
  void begin() override {}
};

}  // namespace vd
