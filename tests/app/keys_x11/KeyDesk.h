#pragma once
// The browser of the application's own objects over a focused paste probe,
// put back to one resting state before each step: three clips, the newest
// selected, nothing over the list, the search field empty with the keyboard.
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

#include <string>
#include <vector>

#include "app/browser_x11/BrowserDesk.h"
#include "app/model/ClipMenu.h"
#include "support/PasteProbe.h"

namespace vd::test {

class KeyDesk {
 public:
  // Newest first, as listed.
  static inline const std::vector<std::string> kTexts = {"gamma three", "beta two", "alpha one"};

  KeyDesk() {
    if (!desk.ready() || !probe.started() || !probe.focus()) return;
    ready_ = reset();
  }

  BrowserDesk desk;
  PasteProbe probe;
  std::vector<std::int64_t> ids;  // of kTexts

  bool ready() const { return ready_; }
  AppModel& model() { return desk.model(); }
  HistoryStore& store() { return desk.store(); }

  static Date now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

  // The three clips and only they, unpinned; the panel open over the probe.
  bool reset() {
    AppModel& m = model();
    m.clipMenu().close();
    desk.panel().prompt().dismissAll();
    m.setDiffPair(std::nullopt);
    m.setPanelMenu(std::nullopt);
    m.setPermissionCard(std::nullopt);
    m.setShowPasteAs(false);
    m.setQuery("");
    m.setScope(Scope::recent());
    m.setFilter(ClipFilter{});
    m.setMulti({});
    m.reload();
    for (const ClipRecord& c : m.clips()) {
      const bool ours = std::find(kTexts.begin(), kTexts.end(), c.text) != kTexts.end();
      if (c.id > 0 && !ours) store().deleteClip(c.id);
      if (c.id < 0) m.deleteClips({c.id});
    }
    ids.clear();
    for (std::size_t k = 0; k < kTexts.size(); ++k) {
      ClipRecord r;
      r.kind = ClipKind::text;
      r.text = kTexts[k];
      r.created = now() - 100 - double(k);
      // Found again when it is still stored: the insert keeps one copy.
      ids.push_back(store().insert(r, true));
      store().setPinned(ids.back(), false);
    }
    m.reload();
    if (!desk.open()) return false;
    m.setSelection(ids[0]);
    if (QQuickItem* search = desk.item("search")) search->forceActiveFocus();
    probe.clear();
    desk.draw(100);
    return m.clips().size() == kTexts.size() && m.searchFocused();
  }

  bool key(const QString& chord) { return run("xdotool", {"key", "--delay", "60", chord}).has_value(); }
  bool type(const QString& text) { return run("xdotool", {"type", "--delay", "60", text}).has_value(); }
  // A query typed as the user types it, the cursor at its end.
  bool typeQuery(const std::string& q) {
    return type(QString::fromStdString(q)) && spinFor([&] { return model().query() == q; }, 5000);
  }
  bool open() { return desk.panel().mode() == PanelMode::open; }
  std::string toast() { return model().toast() ? model().toast()->text : ""; }
  std::string clipboard() {
    const auto r = xclipPaste();
    return r ? r->toStdString() : "";
  }
  bool stored(std::int64_t id) { return store().clip(id).has_value(); }
  // The probe's field now: what was pasted into it.
  std::string pasted() { return probe.currentText().value_or(QString("?")).toStdString(); }
  bool pastedIs(const std::string& text) {
    return probe.waitText(QString::fromStdString(text), 8000).toStdString() == text;
  }

 private:
  bool ready_ = false;
};

}  // namespace vd::test
