// The browser's states, each set up through the real model and store, drawn
// by the real panel and photographed from the root window: the item tree
// holds the texts at their places, and Tesseract reads the main ones back
// from the screen, so a text present but not drawn fails.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QQmlProperty>

#include <functional>

#include "BrowserDesk.h"
#include "core/store/ClipStore.h"
#include "support/PasteProbe.h"
#include "support/TestImages.h"

namespace vd {
namespace {

using test::BrowserDesk;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Date now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
Date localMidnight() { return double(QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch()); }

ClipRecord text(const std::string& t, Date created) {
  ClipRecord r;
  r.kind = ClipKind::text;
  r.text = t;
  r.created = created;
  r.sourceName = "Editor";
  return r;
}

// The texts of every visible Text item under `root`, in tree order.
void texts(QQuickItem* root, std::vector<std::string>& out) {
  if (!root || !root->isVisible()) return;
  const QVariant t = root->property("text");
  if (t.isValid() && root->metaObject()->indexOfProperty("text") >= 0 && !t.toString().isEmpty())
    out.push_back(t.toString().toStdString());
  for (QQuickItem* c : root->childItems()) texts(c, out);
}
std::string shown(QQuickItem* root) {
  std::vector<std::string> all;
  texts(root, all);
  std::string out;
  for (const auto& t : all) out += t + "\n";
  return out;
}

struct State {
  const char* name;
  std::function<void(BrowserDesk&)> setUp;
  // Texts the item tree shows in the clip column / hint bar / header.
  std::vector<std::string> tree;
  // Texts Tesseract must read on the screen.
  std::vector<std::string> read;
};

TEST(BrowserStates, EachStateShowsItsTexts) {
  const Date t = now();
  const bool todayApart = t - localMidnight() > 1200;  // room for a clip of "Today"
  const State states[] = {
      {"sections",
       [&](BrowserDesk& d) {
         d.store().insert(text("five days old", t - 5 * 86400), false);
         d.store().insert(text("from yesterday", localMidnight() - 3600), false);
         if (todayApart) d.store().insert(text("from this morning", t - 900), false);
         d.store().insert(text("just copied", t - 30), false);
         ASSERT_TRUE(test::xclipCopy("Your verification code is 482913"));
         ASSERT_TRUE(test::spinFor([&] { return !d.model().codes().empty(); }, 10000));
       },
       {"One-time codes (memory only)", "One-time code · ••••••", "Last 10 minutes", "just copied", "Yesterday",
        "Earlier", "five days old", "Ctrl+1"},
       {"One-time codes", "Last 10 minutes", "just copied", "Yesterday", "from yesterday", "Earlier"}},
      {"rows",
       [&](BrowserDesk& d) {
         ClipRecord secret = text("sk_live_4eC39HqLyjWDarjtT1zdp7dc", t - 20);
         secret.secret = true;
         secret.meta = "Possible secret";
         secret.expires = t + 24 * 3600;
         d.store().insert(secret, false);
         ClipRecord colour = text("#ff3b30", t - 19);
         colour.kind = ClipKind::color;
         d.store().insert(colour, false);
         ClipRecord image = text("", t - 18);
         image.kind = ClipKind::image;
         image.meta = "48 × 48";
         image.thumbnail = test::solidPngBytes(QColor(0, 200, 0), 48, 48);
         image.blobHash = "img:00";
         d.store().insert(image, false);
         ClipRecord link = text("https://example.com/page", t - 17);
         link.kind = ClipKind::url;
         link.original = "https://example.com/page?utm_source=x";
         link.meta = "Removed 1 tracker";
         d.store().insert(link, false);
         const auto pinned = d.store().insert(text("keep this one", t - 16), false);
         d.store().setPinned(pinned, true);
       },
       {"Secret · Possible secret", "23h", "#ff3b30", "Image · 48 × 48", "https://example.com/page", "keep this one"},
       {"Secret", "Possible secret", "Image", "example.com/page", "keep this one"}},
      {"empty board",
       [&](BrowserDesk& d) {
         d.store().insert(text("somewhere", t), false);
         d.model().setScope(Scope::board(d.store().createBoard("Work")));
       },
       {"This board is empty", "Work"},
       {"This board is empty", "never trimmed"}},
      {"empty pinned",
       [&](BrowserDesk& d) {
         d.store().insert(text("somewhere", t), false);
         d.model().setScope(Scope::pinned());
       },
       {"No pinned clips", "Press Ctrl+P on a clip to keep it."},
       {"No pinned clips", "Press Ctrl+P on a clip to keep it."}},
      {"empty tag",
       [&](BrowserDesk& d) {
         d.store().insert(text("somewhere", t), false);
         d.model().setScope(Scope::tagged("later"));
       },
       {"Nothing copied yet", "#later"},
       {"Nothing copied yet", "#later"}},
      {"empty queue, rebound",
       [&](BrowserDesk& d) {
         d.store().insert(text("somewhere", t), false);
         d.settings().setHotkeys(HotkeyTable{{"queueCopy", "opt+cmd+C"}, {"queuePaste", "opt+cmd+V"}});
         d.model().setScope(Scope::queue());
       },
       {"The queue is empty", "Alt+Ctrl+C copies into the queue. Alt+Ctrl+V pastes the next clip.", "Paste order",
        "Search the queue"},
       {"The queue is empty", "Alt+Ctrl+C copies into the queue.", "Paste order"}},
      {"queued twice",
       [&](BrowserDesk& d) {
         const auto a = d.store().insert(text("first address line", t - 5), false);
         const auto b = d.store().insert(text("second address line", t - 4), false);
         for (auto id : {a, b, a}) d.store().enqueue(id);
         d.model().setScope(Scope::queue());
       },
       {"Paste order", "1", "2", "3", "Ctrl+3", "first address line", "second address line"},
       {"Paste order", "first address line", "second address line"}},
      {"snippets",
       [&](BrowserDesk& d) {
         d.store().database()->save(Snippet{0, ";sig", "Signature", "Best regards"});
         d.store().database()->save(Snippet{0, ";addr", "Address", "1 Main Street"});
         d.model().setScope(Scope::snippets());
       },
       {"Snippets", "Address", ";addr", "Signature", ";sig", "Ctrl+1", "Ctrl+2"},
       {"Snippets", "Address", "Signature"}},
      {"paused",
       [&](BrowserDesk& d) {
         d.store().insert(text("somewhere", t), false);
         d.settings().setPausedUntil(std::optional<Date>(t + 3600));
         d.model().housekeeping();
       },
       {"Paused", "paste by number", "Ctrl+1–9", "Shift+Return", "Return"},
       {"Paused", "paste by number", "copy to queue"}},
      {"capture blocked",
       [&](BrowserDesk& d) {
         d.store().insert(text("somewhere", t), false);
         d.settings().setPausedUntil(std::optional<Date>(t + 3600));
         d.model().setCaptureBlocked(true);
         d.model().housekeeping();
       },
       {"Saving is off in System Settings"},
       {"Saving is off in System Settings"}},
  };

  for (const State& s : states) {
    SCOPED_TRACE(s.name);
    BrowserDesk desk;
    ASSERT_TRUE(desk.ready());
    // Opening starts in the recent scope; the state is set up on the open
    // panel.
    ASSERT_TRUE(desk.open());
    s.setUp(desk);
    desk.model().reload();
    desk.draw(500);
    const std::string tree = shown(desk.item("mainView"));
    for (const auto& want : s.tree) EXPECT_TRUE(has(tree, want)) << want << " in the tree:\n" << tree;
    const QImage shot = desk.panelShot(std::string("state-") + s.name);
    std::string read = BrowserDesk::read(shot);
    // The list is read again on its own, so the preview's larger type beside
    // it cannot throw the lines of the reading off.
    read += "\n" + BrowserDesk::read(desk.under(shot, desk.item("clipColumn")));
    // The notice's small coloured type is read again, larger.
    if (desk.item("notice")->isVisible()) read += "\n" + BrowserDesk::read(desk.under(shot, desk.item("notice")), 4);
    for (const auto& want : s.read) EXPECT_TRUE(test::readHas(read, want)) << want << " read:\n" << read;
    // "Paused" gives way to blocked capture.
    if (std::string(s.name) == "capture blocked") EXPECT_FALSE(has(tree, "Paused\n")) << tree;
    desk.settings().setPausedUntil(std::optional<Date>());
  }
}

}  // namespace
}  // namespace vd
