#pragma once

#include <string>
#include <string_view>

#include "core/text/UnicodeText.h"

namespace vd {

// A text from anywhere, seen as valid UTF-8: the text itself when it is,
// else a repaired copy, for helpers that need it well formed.
class Utf8Text {
 public:
  explicit Utf8Text(std::string_view text) {
    if (UnicodeText::isValidUtf8(text)) {
      view_ = text;
    } else {
      owned_ = UnicodeText::repaired(text);
      view_ = owned_;
    }
  }
  std::string_view view() const { return view_; }

 private:
  std::string owned_;
  std::string_view view_;
};

}  // namespace vd
