#include "app/model/ClipMenu.h"

#include "app/model/AppModel.h"
#include "app/model/NewBoardPrompt.h"
#include "app/paste/PasteService.h"

namespace vd {

ClipMenu::ClipMenu(AppModel& model, QObject* parent) : QObject(parent), model_(model) {}

void ClipMenu::openAt(int position) {
  const auto& clips = model_.clips();
  if (position < 0 || std::size_t(position) >= clips.size()) return;
  open(clips[std::size_t(position)]);
}

void ClipMenu::open(const ClipRecord& clip) {
  clip_ = clip;
  emit changed();
}

void ClipMenu::close() {
  if (!clip_) return;
  clip_.reset();
  emit changed();
}

std::optional<ClipRecord> ClipMenu::take() {
  std::optional<ClipRecord> c = std::move(clip_);
  clip_.reset();
  if (c) emit changed();
  return c;
}

QVariantMap ClipMenu::clipVariant() const { return clip_ ? AppModel::toVariant(*clip_) : QVariantMap(); }

void ClipMenu::paste() {
  if (const auto c = take())
    if (PasteService* p = model_.paster()) p->paste(*c, PasteMode::normal(), false);
}

void ClipMenu::pastePlain() {
  if (const auto c = take())
    if (PasteService* p = model_.paster()) p->paste(*c, PasteMode::plain(), false);
}

void ClipMenu::copy() {
  const auto c = take();
  if (!c) return;
  if (PasteService* p = model_.paster()) p->write(*c, PasteMode::normal());
  model_.flash("Copied");
}

void ClipMenu::togglePin() {
  if (const auto c = take()) model_.setPinned(*c, !c->pinned);
}

void ClipMenu::enqueue() {
  if (const auto c = take()) model_.enqueue(*c);
}

void ClipMenu::addToBoard(qint64 board) {
  if (const auto c = take()) model_.addToBoard(*c, board);
}

void ClipMenu::newBoard() {
  if (const auto c = take()) NewBoardPrompt::ask(model_, *c);
}

void ClipMenu::pasteOriginal() {
  const auto c = take();
  if (!c || !c->original) return;
  if (PasteService* p = model_.paster()) p->paste(*c, PasteMode::text(*c->original), false);
}

void ClipMenu::remove() {
  if (const auto c = take()) model_.deleteClips({c->id});
}

}  // namespace vd
