#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/KeySynth.h"

namespace vd {

// KeySynth for tests: the held modifiers are set by hand and every posted
// keystroke is recorded ("ctrl+v", "ctrl+c").
class FakeKeySynth final : public KeySynth {
 public:
  uint32_t modifiers() override { return held; }
  bool postPaste() override { return post("ctrl+v"); }
  bool postCopy() override { return post("ctrl+c"); }

  uint32_t held = 0;
  bool fails = false;  // posting reports failure, records nothing
  std::vector<std::string> posted;
  std::function<void(const std::string&)> onPost;  // runs after each recorded keystroke

 private:
  bool post(const std::string& key) {
    if (fails) return false;
    posted.push_back(key);
    if (onPost) onPost(key);
    return true;
  }
};

}  // namespace vd
