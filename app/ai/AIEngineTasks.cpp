// The coordinator's AI work: consent before a cloud send, AI actions,
// labels for stored clips, labels on demand and questions about the
// history. Engine calls run on the worker pool; everything they change is
// changed on the main thread.
#include <QPointer>

#include "app/ai/AIEngine.h"
#include "app/ai/AIEngineLife.h"
#include "app/ai/AISettings.h"
#include "app/model/HistoryStore.h"
#include "app/panel/AlertService.h"
#include "app/settings/Settings.h"
#include "core/ai/RuleLabels.h"
#include "core/ai/SmartSearch.h"
#include "core/store/ClipStore.h"
#include "core/text/Graphemes.h"
#include "core/text/UnicodeText.h"
#include "platform/Clock.h"

namespace vd {

namespace {

// Runs actions over one service on the coordinator's workers.
class ServiceRunner final : public AIActionRunner {
 public:
  ServiceRunner(std::shared_ptr<AIService> service, std::shared_ptr<AIEngine::Life> life)
      : service_(std::move(service)), life_(std::move(life)) {}

  void run(AIAction action, RewriteStyle style, const std::string& language, const std::string& instruction,
           const ClipRecord& clip, ConfirmInjected confirmInjected, std::function<void(Result)> done) override {
    life_->start([service = service_, life = life_, action, style, language, instruction, clip,
                  confirmInjected = std::move(confirmInjected), done = std::move(done)] {
      Result result = AIError::cancelled();
      try {
        const AIService::Outcome out = service->run(
            action, style, language, instruction, clip,
            [&](std::stop_token stop) {
              if (!confirmInjected) return false;
              return life->answeredOnMain(confirmInjected, stop);
            },
            life->token());
        result = Outcome{out.text, out.strippedInjection, out.chunks};
      } catch (const AIError& e) {
        result = e;
      } catch (const std::exception&) {
        result = AIError::badResponse();
      }
      life->post([done, result] { done(result); });
    });
  }

 private:
  std::shared_ptr<AIService> service_;
  std::shared_ptr<AIEngine::Life> life_;
};

std::vector<std::string> tagsOf(HistoryStore& store) {
  ClipStore* db = store.database();
  return db ? db->allTags() : std::vector<std::string>();
}

// Writes a model's label: the title first, the tags only when it was taken.
void writeLabel(HistoryStore& store, std::int64_t id, const AILabel& label) {
  bool written = false;
  try {
    written = store.setTitle(id, label.title, "ai");
  } catch (const std::exception&) {
  }
  if (!written) return;
  for (const std::string& tag : label.tags) {
    try {
      store.addTag(id, tag);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

std::string AIEngine::consentPreview(const std::string& text) {
  const std::string valid = UnicodeText::isValidUtf8(text) ? text : UnicodeText::repaired(text);
  Graphemes walk(valid);
  std::size_t at = 0;
  for (std::size_t n = 0; n < kPreviewChars; ++n) {
    at = walk.after(at);
    if (at == Graphemes::npos) return valid;
  }
  if (at >= valid.size()) return valid;
  return valid.substr(0, at) + "\n\u2026";
}

void AIEngine::confirmSend(const AIConsentRequest& request, std::function<void(bool)> answered) {
  if (sessionConsent_ && !request.alwaysAsk) {
    answered(true);
    return;
  }
  // Nobody to ask: the closed panel, or the application quitting.
  if (!d_.alerts || (d_.panelOpen && !d_.panelOpen()) || life_->token().stop_requested()) {
    answered(false);
    return;
  }
  const std::string shown = consentPreview(request.preview);
  const bool whole = shown.size() == request.preview.size();
  Alert alert;
  alert.message = "Send this to " + request.destination + "?";
  alert.informative = request.summary + " will go over HTTPS to " + request.destination + " with your API key. " +
                      (whole ? "This is exactly what will be sent:" : "These are its first 4000 characters:");
  alert.preview = Alert::Preview{shown, 420, 150};
  alert.buttons = {"Send", "Cancel"};
  if (!request.alwaysAsk) alert.suppression = "Don't ask again until Vandrel quits";
  QPointer<AIEngine> self(this);
  const bool alwaysAsk = request.alwaysAsk;
  d_.alerts->ask(alert, [self, alwaysAsk, answered = std::move(answered)](AlertAnswer a) {
    const bool send = a.button == 0 && self && !self->life_->token().stop_requested();
    if (send && a.suppressed && !alwaysAsk && !self->sessionConsent_) {
      self->sessionConsent_ = true;
      emit self->changed();
    }
    answered(send);
  });
}

AICoordinator::ServiceResult AIEngine::service() {
  ServiceOrError got = makeService();
  if (auto* e = std::get_if<AIError>(&got)) return *e;
  return std::make_shared<ServiceRunner>(std::get<std::shared_ptr<AIService>>(std::move(got)), life_);
}

void AIEngine::clipSaved(const ClipRecord& record, HistoryStore& store, std::function<void()> changed) {
  if (record.id <= 0 || record.secret) return;
  const bool suggest = d_.prefs.suggestLabels();
  const auto kind = chosenEngine();
  // Decided now, from the state as it is: nothing goes to a cloud engine in
  // the background.
  const bool useModel = suggest && aiEnabled() && kind && *kind != AIEngineKind::cloud && status(*kind).ready &&
                        AIService::labelNeedsModel(record, ignoredApps());
  if (suggest) {
    if (const auto label = RuleLabels::label(record)) {
      bool written = false;
      try {
        written = store.setTitle(record.id, label->title, "rule");
      } catch (const std::exception&) {
      }
      for (const std::string& tag : label->tags) {
        try {
          store.addTag(record.id, tag);
        } catch (const std::exception&) {
        }
      }
      if ((written || !label->tags.empty()) && changed) changed();
    }
  }
  if (!useModel) return;
  labelQueue_.push_back({record, &store, std::move(changed)});
  emit this->changed();
  if (labelTask_) return;
  labelTask_ = true;
  life_->post([this] { nextLabel(); });
}

void AIEngine::nextLabel() {
  while (!labelQueue_.empty()) {
    Queued q = std::move(labelQueue_.front());
    labelQueue_.pop_front();
    emit changed();
    // Refused meanwhile (AI switched off, the engine no longer ready), or
    // switched to a cloud engine, which never labels in the background.
    if (chosenEngine() == AIEngineKind::cloud) continue;
    ServiceOrError got = makeService();
    auto* service = std::get_if<std::shared_ptr<AIService>>(&got);
    if (!service) continue;
    std::vector<std::string> tags = tagsOf(*q.store);
    life_->start([life = life_, service = *service, q = std::move(q), tags = std::move(tags), this]() mutable {
      std::optional<AILabel> label;
      try {
        label = service->label(q.clip, tags, life->token());
      } catch (const std::exception&) {
      }
      life->post([this, q = std::move(q), label = std::move(label)] {
        if (label) {
          writeLabel(*q.store, q.clip.id, *label);
          if (q.changed) q.changed();
        }
        nextLabel();
      });
    });
    return;
  }
  labelTask_ = false;
}

void AIEngine::suggestLabel(const ClipRecord& clip, HistoryStore& store, std::function<void(LabelResult)> done) {
  ServiceOrError got = makeService();
  if (auto* e = std::get_if<AIError>(&got)) {
    done(*e);
    return;
  }
  taskStarted();
  emit changed();
  std::vector<std::string> tags = tagsOf(store);
  life_->start([life = life_, service = std::get<std::shared_ptr<AIService>>(std::move(got)), clip,
                tags = std::move(tags), store = &store, done = std::move(done), this] {
    LabelResult result = std::optional<AILabel>();
    try {
      result = service->label(clip, tags, life->token());
    } catch (const AIError& e) {
      result = e;
    } catch (const std::exception&) {
      result = AIError::badResponse();
    }
    life->post([this, clip, store, done, result] {
      taskEnded();
      emit changed();
      if (const auto* label = std::get_if<std::optional<AILabel>>(&result); label && *label) {
        writeLabel(*store, clip.id, **label);
      }
      done(result);
    });
  });
}

void AIEngine::ask(const std::string& question, HistoryStore& store) {
  const std::string trimmed(UnicodeText::trim(question, UnicodeText::isWhiteOrLineBreak));
  if (UnicodeText::characterCount(trimmed) <= 2) return;
  const bool useModel = aiEnabled() && chosenEngine().has_value();
  const std::uint64_t number = ++askNumber_;
  setAskState(AskState::working(trimmed));
  const std::set<std::string, std::less<>> ignored = ignoredApps();
  std::shared_ptr<AIService> service;
  if (useModel) {
    ServiceOrError got = makeService();
    if (auto* s = std::get_if<std::shared_ptr<AIService>>(&got)) service = *s;
  }
  const Date now = d_.clock.now();
  life_->start([life = life_, service, trimmed, ignored, now, store = &store, number, this] {
    // The store's connection is serialized, so the searches run here, off
    // the main thread.
    AskSearch search = [store](std::string_view query, std::optional<Date> since) {
      std::vector<ClipRecord> found;
      try {
        found = store->search(std::string(query), ClipFilter{}, 60);
      } catch (const std::exception&) {
        return std::vector<ClipRecord>();
      }
      if (!since) return found;
      std::vector<ClipRecord> kept;
      for (ClipRecord& c : found) {
        if (c.created >= *since) kept.push_back(std::move(c));
      }
      return kept;
    };
    std::variant<AskResult, AIError> result = AIError::cancelled();
    if (service) {
      try {
        result = service->ask(trimmed, search, now, life->token());
      } catch (const AIError& e) {
        result = e;
      } catch (const std::exception&) {
        result = AIError::badResponse();
      }
    } else {
      std::vector<std::string> names;
      for (const SourceApp& app : store->apps()) names.push_back(app.name);
      result = SmartSearch::answer(trimmed, ignored, names, search, now);
    }
    life->post([this, number, trimmed, result] {
      // Only the newest question's answer counts, and only while its card
      // still waits for it.
      if (number != askNumber_ || !askState() || askState()->kind != AskState::Kind::working) return;
      if (const auto* e = std::get_if<AIError>(&result)) {
        setAskState(AskState::failed(e->sentence()));
        return;
      }
      const AskResult& r = std::get<AskResult>(result);
      AskState done;
      done.kind = AskState::Kind::done;
      done.question = trimmed;
      done.answer = r.answer;
      done.source = r.source;
      done.closest = r.closest;
      done.why = r.why;
      done.how = r.how == AskResult::How::rules ? "Answered by search rules, no AI"
                                                : "Answered by the model on " + chosenDestination();
      setAskState(std::move(done));
    });
  });
}

}  // namespace vd
