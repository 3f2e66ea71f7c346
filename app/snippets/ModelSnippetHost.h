#pragma once

#include <functional>

#include "app/snippets/SnippetHost.h"

namespace vd {

class Settings;

// The snippet typer's host in the application: the snippets, render and
// toast of the model (AppModel::shared(), which exists before the typer
// starts) and Settings.
class ModelSnippetHost final : public SnippetHost {
 public:
  ModelSnippetHost(Settings& settings, std::function<bool()> ownSurfaceHoldsKeyboard);

  std::vector<Snippet> snippets() override;
  SnippetTemplate::Result render(const std::string& body) override;
  bool snippetsEnabled() override;
  std::vector<std::string> ignoredApps() override;
  bool ownSurfaceHoldsKeyboard() override;
  void showToast(const std::string& text) override;
  void watch(std::function<void()> snippetsChanged, std::function<void()> enabledChanged) override;

 private:
  Settings& settings_;
  std::function<bool()> ownSurface_;
};

}  // namespace vd
