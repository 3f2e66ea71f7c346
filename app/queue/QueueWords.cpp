#include "app/queue/QueueWords.h"

#include "app/model/AppModel.h"
#include "app/queue/QueueTexts.h"

namespace vd {
namespace {

AppModel* typed(QObject* model) { return qobject_cast<AppModel*>(model); }

}  // namespace

QString QueueWords::emptyExplanation(const QVariantMap& shortcuts) const {
  return QueueTexts::emptyExplanation(shortcuts.value("queueCopy").toString(), shortcuts.value("queuePaste").toString());
}

QString QueueWords::orderLine(int count, bool reversed) const { return QueueTexts::orderLine(count, reversed); }

QString QueueWords::pasteTitle(int count) const { return QueueTexts::pasteTitle(count); }

QString QueueWords::boxText(const QVariant& clip) const {
  const QVariantMap m = clip.toMap();
  if (m.isEmpty()) return {};
  ClipRecord r;
  r.kind = clipKindFromRaw(m.value("kind").toLongLong()).value_or(ClipKind::text);
  r.secret = m.value("secret").toBool();
  r.text = m.value("text").toString().toStdString();
  return QueueTexts::boxText(r);
}

QString QueueWords::triggerPlaceholder(QObject* model) const {
  AppModel* m = typed(model);
  return QueueTexts::triggerPlaceholder(m ? m->snippetPrefix() : QStringLiteral(";"));
}

QString QueueWords::snippetHelp() const { return QString::fromUtf8(QueueTexts::kSnippetHelp); }

QVariant QueueWords::card(const QVariant& permissionCard) const {
  const QString kind = permissionCard.toMap().value("kind").toString();
  std::optional<PermissionCard::Kind> k;
  if (kind == "accessibility") k = PermissionCard::Kind::accessibility;
  if (kind == "screenRecording") k = PermissionCard::Kind::screenRecording;
  if (kind == "pasteboard") k = PermissionCard::Kind::pasteboard;
  if (!k) return {};
  const QueueTexts::Card c = QueueTexts::card(*k);
  return QVariantMap{{"symbol", c.symbol},
                     {"title", c.title},
                     {"text", c.text},
                     {"settingsButton", c.settingsButton},
                     {"closesLine", c.closesLine}};
}

}  // namespace vd
