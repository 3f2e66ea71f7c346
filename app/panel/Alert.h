#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vd {

// A modal question to the user: a message, an informative text, buttons in
// order (the first is the default) and, optionally, a one-line text field
// that has the keyboard first.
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
};

// How an alert ended: the index of the button that ended it (-1 when it was
// dismissed otherwise) and the field's text as typed.
struct AlertAnswer {
  int button = -1;
  std::string text;
};

}  // namespace vd
