#pragma once
// The browser desk with the preview pane's clips: the clip of each kind
// stored in the real encrypted history, selected, drawn and photographed.
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QQmlProperty>

#include "app/browser_x11/BrowserDesk.h"
#include "app/preview/ClipImages.h"
#include "support/TestImages.h"

namespace vd::test {

inline Date wallNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

inline ClipRecord clipOf(ClipKind kind, const std::string& text, const std::string& meta) {
  ClipRecord r;
  r.kind = kind;
  r.text = text;
  r.meta = meta;
  r.created = wallNow() - 30;
  r.sourceName = "Editor";
  return r;
}

inline ClipRecord secretOf(const std::string& text) {
  ClipRecord r = clipOf(ClipKind::text, text, "Possible secret");
  r.secret = true;
  r.expires = wallNow() + 24 * 3600;
  return r;
}

class PreviewDesk : public BrowserDesk {
 public:
  std::int64_t put(const ClipRecord& r) {
    const auto id = store().insert(r, false);
    model().reload();
    return id;
  }
  // Shows the clip's card and waits for it.
  bool select(std::int64_t id) {
    model().setSelection(id);
    return spinFor([&] {
      QQuickItem* card = item("previewCard");
      return card && card->isVisible() && pane()->property("stateFor").toLongLong() == id;
    }, 5000);
  }
  QQuickItem* pane() const { return item("previewPane"); }
  // The visible item of that name in the pane, walking the item tree (views
  // a loader or a repeater made are found too, ones on their way out not).
  QQuickItem* shown(const char* name) const { return shownUnder(pane(), QString::fromLatin1(name)); }
  QString text(const char* name) const {
    QQuickItem* i = shown(name);
    return i ? i->property("text").toString() : QString();
  }
  // An item's place in a panel screenshot.
  QRect inShot(const QQuickItem* i) const { return onScreen(i).translated(-onScreen(item("mainView")).topLeft()); }
  QImage shot(const std::string& name) const { return panelShot(name, "preview"); }

 private:
  static QQuickItem* shownUnder(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* c : root->childItems())
      if (QQuickItem* found = shownUnder(c, name)) return found;
    return nullptr;
  }
};

// How far apart two colours are, by their largest channel difference.
inline int distance(QColor a, QColor b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

}  // namespace vd::test
