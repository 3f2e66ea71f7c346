#pragma once

#include <functional>
#include <string>

namespace vd {

// What the paste service asks of the application around it: the notch
// panel, the toast and the permission card. The application model
// implements it.
class PasteHost {
 public:
  virtual ~PasteHost() = default;

  // Closes the notch panel at once, without animation, so the keyboard is
  // back with the application in front before the keystroke.
  virtual void closePanel() = 0;
  // Raises the Accessibility permission card naming the clip.
  virtual void showAccessibilityCard(const std::string& clipTitle) = 0;
  // Shows a short message to the user.
  virtual void showToast(const std::string& text) = 0;
  // Posts the paste keystroke where it reaches the application in front:
  // a panel left open holds the keyboard, and lends it for that moment.
  // Whether it was posted.
  virtual bool keystroke(const std::function<bool()>& post) { return post(); }
};

}  // namespace vd
