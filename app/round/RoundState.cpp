#include "app/round/RoundState.h"

#include <QVariantMap>

namespace vd {

void RoundState::setTab(RoundTab t) {
  if (t == tab_) return;
  tab_ = t;
  emit tabChanged();
}

void RoundState::setItems(std::vector<RoundItem> items) {
  items_ = std::move(items);
  emit itemsChanged();
}

void RoundState::setHovered(std::optional<int> h) {
  if (h == hovered_) return;
  hovered_ = h;
  emit hoveredChanged();
}

void RoundState::setClickMode(bool on) {
  if (on == clickMode_) return;
  clickMode_ = on;
  emit clickModeChanged();
}

const RoundItem* RoundState::item(int id) const {
  for (const RoundItem& i : items_)
    if (i.id == id) return &i;
  return nullptr;
}

QString RoundState::tabTitle() const {
  const auto t = RoundTabs::title(tab_);
  return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QVariantList RoundState::itemsVariant() const {
  QVariantList out;
  for (const RoundItem& i : items_) {
    out.push_back(QVariantMap{{"id", i.id},
                              {"title", QString::fromStdString(i.title)},
                              {"meta", QString::fromStdString(i.meta)},
                              {"symbol", QString::fromStdString(i.symbol)},
                              {"tint", QString::fromStdString(i.tint)}});
  }
  return out;
}

}  // namespace vd
