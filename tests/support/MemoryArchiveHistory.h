#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/archive/ArchiveHistory.h"
#include "core/crypto/Hashing.h"

namespace vd::test {

// The archive's history held in memory: the archive tests' fault
// injection and the import fuzzer run on it.
class MemoryArchiveHistory final : public ArchiveHistory {
 public:
  std::vector<ClipRecord> clips;  // newest first
  std::vector<Snippet> snips;
  std::map<std::string, Bytes> blobs;
  // The page read that fails (1 the first); 0: none.
  int failPage = 0;
  std::function<void(int page)> onPage;
  int pagesRead = 0;

  std::vector<ClipRecord> page(const std::optional<Mark>& after, int limit) override {
    ++pagesRead;
    if (onPage) onPage(pagesRead);
    if (failPage == pagesRead) throw std::runtime_error("disk I/O error");
    std::vector<ClipRecord> sorted = clips;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ClipRecord& a, const ClipRecord& b) {
      return a.created != b.created ? a.created > b.created : a.id > b.id;
    });
    std::vector<ClipRecord> out;
    for (const ClipRecord& c : sorted) {
      if (after && !(c.created < after->created || (c.created == after->created && c.id < after->id))) continue;
      if (static_cast<int>(out.size()) == limit) break;
      out.push_back(c);
    }
    return out;
  }
  std::optional<Bytes> image(const std::string& name) override {
    auto it = blobs.find(name);
    if (it == blobs.end()) return std::nullopt;
    return it->second;
  }
  std::vector<Snippet> snippets() override { return snips; }
  std::optional<std::string> saveImage(const Bytes& png) override {
    const std::string name = Hashing::sha256Hex(png);
    blobs[name] = png;
    return name;
  }
  std::optional<Bytes> thumbnail(const Bytes& image) override {
    if (image.empty()) return std::nullopt;
    return Bytes{'t', 'h', 'u', 'm', 'b'};
  }
  bool insert(const ClipRecord& clip) override {
    for (ClipRecord& c : clips)
      if (!clip.secret && !c.secret && c.fingerprint() == clip.fingerprint()) {
        c.created = std::max(c.created, clip.created);
        return true;
      }
    ClipRecord r = clip;
    r.id = nextID_++;
    clips.insert(clips.begin(), r);
    return true;
  }
  bool saveSnippet(const Snippet& s) override {
    for (const Snippet& x : snips)
      if (x.trigger == s.trigger) return false;
    snips.push_back(s);
    return true;
  }

 private:
  std::int64_t nextID_ = 1;
};

}  // namespace vd::test
