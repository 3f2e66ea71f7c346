#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/util/Log.h"
#include "support/TempDir.h"

using namespace vd;
using namespace std::chrono;

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// 2026-01-02 03:04:05.678 UTC
system_clock::time_point fixedTime() { return system_clock::time_point(milliseconds(1767323045678)); }

class LogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Stamps are local time; pin the zone so expected texts are fixed.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  test::TempDir tmp;
  std::filesystem::path file = tmp / Log::fileName;
};

}  // namespace

TEST_F(LogTest, LineFormatIsStampBlankMessageLineFeed) {
  EXPECT_EQ(Log::formatLine(fixedTime(), "launch"), "2026-01-02 03:04:05.678 launch\n");
  EXPECT_EQ(Log::formatLine(system_clock::time_point(milliseconds(5)), "x"), "1970-01-01 00:00:00.005 x\n");
  // Nothing is escaped: a line feed in the message breaks the entry.
  EXPECT_EQ(Log::formatLine(fixedTime(), "a\nb"), "2026-01-02 03:04:05.678 a\nb\n");
}

TEST_F(LogTest, FirstLineCreatesThePrivateFileWithExactlyThatLine) {
  {
    Log log(file, fixedTime);
    log.info("launch");
  }  // the destructor writes what is queued
  EXPECT_EQ(readAll(file), "2026-01-02 03:04:05.678 launch\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogTest, AppendsToAnExistingFileAndRecreatesADeletedOne) {
  { std::ofstream(file) << "old\n"; }
  ::chmod(file.c_str(), 0644);
  Log log(file, fixedTime);
  log.info("one");
  log.flush();
  EXPECT_EQ(readAll(file), "old\n2026-01-02 03:04:05.678 one\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a readable log is narrowed";

  std::filesystem::remove(file);
  log.info("two");
  log.flush();
  EXPECT_EQ(readAll(file), "2026-01-02 03:04:05.678 two\n");
}

TEST_F(LogTest, TheStampIsTheTimeOfTheCallNotOfTheWrite) {
  std::atomic<long long> nowMs{1767323045678};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> seen;
  Log log(
      file, [&] { return system_clock::time_point(milliseconds(nowMs.load())); },
      [&](const std::filesystem::path&, std::string_view line) {
        released.wait();
        seen.emplace_back(line);
      });
  log.info("early");
  nowMs += 60'000;  // a minute passes before the worker may write
  release.set_value();
  log.flush();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "2026-01-02 03:04:05.678 early\n");
}

TEST_F(LogTest, CallersNeverWaitForAStalledDisk) {
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first{true};
  std::vector<std::string> seen;
  Log log(file, fixedTime, [&](const std::filesystem::path&, std::string_view line) {
    if (first.exchange(false)) entered.set_value();
    released.wait();  // the disk hangs until the test lets it go
    seen.emplace_back(line);
  });
  log.info("line 0");
  entered.get_future().wait();  // the worker is now stuck inside a write
  // Every call returns although nothing can be written: were info() to wait
  // for the disk, this loop would never end.
  for (int i = 1; i < 1000; ++i) log.info("line " + std::to_string(i));
  release.set_value();
  log.flush();
  ASSERT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(seen[i], "2026-01-02 03:04:05.678 line " + std::to_string(i) + "\n");
}

TEST_F(LogTest, LinesFromManyThreadsAreWholeAndInEachThreadsOrder) {
  constexpr int threads = 8, perThread = 400;
  {
    Log log(file);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&log, t] {
        for (int i = 0; i < perThread; ++i)
          log.info("thread " + std::to_string(t) + " line " + std::to_string(i) + " " + std::string(100, 'x'));
      });
    for (auto& w : workers) w.join();
  }
  const auto lines = linesOf(readAll(file));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * perThread));
  const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} thread (\d+) line (\d+) x{100})");
  std::vector<int> next(threads, 0);
  for (const auto& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
    int t = std::stoi(m[1]), i = std::stoi(m[2]);
    EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
    next[t] = i + 1;
  }
}

TEST_F(LogTest, AMissingFolderLosesLinesSilently) {
  Log log(tmp / "missing" / Log::fileName);
  log.info("lost");
  log.flush();
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
}

TEST_F(LogTest, SharedLogIsWiredExplicitly) {
  EXPECT_EQ(Log::shared(), nullptr);
  logInfo("dropped");  // nothing wired: no effect, no crash
  {
    Log log(file, fixedTime);
    Log::setShared(&log);
    logInfo("wired");
    log.flush();
    EXPECT_EQ(readAll(file), "2026-01-02 03:04:05.678 wired\n");
  }
  EXPECT_EQ(Log::shared(), nullptr) << "a destroyed log unwires itself";
}
