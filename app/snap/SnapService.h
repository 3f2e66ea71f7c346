#pragma once

namespace vd {

// What the application asks of the screen-area reader: the "snap"
// shortcut and the status menu start a selection, or end the one showing.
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
