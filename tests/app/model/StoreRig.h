#pragma once
// The application model over the real encrypted database and blob files in
// a fresh folder.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ModelFakes.h"
#include "app/model/BlobStoreFiles.h"
#include "app/model/ClipStoreHistory.h"
#include "core/store/BlobStore.h"
#include "core/store/ClipStore.h"

namespace vd::test {

inline Bytes keyOf(unsigned char fill) { return Bytes(32, fill); }

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    char tmpl[] = "/tmp/vd-model-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// A rig whose model works on the real database and blob files.
struct StoreRig : ModelRig {
  TempFolder dir;
  ClipStore* db = nullptr;
  BlobStore* blobStore = nullptr;

  explicit StoreRig(AICoordinator* coordinator = nullptr) : ModelRig(false) {
    auto store = std::make_unique<ClipStore>((dir / "history.db").string(), keyOf(3), ClipStore::Tokenizer::trigram);
    db = store.get();
    auto bs = std::make_unique<BlobStore>(dir / "blobs", keyOf(3));
    blobStore = bs.get();
    AppModel::Parts parts;
    parts.store = std::make_unique<ClipStoreHistory>(std::move(store));
    parts.blobs = std::make_unique<BlobStoreFiles>(std::move(bs));
    parts.settings = &settings;
    parts.capture = &capture;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = coordinator ? coordinator : &ai;
    parts.alerts = &alerts;
    parts.log = [this](const std::string& l) { logLines.push_back(l); };
    model = std::make_unique<AppModel>(std::move(parts));
    QObject::connect(model.get(), &AppModel::toastChanged, [this] {
      if (model->toast()) toasts.push_back(model->toast()->text);
    });
  }
};

}  // namespace vd::test
