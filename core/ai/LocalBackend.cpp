#include "core/ai/LocalBackend.h"

#include "core/ai/CloudBackend.h"

namespace vd {
namespace {

template <class Ask>
std::string run(LocalRuntime& runtime, const std::shared_ptr<AIUsage>& usage,
                const std::shared_ptr<HttpClient>& session, Ask ask) {
  try {
    return runtime.withServer([&](int port, const std::string& key) {
      CloudBackend engine(CloudConfig(CloudProvider::openAICompatible, "http://127.0.0.1:" + std::to_string(port),
                                      "local"),
                          [key] { return std::optional<std::string>(key); }, usage, session);
      engine.setTimeout(30);
      engine.setLocalThinkingOff(true);
      return ask(engine);
    });
  } catch (const LocalRuntimeError& e) {
    throw AIError::unavailable(e.sentence());
  }
}

}  // namespace

std::string LocalBackend::text(const AIRequest& request, std::stop_token stop) {
  if (stop.stop_requested()) throw AIError::cancelled();
  return run(*runtime_, usage_, session_, [&](CloudBackend& e) { return e.text(request, stop); });
}

std::string LocalBackend::structured(const AIRequest& request, AIStructured as, std::stop_token stop) {
  if (stop.stop_requested()) throw AIError::cancelled();
  return run(*runtime_, usage_, session_, [&](CloudBackend& e) { return e.structured(request, as, stop); });
}

}  // namespace vd
