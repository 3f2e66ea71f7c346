#include "core/archive/Archive.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <utility>

#include "core/archive/ArchiveError.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/AtomicOutput.h"
#include "core/archive/Base64.h"
#include "core/archive/GcmStream.h"
#include "core/crypto/BlobVault.h"
#include "core/crypto/SecureRandom.h"
#include "core/policy/SecretDetector.h"
#include "core/store/BlobStore.h"

namespace vd::Archive {
namespace {

using json = nlohmann::json;

constexpr std::size_t flushAt = std::size_t(1) << 20;
constexpr std::size_t chunk = std::size_t(1) << 16;

Bytes randomBytes(std::size_t n, const char* what) {
  Bytes out(n);
  if (!SecureRandom::fill(out.data(), n))
    throw ArchiveError::crypto(std::string("The system's random source failed (") + what + ").");
  return out;
}

// The archive's bytes on their way into the file: gathered into chunks,
// sealed when a passphrase was given, and the tag written last.
class Writer {
 public:
  Writer(AtomicOutput& out, std::optional<GcmStream> sealer) : out_(out), sealer_(std::move(sealer)) {}

  void put(std::string_view s) {
    pending_.append(s);
    if (pending_.size() >= flushAt) flush();
  }

  void finish() {
    flush();
    if (sealer_) {
      const Bytes tag = sealer_->finishSealing();
      out_.write(tag.data(), tag.size());
    }
    out_.commit();
  }

 private:
  void flush() {
    if (pending_.empty()) return;
    if (sealer_) {
      sealed_.clear();
      sealer_->update(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size(), sealed_);
      out_.write(sealed_.data(), sealed_.size());
    } else {
      out_.write(pending_.data(), pending_.size());
    }
    pending_.clear();
  }

  AtomicOutput& out_;
  std::optional<GcmStream> sealer_;
  std::string pending_;
  Bytes sealed_;
};

std::string dump(const json& j) {
  // A stored text is UTF-8; should a damaged one turn up, it costs its bad
  // bytes rather than the export.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json itemOf(const ClipRecord& clip, ArchiveHistory& history) {
  json item = {{"kind", rawValue(clip.kind)}, {"created", clip.created}, {"text", clip.text},
               {"pinned", clip.pinned},       {"tags", clip.tags},       {"note", clip.note},
               {"meta", clip.meta},           {"ocr", clip.ocr}};
  if (clip.sourceApp) item["app"] = *clip.sourceApp;
  if (clip.sourceName) item["appName"] = *clip.sourceName;
  if (clip.original) item["original"] = *clip.original;
  if (clip.kind == ClipKind::image && clip.blobHash) {
    if (auto name = BlobStore::nameInReference(*clip.blobHash))
      if (auto png = history.image(std::string(*name))) item["imageBase64"] = Base64::encode(*png);
  }
  return item;
}

// Pulls a byte range of the input, opening it on the way when sealed.
class RangePull {
 public:
  RangePull(ArchiveInput& in, std::uint64_t from, std::uint64_t to, GcmStream* opener)
      : in_(in), at_(from), to_(to), opener_(opener) {}

  std::size_t operator()(char* out, std::size_t capacity) {
    if (!opener_) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, to_ - at_));
      const std::size_t got = n ? in_.readAt(at_, out, n) : 0;
      at_ += got;
      return got;
    }
    while (plain_.size() - used_ == 0) {
      if (at_ >= to_) return 0;
      raw_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(chunk, to_ - at_)));
      const std::size_t got = in_.readAt(at_, raw_.data(), raw_.size());
      if (got == 0) throw ArchiveError::wrongPassphrase();  // the file shrank under us
      at_ += got;
      plain_.clear();
      used_ = 0;
      opener_->update(raw_.data(), got, plain_);
    }
    const std::size_t n = std::min(capacity, plain_.size() - used_);
    std::memcpy(out, plain_.data() + used_, n);
    used_ += n;
    return n;
  }

 private:
  ArchiveInput& in_;
  std::uint64_t at_;
  std::uint64_t to_;
  GcmStream* opener_;
  Bytes raw_;
  Bytes plain_;
  std::size_t used_ = 0;
};

// Where the archive's JSON lies in the input, and how to open it.
struct Layout {
  bool sealed = false;
  Bytes key;
  Bytes nonce;
  Bytes tag;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

Bytes readExactly(ArchiveInput& in, std::uint64_t at, std::size_t n) {
  Bytes b(n);
  if (in.readAt(at, b.data(), n) != n) throw ArchiveError::wrongPassphrase();
  return b;
}

Layout layoutOf(ArchiveInput& in, const std::optional<std::string>& passphrase) {
  Layout l;
  const std::uint64_t size = in.size();
  char head[magic.size()] = {};
  const std::size_t got = size >= magic.size() ? in.readAt(0, head, magic.size()) : 0;
  if (got != magic.size() || std::string_view(head, magic.size()) != magic) {
    l.to = size;
    return l;
  }
  l.sealed = true;
  if (!passphrase) throw ArchiveError::needsPassphrase();
  const std::uint64_t body = magic.size() + saltSize;
  if (size < body + GcmStream::nonceSize + GcmStream::tagSize) throw ArchiveError::wrongPassphrase();
  const Bytes salt = readExactly(in, magic.size(), saltSize);
  l.key = BlobVault::archiveKey(*passphrase, salt);
  l.nonce = readExactly(in, body, GcmStream::nonceSize);
  l.tag = readExactly(in, size - GcmStream::tagSize, GcmStream::tagSize);
  l.from = body + GcmStream::nonceSize;
  l.to = size - GcmStream::tagSize;
  return l;
}

// One pass of the JSON reader over the archive's content.
void readPass(ArchiveInput& in, const Layout& l, const ArchiveReader::Callbacks& callbacks) {
  std::optional<GcmStream> opener;
  if (l.sealed) opener.emplace(GcmStream::opening(l.key, l.nonce));
  RangePull pull(in, l.from, l.to, opener ? &*opener : nullptr);
  ArchiveReader::read([&](char* out, std::size_t cap) { return pull(out, cap); }, callbacks);
}

void authenticate(ArchiveInput& in, const Layout& l) {
  GcmStream opener = GcmStream::opening(l.key, l.nonce);
  RangePull pull(in, l.from, l.to, &opener);
  char sink[chunk];
  while (pull(sink, sizeof sink) > 0) {
  }
  if (!opener.finishOpening(l.tag)) throw ArchiveError::wrongPassphrase();
}

ClipRecord clipOf(ArchiveItem&& item, ArchiveHistory& history, const ImportRules& rules, bool& keep) {
  ClipRecord clip;
  clip.kind = clipKindFromRaw(item.kind).value_or(ClipKind::text);
  clip.created = item.created;
  clip.sourceApp = std::move(item.app);
  clip.sourceName = std::move(item.appName);
  clip.text = std::move(item.text);
  clip.pinned = item.pinned;
  clip.note = std::move(item.note);
  clip.original = std::move(item.original);
  clip.ocr = std::move(item.ocr);
  clip.tags = std::move(item.tags);
  clip.meta = std::move(item.meta);

  // The file may come from anywhere: its texts meet the capture's privacy
  // rules as a copied text would.
  keep = true;
  const SecretVerdict verdict = SecretDetector::verdict(clip.text);
  if (verdict.kind == SecretVerdict::Kind::oneTimeCode) {
    keep = false;
    return clip;
  }
  if (verdict.kind == SecretVerdict::Kind::secret) {
    if (rules.dontSaveSecrets) {
      keep = false;
      return clip;
    }
    clip.secret = true;
    clip.meta = verdict.label;
    clip.expires = rules.now + rules.secretHours * 3600.0;
  }

  if (item.imageBase64) {
    if (auto png = Base64::decode(*item.imageBase64)) {
      if (auto name = history.saveImage(*png)) clip.blobHash = "img:" + *name;
      clip.thumbnail = history.thumbnail(*png);
    }
  }
  return clip;
}

}  // namespace

void exportTo(ArchiveHistory& history, const std::filesystem::path& to, const ExportOptions& options) {
  if (options.passphrase && options.passphrase->empty()) throw ArchiveError::emptyPassphrase();
  AtomicOutput out(options.fs, to);
  std::optional<GcmStream> sealer;
  if (options.passphrase) {
    const Bytes salt = randomBytes(saltSize, "salt");
    const Bytes nonce = randomBytes(GcmStream::nonceSize, "nonce");
    const Bytes key = BlobVault::archiveKey(*options.passphrase, salt);
    out.write(magic.data(), magic.size());
    out.write(salt.data(), salt.size());
    out.write(nonce.data(), nonce.size());
    sealer.emplace(GcmStream::sealing(key, nonce));
  }
  Writer w(out, std::move(sealer));
  w.put("{\"format\":");
  w.put(dump(std::string(format)));
  w.put(",\"exported\":");
  w.put(dump(options.now));
  w.put(",\"items\":[");

  const int pageSize = options.pageSize > 0 ? options.pageSize : defaultPageSize;
  std::optional<ArchiveHistory::Mark> mark;
  bool first = true;
  for (;;) {
    std::vector<ClipRecord> page;
    try {
      page = history.page(mark, pageSize);
    } catch (const ArchiveError&) {
      throw;
    } catch (const std::exception& e) {
      // A history read half-way must not pass for the whole history.
      throw ArchiveError::history(e.what());
    }
    for (const ClipRecord& clip : page) {
      if (clip.secret) continue;
      if (!first) w.put(",");
      first = false;
      w.put(dump(itemOf(clip, history)));
    }
    if (static_cast<int>(page.size()) < pageSize) break;
    mark = ArchiveHistory::Mark{page.back().created, page.back().id};
  }

  w.put("],\"snippets\":[");
  first = true;
  for (const Snippet& s : history.snippets()) {
    if (!first) w.put(",");
    first = false;
    w.put(dump(json{{"trigger", s.trigger}, {"title", s.title}, {"body", s.body}}));
  }
  w.put("]}");
  w.finish();
}

std::int64_t importFrom(ArchiveInput& input, const std::optional<std::string>& passphrase, ArchiveHistory& history,
                        const ImportRules& rules) {
  const Layout layout = layoutOf(input, passphrase);
  if (layout.sealed) authenticate(input, layout);
  // The whole file is checked before the first clip is stored.
  readPass(input, layout, {});

  std::int64_t count = 0;
  ArchiveReader::Callbacks store;
  store.item = [&](ArchiveItem&& item) {
    bool keep = false;
    ClipRecord clip = clipOf(std::move(item), history, rules, keep);
    if (keep && history.insert(clip)) ++count;
  };
  store.snippet = [&](Snippet&& s) {
    s.id = 0;
    history.saveSnippet(s);
  };
  try {
    history.together([&] { readPass(input, layout, store); });
  } catch (const ArchiveError&) {
    throw;
  } catch (const std::exception& e) {
    throw ArchiveError::history(e.what());
  }
  return count;
}

}  // namespace vd::Archive
