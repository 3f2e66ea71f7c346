#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/model/BlobFiles.h"
#include "app/model/HistoryStore.h"
#include "app/model/InstanceLock.h"
#include "core/model/Bytes.h"

namespace vd {

// The history as start-up opens it: the database and the blob files under
// the history key, or the reason why there is none. Never a store opened
// with any other key.
struct OpenedHistory {
  std::unique_ptr<HistoryStore> store;
  std::unique_ptr<BlobFiles> blobs;
  std::optional<std::string> storeError;
  // Set when no store could be opened for a reason that may pass (another
  // program holds the database, a read failed): opens it again with the
  // same key and instance lock, which it holds meanwhile. Blocking: run it
  // off the main thread, one call at a time. Absent where trying again
  // could only repeat the failure, or do worse.
  std::function<OpenedHistory()> reopen;
};

struct HistoryOpening {
  std::filesystem::path dataFolder;
  // The history key; throws with the keyring's sentence when it cannot be
  // had. `historyExists` when a database or blob files are on disk, so that
  // a missing key is an error rather than a first start.
  std::function<Bytes(bool historyExists)> fetchKey;
  std::function<void(const std::string&)> log;
  // Unix time in seconds, for the name of a database moved aside.
  std::function<std::int64_t()> unixSeconds;
  // The data folder's instance lock when the caller took it already (the
  // application takes it first thing); the store then holds it.
  InstanceLock* heldLock = nullptr;

  // Takes the single-instance lock, then fetches the key, then opens the
  // blob folder and "history.db" in the data folder. Only a database that
  // cannot be read (not a database, or another key) is moved aside, with
  // its -wal, -shm and -journal files and its blob folder (each named
  // "history.db.unreadable-<Unix time>" and its own suffix, "-blobs" for
  // the folder), and replaced by a fresh one; a passing failure (busy, full disk, no permission) leaves
  // the file alone and opens no store. A second instance on the same
  // folder opens nothing and never asks the keyring.
  OpenedHistory open() const;

  // Whether anything of a history is in `dataFolder` that only its key
  // opens: a non-empty database, log or journal, or any blob file. True
  // when that cannot be told.
  static bool historyOnDisk(const std::filesystem::path& dataFolder);

  // What the first page of the file says under `key`, read without the
  // database library; `failure` names why the file could not be read.
  enum class FirstPage { absent, readable, unreadable, cannotRead };
  static FirstPage checkFirstPage(const std::filesystem::path& path, const Bytes& key, std::string& failure);

  // Whether the file at `path` is definitely not readable as a history under
  // `key`: not a database, a wrong key, damaged pages. False for passing
  // failures (`passing` then names the failure), a missing file and a
  // readable one. Reads through SQLite, so a page in the -wal stands in for
  // the one in the file, and leaves the files as they were: no checkpoint,
  // no wal-index on disk.
  static bool unreadable(const std::filesystem::path& path, const Bytes& key, std::string* passing = nullptr);

 private:
  struct Retry;
  // Everything after the lock and the key.
  OpenedHistory openDatabase(const Bytes& key, InstanceLock lock) const;
};

}  // namespace vd
