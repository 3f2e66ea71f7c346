#pragma once
// A clipboard watcher over fakes, driven by a manual clock.
#include <set>
#include <string>
#include <vector>

#include "platform/CaptureSettings.h"
#include "platform/CaptureSink.h"
#include "platform/ClipboardWatcher.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/ManualClock.h"

namespace vd::test {

struct FakeCaptureSettings final : CaptureSettings {
  bool paused = false;
  std::set<std::string> ignored = {"org.keepassxc.KeePassXC"};
  bool noSecrets = false;
  int codeSecs = 60;
  double secretHrs = 24;
  bool clean = true;

  bool isPaused() override { return paused; }
  std::set<std::string> ignoredApps() override { return ignored; }
  bool dontSaveSecrets() override { return noSecrets; }
  int codeSeconds() override { return codeSecs; }
  double secretHours() override { return secretHrs; }
  bool cleanLinks() override { return clean; }
};

struct RecordingSink final : CaptureSink {
  std::vector<std::pair<ClipRecord, std::int64_t>> clips;
  std::vector<std::pair<std::string, std::int64_t>> notSaved;
  std::vector<bool> blocked;  // every write of the flag

  void captured(ClipRecord r, std::int64_t cc) override { clips.emplace_back(std::move(r), cc); }
  void secretNotSaved(const std::string& label, std::int64_t cc) override { notSaved.emplace_back(label, cc); }
  void setCaptureBlocked(bool b) override { blocked.push_back(b); }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& [r, cc] : clips) out.push_back(r.text);
    return out;
  }
};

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
  RecordingSink sink;
  std::vector<std::string> log;
  std::unique_ptr<ClipboardWatcher> watcher;

  explicit WatcherRig(bool started = true) {
    ws.front = RunningApp{"org.gnome.TextEditor", "Text Editor", 4242};
    make();
    if (started) watcher->start();
  }
  void make() {
    watcher = std::make_unique<ClipboardWatcher>(ClipboardWatcher::Deps{
        pb, ws, trust, clock, codec, settings, scriptedRules(),
        [this](std::string_view line) { log.emplace_back(line); }});
    watcher->setOwner(&sink);
  }
  // Long enough for any change to be seen, settled and read.
  void settle() { clock.advance(0.6); }

  std::vector<std::string> logWithout(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind(prefix, 0) != 0) out.push_back(l);
    return out;
  }
};

}  // namespace vd::test
