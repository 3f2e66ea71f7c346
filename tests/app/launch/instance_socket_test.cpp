// The single-instance channel over a real socket in a temporary folder. The
// second launch's side blocks, so it runs on a thread while the test's event
// loop serves the first instance's side.
#include "app/launch/InstanceSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <future>

#include "support/TempDir.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using Args = std::vector<std::string>;

InstanceSocket::Sent sendWhileServing(const std::filesystem::path& path, const Args& args, double seconds = 2.0) {
  auto result = std::async(std::launch::async, [&] { return InstanceSocket::send(path, args, seconds); });
  test::spinFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  return result.get();
}

TEST(InstanceSocket, HandsTheArgumentsOverAndAnswers) {
  test::TempDir dir;
  const auto path = dir.path() / InstanceSocket::kFileName;
  std::vector<Args> got;
  InstanceSocket server([&](const Args& a) { got.push_back(a); });
  ASSERT_TRUE(server.listen(path));

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const Args cases[] = {
      {"/usr/bin/vandrel"},
      {"vandrel", "--settings", "--page=Privacy"},
      {"vandrel", "", "with blank", "naïve ✓", std::string(100000, 'x')},
  };
  for (const Args& a : cases) EXPECT_EQ(sendWhileServing(path, a), InstanceSocket::Sent::delivered);
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], cases[i]);
}

TEST(InstanceSocket, AStaleSocketIsReplaced) {
  test::TempDir dir;
  const auto path = dir.path() / InstanceSocket::kFileName;
  {
    // A socket whose listener is gone, as a killed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  // Nobody answers it...
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(InstanceSocket::send(path, {"vandrel"}, 0.3), InstanceSocket::Sent::noAnswer);
  EXPECT_LT(t.elapsed(), 2000);
  // ...until the next instance, holding the lock, listens in its place.
  int reopened = 0;
  InstanceSocket server([&](const Args&) { ++reopened; });
  ASSERT_TRUE(server.listen(path));
  EXPECT_EQ(sendWhileServing(path, {"vandrel"}), InstanceSocket::Sent::delivered);
  EXPECT_EQ(reopened, 1);
}

TEST(InstanceSocket, ASecondLaunchWaitsForAFirstThatIsStillStarting) {
  test::TempDir dir;
  const auto path = dir.path() / InstanceSocket::kFileName;
  int got = 0;
  InstanceSocket server([&](const Args&) { ++got; });
  auto result = std::async(std::launch::async, [&] { return InstanceSocket::send(path, {"vandrel"}, 2.0); });
  // Listening half a second after the second launch began.
  test::spinFor([] { return false; }, 500);
  ASSERT_TRUE(server.listen(path));
  test::spinFor([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
  EXPECT_EQ(result.get(), InstanceSocket::Sent::delivered);
  EXPECT_EQ(got, 1);
}

TEST(InstanceSocket, NoFirstInstanceGivesUpWithinTheWait) {
  test::TempDir dir;
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(InstanceSocket::send(dir.path() / "instance.sock", {"vandrel"}, 0.5), InstanceSocket::Sent::noAnswer);
  EXPECT_GE(t.elapsed(), 450);
  EXPECT_LT(t.elapsed(), 1500);
}

TEST(InstanceSocket, BrokenMessagesAreDroppedAndTheServerKeepsServing) {
  test::TempDir dir;
  const auto path = dir.path() / InstanceSocket::kFileName;
  int got = 0;
  InstanceSocket server([&](const Args&) { ++got; });
  ASSERT_TRUE(server.listen(path));
  const std::string broken[] = {"abc\n", "99999999999999999999999\n", "3\nab\0c", "2\nabcdef", "5\nab"};
  for (const std::string& message : broken) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::send(fd, message.data(), message.size(), 0), ssize_t(message.size()));
    // A short message just sits there until the peer timeout drops it.
    test::spinFor([] { return false; }, 100);
    ::close(fd);
  }
  EXPECT_EQ(got, 0);
  EXPECT_EQ(sendWhileServing(path, {"vandrel", "--open-window"}), InstanceSocket::Sent::delivered);
  EXPECT_EQ(got, 1);
}

TEST(InstanceSocket, DecodeTakesOnlyWholeMessages) {
  bool bad = false;
  EXPECT_EQ(InstanceSocket::decode(InstanceSocket::encode({"a", "", "b c"}), bad), (Args{"a", "", "b c"}));
  EXPECT_FALSE(bad);
  EXPECT_EQ(InstanceSocket::decode("0\n", bad), Args{});
  EXPECT_FALSE(bad);
  EXPECT_EQ(InstanceSocket::decode("4\na", bad), std::nullopt);
  EXPECT_FALSE(bad);
  EXPECT_EQ(InstanceSocket::decode("2\nab", bad), std::nullopt);
  EXPECT_TRUE(bad);  // no NUL at its end
  EXPECT_EQ(InstanceSocket::decode("x\n", bad), std::nullopt);
  EXPECT_TRUE(bad);
  EXPECT_EQ(InstanceSocket::decode("2000000\n", bad), std::nullopt);
  EXPECT_TRUE(bad);
}

}  // namespace
}  // namespace vd
