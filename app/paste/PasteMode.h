#pragma once

#include <string>
#include <utility>

namespace vd {

// How a clip is written back to the clipboard.
//   normal: the clip in full, by its kind
//   plain:  only its plain text (image and file clips are still written in full)
//   text:   exactly the given string instead of the clip's content (transformed
//           text, rendered snippets)
class PasteMode {
 public:
  enum class Kind { normal, plain, text };

  static PasteMode normal() { return PasteMode(Kind::normal, {}); }
  static PasteMode plain() { return PasteMode(Kind::plain, {}); }
  static PasteMode text(std::string s) { return PasteMode(Kind::text, std::move(s)); }

  Kind kind() const { return kind_; }
  // The string of a `text` mode; empty for the others.
  const std::string& string() const { return text_; }

  bool operator==(const PasteMode& o) const {
    return kind_ == o.kind_ && (kind_ != Kind::text || text_ == o.text_);
  }

 private:
  PasteMode(Kind k, std::string s) : kind_(k), text_(std::move(s)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace vd
