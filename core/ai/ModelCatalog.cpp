#include "core/ai/ModelCatalog.h"

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef VD_MODEL_SMALL_URL
#define VD_MODEL_SMALL_URL ""
#endif
#ifndef VD_MODEL_SMALL_SHA256
#define VD_MODEL_SMALL_SHA256 ""
#endif
#ifndef VD_MODEL_STANDARD_URL
#define VD_MODEL_STANDARD_URL ""
#endif
#ifndef VD_MODEL_STANDARD_SHA256
#define VD_MODEL_STANDARD_SHA256 ""
#endif

namespace vd::ModelCatalog {

namespace {

constexpr std::uintmax_t maxManifestBytes = 1 << 20;
// Far deeper than any manifest needs, far shallower than what could hurt.
constexpr int maxNesting = 16;

bool nestsTooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxNesting) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool offerable(const LocalModel& model) {
  return model.url.rfind("https://", 0) == 0 && model.url.size() > 8 && model.isSound();
}

}  // namespace

const LocalModel& small() {
  static const LocalModel model{"qwen3-1.7b-q4km",
                                "Small",
                                "Qwen3 1.7B. For Macs with 8 GB. Quick, less accurate.",
                                "Qwen3-1.7B-Q4_K_M.gguf",
                                VD_MODEL_SMALL_URL,
                                1'282'439'264,
                                VD_MODEL_SMALL_SHA256,
                                "Apache 2.0",
                                1.9,
                                0};
  return model;
}

const LocalModel& standard() {
  static const LocalModel model{"qwen3-4b-instruct-2507-q4km",
                                "Standard",
                                "Qwen3 4B Instruct. For Macs with 16 GB or more. Best of the two.",
                                "Qwen3-4B-Instruct-2507-Q4_K_M.gguf",
                                VD_MODEL_STANDARD_URL,
                                2'497'281'120,
                                VD_MODEL_STANDARD_SHA256,
                                "Apache 2.0",
                                3.7,
                                16};
  return model;
}

std::vector<LocalModel> all() {
  std::vector<LocalModel> models;
  for (const LocalModel* model : {&small(), &standard()}) {
    if (offerable(*model)) models.push_back(*model);
  }
  return models;
}

std::optional<LocalModel> recommended(std::uint64_t ramBytes, const std::vector<LocalModel>& models) {
  if (models.empty()) return std::nullopt;
  const std::uint64_t gib = ramBytes >> 30;
  const LocalModel* best = nullptr;
  for (const LocalModel& model : models) {
    if (model.minRAMGB > 0 && static_cast<std::uint64_t>(model.minRAMGB) > gib) continue;
    if (best == nullptr || model.minRAMGB > best->minRAMGB) best = &model;
  }
  return best != nullptr ? *best : models.front();
}

std::optional<std::vector<LocalModel>> load(const std::filesystem::path& manifest) {
  std::error_code error;
  const auto size = std::filesystem::file_size(manifest, error);
  if (error || size > maxManifestBytes) return std::nullopt;
  std::ifstream in(manifest, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  // Read at most one byte past the limit: the file may have grown since.
  char buffer[65536];
  while (in && text.size() <= maxManifestBytes) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad() || text.size() > maxManifestBytes || nestsTooDeep(text)) return std::nullopt;

  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  const auto list = parsed.find("models");
  if (list == parsed.end() || !list->is_array()) return std::nullopt;
  std::vector<LocalModel> models;
  std::set<std::string> ids;
  for (const auto& entry : *list) {
    auto model = LocalModel::decode(entry);
    if (!model || !ids.insert(model->id).second) return std::nullopt;
    models.push_back(std::move(*model));
  }
  return models;
}

std::vector<LocalModel> offered(const std::filesystem::path& manifest) {
  std::error_code error;
  if (!std::filesystem::exists(manifest, error)) return all();
  if (auto models = load(manifest)) return std::move(*models);
  return all();
}

}  // namespace vd::ModelCatalog
