#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace vd {

// The application's append-only text log, "vandrel.log" in the data folder.
// Each entry is "yyyy-MM-dd HH:mm:ss.SSS message\n" in local time, stamped
// when info() is called. Lines are written by one worker thread in the
// order they were handed in, so a caller never waits for the disk. Write
// failures are swallowed: a lost log line must never disturb the caller.
//
// Never log clip contents, typed text, keys or other secrets.
class Log {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // Appends one complete entry to the file at `file`. Tests substitute one
  // that stalls or records, to see that callers never wait for it.
  using Appender = std::function<void(const std::filesystem::path& file, std::string_view line)>;

  static constexpr const char* fileName = "vandrel.log";

  explicit Log(std::filesystem::path file, Clock clock = std::chrono::system_clock::now,
               Appender appender = appendToFile);
  // Writes every line still waiting, then stops the worker.
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Queues one entry; returns at once. Safe from any thread.
  void info(std::string_view message);

  // Waits until every entry queued before this call has been handed to the
  // appender (tests, and the last line at quit).
  void flush();

  const std::filesystem::path& file() const { return file_; }

  // The entry text for a message at a moment, in the process's local time.
  static std::string formatLine(std::chrono::system_clock::time_point when, std::string_view message);

  // The default appender: opens for appending, creating the file with mode
  // 0600 when it is missing, writes the line and closes.
  static void appendToFile(const std::filesystem::path& file, std::string_view line);

  // The process-wide log, wired once at start-up. Until then, and in tests
  // that wire none, shared() is null and logInfo() drops its message.
  static void setShared(Log* log);
  static Log* shared();

 private:
  void run();

  const std::filesystem::path file_;
  const Clock clock_;
  const Appender appender_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> pending_;
  std::uint64_t queued_ = 0;   // entries ever queued
  std::uint64_t written_ = 0;  // entries ever handed to the appender
  bool stopping_ = false;
  std::thread worker_;
};

// Writes to the shared log when one is wired; otherwise does nothing.
void logInfo(std::string_view message);

}  // namespace vd
