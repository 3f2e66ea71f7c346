// Tags and boards.
#include <QString>

#include <exception>

#include "app/model/AppModel.h"
#include "app/model/ClipMenu.h"
#include "app/model/NewBoardPrompt.h"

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

void AppModel::setPinned(const ClipRecord& clip, bool pinned) {
  if (clip.id < 1) return;
  if (!store_) {
    sayUnavailable();
    return;
  }
  try {
    store_->setPinned(clip.id, pinned);
  } catch (const std::exception& e) {
    reload();
    flash(std::string(pinned ? "Could not pin the clip: " : "Could not unpin the clip: ") + e.what());
    return;
  }
  reload();
}

void AppModel::addToBoard(const ClipRecord& clip, std::int64_t board) {
  if (clip.id < 1) return;
  if (!store_) {
    sayUnavailable();
    return;
  }
  try {
    store_->addToBoard(clip.id, board);
  } catch (const std::exception& e) {
    reload();
    flash(std::string("Could not add to the board: ") + e.what());
    return;
  }
  reload();
  flash("Added to board");
}

void AppModel::newBoard(const std::string& name, const std::optional<ClipRecord>& adding) {
  // Spaces and tabs only: a line break typed into the name stays in it.
  const std::size_t from = name.find_first_not_of(" \t");
  if (from == std::string::npos) return;
  const std::string trimmed = name.substr(from, name.find_last_not_of(" \t") - from + 1);
  if (!store_) {
    sayUnavailable();
    return;
  }
  std::int64_t board = 0;
  try {
    board = store_->createBoard(trimmed);
  } catch (const std::exception& e) {
    reload();
    flash(std::string("Could not create the board: ") + e.what());
    return;
  }
  if (adding && adding->id >= 1) {
    try {
      store_->addToBoard(adding->id, board);
    } catch (const std::exception& e) {
      reload();
      flash(std::string("Could not add to the board: ") + e.what());
      return;
    }
  }
  reload();
}

void AppModel::askNewBoard() { NewBoardPrompt::ask(*this, std::nullopt); }

QStringList AppModel::allTags() const {
  QStringList out;
  if (store_)
    for (const auto& t : store_->allTags()) out << QString::fromStdString(t);
  return out;
}

QObject* AppModel::clipMenuObject() const { return clipMenu_.get(); }

}  // namespace vd
