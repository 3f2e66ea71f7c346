#pragma once

#include <string>
#include <utility>

namespace vd {

// One observed key as the snippet matcher sees it.
struct SnippetKey {
  enum class Kind {
    text,       // the characters a key produced
    boundary,   // a key that ends a word, with the text it typed (space or tab)
    backspace,  // one character deleted
    reset,      // anything that breaks the word: cursor keys, clicks, shortcuts
  };

  Kind kind = Kind::reset;
  std::string text;  // for text and boundary only

  static SnippetKey typed(std::string s) { return {Kind::text, std::move(s)}; }
  static SnippetKey boundaryOf(std::string s) { return {Kind::boundary, std::move(s)}; }
  static SnippetKey backspaceKey() { return {Kind::backspace, {}}; }
  static SnippetKey resetKey() { return {Kind::reset, {}}; }

  bool operator==(const SnippetKey&) const = default;
};

}  // namespace vd
