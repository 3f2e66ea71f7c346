#pragma once
// The browser desk with what the right-hand panes' tests ask of it: the
// panel open in one scope, clicks on an item's centre by real X input, the
// texts an item tree shows and what Tesseract reads of an item.
#include <QDateTime>
#include <QQuickItem>

#include <string>
#include <vector>

#include "app/browser_x11/BrowserDesk.h"
#include "support/PasteProbe.h"

namespace vd::test {

inline Date now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

inline ClipRecord textClip(const std::string& t, Date created) {
  ClipRecord r;
  r.kind = ClipKind::text;
  r.text = t;
  r.created = created;
  r.sourceName = "Editor";
  return r;
}

// A click on the item's centre through the X server, as the user makes it.
inline bool click(BrowserDesk& desk, const char* name) {
  QQuickItem* i = desk.item(name);
  if (!i || !i->isVisible()) return false;
  const QPoint c = desk.onScreen(i).center();
  return run("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"}).has_value();
}

// A paste probe in front with the keyboard, moved below the open panel's
// surface so that clicks on the panel reach the panel.
inline bool probeBelow(PasteProbe& probe) {
  if (!probe.started() || !probe.focus()) return false;
  return run("xdotool", {"windowmove", "--sync", probe.window(), "0", "700"}).has_value();
}

inline QString textOf(BrowserDesk& desk, const char* name) {
  QQuickItem* i = desk.item(name);
  return i ? i->property("text").toString() : QString();
}
inline bool shows(BrowserDesk& desk, const char* name) {
  QQuickItem* i = desk.item(name);
  return i && i->isVisible() && i->opacity() > 0;
}

// Every visible item with a text under `root`, in tree order.
inline void textItems(QQuickItem* root, std::vector<QQuickItem*>& out) {
  if (!root || !root->isVisible()) return;
  if (root->metaObject()->indexOfProperty("text") >= 0 && !root->property("text").toString().isEmpty())
    out.push_back(root);
  for (QQuickItem* c : root->childItems()) textItems(c, out);
}
inline std::string joinedTexts(QQuickItem* root) {
  std::vector<QQuickItem*> items;
  textItems(root, items);
  std::string out;
  for (QQuickItem* i : items) out += i->property("text").toString().toStdString() + "\n";
  return out;
}

// The desk open in `scope`, once `pane` shows; screenshots go to the
// "queue" folder.
struct PaneDesk : BrowserDesk {
  using BrowserDesk::BrowserDesk;
  bool start(const Scope& scope, const char* pane) {
    if (!ready() || !open()) return false;
    model().setScope(scope);
    model().reload();
    draw(300);
    return shows(*this, pane);
  }
  QImage shot(const std::string& name) { return panelShot(name, "queue"); }
  // What Tesseract reads of `item` on a new screenshot called `name`.
  std::string readItem(const std::string& name, const char* item, int scale = 2) {
    return read(under(shot(name), this->item(item)), scale);
  }
};

}  // namespace vd::test
