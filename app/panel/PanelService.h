#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/model/PermissionCard.h"
#include "app/panel/PanelMode.h"
#include "core/model/ClipRecord.h"

namespace vd {

// What the application model asks of the notch panel. The panel subsystem
// implements it; until a panel exists the application wires NoPanel.
class PanelService {
 public:
  virtual ~PanelService() = default;

  // Shows the post-copy pop-up card for a record under the notch; does
  // nothing while the panel is open.
  virtual void popup(const ClipRecord& record) = 0;

  // Closes the panel; without animation it is gone, and the keyboard back
  // with the application in front, when the call returns. Does nothing
  // while the panel is closed.
  virtual void close(bool animated) = 0;

  // The operations below do nothing by default, as in an application
  // without a panel.

  // Builds the panel window once, after the model exists and before it
  // starts.
  virtual void setup() {}

  // Opens the panel, remembering the application in front as the paste
  // target and resetting the list to recent with no query; when it is open
  // already, only the card changes (and with no card nothing does).
  virtual void open(std::optional<PermissionCard> card) { (void)card; }

  // The "window" shortcut: closes the panel when it is open, else opens it
  // with no card.
  virtual void toggle() {}

  // Shows a QR code's payload under the notch, to open or copy; closes the
  // panel first.
  virtual void showQR(const std::string& payload) { (void)payload; }

  virtual PanelMode mode() const { return PanelMode::closed; }

  // Runs `during` with the keyboard given back to the application in front
  // when the open panel holds it, and takes it again after: a synthetic
  // keystroke goes to whoever holds the keyboard. Answers what `during`
  // answered.
  virtual bool lendKeyboard(const std::function<bool()>& during) { return during(); }
};

// The application without a panel: there is nothing to pop up.
class NoPanel final : public PanelService {
 public:
  void popup(const ClipRecord&) override {}
  void close(bool) override {}
};

}  // namespace vd
