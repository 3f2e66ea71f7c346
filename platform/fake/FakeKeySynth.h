#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeySynth.h"

namespace vd {

// KeySynth for tests: the held modifiers and the application in front are
// set by hand, and every posted keystroke is recorded ("ctrl+v",
// "ctrl+shift+c"...). An application with no key for the shortcut gets
// nothing.
class FakeKeySynth final : public KeySynth {
 public:
  uint32_t modifiers() override { return held; }
  ClipboardKeys::Keys frontKeys() override {
    std::vector<std::string_view> names(front.begin(), front.end());
    return ClipboardKeys::forApplication(names);
  }
  bool postPaste() override { return post(frontKeys().paste, "v"); }
  bool postCopy() override { return post(frontKeys().copy, "c"); }
  bool type(const std::vector<KeyStroke>& strokes, const KeyPosted& posted) override {
    if (fails) return false;
    typed.push_back(strokes);
    // One made-up keycode per stroke, pressed and released, so callers see
    // their own keys as the real one would report them.
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      if (posted) {
        posted(std::uint32_t(200 + i % 50), true);
        posted(std::uint32_t(200 + i % 50), false);
      }
    }
    keysMapped = true;
    return true;
  }
  void restoreKeys() override {
    if (keysMapped) ++restores;
    keysMapped = false;
  }

  uint32_t held = 0;
  // The front application's desktop id and window class.
  std::vector<std::string> front;
  bool fails = false;  // posting reports failure, records nothing
  std::vector<std::string> posted;
  std::function<void(const std::string&)> onPost;  // runs after each recorded keystroke
  std::vector<std::vector<KeyStroke>> typed;        // the strokes of each type() call
  bool keysMapped = false;                          // spares left mapped by type()
  int restores = 0;

 private:
  bool post(ClipboardKeys::Chord chord, const std::string& letter) {
    if (fails) return false;
    std::string key;
    switch (chord) {
      case ClipboardKeys::Chord::ctrl: key = "ctrl+" + letter; break;
      case ClipboardKeys::Chord::ctrlShift: key = "ctrl+shift+" + letter; break;
      case ClipboardKeys::Chord::ctrlAlt: key = "ctrl+alt+" + letter; break;
      case ClipboardKeys::Chord::none: return false;
    }
    posted.push_back(key);
    if (onPost) onPost(key);
    return true;
  }
};

}  // namespace vd
