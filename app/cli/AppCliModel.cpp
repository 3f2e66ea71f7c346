#include "app/cli/AppCliModel.h"

#include <limits>
#include <stdexcept>

#include "app/model/AppModel.h"
#include "app/model/HistoryStore.h"
#include "app/paste/PasteService.h"
#include "app/settings/Settings.h"
#include "core/capture/TextClassifier.h"
#include "core/capture/TextRules.h"
#include "platform/Clock.h"

namespace vd {
namespace {

// The change count handed to the capture end-point for a text that never
// was on the clipboard: no clipboard state ever has it, so the wipe the
// capture schedules for a code or a secret finds nothing of its own to
// clear.
constexpr std::int64_t notOnClipboard = std::numeric_limits<std::int64_t>::min();

HistoryStore& storeOf(AppModel& model) {
  if (!model.store()) throw std::runtime_error(model.storeError().value_or("no history"));
  return *model.store();
}

}  // namespace

bool AppCliModel::enabled() { return p_.settings.cliEnabled(); }
Date AppCliModel::now() { return p_.clock.now(); }
std::int64_t AppCliModel::count() { return p_.model.store() ? p_.model.store()->count() : 0; }
bool AppCliModel::paused() { return p_.settings.isPaused(); }

void AppCliModel::openPanel() {
  if (p_.openPanel) p_.openPanel();
}

std::vector<ClipRecord> AppCliModel::search(const std::string& query, const std::set<ClipKind>& kinds,
                                            int limit) {
  ClipFilter filter;
  filter.kinds = kinds;
  return storeOf(p_.model).search(query, filter, limit);
}

std::optional<ClipRecord> AppCliModel::clip(std::int64_t id) { return storeOf(p_.model).clip(id); }

bool AppCliModel::copy(const ClipRecord& clip) {
  PasteService* paste = p_.model.paster();
  return paste && paste->write(clip, PasteMode::normal()).has_value();
}

ClipRecord AppCliModel::classify(std::string_view text) {
  if (p_.classify) return p_.classify(text);
  TextClassifier::Options options;
  options.now = now();
  options.codeSeconds = p_.settings.codeSeconds();
  options.secretHours = p_.settings.secretHours();
  options.cleanLinks = p_.settings.cleanLinks();
  return TextClassifier::classify(text, std::nullopt, std::string(sourceName), std::nullopt, options,
                                  TextRules::standard());
}

bool AppCliModel::dontSaveSecrets() { return p_.settings.dontSaveSecrets(); }

std::int64_t AppCliModel::keepCode(ClipRecord code) {
  p_.model.captured(std::move(code), notOnClipboard);
  // The end-point puts the code first and hands out its id at once.
  return p_.model.codes().empty() ? 0 : p_.model.codes().front().id;
}

void AppCliModel::secretNotSaved(const std::string& label) { p_.model.secretNotSaved(label, notOnClipboard); }

std::int64_t AppCliModel::insert(const ClipRecord& clip) {
  const std::int64_t id = storeOf(p_.model).insert(clip, true);
  p_.model.reload();
  return id;
}

}  // namespace vd
