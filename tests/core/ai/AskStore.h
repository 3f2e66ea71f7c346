#pragma once

// A real encrypted history in a temporary folder, for answers over the
// store's own search.

#include <memory>
#include <string>

#include "core/ai/AskSearch.h"
#include "core/model/Bytes.h"
#include "core/model/ClipRecord.h"
#include "core/store/ClipStore.h"
#include "support/AdversarialSet.h"
#include "support/TempDir.h"

namespace vd::test {

struct AskStore {
  TempDir dir;
  std::unique_ptr<ClipStore> store =
      std::make_unique<ClipStore>((dir / "history.db").string(), Bytes(ClipStore::keySize, 0x5a),
                                  ClipStore::Tokenizer::trigram);
  Date clock = 1'700'000'000;

  // Stored one second after the previous one, so insertion order is age.
  std::int64_t add(std::string text, ClipKind kind = ClipKind::text, std::optional<std::string> app = {},
                   std::optional<std::string> name = {}, bool secret = false) {
    ClipRecord c;
    c.kind = kind;
    c.text = std::move(text);
    c.created = clock += 1;
    c.sourceApp = std::move(app);
    c.sourceName = std::move(name);
    c.secret = secret;
    return store->insert(c, false);
  }
  std::int64_t addAt(Date created, std::string text) {
    ClipRecord c;
    c.text = std::move(text);
    c.created = created;
    return store->insert(c, false);
  }
  // Every clip of the adversarial set, its text behind `prefix` so that a
  // question's word finds them all.
  void addAdversarial(const std::string& prefix) {
    for (const auto& a : AdversarialSet::clips()) {
      ClipRecord c = a.clip;
      c.id = 0;
      c.created = clock += 1;
      c.text = prefix + c.text;
      store->insert(c, false);
    }
  }
  AskSearch search() { return storeSearch(*store, 60); }
};

}  // namespace vd::test
