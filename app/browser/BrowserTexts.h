#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/model/Scope.h"
#include "core/model/Board.h"

namespace vd {

// The history browser's own words: the header's names, the empty states,
// the first-run card and the hint bar. Keys are named through the one
// key-name table (ShortcutText), so "cmd+return" reads "Ctrl+Return".
namespace BrowserTexts {

// A key or key combination in its stored form, as the user reads it.
QString key(const QString& stored);

// The scope button's title and symbol name.
struct Titled {
  QString title;
  QString symbol;
};
Titled scopeTitle(const Scope& scope, const std::vector<Board>& boards);
QString searchPlaceholder(const Scope& scope, int totalCount);

// The empty list's title and explanation. A query of blanks is a query.
// `queueCopy` and `queuePaste` are the display texts of those shortcuts.
struct Explained {
  QString title;
  QString sub;
};
Explained emptyState(const QString& query, const Scope& scope, const QString& queueCopy,
                  const QString& queuePaste);

// The first-run card's explanation, naming the shortcut that opens the panel.
QString firstRunExplanation(const QString& windowShortcut);
QString tryItSentence();

struct Hint {
  QString key;
  QString label;
};
// The hint bar, left to right, given the display texts of the window,
// queueCopy and queuePaste shortcuts.
std::vector<Hint> hints(bool shortForm, const QString& query, const QString& window, const QString& queueCopy,
                        const QString& queuePaste);

// The warning at the bar's right end, at most one: blocked capture first.
std::optional<Titled> notice(bool captureBlocked, bool paused);

}  // namespace BrowserTexts
}  // namespace vd
