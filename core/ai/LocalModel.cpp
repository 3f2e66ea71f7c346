#include "core/ai/LocalModel.h"

#include <charconv>

namespace vd {

namespace ModelNames {

bool isPlainComponent(std::string_view name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool isModelFileName(std::string_view name) {
  if (!isPlainComponent(name)) return false;
  const auto endsWith = [&](std::string_view tail) {
    return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
  };
  return !endsWith(".part") && !endsWith(".verified") && name != "CACHEDIR.TAG";
}

bool isDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace ModelNames

std::string LocalModel::sizeText() const { return gigabytesText(bytes); }

std::string LocalModel::gigabytesText(std::int64_t bytes) {
  // to_chars's general form with precision 3 is "%.3g" without the
  // locale's decimal comma.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(bytes) / 1e9,
                                    std::chars_format::general, 3);
  return std::string(buffer, result.ptr) + " GB";
}

bool LocalModel::isSound() const {
  return ModelNames::isPlainComponent(id) && ModelNames::isModelFileName(file) &&
         ModelNames::isDigest(sha256) && bytes >= 1;
}

std::optional<LocalModel> LocalModel::decode(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  LocalModel model;
  const auto text = [&](const char* key, std::string& out) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text("id", model.id) || !text("label", model.label) || !text("detail", model.detail) ||
      !text("file", model.file) || !text("url", model.url) || !text("sha256", model.sha256) ||
      !text("license", model.license)) {
    return std::nullopt;
  }
  const auto bytes = value.find("bytes");
  if (bytes == value.end() || !bytes->is_number_integer()) return std::nullopt;
  if (bytes->is_number_unsigned() && bytes->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
  model.bytes = bytes->get<std::int64_t>();
  const auto ram = value.find("ramGB");
  if (ram == value.end() || !ram->is_number()) return std::nullopt;
  model.ramGB = ram->get<double>();
  const auto minRAM = value.find("minRAMGB");
  if (minRAM == value.end() || !minRAM->is_number_integer()) return std::nullopt;
  if (minRAM->is_number_unsigned() ? minRAM->get<std::uint64_t>() > INT32_MAX
                                   : (minRAM->get<std::int64_t>() > INT32_MAX ||
                                      minRAM->get<std::int64_t>() < INT32_MIN)) {
    return std::nullopt;
  }
  model.minRAMGB = minRAM->get<int>();
  if (!model.isSound()) return std::nullopt;
  return model;
}

}  // namespace vd
