#pragma once

#include <stop_token>
#include <string>

#include "core/ai/AIEngineKind.h"
#include "core/ai/AIRequest.h"
#include "core/ai/AIStructured.h"

namespace vd {

// One language model engine, as every AI task sees it. `text` and
// `structured` block until the model answers, so they are called on a
// worker thread (the application hops their results to the main thread).
// They may run at once on one engine from several threads. A stop
// requested through `stop` ends the call with AIError::cancelled(). Every
// failure is thrown as an AIError.
class AIBackend {
 public:
  virtual ~AIBackend() = default;

  virtual AIEngineKind kind() const = 0;
  // The most characters of clip text one request may carry; callers split
  // longer texts.
  virtual int maxChunkChars() const = 0;
  // Where the text goes, as the user is told before consenting to a send.
  virtual std::string destination() const = 0;

  // The model's reply as text.
  virtual std::string text(const AIRequest& request, std::stop_token stop) = 0;
  // The bytes of one JSON object that follows the schema of `as`; a reply
  // holding no JSON object fails with AIError::badResponse().
  virtual std::string structured(const AIRequest& request, AIStructured as, std::stop_token stop) = 0;
};

}  // namespace vd
