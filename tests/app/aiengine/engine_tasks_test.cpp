// The coordinator's AI work: labels for stored clips, labels on demand,
// questions, consent before a cloud send and the quit.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <variant>

#include "AIEngineRig.h"

using namespace vd;
using namespace vd::test;
using json = nlohmann::json;

namespace {

const char* kNote =
    "Remember to water the plants on the balcony every second evening while the neighbours are away on holiday.";

json labelContent(const std::string& title) { return {{"title", title}, {"tags", {"plants"}}}; }

struct Labelled : ::testing::Test {
  AIEngineRig r;
  void SetUp() override {
    r.settings.setAiEnabled(true);
    r.prefs.setSuggestLabels(true);
    r.prefs.setEngine("apple");
  }
};

}  // namespace

TEST_F(Labelled, ThreeQuickClipsAreLabelledOneAfterAnotherInOrder) {
  AIEngine& e = r.make();
  int changes = 0;
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 3; ++i) {
    r.model->script(SystemModel::Response{{}, labelContent("Watering plan number " + std::to_string(i + 1))});
    const ClipRecord c = r.stored(prose(std::string(kNote) + " Note " + std::to_string(i + 1) + "."));
    ids.push_back(c.id);
    e.clipSaved(c, r.store(), [&] { ++changes; });
    EXPECT_EQ(e.labelsWaiting(), i + 1) << "queued at once, worked off later";
  }
  ASSERT_TRUE(r.waitFor([&] { return e.labelsWaiting() == 0 && r.model->requests().size() == 3 && changes >= 3; }));
  ASSERT_TRUE(r.waitFor([&] { return r.store().clip(ids[2])->titleSource == "ai"; }));
  const auto requests = r.model->requests();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(requests[i].prompt.find("Note " + std::to_string(i + 1) + "."), std::string::npos) << "in order";
    const ClipRecord stored = *r.store().clip(ids[i]);
    EXPECT_EQ(stored.title, "Watering plan number " + std::to_string(i + 1));
    EXPECT_EQ(stored.titleSource, "ai");
    EXPECT_NE(std::find(stored.tags.begin(), stored.tags.end(), "plants"), stored.tags.end());
  }
}

TEST_F(Labelled, SecretsCodesAndCloudEnginesAreNeverLabelled) {
  r.prefs.setCloudBase("http://127.0.0.1:9");
  AIEngine& e = r.make();
  ClipRecord secret = r.stored(prose(kNote));
  secret.secret = true;
  ClipRecord code = prose("123456");
  code.id = -4;
  int changes = 0;
  e.clipSaved(secret, r.store(), [&] { ++changes; });
  e.clipSaved(code, r.store(), [&] { ++changes; });
  r.prefs.setEngine("cloud");
  const ClipRecord cloudy = r.stored(prose(kNote));
  e.clipSaved(cloudy, r.store(), [&] { ++changes; });
  EXPECT_EQ(e.labelsWaiting(), 0) << "nothing goes to a cloud engine in the background";
  r.settle();
  EXPECT_TRUE(r.model->requests().empty());
  EXPECT_EQ(r.store().clip(secret.id)->title, "");
  EXPECT_NE(r.store().clip(cloudy.id)->titleSource, "ai");
}

TEST_F(Labelled, RuleTitlesWithAIOffAndNoModel) {
  r.settings.setAiEnabled(false);
  AIEngine& e = r.make();
  const ClipRecord mail = r.stored(prose("nora@example.com"));
  int changes = 0;
  e.clipSaved(mail, r.store(), [&] { ++changes; });
  EXPECT_EQ(changes, 1);
  const ClipRecord stored = *r.store().clip(mail.id);
  EXPECT_EQ(stored.title, "Email: nora@example.com");
  EXPECT_EQ(stored.titleSource, "rule");
  EXPECT_EQ(stored.tags, std::vector<std::string>{"email"});
  EXPECT_EQ(e.labelsWaiting(), 0);

  r.prefs.setSuggestLabels(false);
  const ClipRecord other = r.stored(prose("ida@example.com"));
  e.clipSaved(other, r.store(), [&] { ++changes; });
  EXPECT_EQ(r.store().clip(other.id)->title, "") << "suggestions off: no rule title either";
}

TEST_F(Labelled, AClipRefusedOnceQueuedIsDroppedQuietly) {
  AIEngine& e = r.make();
  const ClipRecord a = r.stored(prose(kNote));
  e.clipSaved(a, r.store(), {});
  r.settings.setAiEnabled(false);
  ASSERT_TRUE(r.waitFor([&] { return e.labelsWaiting() == 0; }));
  r.settle();
  EXPECT_TRUE(r.model->requests().empty());
}

TEST_F(Labelled, SuggestLabelOnDemandWritesTheTitleAndCountsAsRunning) {
  AIEngine& e = r.make();
  const ClipRecord a = r.stored(prose(kNote));
  r.model->script(SystemModel::Response{{}, labelContent("Balcony plant watering")});
  std::optional<AICoordinator::LabelResult> got;
  e.suggestLabel(a, r.store(), [&](AICoordinator::LabelResult res) { got = res; });
  EXPECT_TRUE(e.running());
  ASSERT_TRUE(r.waitFor([&] { return got.has_value(); }));
  EXPECT_FALSE(e.running());
  ASSERT_TRUE(std::holds_alternative<std::optional<AILabel>>(*got));
  EXPECT_EQ(std::get<std::optional<AILabel>>(*got)->title, "Balcony plant watering");
  EXPECT_EQ(r.store().clip(a.id)->titleSource, "ai");

  r.model->available = SystemModel::Availability::deviceNotEligible;
  got.reset();
  e.suggestLabel(a, r.store(), [&](AICoordinator::LabelResult res) { got = res; });
  ASSERT_TRUE(got.has_value()) << "a refusal answers at once";
  EXPECT_EQ(std::get<AIError>(*got).sentence(), "This computer can't run the system language model");
  EXPECT_FALSE(e.running());
}

namespace {

// A system model whose answers wait until the test lets go of those whose
// prompt holds a word: a search plan for the plumber, then the first
// candidate's phone number.
class GatedModel final : public SystemModel {
 public:
  Availability availability() override { return Availability::available; }
  std::vector<std::string> supportedLanguages() override { return {"en"}; }
  Response respond(const Request& request, std::stop_token stop) override {
    std::unique_lock lock(m_);
    ++waiting_;
    std::map<std::string, int>::iterator let;
    cv_.wait(lock, stop, [&] {
      for (let = released_.begin(); let != released_.end(); ++let) {
        if (let->second > 0 && request.prompt.find(let->first) != std::string::npos) return true;
      }
      return false;
    });
    --waiting_;
    if (stop.stop_requested()) throw SystemModelError(SystemModelError::Kind::cancelled);
    --let->second;
    ++answered_;
    if (request.schema && request.schema->name == "ApplePlan") {
      return {{}, {{"keywords", {"plumber"}}, {"kind", "phone"}, {"daysBack", 0}}};
    }
    return {{}, {{"clip", 1}, {"answer", "+49 30 1234567"}}};
  }
  void release(const std::string& word, int n) {
    std::lock_guard lock(m_);
    released_[word] += n;
    cv_.notify_all();
  }
  int waiting() {
    std::lock_guard lock(m_);
    return waiting_;
  }
  int answered() {
    std::lock_guard lock(m_);
    return answered_;
  }

 private:
  std::mutex m_;
  std::condition_variable_any cv_;
  int waiting_ = 0;
  int answered_ = 0;
  std::map<std::string, int> released_;
};

struct Questions : ::testing::Test {
  AIEngineRig r;
  void SetUp() override {
    r.stored(prose("Call the plumber on +49 30 1234567 about the leak"), 60);
    r.stored(prose("The wifi password for the office is on the fridge"), 30);
  }
};

}  // namespace

TEST_F(Questions, TwoCharactersDoNothingAndRulesAnswerWithAIOff) {
  AIEngine& e = r.make();
  e.ask("  a\n ", r.store());
  EXPECT_FALSE(e.askState().has_value());
  e.ask(" plumber phone ", r.store());
  ASSERT_TRUE(e.askState().has_value());
  EXPECT_EQ(*e.askState(), AskState::working("plumber phone")) << "working at once, trimmed";
  ASSERT_TRUE(r.waitFor([&] { return e.askState()->kind == AskState::Kind::done; }));
  EXPECT_EQ(e.askState()->how, "Answered by search rules, no AI");
  EXPECT_EQ(e.askState()->question, "plumber phone");
  ASSERT_TRUE(e.askState()->answer.has_value());
  EXPECT_EQ(*e.askState()->answer, "+49 30 1234567");
}

TEST_F(Questions, AnEngineThatIsNotReadyFallsBackToRulesWithoutAWord) {
  r.settings.setAiEnabled(true);
  r.prefs.setEngine("local");
  AIEngine& e = r.make();
  e.ask("plumber phone", r.store());
  ASSERT_TRUE(r.waitFor([&] { return e.askState()->kind == AskState::Kind::done; }));
  EXPECT_EQ(e.askState()->how, "Answered by search rules, no AI");
}

TEST_F(Questions, OnlyTheNewestQuestionCountsAndAClosedCardStaysClosed) {
  auto gated = std::make_shared<GatedModel>();
  r.settings.setAiEnabled(true);
  r.prefs.setEngine("apple");
  AIEngine e(AIEngine::Deps{r.prefs, r.settings, r.keys, gated, r.dir.path() / "data", r.catalog, r.ram, r.clock,
                            &r.alerts, {}, nullptr, {}});
  e.ask("what is the plumber's number", r.store());
  ASSERT_TRUE(r.waitFor([&] { return gated->waiting() == 1; }));
  e.ask("the plumber's phone please", r.store());
  ASSERT_TRUE(r.waitFor([&] { return gated->waiting() == 2; }));
  // The older question is answered first: its answer does not count.
  gated->release("number", 2);
  ASSERT_TRUE(r.waitFor([&] { return gated->answered() == 2; }));
  r.settle();
  QTest::qWait(50);
  EXPECT_EQ(*e.askState(), AskState::working("the plumber's phone please"));
  gated->release("please", 2);
  ASSERT_TRUE(r.waitFor([&] { return e.askState()->kind != AskState::Kind::working; }));
  EXPECT_EQ(e.askState()->question, "the plumber's phone please");
  EXPECT_EQ(e.askState()->answer, "+49 30 1234567");
  EXPECT_EQ(e.askState()->how, "Answered by the model on this computer");

  const int before = gated->answered();
  e.ask("plumber phone again", r.store());
  ASSERT_TRUE(r.waitFor([&] { return gated->waiting() == 1; }));
  e.setAskState(std::nullopt);
  gated->release("again", 2);
  ASSERT_TRUE(r.waitFor([&] { return gated->answered() == before + 2; }));
  r.settle();
  QTest::qWait(50);
  EXPECT_FALSE(e.askState().has_value()) << "closed while answered, it stays closed";
}

TEST_F(Questions, AModelFailureShowsItsSentence) {
  r.settings.setAiEnabled(true);
  r.prefs.setEngine("apple");
  AIEngine& e = r.make();
  r.model->script(SystemModelError(SystemModelError::Kind::refusal));
  e.ask("what is the plumber's number", r.store());
  ASSERT_TRUE(r.waitFor([&] { return e.askState()->kind == AskState::Kind::failed; }));
  EXPECT_EQ(e.askState()->message, "The model declined this text.");
}

namespace {

// A remote address nobody listens on: consent is asked, and a send fails
// at once with the network's sentence.
struct Consent : ::testing::Test {
  AIEngineRig r;
  ClipRecord clip = prose("Dear team, the launch moves to Thursday.");
  void SetUp() override {
    r.settings.setAiEnabled(true);
    r.prefs.setEngine("cloud");
    r.prefs.setCloudBase("https://127.0.0.2:9");
    r.keys->inner.setKey("sk-test", CloudProvider::anthropic);
  }
  std::optional<AIActionRunner::Result> result;
  void run(AIEngine& e) {
    result.reset();
    // The key store answers off the main thread.
    ASSERT_TRUE(r.waitFor([&] { return e.keySaved(); }));
    auto got = e.service();
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<AIActionRunner>>(got));
    std::get<std::shared_ptr<AIActionRunner>>(got)->run(
        AIAction::fix, RewriteStyle::shorter, "English", "", clip, {},
        [this](AIActionRunner::Result res) { result = std::move(res); });
  }
  std::string sentence() const { return std::get<AIError>(*result).sentence(); }
};

}  // namespace

TEST_F(Consent, TheCardShowsWhatIsSentAndCancelSendsNothing) {
  AIEngine& e = r.make();
  ASSERT_TRUE(r.waitFor([&] { return e.keySaved(); }));
  run(e);
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); }));
  const Alert& a = r.alerts.asked.front().alert;
  EXPECT_EQ(a.message, "Send this to 127.0.0.2?");
  EXPECT_EQ(a.informative,
            "40 characters from this clip will go over HTTPS to 127.0.0.2 with your API key. This is exactly what "
            "will be sent:");
  ASSERT_TRUE(a.preview.has_value());
  EXPECT_EQ(a.preview->text, clip.text);
  EXPECT_EQ(a.preview->width, 420);
  EXPECT_EQ(a.preview->height, 150);
  EXPECT_EQ(a.buttons, (std::vector<std::string>{"Send", "Cancel"}));
  EXPECT_EQ(a.suppression, "Don't ask again until Vandrel quits");
  r.alerts.answer(1, true);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(sentence(), "Cancelled.");
  EXPECT_FALSE(e.sessionConsent()) << "a ticked box with Cancel is ignored";
  EXPECT_EQ(e.usage()->requestsToday(), 0);

  run(e);
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); })) << "asked again";
  r.alerts.answer(0, true);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(sentence(), "Couldn't reach 127.0.0.2. Check the connection and the address in Settings > AI.");
  EXPECT_TRUE(e.sessionConsent());
  EXPECT_NE(e.rightNow().find("without asking until Vandrel quits, except clips that match a question"),
            std::string::npos);

  const std::size_t shown = r.alerts.shown.size();
  run(e);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(r.alerts.shown.size(), shown) << "not asked again until quit";
}

TEST_F(Consent, ALongTextShowsItsFirstCharactersAndAClosedPanelRefuses) {
  clip.text = std::string(5000, 'x');
  AIEngine& e = r.make();
  run(e);
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); }));
  const Alert& a = r.alerts.asked.front().alert;
  EXPECT_EQ(a.informative,
            "5000 characters from this clip will go over HTTPS to 127.0.0.2 with your API key. These are its first "
            "4000 characters:");
  EXPECT_EQ(a.preview->text, std::string(4000, 'x') + "\n\u2026");
  r.alerts.answer(1);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));

  r.panelOpen = false;
  const std::size_t shown = r.alerts.shown.size();
  run(e);
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(sentence(), "Cancelled.");
  EXPECT_EQ(r.alerts.shown.size(), shown) << "nothing shown with the panel closed";
}

TEST_F(Consent, QuitWhileTheCardWaitsAnswersNo) {
  AIEngine& e = r.make();
  run(e);
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); }));
  e.appWillQuit();
  ASSERT_TRUE(r.waitFor([&] { return result.has_value(); }));
  EXPECT_EQ(sentence(), "Cancelled.");
  r.alerts.answer(0, true);
  EXPECT_FALSE(e.sessionConsent()) << "an answer after quit counts for nothing";
}

TEST_F(Consent, ADestroyedCoordinatorDropsItsResults) {
  auto e = std::make_unique<AIEngine>(AIEngine::Deps{r.prefs, r.settings, r.keys, r.model, r.dir.path() / "data",
                                                     r.catalog, r.ram, r.clock, &r.alerts, {}, nullptr, {}});
  run(*e);
  ASSERT_TRUE(r.waitFor([&] { return !r.alerts.asked.empty(); }));
  e.reset();
  r.alerts.answer(0);
  QTest::qWait(50);
  EXPECT_FALSE(result.has_value());
}
