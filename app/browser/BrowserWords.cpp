#include "app/browser/BrowserWords.h"

#include "app/browser/BrowserTexts.h"
#include "app/model/AppModel.h"

namespace vd {
namespace {

AppModel* typed(QObject* model) { return qobject_cast<AppModel*>(model); }

QString shortcut(const AppModel& m, const char* action) { return m.shortcutsVariant().value(action).toString(); }

bool isDefault(const ClipFilter& f) { return f == ClipFilter{}; }

}  // namespace

QString BrowserWords::key(const QString& stored) const { return BrowserTexts::key(stored); }

QVariantMap BrowserWords::scopeTitle(QObject* model) const {
  AppModel* m = typed(model);
  const auto t = BrowserTexts::scopeTitle(m ? m->scope() : Scope::recent(), m ? m->boards() : std::vector<Board>{});
  return {{"title", t.title}, {"symbol", t.symbol}};
}

QString BrowserWords::searchPlaceholder(QObject* model) const {
  AppModel* m = typed(model);
  return BrowserTexts::searchPlaceholder(m ? m->scope() : Scope::recent(), m ? m->totalCount() : 0);
}

QVariantMap BrowserWords::emptyState(QObject* model) const {
  AppModel* m = typed(model);
  if (!m) return {};
  const auto t = BrowserTexts::emptyState(QString::fromStdString(m->query()), m->scope(), shortcut(*m, "queueCopy"),
                                          shortcut(*m, "queuePaste"));
  return {{"title", t.title}, {"sub", t.sub}};
}

QString BrowserWords::firstRunExplanation(QObject* model) const {
  AppModel* m = typed(model);
  return BrowserTexts::firstRunExplanation(m ? shortcut(*m, "window") : QString());
}

QString BrowserWords::tryItSentence() const { return BrowserTexts::tryItSentence(); }

QVariantList BrowserWords::hints(QObject* model, bool shortForm) const {
  AppModel* m = typed(model);
  QVariantList out;
  if (!m) return out;
  for (const auto& h : BrowserTexts::hints(shortForm, QString::fromStdString(m->query()), shortcut(*m, "window"),
                                           shortcut(*m, "queueCopy"), shortcut(*m, "queuePaste")))
    out << QVariantMap{{"key", h.key}, {"label", h.label}};
  return out;
}

QVariant BrowserWords::notice(QObject* model) const {
  AppModel* m = typed(model);
  if (!m) return {};
  const auto n = BrowserTexts::notice(m->captureBlocked(), m->paused());
  if (!n) return {};
  return QVariantMap{{"text", n->title}, {"symbol", n->symbol}};
}

bool BrowserWords::firstRunEmpty(QObject* model) const {
  AppModel* m = typed(model);
  return m && m->totalCount() == 0 && m->scope() == Scope::recent() && m->query().empty() && isDefault(m->filter());
}

bool BrowserWords::filterOn(QObject* model) const {
  AppModel* m = typed(model);
  return m && !isDefault(m->filter());
}

}  // namespace vd
