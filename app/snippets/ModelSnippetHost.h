#pragma once

#include <functional>

#include "app/snippets/SnippetHost.h"

namespace vd {

class Pasteboard;
class Settings;

// The snippet typer's host in the application: the snippets of the model
// (AppModel::shared(), which exists before the typer starts), Settings, the
// clipboard for {clipboard}, the model's toast.
class ModelSnippetHost final : public SnippetHost {
 public:
  ModelSnippetHost(Settings& settings, Pasteboard& pasteboard,
                   std::function<bool()> ownSurfaceHoldsKeyboard);

  std::vector<Snippet> snippets() override;
  SnippetTemplate::Result render(const std::string& body) override;
  bool snippetsEnabled() override;
  std::vector<std::string> ignoredApps() override;
  bool ownSurfaceHoldsKeyboard() override;
  void showToast(const std::string& text) override;
  void watch(std::function<void()> snippetsChanged, std::function<void()> enabledChanged) override;

 private:
  Settings& settings_;
  Pasteboard& pasteboard_;
  std::function<bool()> ownSurface_;
};

}  // namespace vd
