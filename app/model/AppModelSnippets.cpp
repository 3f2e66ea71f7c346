// Snippet insertion: rendering a body's placeholders and pasting the result.
#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

#include "app/model/AppModel.h"
#include "app/model/CaptureSource.h"
#include "app/model/ModelSettings.h"
#include "app/paste/PasteService.h"
#include "core/store/ClipStoreError.h"
#include "platform/Clock.h"

namespace vd {

SnippetTemplate::Result AppModel::render(const std::string& body) {
  // The clipboard is read only for a body that shows it: reading asks its
  // owner for the data, and the owner sees that it was asked.
  std::optional<std::string> clipboard;
  if (capture_ && (body.find("{{clipboard}}") != std::string::npos || body.find("{clipboard}") != std::string::npos))
    clipboard = capture_->clipboardText();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
  const Date now = clock_ ? clock_->now() : 0;
  if (U_FAILURE(status) || !calendar) return {body, 0};
  return SnippetTemplate::render(body, now, clipboard.value_or(""), icu::Locale::getDefault(), *calendar);
}

void AppModel::insert(const Snippet& snippet) {
  ClipRecord r;
  r.id = 0;
  r.kind = ClipKind::text;
  r.created = clock_ ? clock_->now() : 0;
  r.text = render(snippet.body).text;
  if (PasteService* service = paster()) service->paste(r, PasteMode::normal(), false);
}

void AppModel::insertSelectedSnippet() {
  if (snippets_.empty()) return;
  const Snippet* chosen = &snippets_.front();
  if (selectedSnippetID_)
    for (const auto& s : snippets_)
      if (s.id == *selectedSnippetID_) {
        chosen = &s;
        break;
      }
  const Snippet snippet = *chosen;
  insert(snippet);
}

namespace {

// A trigger is matched as one typed word: a blank or a line break inside
// can never be typed, and the typer drops such triggers.
bool oneWord(const std::string& trigger) {
  return trigger.find_first_of(" \t\r\n\v\f") == std::string::npos &&
         trigger.find("\u00a0") == std::string::npos && trigger.find("\u2028") == std::string::npos &&
         trigger.find("\u2029") == std::string::npos && trigger.find("\u0085") == std::string::npos;
}

std::optional<std::int64_t> idOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const qint64 id = v.toLongLong(&ok);
  if (!ok || id == 0) return std::nullopt;
  return id;
}

}  // namespace

bool AppModel::saveSnippet(const Snippet& snippet) {
  if (!store_) {
    sayUnavailable();
    return false;
  }
  if (!oneWord(snippet.trigger)) {
    flash(kTriggerOneWord);
    return false;
  }
  std::int64_t id = 0;
  try {
    id = store_->save(snippet);
  } catch (const ClipStoreError& e) {
    // Only a taken trigger reads as one; a full disk says so.
    flash(e.sentence());
    return false;
  } catch (const std::exception& e) {
    flash(e.what());
    return false;
  }
  setSelectedSnippetID(id);
  reload();
  flash(kSnippetSaved);
  return true;
}

bool AppModel::saveSnippetFields(const QVariant& id, const QString& trigger, const QString& title,
                                 const QString& body) {
  return saveSnippet(
      Snippet{idOf(id).value_or(0), trigger.toStdString(), title.toStdString(), body.toStdString()});
}

void AppModel::deleteSnippet(const QVariant& id) {
  const auto which = idOf(id);
  if (store_ && which) {
    try {
      store_->deleteSnippet(*which);
    } catch (const std::exception& e) {
      log(std::string("snippet: delete failed: ") + e.what());
    }
  }
  setSelectedSnippetID(std::nullopt);
  reload();
}

QString AppModel::snippetPrefix() const {
  return QString::fromStdString(settings_ ? settings_->snippetPrefix() : std::string(";"));
}

QString AppModel::newSnippet() {
  setSelectedSnippetID(std::nullopt);
  return snippetPrefix();
}

void AppModel::insertSnippet(const QVariant& id) {
  const auto which = idOf(id);
  if (!which) return;
  for (const auto& s : snippets_)
    if (s.id == *which) {
      const Snippet stored = s;
      insert(stored);
      return;
    }
}

}  // namespace vd
