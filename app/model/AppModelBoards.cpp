// Tags and boards.
#include <QString>

#include <exception>

#include "app/model/AppModel.h"

namespace vd {

void AppModel::addTag(const ClipRecord& clip, const std::string& tag) {
  // Only "#", blanks and line feeds are trimmed; a tab or an inner blank is
  // part of the tag.
  const auto trimmed = [](char c) { return c == '#' || c == ' ' || c == '\n'; };
  std::size_t from = 0, to = tag.size();
  while (from < to && trimmed(tag[from])) ++from;
  while (to > from && trimmed(tag[to - 1])) --to;
  const std::string word = QString::fromStdString(tag.substr(from, to - from)).toLower().toStdString();
  if (word.empty() || clip.id < 1 || !store_) return;
  try {
    store_->addTag(clip.id, word);
  } catch (const std::exception& e) {
    flash(e.what());
  }
  reload();
}

void AppModel::newBoard(const std::string& name, const std::optional<ClipRecord>& adding) {
  if (!store_) {
    sayUnavailable();
    return;
  }
  try {
    const std::int64_t board = store_->createBoard(name);
    if (adding && adding->id >= 1) store_->addToBoard(adding->id, board);
  } catch (const std::exception& e) {
    flash(e.what());
  }
  reload();
}

}  // namespace vd
