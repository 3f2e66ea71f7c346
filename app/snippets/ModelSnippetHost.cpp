#include "app/snippets/ModelSnippetHost.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <QObject>
#include <memory>

#include "app/model/AppModel.h"
#include "app/settings/Settings.h"
#include "platform/Pasteboard.h"

namespace vd {

ModelSnippetHost::ModelSnippetHost(Settings& settings, Pasteboard& pasteboard,
                                   std::function<bool()> ownSurfaceHoldsKeyboard)
    : settings_(settings), pasteboard_(pasteboard), ownSurface_(std::move(ownSurfaceHoldsKeyboard)) {}

std::vector<Snippet> ModelSnippetHost::snippets() {
  AppModel* m = AppModel::shared();
  return m ? m->snippets() : std::vector<Snippet>{};
}

SnippetTemplate::Result ModelSnippetHost::render(const std::string& body) {
  // The clipboard is asked only for a body that names it.
  std::string clipboard;
  if (body.find("{clipboard}") != std::string::npos)
    clipboard = pasteboard_.string("public.utf8-plain-text").value_or("");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
  if (U_FAILURE(status) || !calendar) return {body, 0};
  return SnippetTemplate::render(body, Settings::systemNow(), clipboard, icu::Locale::getDefault(), *calendar);
}

bool ModelSnippetHost::snippetsEnabled() { return settings_.snippetsEnabled(); }

std::vector<std::string> ModelSnippetHost::ignoredApps() { return settings_.values().ignoredApps; }

bool ModelSnippetHost::ownSurfaceHoldsKeyboard() { return ownSurface_ && ownSurface_(); }

void ModelSnippetHost::showToast(const std::string& text) {
  if (AppModel* m = AppModel::shared()) m->flash(text);
}

void ModelSnippetHost::watch(std::function<void()> snippetsChanged, std::function<void()> enabledChanged) {
  if (AppModel* m = AppModel::shared())
    QObject::connect(m, &AppModel::snippetsChanged, m, std::move(snippetsChanged));
  QObject::connect(&settings_, &Settings::snippetsEnabledChanged, &settings_, std::move(enabledChanged));
}

}  // namespace vd
