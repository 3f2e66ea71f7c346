#pragma once
// The benchmarks' history on disk: text clips of fourteen words drawn from
// a small vocabulary, written under the key vandrel fetches from the
// session's keyring, so the real program and the in-process rigs open it
// as their own. One clip in a thousand also holds the rare word
// "zeppelin".
#include <filesystem>
#include <random>
#include <string>

#include "core/store/ClipStore.h"
#include "platform/KeyVault.h"
#include "platform/x11/SecretServiceStore.h"

namespace vd::bench {

inline void fillHistory(const std::filesystem::path& data, int clips) {
  std::filesystem::create_directories(data);
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
  SecretServiceStore keyring;
  const Bytes key = KeyVault::key(keyring);
  ClipStore db((data / "history.db").string(), key, ClipStore::Tokenizer::trigram);
  std::mt19937 rng(7);
  static const char* words[] = {"invoice", "meeting", "budget", "garden", "release", "notes", "draft",
                                "figures", "weekly", "review", "kitchen", "travel", "ticket", "report"};
  for (int batch = 0; batch < clips; batch += 5000) {
    db.transaction([&] {
      for (int i = batch; i < batch + 5000 && i < clips; ++i) {
        ClipRecord r;
        r.kind = ClipKind::text;
        r.created = 1'700'000'000 + i;
        r.sourceApp = "org.gnome.TextEditor";
        r.sourceName = "Text Editor";
        for (int w = 0; w < 14; ++w) r.text += std::string(words[rng() % 14]) + " ";
        r.text += std::to_string(i);
        if (i % 1000 == 0) r.text += " zeppelin";
        db.insert(r, false);
      }
    });
  }
}

}  // namespace vd::bench
