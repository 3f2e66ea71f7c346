#pragma once

namespace vd {

// What the application asks of the round menu: the "wheel" shortcut's press
// and release. The round-menu subsystem implements it.
class RoundMenuService {
 public:
  virtual ~RoundMenuService() = default;

  // Closes the menu when it is showing; otherwise shows it at the pointer.
  virtual void begin() = 0;
  // After a short press the menu stays open for clicks; after a hold the
  // entry under the pointer is pasted.
  virtual void end() = 0;
};

// The application without a round menu.
class NoRoundMenu final : public RoundMenuService {
 public:
  void begin() override {}
  void end() override {}
};

}  // namespace vd
