#include "core/store/BlobStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/crypto/Hashing.h"
#include "core/util/AtomicFile.h"
#include "core/util/Paths.h"

namespace vd {
namespace {

std::optional<Bytes> readWhole(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  Bytes out;
  unsigned char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

}  // namespace

BlobStore::BlobStore(std::filesystem::path dir, Bytes key, std::shared_ptr<FileSystem> fs)
    : dir_(std::move(dir)), vault_(std::move(key)), fs_(std::move(fs)) {
  // An existing folder keeps its mode; only a folder made here is narrowed.
  std::error_code ec;
  if (!std::filesystem::exists(dir_, ec)) {
    Paths::ensurePrivateFolder(dir_);
    return;
  }
  // A save cut short by a crash leaves its temporary file; nothing refers
  // to it and no reader ever takes it for a blob, so it is only clutter.
  std::filesystem::directory_iterator it(dir_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() > 70 && entry[0] == '.' && isBlobName(std::string_view(entry).substr(1, 64)) &&
        entry.compare(65, 5, ".tmp-") == 0)
      fs_->remove(it->path());
  }
}

bool BlobStore::isBlobName(std::string_view name) {
  if (name.size() != 64) return false;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::optional<std::string_view> BlobStore::nameInReference(std::string_view reference) {
  auto colon = reference.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return reference.substr(colon + 1);
}

std::optional<std::filesystem::path> BlobStore::pathOf(std::string_view name) const {
  if (!isBlobName(name)) return std::nullopt;
  return dir_ / std::string(name);
}

std::string BlobStore::save(const Bytes& plaintext) {
  std::string name = Hashing::sha256Hex(plaintext);
  const std::filesystem::path path = dir_ / name;
  // Content-addressed: a file under this name already holds this payload.
  if (fs_->exists(path)) return name;

  Bytes sealed;
  try {
    sealed = vault_.seal(plaintext);
  } catch (const BlobVaultError& e) {
    throw BlobStoreError(std::string("Could not seal the payload: ") + e.what());
  }
  if (std::error_code ec = AtomicFile::write(*fs_, path, sealed, 0600))
    throw BlobStoreError("Could not write the blob file: " + ec.message(), ec);
  return name;
}

void BlobStore::remove(std::string_view name) {
  if (auto path = pathOf(name)) fs_->remove(*path);
}

std::set<std::string> BlobStore::allHashes() const {
  std::set<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir_, ec), end;
  for (; !ec && it != end; it.increment(ec)) names.insert(it->path().filename().string());
  return names;
}

std::uint64_t BlobStore::totalBytes() const {
  std::uint64_t total = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
  }
  return total;
}

std::optional<Bytes> BlobStore::load(std::string_view name) const {
  auto path = pathOf(name);
  if (!path) return std::nullopt;
  auto sealed = readWhole(*path);
  if (!sealed) return std::nullopt;
  try {
    return vault_.open(*sealed);
  } catch (const BlobVaultError&) {
    return std::nullopt;
  }
}

}  // namespace vd
