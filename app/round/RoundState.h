#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

#include "app/round/RoundItem.h"
#include "app/round/RoundTab.h"

namespace vd {

// What the round menu shows: the tab, its chips, the ring sector under the
// pointer and whether a short press left it open for clicks. The view
// redraws when one of them changes. Main thread only.
class RoundState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString tab READ tabTitle NOTIFY tabChanged)
  Q_PROPERTY(QVariantList items READ itemsVariant NOTIFY itemsChanged)
  // -1 for none.
  Q_PROPERTY(int hovered READ hoveredVariant NOTIFY hoveredChanged)
  Q_PROPERTY(bool clickMode READ clickMode NOTIFY clickModeChanged)

 public:
  explicit RoundState(QObject* parent = nullptr) : QObject(parent) {}

  RoundTab tab() const { return tab_; }
  void setTab(RoundTab t);
  const std::vector<RoundItem>& items() const { return items_; }
  void setItems(std::vector<RoundItem> items);
  std::optional<int> hovered() const { return hovered_; }
  void setHovered(std::optional<int> h);
  bool clickMode() const { return clickMode_; }
  void setClickMode(bool on);

  // The chip with that id, if there is one.
  const RoundItem* item(int id) const;

  QString tabTitle() const;
  QVariantList itemsVariant() const;
  int hoveredVariant() const { return hovered_.value_or(-1); }

 signals:
  void tabChanged();
  void itemsChanged();
  void hoveredChanged();
  void clickModeChanged();

 private:
  RoundTab tab_ = RoundTab::recent;
  std::vector<RoundItem> items_;
  std::optional<int> hovered_;
  bool clickMode_ = false;
};

}  // namespace vd
