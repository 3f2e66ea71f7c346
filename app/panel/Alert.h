#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vd {

// A modal question to the user: a message, an informative text, buttons in
// order (the first is the default) and, optionally, a one-line text field
// that has the keyboard first, a read-only preview and a checkbox.
struct Alert {
  struct Field {
    std::string placeholder;
    int width = 360;
    int height = 24;
  };

  std::string message;
  std::string informative;
  std::vector<std::string> buttons;
  std::optional<Field> field;
  // A read-only text shown whole in a scrolling box.
  struct Preview {
    std::string text;
    int width = 420;
    int height = 150;
  };
  std::optional<Preview> preview;
  // The title of a checkbox under the text; absent: no checkbox.
  std::optional<std::string> suppression;
};

// How an alert ended: the index of the button that ended it (-1 when it was
// dismissed otherwise) and the field's text as typed.
struct AlertAnswer {
  int button = -1;
  std::string text;
  // The checkbox was ticked when the alert ended.
  bool suppressed = false;
};

}  // namespace vd
