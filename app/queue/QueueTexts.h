#pragma once

#include <QString>

#include "app/model/PermissionCard.h"
#include "core/model/ClipRecord.h"

namespace vd {

// The words of the queue pane, the snippet editor and the permission card.
// Keys are named through the one key-name table, as everywhere else.
namespace QueueTexts {

// The longest queue order the line spells out.
inline constexpr int kOrderPositions = 6;
// How much of a clip the selected-clip box lays out: it shows eight lines.
inline constexpr int kBoxLines = 8;
inline constexpr int kBoxCharacters = 2000;

// How an empty queue fills, naming the two queue shortcuts as shown.
QString emptyExplanation(const QString& queueCopy, const QString& queuePaste);
// "Order: 1 → 2 → 3", at most six positions, then the reversed mark.
QString orderLine(int count, bool reversed);
QString pasteTitle(int count);
// The selected clip as the box shows it: never a secret's value (the
// preview's mask), a picture as "Image", a text cut to what eight lines
// can show.
QString boxText(const ClipRecord& clip);

inline constexpr const char* kSnippetHelp =
    "Placeholders: {date}  {time}  {clipboard}  {cursor} stays out of paste.";
QString triggerPlaceholder(const QString& prefix);

// A permission card's symbol and texts. `settingsPane`: there is a page
// that grants it; `closesByItself`: granting it while the application
// runs clears the card.
struct Card {
  QString symbol;
  QString title;
  QString text;
  bool settingsButton = false;
  QString closesLine;
};
Card card(PermissionCard::Kind kind);

}  // namespace QueueTexts
}  // namespace vd
