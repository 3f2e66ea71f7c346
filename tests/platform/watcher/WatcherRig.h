#pragma once
// A clipboard watcher over fakes, driven by a manual clock.
#include <set>
#include <string>
#include <vector>

#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeCaptureSettings.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualWorkQueue.h"
#include "support/RecordingSink.h"

namespace vd::test {

// Plain, predictable rules: the watcher's logic is under test, not theirs.
inline const TextRules& scriptedRules() {
  static const TextRules rules = [] {
    TextRules r;
    r.verdict = [](std::string_view t) {
      if (t == "123456") return TextRules::Verdict{TextRules::Verdict::Kind::oneTimeCode, {}};
      if (t.rfind("sk-", 0) == 0) return TextRules::Verdict{TextRules::Verdict::Kind::secret, "API key"};
      return TextRules::Verdict{};
    };
    r.codeValue = [](std::string_view t) { return std::string(t); };
    r.colorHex = [](std::string_view t) -> std::optional<std::string> {
      if (t.size() == 4 && t[0] == '#') {
        std::string s(t);
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
      }
      return std::nullopt;
    };
    r.isURL = [](std::string_view t) { return t.find("https://") != std::string_view::npos; };
    r.isJSON = [](std::string_view t) { return !t.empty() && t.front() == '{' && t.back() == '}'; };
    r.looksLikeCode = [](std::string_view t) { return t.find(";\n") != std::string_view::npos; };
    r.cleanLink = [](std::string_view t) -> std::optional<TextRules::Cleaned> {
      auto q = t.find("?utm_source=x");
      if (q == std::string_view::npos) return std::nullopt;
      return TextRules::Cleaned{std::string(t.substr(0, q)), 1};
    };
    r.urlHost = [](std::string_view t) -> std::optional<std::string> {
      auto start = t.find("://");
      if (start == std::string_view::npos) return std::nullopt;
      auto rest = t.substr(start + 3);
      return std::string(rest.substr(0, rest.find_first_of("/?#")));
    };
    return r;
  }();
  return rules;
}

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct WatcherRig {
  FakePasteboard pb;
  FakeWorkspace ws;
  FakeTrust trust;
  ManualClock clock;
  FakeImageCodec codec;
  FakeCaptureSettings settings;
  ManualWorkQueue encoder;
  std::size_t waitingLimit = ClipboardWatcher::kMaxWaitingImageBytes;
  RecordingSink sink;
  std::vector<std::string> log;
  std::unique_ptr<ClipboardWatcher> watcher;

  // `told`: the pasteboard tells of its changes, as X11's does.
  explicit WatcherRig(bool started = true, bool told = false) {
    if (told) pb.tellOn = &clock;
    ws.front = RunningApp{"org.gnome.TextEditor", "Text Editor", 4242};
    make();
    if (started) watcher->start();
  }
  void make() {
    watcher = std::make_unique<ClipboardWatcher>(ClipboardWatcher::Deps{
        pb, ws, trust, clock, codec, settings, scriptedRules(),
        [this](std::string_view line) { log.emplace_back(line); }, &encoder, waitingLimit});
    watcher->setOwner(&sink);
  }
  // Long enough for any change to be seen, settled, read and encoded.
  void settle() {
    clock.advance(0.6);
    encoder.runAll();
  }

  std::vector<std::string> logWithout(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind(prefix, 0) != 0) out.push_back(l);
    return out;
  }
};

}  // namespace vd::test
