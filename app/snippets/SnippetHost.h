#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/model/Snippet.h"
#include "core/text/SnippetTemplate.h"

namespace vd {

// What the snippet typer asks of the application around it: the snippet
// list, the render of a body, the preferences it follows, our own surfaces
// and the toast. The application runs it over the model and Settings.
class SnippetHost {
 public:
  virtual ~SnippetHost() = default;

  virtual std::vector<Snippet> snippets() = 0;
  // The body with its placeholders filled in, as snippet insertion does.
  virtual SnippetTemplate::Result render(const std::string& body) = 0;
  virtual bool snippetsEnabled() = 0;
  virtual std::vector<std::string> ignoredApps() = 0;
  // Whether our panel or another of our floating surfaces holds the
  // keyboard (they take it without becoming the active window).
  virtual bool ownSurfaceHoldsKeyboard() = 0;
  virtual void showToast(const std::string& text) = 0;

  // Called on every new snippet list and every change of snippetsEnabled.
  virtual void watch(std::function<void()> snippetsChanged, std::function<void()> enabledChanged) = 0;
};

}  // namespace vd
