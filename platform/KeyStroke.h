#pragma once

#include <cstdint>
#include <string>

namespace vd {

// One step of typing text into the application in front: a named key
// pressed a number of times, or a run of characters typed one by one.
struct KeyStroke {
  enum class Key { backSpace, returnKey, left, tab };
  enum class Kind { key, text };

  Kind kind = Kind::key;
  Key key = Key::backSpace;
  int count = 1;     // presses of `key`
  std::string text;  // for text: UTF-8, every code point of every character in order

  static KeyStroke press(Key k, int times = 1) { return {Kind::key, k, times, {}}; }
  static KeyStroke chars(std::string s) { return {Kind::text, Key::backSpace, 1, std::move(s)}; }

  bool operator==(const KeyStroke&) const = default;
};

}  // namespace vd
