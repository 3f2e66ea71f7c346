// The open panel's whole key map under real X input: every line of it with
// its condition set up first, keys from xdotool, and what each did to the
// model, the encrypted history and the application in front.
#include <gtest/gtest.h>

#include <QQmlProperty>

#include "KeyDesk.h"
#include "app/model/NewBoardPrompt.h"
#include "core/store/ClipStore.h"

namespace vd {
namespace {

using test::KeyDesk;
using test::spinFor;

QString selectedText(KeyDesk& d) { return d.desk.item("search")->property("selectedText").toString(); }
void selectAll(KeyDesk& d) { QMetaObject::invokeMethod(d.desk.item("search"), "selectAll"); }

struct Row {
  const char* name;
  // The condition, set up after the reset; false when it could not be.
  std::function<bool(KeyDesk&)> before;
  QStringList keys;
  // What must hold once the keys were handled.
  std::function<bool(KeyDesk&)> after;
};

TEST(KeyTable, EveryLineOfTheKeyMap) {
  KeyDesk d;
  ASSERT_TRUE(d.ready());
  auto nothing = [](KeyDesk&) { return true; };
  auto query = [](const char* q) { return [q](KeyDesk& t) { return t.typeQuery(q); }; };
  auto three = [](KeyDesk& t) { return t.stored(t.ids[0]) && t.stored(t.ids[1]) && t.stored(t.ids[2]); };
  auto pastes = [](int k) { return [k](KeyDesk& t) { return t.pastedIs(KeyDesk::kTexts[std::size_t(k)]) && !t.open(); }; };
  auto nothingPasted = [](KeyDesk& t) { return t.open() && t.pasted().empty(); };
  // The housekeeping clears the Accessibility card while XTEST is there;
  // the screen-recording card stays.
  auto snippets = [](KeyDesk& t) {
    ClipStore* db = t.store().database();
    if (!db) return false;
    if (db->snippets().empty()) {
      db->save(Snippet{0, ";sig", "A signature", "Kind regards"});
      db->save(Snippet{0, ";addr", "B address", "1 Main Street"});
    }
    t.model().reload();
    t.model().setScope(Scope::snippets());
    t.model().setSelectedSnippetID(t.model().snippets().front().id);
    return t.model().snippets().size() == 2;
  };
  std::size_t queued = 0;

  const Row rows[] = {
      // The field's own editing commands.
      {"ctrl+a selects the field", query("hello"), {"ctrl+a"}, [](KeyDesk& t) { return selectedText(t) == "hello"; }},
      {"ctrl+x cuts from the field",
       [&](KeyDesk& t) { return query("hello")(t) && (selectAll(t), true); },
       {"ctrl+x"},
       [](KeyDesk& t) { return t.model().query().empty() && t.clipboard() == "hello"; }},
      {"ctrl+v pastes into the field",
       [](KeyDesk& t) {
         QGuiApplication::clipboard()->setText("pasted words");
         return true;
       },
       {"ctrl+v"},
       [](KeyDesk& t) { return t.model().query() == "pasted words"; }},
      {"ctrl+z undoes the typing", query("ab"), {"ctrl+z"}, [](KeyDesk& t) { return t.model().query() != "ab"; }},
      {"ctrl+shift+z redoes it",
       [&](KeyDesk& t) {
         return query("ab")(t) && t.key("ctrl+z") && spinFor([&] { return t.model().query() != "ab"; }, 3000);
       },
       {"ctrl+shift+z"},
       [](KeyDesk& t) { return t.model().query() == "ab"; }},
      {"ctrl+c copies the field's selection",
       [&](KeyDesk& t) { return query("hello")(t) && (selectAll(t), true); },
       {"ctrl+c"},
       [](KeyDesk& t) { return t.clipboard() == "hello" && t.toast() != "Copied"; }},
      {"ctrl+c without one copies the selected clip", nothing, {"ctrl+c"},
       [](KeyDesk& t) { return t.toast() == "Copied" && t.clipboard() == KeyDesk::kTexts[0]; }},
      // The list.
      {"Down moves down", nothing, {"Down"}, [](KeyDesk& t) { return t.model().selection() == t.ids[1]; }},
      {"Up moves up",
       [](KeyDesk& t) {
         t.model().setSelection(t.ids[1]);
         return true;
       },
       {"Up"},
       [](KeyDesk& t) { return t.model().selection() == t.ids[0]; }},
      {"Up held at the top stays there", nothing, {"Up", "Up", "Up"},
       [](KeyDesk& t) { return t.model().selection() == t.ids[0]; }},
      {"BackSpace with a query edits it", query("hello"), {"BackSpace"},
       [&](KeyDesk& t) { return t.model().query() == "hell" && three(t); }},
      {"BackSpace on an empty query deletes the clip", nothing, {"BackSpace"},
       [](KeyDesk& t) { return !t.stored(t.ids[0]) && t.toast() == "Deleted"; }},
      {"Delete on an empty query deletes the clip", nothing, {"Delete"},
       [](KeyDesk& t) { return !t.stored(t.ids[0]) && t.toast() == "Deleted"; }},
      {"Delete with a query deletes forward in the field",
       [&](KeyDesk& t) { return query("hello")(t) && t.key("Home"); },
       {"Delete"},
       [&](KeyDesk& t) { return t.model().query() == "ello" && three(t); }},
      {"super+BackSpace deletes nothing", nothing, {"super+BackSpace"}, three},
      {"ctrl+BackSpace with a query deletes the clip, not a word", query("a"), {"ctrl+BackSpace"},
       [](KeyDesk& t) { return !t.stored(t.ids[0]) && t.model().query() == "a" && t.toast() == "Deleted"; }},
      // Esc, in its order.
      // The clipboard card: housekeeping never clears it, so it is still there
      // when the key arrives.
      {"Esc clears the permission card",
       [](KeyDesk& t) {
         t.model().setPermissionCard(PermissionCard{PermissionCard::Kind::pasteboard, ""});
         return true;
       },
       {"Escape"},
       [](KeyDesk& t) { return !t.model().permissionCard() && t.open(); }},
      {"Esc closes a menu",
       [](KeyDesk& t) {
         t.model().setPanelMenu(PanelMenu::scope);
         return true;
       },
       {"Escape"},
       [](KeyDesk& t) { return !t.model().panelMenu() && t.open(); }},
      {"Esc hides the paste-as choices",
       [](KeyDesk& t) {
         t.model().setShowPasteAs(true);
         return true;
       },
       {"Escape"},
       [](KeyDesk& t) { return !t.model().showPasteAs() && t.open(); }},
      {"Esc clears the query", query("beta"), {"Escape"},
       [](KeyDesk& t) { return t.model().query().empty() && t.open(); }},
      {"Esc closes the panel", nothing, {"Escape"}, [](KeyDesk& t) { return !t.open(); }},
      // Return and Enter.
      {"Return pastes the selected clip", nothing, {"Return"}, pastes(0)},
      {"KP_Enter pastes it too", nothing, {"KP_Enter"}, pastes(0)},
      {"Return with a permission card is not taken",
       [](KeyDesk& t) {
         t.model().setPermissionCard(PermissionCard{PermissionCard::Kind::pasteboard, ""});
         return true;
       },
       {"Return"},
       [&](KeyDesk& t) { return nothingPasted(t) && t.model().permissionCard(); }},
      {"KP_Enter with a permission card is not taken",
       [](KeyDesk& t) {
         t.model().setPermissionCard(PermissionCard{PermissionCard::Kind::pasteboard, ""});
         return true;
       },
       {"KP_Enter"},
       [&](KeyDesk& t) { return nothingPasted(t) && t.model().permissionCard(); }},
      {"ctrl+Return over blanks pastes like Return", query("  "), {"ctrl+Return"}, pastes(0)},
      {"ctrl+Return with two letters pastes nothing", query("ta"), {"ctrl+Return"}, nothingPasted},
      {"shift+Return shows the paste-as choices", nothing, {"shift+Return"},
       [&](KeyDesk& t) { return t.model().showPasteAs() && nothingPasted(t); }},
      {"alt+Return pastes as plain text", nothing, {"alt+Return"}, pastes(0)},
      {"Return in the snippets scope inserts the snippet", snippets, {"Return"},
       [](KeyDesk& t) { return t.pastedIs("Kind regards") && !t.open(); }},
      // Ctrl and a digit.
      {"ctrl+2 pastes the second clip", nothing, {"ctrl+2"}, pastes(1)},
      {"alt+ctrl+3 pastes the third as plain text", nothing, {"alt+ctrl+3"}, pastes(2)},
      {"ctrl+9 past the list does nothing", nothing, {"ctrl+9"}, nothingPasted},
      {"ctrl+2 in the snippets scope inserts the second snippet", snippets, {"ctrl+2"},
       [](KeyDesk& t) { return t.pastedIs("1 Main Street") && !t.open(); }},
      {"ctrl+9 in the snippets scope does nothing", snippets, {"ctrl+9"}, nothingPasted},
      // Ctrl and a letter.
      {"ctrl+p pins the selected clip", nothing, {"ctrl+p"},
       [](KeyDesk& t) { return t.store().clip(t.ids[0])->pinned && t.model().selection() == t.ids[0]; }},
      {"ctrl+e queues it",
       [&](KeyDesk& t) {
         queued = std::size_t(t.store().queueCount());
         return true;
       },
       {"ctrl+e"},
       [&](KeyDesk& t) {
         return std::size_t(t.store().queueCount()) == queued + 1 &&
                t.toast() == "Added to queue (" + std::to_string(queued + 1) + ")";
       }},
      {"ctrl+d compares two clips",
       [](KeyDesk& t) {
         t.model().setMulti({t.ids[0], t.ids[1]});
         return true;
       },
       {"ctrl+d"},
       [](KeyDesk& t) { return t.model().diffPair().has_value(); }},
      {"ctrl+d with one clip says how", nothing, {"ctrl+d"},
       [](KeyDesk& t) { return t.toast() == "Select two clips (Ctrl-click) to compare" && !t.model().diffPair(); }},
      // What lies over the panel takes every key.
      {"Down under a clip's menu moves nothing",
       [](KeyDesk& t) {
         t.model().clipMenu().openAt(1);
         return true;
       },
       {"Down", "Return", "ctrl+p"},
       [&](KeyDesk& t) {
         return t.model().selection() == t.ids[0] && t.model().clipMenu().isOpen() && nothingPasted(t) &&
                !t.store().clip(t.ids[1])->pinned;
       }},
      {"Esc closes a clip's menu and only it",
       [](KeyDesk& t) {
         t.model().clipMenu().openAt(1);
         return true;
       },
       {"Escape"},
       [](KeyDesk& t) { return !t.model().clipMenu().isOpen() && t.open(); }},
      {"Keys typed into the prompt go to its field",
       [](KeyDesk& t) {
         t.model().askNewBoard();
         return spinFor([&] { return !t.model().searchFocused(); }, 3000);
       },
       {"W", "o", "BackSpace", "Down", "r", "k"},
       [](KeyDesk& t) {
         return t.desk.panel().prompt().text() == "Wrk" && t.model().query().empty() &&
                t.model().selection() == t.ids[0];
       }},
      {"Return confirms the prompt",
       [](KeyDesk& t) {
         t.model().askNewBoard();
         return spinFor([&] { return !t.model().searchFocused(); }, 3000) && t.type(" Keys ");
       },
       {"Return"},
       [](KeyDesk& t) {
         const auto& b = t.model().boards();
         return !t.desk.panel().prompt().shown() && t.model().searchFocused() &&
                std::any_of(b.begin(), b.end(), [](const Board& x) { return x.name == "Keys"; });
       }},
      {"Esc cancels the prompt",
       [](KeyDesk& t) {
         t.model().askNewBoard();
         return spinFor([&] { return !t.model().searchFocused(); }, 3000) && t.type("Never");
       },
       {"Escape"},
       [](KeyDesk& t) {
         const auto& b = t.model().boards();
         return !t.desk.panel().prompt().shown() && t.open() &&
                std::none_of(b.begin(), b.end(), [](const Board& x) { return x.name == "Never"; });
       }},
  };

  for (const Row& r : rows) {
    ASSERT_TRUE(d.reset()) << r.name;
    ASSERT_TRUE(r.before(d)) << r.name;
    d.desk.draw(100);
    for (const QString& k : r.keys) ASSERT_TRUE(d.key(k)) << r.name;
    // The keys are handled while the loop turns; what must not happen has
    // had its chance.
    d.desk.draw(400);
    EXPECT_TRUE(spinFor([&] { return r.after(d); }, 5000))
        << r.name << ": query \"" << d.model().query() << "\" open " << d.open() << " pasted \"" << d.pasted()
        << "\" toast \"" << d.toast() << "\"";
  }
}

}  // namespace
}  // namespace vd
