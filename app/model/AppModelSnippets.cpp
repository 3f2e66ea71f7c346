// Snippet insertion: rendering a body's placeholders and pasting the result.
#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

#include "app/model/AppModel.h"
#include "app/model/CaptureSource.h"
#include "app/paste/PasteService.h"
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

}  // namespace vd
