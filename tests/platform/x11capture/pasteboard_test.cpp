// The X11 pasteboard against real clipboard clients: xclip, and an owner
// that stalls, vanishes mid-transfer or lies about its data.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/x11/X11Pasteboard.h"
#include "support/X11Clients.h"

namespace vd {
namespace {

using test::ClipOwner;
using test::spinFor;
using test::xclipCopy;
using test::xclipPaste;

constexpr const char* kText = "public.utf8-plain-text";

std::string str(const QByteArray& b) { return b.toStdString(); }
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

bool has(const std::vector<std::string>& v, std::string_view s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Waits until the pasteboard has seen a change after `since`.
bool changedSince(X11Pasteboard& pb, std::int64_t since) {
  return spinFor([&] { return pb.changeCount() != since; }, 5000);
}

class X11PasteboardTest : public ::testing::Test {
 protected:
  X11Pasteboard pb;
  void SetUp() override { ASSERT_TRUE(pb.available()); }
};

TEST_F(X11PasteboardTest, ForeignTextIsCountedTypedAndRead) {
  const std::int64_t before = pb.changeCount();
  ASSERT_TRUE(xclipCopy("grüße aus X11"));
  ASSERT_TRUE(changedSince(pb, before));
  const auto types = pb.types();
  EXPECT_TRUE(has(types, kText));
  EXPECT_EQ(pb.string(kText), "grüße aus X11");
  EXPECT_EQ(pb.lastFailure(), Pasteboard::Failure::none);
  EXPECT_FALSE(pb.data("public.png"));
  EXPECT_EQ(pb.lastFailure(), Pasteboard::Failure::absent);
}

TEST_F(X11PasteboardTest, TellsOfANewOwnerFromTheEventLoop) {
  int told = 0;
  ASSERT_TRUE(pb.setChangeHandler([&] { ++told; }));
  const std::int64_t before = pb.changeCount();
  // Nothing asks the pasteboard in between: the event alone tells.
  ASSERT_TRUE(xclipCopy("told"));
  EXPECT_TRUE(spinFor([&] { return told > 0; }));
  EXPECT_GT(pb.changeCount(), before);

  pb.setChangeHandler({});
  told = 0;
  ASSERT_TRUE(xclipCopy("no longer told"));
  spinFor([] { return false; }, 200);
  EXPECT_EQ(told, 0);
}

TEST_F(X11PasteboardTest, OwnWritesCountOnceAndAreServedToOthers) {
  std::vector<std::int64_t> told;
  pb.setOwnWriteObserver([&](std::int64_t cc) { told.push_back(cc); });
  const std::int64_t before = pb.changeCount();
  const std::int64_t cc = pb.write({{{kText, bytes("ours")}, {"com.vandrel.own", bytes("")},
                                     {"public.html", bytes("<b>ours</b>")}}});
  EXPECT_EQ(cc, before + 1);
  EXPECT_EQ(told, std::vector<std::int64_t>{cc});
  // The owner-change event of our own write does not count again.
  QCoreApplication::processEvents();
  EXPECT_EQ(pb.changeCount(), cc);
  EXPECT_TRUE(has(pb.types(), "com.vandrel.own"));
  EXPECT_EQ(pb.string(kText), "ours");
  EXPECT_EQ(pb.data("public.html"), bytes("<b>ours</b>"));
  EXPECT_EQ(xclipPaste(), "ours");
  EXPECT_EQ(xclipPaste("text/html"), "<b>ours</b>");

  const std::int64_t cleared = pb.clear();
  EXPECT_GT(cleared, cc);
  EXPECT_EQ(pb.changeCount(), cleared);
  EXPECT_TRUE(pb.types().empty());
  EXPECT_EQ(told.back(), cleared);
}

TEST_F(X11PasteboardTest, ClearEmptiesAnotherClientsContent) {
  const std::int64_t before = pb.changeCount();
  ASSERT_TRUE(xclipCopy("a secret to wipe"));
  ASSERT_TRUE(changedSince(pb, before));
  const std::int64_t cleared = pb.clear();
  EXPECT_EQ(pb.changeCount(), cleared);
  EXPECT_TRUE(pb.types().empty());
  EXPECT_FALSE(xclipPaste());
}

TEST_F(X11PasteboardTest, ContentWrittenThroughQtElsewhereInTheProcessIsReadAtOnce) {
  // Qt claims with the time of the last event it saw; let it see those of
  // the tests before (a clear leaves the server's time ahead of Qt's).
  spinFor([] { return false; }, 100);
  const std::int64_t before = pb.changeCount();
  QGuiApplication::clipboard()->setText("set through Qt");
  ASSERT_TRUE(changedSince(pb, before));
  QDeadlineTimer quick(X11Pasteboard::kAnswerMs / 2);
  EXPECT_TRUE(has(pb.types(), kText));
  EXPECT_EQ(pb.string(kText), "set through Qt");
  EXPECT_FALSE(quick.hasExpired());  // not a wait for ourselves
}

TEST_F(X11PasteboardTest, FilesColoursAndLatin1Strings) {
  std::int64_t cc = pb.changeCount();
  ASSERT_TRUE(xclipCopy("# a comment\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/\r\nfile:///tmp/c\r\n",
                        "text/uri-list"));
  ASSERT_TRUE(changedSince(pb, cc));
  EXPECT_TRUE(has(pb.types(), "public.file-url"));
  EXPECT_EQ(pb.fileURLs(), (std::vector<std::string>{"file:///tmp/a%20b.txt", "file:///tmp/c"}));

  const QByteArray rgba("\x00\x80\xff\xff\x00\x00\xff\xff", 8);  // little-endian 16-bit components
  cc = pb.changeCount();
  {
    QTemporaryDir dir;
    QFile f(dir.filePath("c"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rgba);
    f.close();
    QFile latin(dir.filePath("l"));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    latin.write("caf\xe9");
    latin.close();
    ClipOwner owner({"application/x-color", "@" + f.fileName(), "STRING", "@" + latin.fileName()});
    ASSERT_TRUE(owner.ok());
    ASSERT_TRUE(changedSince(pb, cc));
    auto color = pb.color();
    ASSERT_TRUE(color);
    EXPECT_EQ(color->hexString(), "#80FF00");
    // STRING is Latin-1.
    EXPECT_EQ(pb.string(kText), "caf\u00e9");
  }
}

TEST_F(X11PasteboardTest, AFileManagersCopiedFilesReadAsFileURLs) {
  struct Case {
    const char* content;
    std::vector<std::string> urls;
  };
  const Case cases[] = {
      {"copy\nfile:///tmp/a%20b.txt\nfile:///tmp/c", {"file:///tmp/a%20b.txt", "file:///tmp/c"}},
      {"cut\r\nfile:///home/u/moved.pdf\r\n", {"file:///home/u/moved.pdf"}},
      {"copy", {}},
  };
  for (const Case& c : cases) {
    const std::int64_t cc = pb.changeCount();
    ClipOwner owner({"x-special/gnome-copied-files", c.content, "UTF8_STRING", "/tmp/a b.txt"});
    ASSERT_TRUE(owner.ok());
    ASSERT_TRUE(changedSince(pb, cc));
    EXPECT_TRUE(has(pb.types(), "public.file-url")) << c.content;
    EXPECT_EQ(pb.fileURLs(), c.urls) << c.content;
    // In the form of a URI list, the verb left out.
    const auto list = pb.string("public.file-url");
    EXPECT_EQ(list.value_or("").find("copy"), std::string::npos) << c.content;
    EXPECT_EQ(list.value_or("").find("cut"), std::string::npos) << c.content;
  }
}

TEST_F(X11PasteboardTest, PasswordManagerHintMeansConcealed) {
  const std::int64_t cc = pb.changeCount();
  ClipOwner owner({"UTF8_STRING", "hunter2", "x-kde-passwordManagerHint", "secret"});
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(changedSince(pb, cc));
  EXPECT_TRUE(has(pb.types(), "org.nspasteboard.ConcealedType"));
}

TEST_F(X11PasteboardTest, TransientWritesAlsoCarryThePasswordManagerHint) {
  // Other clipboard managers skip what carries the hint; fetching it is no
  // paste of our content.
  pb.write({{{kText, bytes("pasted")}, {"org.nspasteboard.TransientType", bytes("x")}}});
  const auto before = pb.contentRequests();
  EXPECT_TRUE(xclipPaste("TARGETS").value_or("").contains("x-kde-passwordManagerHint"));
  EXPECT_EQ(xclipPaste("x-kde-passwordManagerHint"), QByteArray("secret"));
  EXPECT_EQ(pb.contentRequests(), before);
  EXPECT_EQ(xclipPaste(), QByteArray("pasted"));

  pb.write({{{kText, bytes("restored")}}});
  EXPECT_FALSE(xclipPaste("TARGETS").value_or("").contains("x-kde-passwordManagerHint"));
  EXPECT_EQ(xclipPaste(), QByteArray("restored"));
}

TEST_F(X11PasteboardTest, LargeDataComesInChunksUpToTheLimit) {
  QTemporaryDir dir;
  QFile f(dir.filePath("big"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray big(3 << 20, 'x');
  for (int i = 0; i < big.size(); i += 997) big[i] = char('a' + (i % 26));
  f.write(big);
  f.close();
  const std::int64_t cc = pb.changeCount();
  ClipOwner owner({"UTF8_STRING", "@" + f.fileName()});
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(changedSince(pb, cc));
  EXPECT_EQ(pb.string(kText), str(big));
  // Over the limit: refused from the announced size, nothing taken in.
  EXPECT_FALSE(pb.string(kText, 1 << 20));
  EXPECT_EQ(pb.lastFailure(), Pasteboard::Failure::tooLarge);
}

TEST_F(X11PasteboardTest, AnOwnerThatNeverAnswersIsGivenUp) {
  const std::int64_t cc = pb.changeCount();
  ClipOwner owner({"--silent", "UTF8_STRING", "never"});
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(changedSince(pb, cc));
  EXPECT_TRUE(pb.types().empty());
  EXPECT_EQ(pb.lastFailure(), Pasteboard::Failure::timedOut);
  // The same content is not waited for a second time.
  QDeadlineTimer quick(X11Pasteboard::kAnswerMs / 2);
  EXPECT_FALSE(pb.string(kText));
  EXPECT_EQ(pb.lastFailure(), Pasteboard::Failure::timedOut);
  EXPECT_FALSE(quick.hasExpired());
}

TEST_F(X11PasteboardTest, ALateAnswerOfAnEarlierOwnerIsNotTakenForTheNextOnes) {
  // The first owner answers 1.4 s late: after our wait for it ended, while
  // we wait for the second owner, which answers within the wait.
  const std::int64_t cc = pb.changeCount();
  ClipOwner first({"--delay", "1400", "UTF8_STRING", "from the first owner"});
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(changedSince(pb, cc));
  ASSERT_TRUE(has(pb.types(), kText));
  EXPECT_FALSE(pb.string(kText));
  EXPECT_EQ(pb.lastFailure(), Pasteboard::Failure::timedOut);

  const std::int64_t next = pb.changeCount();
  ClipOwner second({"--delay", "900", "UTF8_STRING", "from the second owner"});
  ASSERT_TRUE(second.ok());
  ASSERT_TRUE(changedSince(pb, next));
  EXPECT_EQ(pb.string(kText), "from the second owner");
  EXPECT_TRUE(spinFor([&] { return !first.running(); }, 3000));  // its late answer was sent
}

TEST_F(X11PasteboardTest, AnOwnerThatVanishesMidTransferEndsTheRead) {
  QTemporaryDir dir;
  QFile f(dir.filePath("big"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(1 << 20, 'y'));
  f.close();
  const std::int64_t cc = pb.changeCount();
  ClipOwner owner({"--vanish", "UTF8_STRING", "@" + f.fileName()});
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(changedSince(pb, cc));
  EXPECT_FALSE(pb.string(kText));
  EXPECT_NE(pb.lastFailure(), Pasteboard::Failure::none);
  // Later content reads as usual.
  const std::int64_t after = pb.changeCount();
  ASSERT_TRUE(xclipCopy("next"));
  ASSERT_TRUE(changedSince(pb, after));
  EXPECT_EQ(pb.string(kText), "next");
}

TEST_F(X11PasteboardTest, IllFormedTextIsRepaired) {
  QTemporaryDir dir;
  QFile f(dir.filePath("bad"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ok\xff\xfe!");
  f.close();
  const std::int64_t cc = pb.changeCount();
  ClipOwner owner({"UTF8_STRING", "@" + f.fileName()});
  ASSERT_TRUE(owner.ok());
  ASSERT_TRUE(changedSince(pb, cc));
  auto s = pb.string(kText);
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, "ok\uFFFD\uFFFD!");
}

}  // namespace
}  // namespace vd
