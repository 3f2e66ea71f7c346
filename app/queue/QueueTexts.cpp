#include "app/queue/QueueTexts.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include "app/browser/BrowserTexts.h"
#include "app/preview/PreviewTexts.h"
#include "platform/Permissions.h"

namespace vd::QueueTexts {
namespace {

// Cut at a grapheme boundary, so no character is split in two.
QString cutAt(const QString& text, int characters) {
  if (text.size() <= characters) return text;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  graphemes.setPosition(characters);
  if (!graphemes.isAtBoundary()) graphemes.toPreviousBoundary();
  return text.left(std::max<qsizetype>(graphemes.position(), 0));
}

Permissions::Pane paneOf(PermissionCard::Kind kind) {
  switch (kind) {
    case PermissionCard::Kind::accessibility: return Permissions::Pane::accessibility;
    case PermissionCard::Kind::screenRecording: return Permissions::Pane::screenRecording;
    case PermissionCard::Kind::pasteboard: break;
  }
  return Permissions::Pane::pasteboard;
}

}  // namespace

QString emptyExplanation(const QString& queueCopy, const QString& queuePaste) {
  return QStringLiteral("Copy with ") + queueCopy + QStringLiteral(" or press ") +
         BrowserTexts::key(QStringLiteral("cmd+E")) + QStringLiteral(" on a clip. ") + queuePaste +
         QStringLiteral(" pastes the next one.");
}

QString orderLine(int count, bool reversed) {
  QStringList positions;
  for (int i = 1; i <= std::min(count, kOrderPositions); ++i) positions << QString::number(i);
  return QStringLiteral("Order: ") + positions.join(QStringLiteral(" → ")) +
         (reversed ? QStringLiteral("  (reversed)") : QString());
}

QString pasteTitle(int count) { return QStringLiteral("Paste 1 of ") + QString::number(count); }

QString boxText(const ClipRecord& clip) {
  if (clip.secret) return QString::fromUtf8(PreviewTexts::kMask.data(), qsizetype(PreviewTexts::kMask.size()));
  if (clip.kind == ClipKind::image) return QStringLiteral("Image");
  // Only the head of a long text can show; laying out the rest of a
  // megabyte would hold up every redraw.
  const std::size_t headBytes = std::size_t(kBoxCharacters) * 4;
  QString text = QString::fromUtf8(clip.text.data(), qsizetype(std::min(clip.text.size(), headBytes)));
  if (clip.text.size() > headBytes && text.endsWith(QChar::ReplacementCharacter)) text.chop(1);
  int lines = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == QLatin1Char('\n') && ++lines == kBoxLines) {
      text.truncate(i);
      break;
    }
  return cutAt(text, kBoxCharacters);
}

QString triggerPlaceholder(const QString& prefix) { return QStringLiteral("Trigger, e.g. ") + prefix + QStringLiteral("sig"); }

Card card(PermissionCard::Kind kind) {
  Card c;
  const Permissions::Pane pane = paneOf(kind);
  switch (kind) {
    case PermissionCard::Kind::accessibility:
      c.symbol = QStringLiteral("hand.tap.fill");
      c.title = QStringLiteral("Vandrel cannot press ") + BrowserTexts::key(QStringLiteral("cmd+V")) +
                QStringLiteral(" here");
      c.text = QStringLiteral("The clip is copied. Press ") + BrowserTexts::key(QStringLiteral("cmd+V")) +
               QStringLiteral(" to paste it. This X server does not accept synthetic keystrokes (its XTEST "
                              "extension is off).");
      break;
    case PermissionCard::Kind::screenRecording:
      c.symbol = QStringLiteral("viewfinder");
      c.title = QStringLiteral("Vadedu Radi could not read the screen");
      c.text = QStringLiteral(
          "Vandrel reads only the area you select, once, when you let go. It does not record your screen.");
      break;
    case PermissionCard::Kind::pasteboard:
      c.symbol = QStringLiteral("doc.on.clipboard.fill");
      c.title = QStringLiteral("Vandrel could not read the clipboard");
      break;
  }
  c.settingsButton = !Permissions::paneURL(pane).empty();
  // Only the paste card is cleared by housekeeping once trust comes.
  if (kind == PermissionCard::Kind::accessibility && Permissions::grantedWhileRunning(pane))
    c.closesLine = QStringLiteral("This closes by itself once the permission is on.");
  return c;
}

}  // namespace vd::QueueTexts
