// The browser's own words: names of keys through the one table, the header,
// the empty states and the hint bar.
#include <gtest/gtest.h>

#include "app/browser/BrowserTexts.h"

namespace vd {
namespace {

using namespace BrowserTexts;

std::string joined(const std::vector<Hint>& hints) {
  std::string out;
  for (const auto& h : hints) out += (out.empty() ? "" : " | ") + h.key.toStdString() + " " + h.label.toStdString();
  return out;
}

TEST(BrowserTexts, KeysReadByTheirLinuxNames) {
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"return", "Return"}, {"shift+return", "Shift+Return"}, {"cmd+return", "Ctrl+Return"},
               {"cmd+1–9", "Ctrl+1–9"}, {"cmd+9", "Ctrl+9"},           {"cmd", "Ctrl"},
               {"ctrl+V", "Super+V"}};
  for (const auto& c : cases) EXPECT_EQ(key(c.stored).toStdString(), c.shown) << c.stored;
  EXPECT_EQ(tryItSentence().toStdString(), "Select this sentence and press Ctrl+C.");
}

TEST(BrowserTexts, ScopeTitlesAndPlaceholders) {
  const std::vector<Board> boards = {{4, "Work", 2}};
  struct Case {
    Scope scope;
    int total;
    const char* title;
    const char* symbol;
    const char* placeholder;
  } cases[] = {
      {Scope::recent(), 0, "Recent", "clock", "Search clips"},
      {Scope::pinned(), 1, "Pinned", "pin.fill", "Search 1 clip"},
      {Scope::board(4), 250, "Work", "square.stack", "Search 250 clips"},
      {Scope::board(5), 2, "Board", "square.stack", "Search 2 clips"},
      {Scope::tagged("todo"), 2, "#todo", "number", "Search 2 clips"},
      {Scope::snippets(), 0, "Snippets", "text.badge.plus", "Search snippets"},
      {Scope::queue(), 7, "Queue", "list.number", "Search the queue"},
  };
  for (const auto& c : cases) {
    const auto t = scopeTitle(c.scope, boards);
    EXPECT_EQ(t.title.toStdString(), c.title);
    EXPECT_EQ(t.symbol.toStdString(), c.symbol);
    EXPECT_EQ(searchPlaceholder(c.scope, c.total).toStdString(), c.placeholder);
  }
}

TEST(BrowserTexts, EmptyStatesByQueryThenScope) {
  struct Case {
    const char* query;
    Scope scope;
    const char* title;
    const char* sub;
  } cases[] = {
      {" ", Scope::queue(), "Nothing matches",
       "Nothing in your history matches. Try fewer letters, or turn off the filters."},
      {"", Scope::board(1), "This board is empty",
       "Select a clip in Recent and choose Add to board. Clips on a board are never trimmed."},
      {"", Scope::pinned(), "No pinned clips", "Press Ctrl+P on a clip to keep it."},
      {"", Scope::queue(), "The queue is empty", "Alt+Ctrl+C copies into the queue. Alt+Ctrl+V pastes the next clip."},
      {"", Scope::tagged("x"), "Nothing copied yet",
       "Copy something and it shows up here. Text, links, images and files all work."},
      {"", Scope::recent(), "Nothing copied yet",
       "Copy something and it shows up here. Text, links, images and files all work."},
  };
  for (const auto& c : cases) {
    const auto e = emptyState(c.query, c.scope, "Alt+Ctrl+C", "Alt+Ctrl+V");
    EXPECT_EQ(e.title.toStdString(), c.title) << c.query;
    EXPECT_EQ(e.sub.toStdString(), c.sub) << c.query;
  }
  EXPECT_EQ(firstRunExplanation("Super+V").toStdString(),
            "Copy something and it shows up here. Text, links, images and files all work. Open this window any "
            "time with Super+V.");
}

TEST(BrowserTexts, HintBarAndItsNotice) {
  EXPECT_EQ(joined(hints(true, "x", "Super+V", "a", "b")), "Super+V open or close | Esc close");
  EXPECT_EQ(joined(hints(false, "", "Super+V", "Shift+Ctrl+C", "Shift+Ctrl+B")),
            "↑↓ choose | Return paste | Shift+Return paste as | Ctrl+1–9 paste by number | Shift+Ctrl+C copy to "
            "queue | Shift+Ctrl+B paste next | Esc close");
  // A query adds "ask" right after "paste as".
  EXPECT_EQ(joined(hints(false, " ", "w", "c", "p")),
            "↑↓ choose | Return paste | Shift+Return paste as | Ctrl+Return ask | Ctrl+1–9 paste by number | c copy "
            "to queue | p paste next | Esc close");

  EXPECT_EQ(notice(true, true)->title.toStdString(), "Saving is off in System Settings");
  EXPECT_EQ(notice(true, false)->symbol.toStdString(), "exclamationmark.triangle.fill");
  EXPECT_EQ(notice(false, true)->title.toStdString(), "Paused");
  EXPECT_FALSE(notice(false, false));
}

}  // namespace
}  // namespace vd
