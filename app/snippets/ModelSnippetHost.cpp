#include "app/snippets/ModelSnippetHost.h"

#include <QObject>

#include "app/model/AppModel.h"
#include "app/settings/Settings.h"

namespace vd {

ModelSnippetHost::ModelSnippetHost(Settings& settings, std::function<bool()> ownSurfaceHoldsKeyboard)
    : settings_(settings), ownSurface_(std::move(ownSurfaceHoldsKeyboard)) {}

std::vector<Snippet> ModelSnippetHost::snippets() {
  AppModel* m = AppModel::shared();
  return m ? m->snippets() : std::vector<Snippet>{};
}

SnippetTemplate::Result ModelSnippetHost::render(const std::string& body) {
  AppModel* m = AppModel::shared();
  return m ? m->render(body) : SnippetTemplate::Result{body, 0};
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
