#include "app/browser/BrowserTexts.h"

#include "core/shortcuts/ShortcutText.h"
#include "core/text/Plural.h"

namespace vd::BrowserTexts {

QString key(const QString& stored) { return QString::fromStdString(ShortcutText::pretty(stored.toStdString())); }

Titled scopeTitle(const Scope& scope, const std::vector<Board>& boards) {
  switch (scope.kind) {
    case Scope::Kind::recent: return {QStringLiteral("Recent"), QStringLiteral("clock")};
    case Scope::Kind::pinned: return {QStringLiteral("Pinned"), QStringLiteral("pin.fill")};
    case Scope::Kind::snippets: return {QStringLiteral("Snippets"), QStringLiteral("text.badge.plus")};
    case Scope::Kind::queue: return {QStringLiteral("Queue"), QStringLiteral("list.number")};
    case Scope::Kind::board:
      for (const Board& b : boards)
        if (b.id == scope.boardID) return {QString::fromStdString(b.name), QStringLiteral("square.stack")};
      return {QStringLiteral("Board"), QStringLiteral("square.stack")};
    case Scope::Kind::tag: return {u'#' + QString::fromStdString(scope.tag), QStringLiteral("number")};
  }
  return {QStringLiteral("Recent"), QStringLiteral("clock")};
}

QString searchPlaceholder(const Scope& scope, int totalCount) {
  if (scope.kind == Scope::Kind::snippets) return QStringLiteral("Search snippets");
  if (scope.kind == Scope::Kind::queue) return QStringLiteral("Search the queue");
  if (totalCount == 0) return QStringLiteral("Search clips");
  return QStringLiteral("Search ") + QString::fromStdString(plural(totalCount, "clip"));
}

Explained emptyState(const QString& query, const Scope& scope, const QString& queueCopy, const QString& queuePaste) {
  if (!query.isEmpty())
    return {QStringLiteral("Nothing matches"),
            QStringLiteral("Nothing in your history matches. Try fewer letters, or turn off the filters.")};
  switch (scope.kind) {
    case Scope::Kind::board:
      return {QStringLiteral("This board is empty"),
              QStringLiteral("Select a clip in Recent and choose Add to board. Clips on a board are never trimmed.")};
    case Scope::Kind::pinned:
      return {QStringLiteral("No pinned clips"),
              QStringLiteral("Press ") + key(QStringLiteral("cmd+P")) + QStringLiteral(" on a clip to keep it.")};
    case Scope::Kind::queue:
      return {QStringLiteral("The queue is empty"), queueCopy + QStringLiteral(" copies into the queue. ") +
                                                        queuePaste + QStringLiteral(" pastes the next clip.")};
    default:
      return {QStringLiteral("Nothing copied yet"),
              QStringLiteral("Copy something and it shows up here. Text, links, images and files all work.")};
  }
}

QString firstRunExplanation(const QString& windowShortcut) {
  return QStringLiteral("Copy something and it shows up here. Text, links, images and files all work. "
                        "Open this window any time with ") +
         windowShortcut + u'.';
}

QString tryItSentence() {
  return QStringLiteral("Select this sentence and press ") + key(QStringLiteral("cmd+C")) + u'.';
}

std::vector<Hint> hints(bool shortForm, const QString& query, const QString& window, const QString& queueCopy,
                        const QString& queuePaste) {
  const QString esc = QStringLiteral("Esc");
  if (shortForm) return {{window, QStringLiteral("open or close")}, {esc, QStringLiteral("close")}};
  std::vector<Hint> out = {
      {QStringLiteral("\u2191\u2193"), QStringLiteral("choose")},
      {key(QStringLiteral("return")), QStringLiteral("paste")},
      {key(QStringLiteral("shift+return")), QStringLiteral("paste as")},
  };
  if (!query.isEmpty()) out.push_back({key(QStringLiteral("cmd+return")), QStringLiteral("ask")});
  out.push_back({key(QStringLiteral("cmd+1\u20139")), QStringLiteral("paste by number")});
  out.push_back({queueCopy, QStringLiteral("copy to queue")});
  out.push_back({queuePaste, QStringLiteral("paste next")});
  out.push_back({esc, QStringLiteral("close")});
  return out;
}

std::optional<Titled> notice(bool captureBlocked, bool paused) {
  if (captureBlocked)
    return Titled{QStringLiteral("Saving is off in System Settings"), QStringLiteral("exclamationmark.triangle.fill")};
  if (paused) return Titled{QStringLiteral("Paused"), QStringLiteral("pause.circle.fill")};
  return std::nullopt;
}

}  // namespace vd::BrowserTexts
