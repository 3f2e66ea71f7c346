#include "app/archive/AppArchive.h"

#include "app/model/AppModel.h"
#include "app/model/BlobFiles.h"
#include "app/model/HistoryStore.h"
#include "app/settings/Settings.h"
#include "core/archive/Archive.h"
#include "core/archive/ArchiveError.h"
#include "core/store/ClipStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/ImageCodec.h"

namespace vd {
namespace {

// The archive's view of the model's history and blob files.
class ModelHistory final : public ArchiveHistory {
 public:
  ModelHistory(ClipStore& db, BlobFiles& blobs, ImageCodec* codec) : db_(db), blobs_(blobs), codec_(codec) {}

  std::vector<ClipRecord> page(const std::optional<Mark>& after, int limit) override { return db_.page(after, limit); }
  std::optional<Bytes> image(const std::string& name) override { return blobs_.load(name); }
  std::vector<Snippet> snippets() override { return db_.snippets(); }
  std::optional<std::string> saveImage(const Bytes& png) override {
    try {
      return blobs_.save(png);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  std::optional<Bytes> thumbnail(const Bytes& data) override {
    if (!codec_) return std::nullopt;
    auto image = codec_->decode(data);
    if (!image) return std::nullopt;
    return ClipboardWatcher::thumbnail(*codec_, *image, ClipboardWatcher::kThumbnailWidth);
  }
  bool insert(const ClipRecord& clip) override {
    try {
      db_.insert(clip, true);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  void together(const std::function<void()>& writes) override { db_.transaction(writes); }
  bool saveSnippet(const Snippet& s) override {
    try {
      db_.save(s);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

 private:
  ClipStore& db_;
  BlobFiles& blobs_;
  ImageCodec* codec_;
};

ModelHistory historyOf(AppModel& model, ImageCodec* codec) {
  ClipStore* db = model.store() ? model.store()->database() : nullptr;
  if (!db || !model.blobFiles())
    throw ArchiveError::history(model.storeError().value_or("The history is not available."));
  return ModelHistory(*db, *model.blobFiles(), codec);
}

void exportWith(AppModel& model, Settings& settings, std::optional<std::string> passphrase,
                const std::filesystem::path& to) {
  ModelHistory history = historyOf(model, nullptr);
  Archive::ExportOptions options;
  options.passphrase = std::move(passphrase);
  options.now = Settings::systemNow();
  Archive::exportTo(history, to, options);
  settings.setLastBackup(std::optional<Date>(options.now));
}

}  // namespace

void AppArchive::exportPlain(AppModel& model, Settings& settings, const std::filesystem::path& to) {
  exportWith(model, settings, std::nullopt, to);
}

void AppArchive::exportEncrypted(AppModel& model, Settings& settings, const std::string& passphrase,
                                 const std::filesystem::path& to) {
  exportWith(model, settings, passphrase, to);
}

std::int64_t AppArchive::importFile(AppModel& model, Settings& settings, const std::filesystem::path& from,
                                    const std::optional<std::string>& passphrase, ImageCodec* codec) {
  ModelHistory history = historyOf(model, codec);
  auto input = ArchiveInput::file(from);
  Archive::ImportRules rules;
  rules.now = Settings::systemNow();
  rules.dontSaveSecrets = settings.dontSaveSecrets();
  rules.secretHours = settings.secretHours();
  const std::int64_t count = Archive::importFrom(*input, passphrase, history, rules);
  model.reload();
  return count;
}

}  // namespace vd
