#include "platform/fake/FakePasteboard.h"

#include <cstring>

#include "core/text/UnicodeText.h"

namespace vd {
namespace {
constexpr std::string_view kFileURL = "public.file-url";
constexpr std::string_view kColor = "com.apple.cocoa.pasteboard.color";
}  // namespace

void FakePasteboard::told() {
  if (!tellOn || silent || !handler_) return;
  tellOn->after(0, [this] {
    if (handler_) handler_();
  });
}

void FakePasteboard::copy(Item item, std::vector<std::string> urls) {
  item_ = std::move(item);
  urls_ = std::move(urls);
  ++count_;
  told();
}

void FakePasteboard::copyText(const std::string& text) {
  copy({{"public.utf8-plain-text", Bytes(text.begin(), text.end())}});
}

std::vector<std::string> FakePasteboard::types() {
  if (failReads != Failure::none) {
    failure_ = failReads;
    return {};
  }
  std::vector<std::string> out;
  for (const auto& [type, data] : item_) out.push_back(type);
  if (!urls_.empty()) out.emplace_back(kFileURL);
  return out;
}

std::optional<Bytes> FakePasteboard::data(std::string_view type, std::size_t limit) {
  ++reads;
  if (onRead) onRead(type);
  failure_ = failReads;
  if (failReads != Failure::none) return std::nullopt;
  for (const auto& [t, d] : item_) {
    if (t != type) continue;
    if (d.empty()) break;
    if (d.size() > limit) {
      failure_ = Failure::tooLarge;
      return std::nullopt;
    }
    return d;
  }
  failure_ = Failure::absent;
  return std::nullopt;
}

std::optional<std::string> FakePasteboard::string(std::string_view type, std::size_t limit) {
  auto d = data(type, limit);
  if (!d) return std::nullopt;
  return UnicodeText::repaired(std::string_view(reinterpret_cast<const char*>(d->data()), d->size()));
}

std::vector<std::string> FakePasteboard::fileURLs() {
  std::vector<std::string> out;
  for (const std::string& u : urls_)
    if (u.rfind("file:", 0) == 0) out.push_back(u);
  return out;
}

std::optional<Color> FakePasteboard::color() {
  auto d = data(kColor);
  if (!d || d->size() < 8) return std::nullopt;
  std::uint16_t c[4];
  std::memcpy(c, d->data(), sizeof c);
  return Color{c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0, c[3] / 65535.0};
}

Bytes FakePasteboard::colorData(const Color& color) {
  const std::uint16_t c[4] = {std::uint16_t(color.red * 65535 + 0.5), std::uint16_t(color.green * 65535 + 0.5),
                              std::uint16_t(color.blue * 65535 + 0.5), std::uint16_t(color.alpha * 65535 + 0.5)};
  Bytes out(sizeof c);
  std::memcpy(out.data(), c, sizeof c);
  return out;
}

std::vector<Pasteboard::Item> FakePasteboard::items() {
  if (item_.empty()) return {};
  return {item_};
}

std::int64_t FakePasteboard::clear() {
  item_.clear();
  urls_.clear();
  fetched = 0;
  ++count_;
  noteOwnWrite(count_);
  told();
  return count_;
}

std::int64_t FakePasteboard::write(const std::vector<Item>& items, const std::vector<std::string>& fileURLs) {
  Item merged;
  for (const Item& item : items)
    for (const auto& entry : item) {
      bool seen = false;
      for (const auto& m : merged) seen = seen || m.first == entry.first;
      if (!seen) merged.push_back(entry);
    }
  item_ = std::move(merged);
  urls_ = fileURLs;
  fetched = 0;
  ++count_;
  noteOwnWrite(count_);
  told();
  return count_;
}

}  // namespace vd
