#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/snippets/SnippetHost.h"

namespace vd::test {

// The typer's host for tests: snippets, preferences and our own surfaces are
// set by hand; render copies the body, with "|" marking the caret.
class FakeSnippetHost final : public SnippetHost {
 public:
  std::vector<Snippet> list;
  bool enabled = true;
  std::vector<std::string> ignored;
  bool panelHoldsKeyboard = false;
  std::vector<std::string> toasts;

  std::vector<Snippet> snippets() override { return list; }
  SnippetTemplate::Result render(const std::string& body) override {
    const auto bar = body.find('|');
    if (bar == std::string::npos) return {body, 0};
    std::string text = body.substr(0, bar) + body.substr(bar + 1);
    return {text, std::int64_t(text.size() - bar)};
  }
  bool snippetsEnabled() override { return enabled; }
  std::vector<std::string> ignoredApps() override { return ignored; }
  bool ownSurfaceHoldsKeyboard() override { return panelHoldsKeyboard; }
  void showToast(const std::string& text) override { toasts.push_back(text); }
  void watch(std::function<void()> s, std::function<void()> e) override {
    onSnippets = std::move(s);
    onEnabled = std::move(e);
  }

  void setSnippets(std::vector<Snippet> s) {
    list = std::move(s);
    if (onSnippets) onSnippets();
  }
  void setEnabled(bool on) {
    enabled = on;
    if (onEnabled) onEnabled();
  }

  std::function<void()> onSnippets, onEnabled;
};

}  // namespace vd::test
