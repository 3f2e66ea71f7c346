// A short walk through the encrypted history: it stands in for the
// application until that exists. Everything happens in a fresh temporary
// data folder under a random key that is never written anywhere.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>

#include "core/crypto/SecureRandom.h"
#include "core/store/ClipStore.h"

using namespace vd;

namespace {

void show(const char* heading, const std::vector<ClipRecord>& clips) {
  std::printf("%s (%zu)\n", heading, clips.size());
  for (const auto& c : clips) {
    std::string tags;
    for (const auto& t : c.tags) tags += " #" + t;
    std::printf("  [%lld] %-5s %s%s%s\n", static_cast<long long>(c.id),
                std::string(displayName(c.kind)).c_str(), c.text.c_str(), c.pinned ? "  (pinned)" : "",
                tags.c_str());
  }
}

int demo() {
  std::string folder = (std::filesystem::temp_directory_path() / "vandrel-demo-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::perror("cannot create a temporary data folder");
    return 1;
  }
  chmod(folder.c_str(), 0700);
  const std::string path = folder + "/history.db";

  Bytes key(ClipStore::keySize);
  if (!SecureRandom::fill(key.data(), key.size())) {
    std::fprintf(stderr, "the system's random source failed\n");
    return 1;
  }

  ClipStore store(path, key, ClipStore::Tokenizer::trigram);
  const Date now = static_cast<Date>(std::time(nullptr));
  const auto clip = [&](ClipKind kind, std::string text, const char* app, const char* name,
                        Date at) {
    ClipRecord r;
    r.kind = kind;
    r.created = at;
    r.sourceApp = app;
    r.sourceName = name;
    r.text = std::move(text);
    return store.insert(r, true);
  };
  const auto note = clip(ClipKind::text, "Meeting moved to Thursday 10:30, room Ada", "org.gnome.TextEditor",
                         "Text Editor", now - 300);
  const auto link = clip(ClipKind::url, "https://example.org/docs/getting-started", "firefox",
                         "Firefox", now - 200);
  const auto code = clip(ClipKind::code, "for (auto& c : clips) total += c.size();", "code",
                         "Code", now - 100);
  // The same text copied again moves the stored clip to the top.
  const auto again = clip(ClipKind::text, "Meeting moved to Thursday 10:30, room Ada",
                          "org.gnome.TextEditor", "Text Editor", now);
  std::printf("copied the note again: %s\n", again == note ? "de-duplicated" : "stored twice");

  store.setPinned(link, true);
  store.addTag(link, "docs");
  store.addTag(code, "snippet");
  store.add(code, store.createBoard("Work"));
  store.enqueue(link);
  store.enqueue(code);

  show("history, newest first", store.search("", {}, 200));
  show("search \"thursday\"", store.search("thursday", {}, 200));
  show("search \"c.\" (short: pattern match)", store.search("c.", {}, 200));
  show("search \"#docs\"", store.search("#docs", {}, 200));
  show("pinned", store.search("", {.pinnedOnly = true}, 200));
  show("paste queue", store.queue());
  std::printf("tags:");
  for (const auto& t : store.allTags()) std::printf(" %s", t.c_str());
  std::printf("\n%lld clips in %lld bytes\n", static_cast<long long>(store.count()),
              static_cast<long long>(ClipStore::fileSize(path)));
  std::printf("encrypted history: %s (random key, not kept; delete the folder when done)\n",
              path.c_str());
  return 0;
}

}  // namespace

int main() {
  try {
    return demo();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo failed: %s\n", e.what());
    return 1;
  }
}
