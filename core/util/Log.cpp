#include "core/util/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace vd {
namespace {

std::atomic<Log*> sharedLog{nullptr};

}  // namespace

Log::Log(std::filesystem::path file, Clock clock, Appender appender)
    : file_(std::move(file)), clock_(std::move(clock)), appender_(std::move(appender)) {
  worker_ = std::thread([this] { run(); });
}

Log::~Log() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
  Log* self = this;
  sharedLog.compare_exchange_strong(self, nullptr);
}

std::string Log::formatLine(std::chrono::system_clock::time_point when, std::string_view message) {
  using namespace std::chrono;
  const auto sinceEpoch = when.time_since_epoch();
  auto secs = duration_cast<seconds>(sinceEpoch);
  auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
  if (millis < 0) {  // before 1970: borrow from the seconds
    millis += 1000;
    secs -= seconds(1);
  }
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  std::string line;
  line.reserve(24 + message.size() + 1);
  line += stamp;
  line += ' ';
  line += message;
  line += '\n';
  return line;
}

void Log::info(std::string_view message) {
  // The line is complete, stamp included, before it is queued.
  std::string line = formatLine(clock_(), message);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(line));
    ++queued_;
  }
  wake_.notify_one();
}

void Log::flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t target = queued_;
  drained_.wait(lock, [&] { return written_ >= target; });
}

void Log::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping, and nothing left to write
    std::deque<std::string> batch;
    batch.swap(pending_);
    lock.unlock();
    for (const std::string& line : batch) {
      try {
        appender_(file_, line);
      } catch (...) {
        // A line that cannot be written is lost; the log has no one to tell.
      }
    }
    lock.lock();
    written_ += batch.size();
    drained_.notify_all();
  }
}

void Log::appendToFile(const std::filesystem::path& file, std::string_view line) {
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // The log names what the user did and when; it stays private even if the
  // file was made readable by someone else.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0) ::fchmod(fd, st.st_mode & 0700);
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void Log::setShared(Log* log) { sharedLog.store(log); }
Log* Log::shared() { return sharedLog.load(); }

void logInfo(std::string_view message) {
  if (Log* log = Log::shared()) log->info(message);
}

}  // namespace vd
