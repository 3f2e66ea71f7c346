#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/ai/AIAction.h"
#include "core/ai/AIBackend.h"
#include "core/ai/AIConsentRequest.h"
#include "core/ai/AILabel.h"
#include "core/ai/AskResult.h"
#include "core/ai/AskSearch.h"
#include "core/ai/RewriteStyle.h"
#include "core/model/ClipRecord.h"

namespace vd {

// Runs AI work on one clip over one engine: refuses what the gate refuses,
// handles instruction-like text, asks consent before a cloud send, cuts the
// text into chunks the engine takes, wraps, cleans, checks and retries each
// reply and joins them. A plain value: it keeps nothing between calls.
//
// Every operation blocks the calling worker thread until it is done and
// fails by throwing an AIError; a stop requested through the token ends it
// with AIError::cancelled() and nothing is returned. The callbacks are
// called on that same thread; they block until answered (the coordinator
// asks on the main thread and waits) and should answer false once the
// token is stopped.
class AIService {
 public:
  struct Outcome {
    std::string text;
    // How many instruction-like spans were taken out before sending; 0
    // also when the user chose to send the text unchanged.
    int strippedInjection = 0;
    // How many chunks the text was sent in.
    int chunks = 1;

    bool operator==(const Outcome&) const = default;
  };

  // True allows the send.
  using Consent = std::function<bool(const AIConsentRequest&, std::stop_token)>;
  // True sends a clip with instruction-like text unchanged.
  using ConfirmInjected = std::function<bool(std::stop_token)>;
  // (done, total): before each chunk and at the end of a chunked run.
  using Progress = std::function<void(int, int)>;

  static constexpr int minClipChars = 2;
  static constexpr int minInstructionChars = 3;
  static constexpr int maxSummaryChunks = 20;
  static constexpr double retryTemperatureStep = 0.3;

  static constexpr std::string_view instructionTooShort = "Type what the AI should do with this clip.";
  static constexpr std::string_view injectionDeclined =
      "Cancelled. This clip contains text that tries to instruct an AI.";
  static constexpr std::string_view tooLongToSummarize =
      "This clip is too long for this engine to summarize.";
  static constexpr std::string_view chunkFailed =
      "That didn't work, so nothing is shown and your clip is unchanged. Try another action or "
      "engine.";

  AIService(std::shared_ptr<AIBackend> backend, Consent consent,
            std::set<std::string, std::less<>> ignoredApps)
      : backend(std::move(backend)), consent(std::move(consent)), ignoredApps(std::move(ignoredApps)) {}

  std::shared_ptr<AIBackend> backend;  // never empty
  Consent consent;  // none: every cloud send is cancelled
  std::set<std::string, std::less<>> ignoredApps;
  Progress progress;

  // One action on the clip. `language` matters only for translate, `style`
  // only for rewrite, `instruction` only for custom.
  Outcome run(AIAction action, RewriteStyle style, std::string_view language,
              std::string_view instruction, const ClipRecord& clip,
              const ConfirmInjected& confirmInjected, std::stop_token stop) const;

  // A model's raw title and tags made tidy: quotes and full stops trimmed,
  // 1 to 8 words of at most 70 characters, no instruction-like text (else
  // nothing at all); tags lower-cased single words of at most 24
  // characters, an existing tag of the same singular taking a tag's place,
  // generic ones left out, at most 3. The kind changes nothing.
  static std::optional<AILabel> cleanLabel(std::string_view title,
                                           const std::vector<std::string>& tags, ClipKind kind,
                                           const std::vector<std::string>& existingTags);

  // Whether the clip deserves a model label: it may go to an engine, is
  // text, rich text or code that the rules do not fully describe, and its
  // trimmed text has 40 to 1500 characters.
  static bool labelNeedsModel(const ClipRecord& clip,
                              const std::set<std::string, std::less<>>& ignoredApps);

  // A model's title and tags for the clip, or nothing when it does not
  // deserve one, too little is left once instruction-like spans and links
  // are taken out, or the answer is unusable. Asks consent on a cloud
  // engine.
  std::optional<AILabel> label(const ClipRecord& clip, const std::vector<std::string>& existingTags,
                               std::stop_token stop) const;

  // Questions about the history.
  static constexpr std::string_view questionTooShort = "Type a question first.";
  static constexpr std::string_view noSearchWords = "No search words in the question.";
  static constexpr int maxQuestionChars = 300;
  static constexpr int minQuestionChars = 3;
  static constexpr std::size_t maxAskKeywords = 4;
  static constexpr std::size_t maxKeywordChars = 64;
  static constexpr std::size_t maxCandidates = 8;
  static constexpr int candidateChars = 300;
  static constexpr std::size_t maxClosest = 4;
  // Beyond a century back every clip is in range.
  static constexpr std::int64_t maxDaysBack = 36500;

  // The engine's search plan for a question.
  struct Plan {
    std::vector<std::string> keywords;
    std::optional<std::string> kind;
    std::optional<std::int64_t> daysBack;
    bool operator==(const Plan&) const = default;
  };
  // The engine's choice among the numbered candidates: 1-based, 0 for none.
  struct Pick {
    std::int64_t clip = 0;
    std::string answer;
    bool operator==(const Pick&) const = default;
  };
  // The JSON of a plan or a pick; AIError::badResponse() when it does not
  // decode.
  static Plan decodePlan(std::string_view json);
  static Pick decodePick(std::string_view json);

  // The clips for the keywords: the joined keywords searched once, and when
  // that finds nothing, each keyword on its own, merged without repeats
  // newest first. Only clips created at or after `since` stay.
  static std::vector<ClipRecord> gather(const std::vector<std::string>& keywords,
                                        std::optional<Date> since, const AskSearch& search);
  // The first value of the kind in the clips, images and files skipped,
  // with at most 4 other clips as the closest.
  static AskResult ruleAnswer(std::string_view kind, const std::vector<ClipRecord>& clips,
                              const std::string& why, AskResult::How how);
  // Whether a clip may be among the candidates an engine is sent.
  static bool sendable(const ClipRecord& clip, const std::set<std::string, std::less<>>& ignoredApps);
  // What a candidate clip is sent as: its first 300 characters, trimmed,
  // without instruction-like text, links masked, on one line.
  static std::string candidateText(std::string_view text);

  // A question answered from the history with the engine: a search plan
  // from the question alone, the history searched here, and a pick among at
  // most 8 candidates that counts only when its answer is in that clip.
  // With a cloud engine consent is asked before each of the two requests;
  // the second names the very texts that would be sent.
  AskResult ask(std::string_view question, const AskSearch& search, Date now,
                std::stop_token stop) const;

  static double temperature(AIAction action);
  // The most reply tokens asked for a chunk of `characters` characters.
  static std::int64_t tokenBudget(std::size_t characters);

 private:
  // One chunk sent, its reply cleaned and checked, retried once.
  std::string one(std::string_view chunk, AIAction action, RewriteStyle style,
                  std::string_view language, std::string_view instruction,
                  std::stop_token stop) const;
  void report(int done, int total) const;
};

}  // namespace vd
