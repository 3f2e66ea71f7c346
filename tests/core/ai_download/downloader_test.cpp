// The model downloader against vd-download-server on 127.0.0.1 (plain
// http, and TLS as "models.test" with a test CA), into a real folder.
#include <sys/stat.h>

#include <future>
#include <thread>

#include "DownloadRig.h"
#include "support/FaultyFileSystem.h"

using namespace vd;
using namespace vd::test;
using Kind = ModelState::Kind;
using Opts = DownloadServer::Options;

namespace {

class Downloader : public DownloadRig {
 protected:
  // A downloader reporting every piece, `bytes` into `model`; null when
  // that many never came.
  std::unique_ptr<ModelDownloader> midway(const LocalModel& model, std::int64_t bytes) {
    auto d = downloader();
    d->setProgressInterval(0);
    d->start(model);
    if (!reports.receivedAtLeast(bytes)) return nullptr;
    return d;
  }
};

Opts withFile(const std::filesystem::path& file, std::string mode = "normal") {
  Opts o;
  o.file = file;
  o.mode = std::move(mode);
  return o;
}

// Sent `piece` bytes at a time, `ms` apart.
Opts trickling(std::uint64_t piece, int ms, Opts o = {}) {
  o.mode = "trickle";
  o.piece = piece;
  o.trickleMs = ms;
  return o;
}

}  // namespace

TEST_F(Downloader, DownloadsReportingProgressThenVerifiesAndInstallsWithMarkerAndTag) {
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https://models.test" : "http://127.0.0.1");
    Opts o;
    o.size = 64ull << 20;
    o.seed = 7;
    if (tls) o.tls = &ca();
    DownloadServer server(dir_.path(), o);
    resolveModelsTest(server);
    const LocalModel model = server.model(tls ? server.url("models.test") : server.url(), tls ? "tls" : "plain");
    auto d = downloader();
    const std::size_t from = reports.size();
    d->start(model);
    ASSERT_EQ(reports.settled(from), ModelState::installed());

    auto all = reports.all();
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(from));
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front().state, ModelState::downloading(0, model.bytes)) << "the first report";
    std::int64_t last = -1;
    std::optional<std::chrono::steady_clock::time_point> lastPiece;
    std::size_t i = 1;
    for (; i < all.size() && all[i].state.kind == Kind::downloading; ++i) {
      EXPECT_GT(all[i].state.received, last);
      EXPECT_EQ(all[i].state.total, model.bytes);
      last = all[i].state.received;
      if (lastPiece) {
        EXPECT_GE(all[i].at - *lastPiece, std::chrono::milliseconds(190)) << "report " << i;
      }
      lastPiece = all[i].at;
    }
    ASSERT_EQ(i + 2, all.size());
    EXPECT_EQ(all[i].state, ModelState::verifying());
    EXPECT_EQ(all[i + 1].state, ModelState::installed());

    const auto file = *store_.fileURL(model);
    EXPECT_EQ(ModelDownloader::sha256(file), server.sha256());
    EXPECT_TRUE(store_.isInstalled(model));
    EXPECT_FALSE(std::filesystem::exists(*store_.partURL(model)));
    EXPECT_TRUE(std::filesystem::exists(*store_.markerURL(model)));
    EXPECT_TRUE(read(*store_.backupTagURL(model)).starts_with("Signature: 8a477f597d28d172789f06886806bc55"));
    EXPECT_EQ(modeOf(*store_.directory(model)), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(d->state(model), ModelState::installed());
    EXPECT_EQ(server.ranges(), std::vector<std::string>{""});

    // Installed means there is nothing to fetch.
    const std::size_t before = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(before), ModelState::installed());
    EXPECT_EQ(server.ranges().size(), 1u);
  }
}

// A partial file of 1,000 good bytes, and how the server answers the
// resume.
TEST_F(Downloader, ResumesFromThePartialFileByTheServersAnswer) {
  const auto source = randomFile(200'000);
  const std::string bytes = read(source);
  struct Case {
    const char* mode;
    ModelState result;
    std::int64_t partialAfter;  // the partial file's size after a failure
  };
  const Case cases[] = {
      {"normal", ModelState::installed(), 0},
      {"no-range", ModelState::installed(), 0},
      {"ignore-range", ModelState::installed(), 0},  // 200: starts over without a word
      {"wrong-range", ModelState::failed("The server sent a different part of the file."), 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    DownloadServer server(dir_.path(), withFile(source, c.mode));
    const LocalModel model = server.model(server.url(), std::string("resume-") + c.mode);
    write(*store_.partURL(model), bytes.substr(0, 1000));
    Reports& r = reports;
    const std::size_t from = r.size();
    auto d = downloader();
    EXPECT_EQ(d->state(model), ModelState::paused(1000, model.bytes)) << "from the disk";
    d->start(model);
    EXPECT_EQ(r.settled(from), c.result);
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=1000-"});
    EXPECT_EQ(r.all()[from].state, ModelState::downloading(1000, model.bytes));
    if (c.result == ModelState::installed()) {
      for (std::size_t i = from; i < r.size(); ++i) EXPECT_NE(r.all()[i].state.kind, Kind::failed);
      EXPECT_EQ(read(*store_.fileURL(model)), bytes);
    } else {
      EXPECT_EQ(store_.partialBytes(model), c.partialAfter);
    }
  }
}

TEST_F(Downloader, AnswersRangeNotSatisfiableByThePartialFilesSize) {
  const auto source = randomFile(50'000);
  const std::string bytes = read(source);
  DownloadServer server(dir_.path(), withFile(source));
  // Complete: verified and installed with nothing fetched.
  const LocalModel complete = server.model(server.url(), "complete");
  write(*store_.partURL(complete), bytes);
  // Longer than the model: cleared.
  const LocalModel longer = server.model(server.url(), "longer");
  write(*store_.partURL(longer), bytes + "0123456789");

  auto d = downloader();
  d->start(complete);
  EXPECT_EQ(reports.settled(), ModelState::installed());
  EXPECT_EQ(reports.states(), (std::vector<ModelState>{ModelState::downloading(50'000, 50'000),
                                                       ModelState::verifying(), ModelState::installed()}));
  EXPECT_EQ(read(*store_.fileURL(complete)), bytes);

  const std::size_t from = reports.size();
  d->start(longer);
  EXPECT_EQ(reports.settled(from),
            ModelState::failed("The partial file didn't fit; it was cleared. Press Download again."));
  EXPECT_EQ(store_.partialBytes(longer), 0);
  EXPECT_EQ(server.ranges(), (std::vector<std::string>{"bytes=50000-", "bytes=50010-"}));
}

TEST_F(Downloader, RefusesUnsafeAddressesAtOnceSendingNothing) {
  DownloadServer server(dir_.path(), Opts{});
  resolveModelsTest(server);
  const std::string port = std::to_string(server.port());
  const std::string addresses[] = {
      "http://models.test:" + port + "/models/model.gguf",  // http to another host
      "ftp://127.0.0.1:" + port + "/models/model.gguf",
      "file:///etc/passwd",
      "http://127.0.0.1.models.test:" + port + "/models/model.gguf",
      "not an address",
      "",
  };
  auto d = downloader();
  for (const auto& url : addresses) {
    SCOPED_TRACE(url);
    const std::size_t from = reports.size();
    d->start(server.model(url));
    EXPECT_EQ(reports.settled(from), ModelState::failed("The download address isn't safe (only https is allowed)."));
  }
  EXPECT_TRUE(server.ranges().empty());
  EXPECT_FALSE(std::filesystem::exists(store_.root()));
}

TEST_F(Downloader, FollowsOnlySafeRedirects) {
  DownloadServer target(dir_.path(), Opts{});
  Opts tlsOptions;
  tlsOptions.tls = &ca();
  DownloadServer tlsTarget(dir_.path(), tlsOptions);
  const std::string local = target.url();
  const std::string elsewhere = target.url("models.test");  // http, another host
  const std::string tls = tlsTarget.url("models.test");
  const std::string error302 = "The download server answered with error 302.";
  struct Case {
    const char* name;
    bool startTls;  // at https://models.test, a host elsewhere
    std::string location;
    std::string status;
    ModelState result;
    std::size_t targetRequests;
  };
  const Case cases[] = {
      {"http loopback to http loopback", false, local, "302", ModelState::installed(), 1},
      {"http loopback to https", false, tls, "301", ModelState::installed(), 1},
      {"http loopback to http elsewhere", false, elsewhere, "302", ModelState::failed(error302), 0},
      {"https to http loopback", true, local, "302", ModelState::failed(error302), 0},
      {"https to https", true, tls, "302", ModelState::installed(), 1},
      {"to ftp", false, "ftp://127.0.0.1:21/model.gguf", "302", ModelState::failed(error302), 0},
      {"no location", false, "", "302", ModelState::failed(error302), 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Opts o;
    o.mode = c.status;
    o.location = c.location;
    if (c.startTls) o.tls = &ca();
    DownloadServer hop(dir_.path(), o);
    resolve_ = {"models.test:" + std::to_string(tlsTarget.port()) + ":127.0.0.1",
                "models.test:" + std::to_string(target.port()) + ":127.0.0.1",
                "models.test:" + std::to_string(hop.port()) + ":127.0.0.1"};
    const LocalModel model = target.model(c.startTls ? hop.url("models.test") : hop.url(), "redirect-" + std::to_string(n++));
    const std::size_t before = target.ranges().size() + tlsTarget.ranges().size();
    auto d = downloader();
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from), c.result);
    EXPECT_EQ(hop.ranges().size(), 1u);
    EXPECT_EQ(target.ranges().size() + tlsTarget.ranges().size() - before, c.targetRequests);
  }
}

TEST_F(Downloader, GivesUpAfterTenRedirects) {
  Opts o;
  o.mode = "302";
  o.location = "/models/model.gguf";  // itself
  DownloadServer loop(dir_.path(), o);
  auto d = downloader();
  d->start(loop.model(loop.url()));
  EXPECT_EQ(reports.settled(), ModelState::failed("The download server answered with error 302."));
  EXPECT_EQ(loop.ranges().size(), 11u) << "the start and ten redirects";
}

TEST_F(Downloader, AnswersHttpErrorsWithTheirStatus) {
  for (const char* status : {"404", "500"}) {
    Opts o;
    o.mode = status;
    DownloadServer server(dir_.path(), o);
    auto d = downloader();
    const std::size_t from = reports.size();
    d->start(server.model(server.url(), std::string("error-") + status));
    EXPECT_EQ(reports.settled(from),
              ModelState::failed(std::string("The download server answered with error ") + status + "."));
  }
}

TEST_F(Downloader, NeedsTheRemainderPlusTheSpareBytesFree) {
  const auto source = randomFile(300'000);
  DownloadServer server(dir_.path(), withFile(source));
  const LocalModel model = server.model(server.url());
  write(*store_.partURL(model), read(source).substr(0, 100'000));
  const std::int64_t needed = 200'000 + 500'000'000;
  for (const std::int64_t free : {needed - 1, needed}) {
    SCOPED_TRACE(free);
    ModelDownloader::Seams seams;
    seams.freeBytes = [free] { return free; };
    auto d = downloader(seams);
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from),
              free < needed ? ModelState::failed("Not enough free space. This model needs 0.0002 GB and keeps some "
                                                 "room spare.")
                            : ModelState::installed());
  }
  EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=100000-"}) << "nothing sent without the space";
}

TEST_F(Downloader, PauseKeepsThePartialFileAndStartResumesIt) {
  const auto source = randomFile(400'000);
  Opts o = trickling(10'000, 20, withFile(source));
  o.faults = 1;
  DownloadServer server(dir_.path(), o);
  const LocalModel model = server.model(server.url());
  std::int64_t received = 0;
  {
    auto d = midway(model, 30'000);
    ASSERT_TRUE(d);
    d->start(model);  // while it runs: nothing
    d->pause(model);
    const ModelState paused = reports.settled();
    ASSERT_EQ(paused.kind, Kind::paused);
    received = paused.received;
    EXPECT_GE(received, 30'000);
    EXPECT_EQ(paused.total, model.bytes);
    EXPECT_EQ(d->state(model), paused);
    EXPECT_EQ(store_.partialBytes(model), received);
    EXPECT_EQ(server.ranges().size(), 1u);
  }
  // After a restart the disk says the same.
  auto d = downloader();
  EXPECT_EQ(d->state(model), ModelState::paused(received, model.bytes));
  const std::size_t from = reports.size();
  d->start(model);
  EXPECT_EQ(reports.settled(from), ModelState::installed());
  EXPECT_EQ(server.ranges(), (std::vector<std::string>{"", "bytes=" + std::to_string(received) + "-"}));
  EXPECT_EQ(read(*store_.fileURL(model)), read(source));
}

TEST_F(Downloader, DeleteEndsTheDownloadAndRemovesTheFolder) {
  Opts o = trickling(10'000, 20);
  o.size = 1'000'000;
  DownloadServer server(dir_.path(), o);
  const LocalModel model = server.model(server.url());
  auto d = midway(model, 20'000);
  ASSERT_TRUE(d);
  d->remove(model);
  EXPECT_EQ(d->state(model), ModelState::notInstalled());
  EXPECT_FALSE(std::filesystem::exists(*store_.directory(model)));
  const auto states = reports.states();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), ModelState::notInstalled());
  // A round trip through the queue later, still nothing after it.
  EXPECT_EQ(d->state(model), ModelState::notInstalled());
  EXPECT_EQ(reports.states().size(), states.size());
}

TEST_F(Downloader, ACutConnectionStopsTheDownloadAndStartContinuesIt) {
  const auto source = randomFile(500'000);
  Opts o = withFile(source, "drop");
  o.faults = 1;
  o.dropAfter = 123'456;
  DownloadServer server(dir_.path(), o);
  const LocalModel model = server.model(server.url());
  auto d = downloader();
  d->start(model);
  const ModelState stopped = reports.settled();
  ASSERT_EQ(stopped.kind, Kind::failed);
  EXPECT_TRUE(stopped.message.starts_with("The download stopped: ")) << stopped.message;
  EXPECT_TRUE(stopped.message.ends_with(". Press Download to continue where it stopped.")) << stopped.message;
  EXPECT_EQ(store_.partialBytes(model), 123'456);
  const std::size_t from = reports.size();
  d->start(model);
  EXPECT_EQ(reports.settled(from), ModelState::installed());
  EXPECT_EQ(server.ranges(), (std::vector<std::string>{"", "bytes=123456-"}));
  EXPECT_EQ(read(*store_.fileURL(model)), read(source));
}

TEST_F(Downloader, AServerKilledMidBodyStopsTheDownloadKeepingThePartialFile) {
  Opts o = trickling(10'000, 20);
  o.size = 2'000'000;
  DownloadServer server(dir_.path(), o);
  const LocalModel model = server.model(server.url());
  auto d = midway(model, 30'000);
  ASSERT_TRUE(d);
  server.kill();
  const ModelState stopped = reports.settled();
  ASSERT_EQ(stopped.kind, Kind::failed);
  EXPECT_TRUE(stopped.message.starts_with("The download stopped: ")) << stopped.message;
  EXPECT_GE(store_.partialBytes(model), 30'000);
  EXPECT_EQ(d->state(model), ModelState::paused(store_.partialBytes(model), model.bytes));
}

// The idle limit counts time without a byte, not the whole transfer.
TEST_F(Downloader, EndsOnlyATransferIdleForTheLimit) {
  struct Case {
    int trickleMs;
    bool installs;
  };
  for (const Case c : {Case{500, true}, Case{2500, false}}) {
    SCOPED_TRACE(c.trickleMs);
    Opts o = trickling(1000, c.trickleMs);
    o.size = 8 * 1000;
    DownloadServer server(dir_.path(), o);
    ModelDownloader::Seams seams;
    seams.idleLimit = 1;
    auto d = downloader(seams);
    const std::size_t from = reports.size();
    d->start(server.model(server.url(), "idle-" + std::to_string(c.trickleMs)));
    const ModelState end = reports.settled(from);
    if (c.installs) {
      EXPECT_EQ(end, ModelState::installed());
    } else {
      EXPECT_EQ(end, ModelState::failed(stoppedSentence("Timeout was reached")));
    }
  }
}

TEST_F(Downloader, KeepsNothingPastTheSizeAndChecksWhatItHas) {
  const auto source = randomFile(100'000);
  struct Case {
    const char* mode;
    std::uint64_t extra;
  };
  for (const Case c : {Case{"oversize", 50'000}, Case{"claim", 1'000'000'000'000ull}}) {
    SCOPED_TRACE(c.mode);
    Opts o = withFile(source, c.mode);
    o.extra = c.extra;
    DownloadServer server(dir_.path(), o);
    const LocalModel model = server.model(server.url(), c.mode);
    auto d = downloader();
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from), ModelState::installed());
    EXPECT_EQ(read(*store_.fileURL(model)), read(source));
  }
}

TEST_F(Downloader, ChecksTheFinishedFilesSizeAndDigest) {
  const auto source = randomFile(100'000);
  DownloadServer server(dir_.path(), withFile(source));
  // The server's file is shorter than the model says.
  LocalModel longer = server.model(server.url(), "longer");
  longer.bytes += 10;
  LocalModel otherDigest = server.model(server.url(), "digest");
  otherDigest.sha256[0] = otherDigest.sha256[0] == 'a' ? 'b' : 'a';
  auto d = downloader();
  d->start(longer);
  EXPECT_EQ(reports.settled(),
            ModelState::failed("The file has the wrong size (100000 of 100010 bytes). Press Download to continue."));
  EXPECT_EQ(store_.partialBytes(longer), 100'000) << "kept for the next try";

  const std::size_t from = reports.size();
  d->start(otherDigest);
  EXPECT_EQ(reports.settled(from), ModelState::failed(safetyCheck));
  EXPECT_FALSE(std::filesystem::exists(*store_.partURL(otherDigest)));
  EXPECT_FALSE(std::filesystem::exists(*store_.fileURL(otherDigest)));
  EXPECT_EQ(d->state(otherDigest), ModelState::notInstalled());
}

TEST_F(Downloader, VerifiesAModelFileNobodyVouchedFor) {
  const auto source = randomFile(100'000);
  DownloadServer server(dir_.path(), withFile(source));
  struct Case {
    const char* name;
    std::string content;
    ModelState result;
  };
  const Case cases[] = {
      {"the right file", read(source), ModelState::installed()},
      {"an empty file", "", ModelState::failed(safetyCheck)},
      {"a cut file", read(source).substr(0, 5000), ModelState::failed(safetyCheck)},
  };
  auto d = downloader();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LocalModel model = server.model(server.url(), "unvouched-" + std::to_string(n++));
    write(*store_.fileURL(model), c.content);
    EXPECT_EQ(d->state(model), ModelState::notInstalled());
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from), c.result);
    EXPECT_EQ(reports.all()[from].state, ModelState::verifying());
    EXPECT_EQ(store_.isInstalled(model), c.result == ModelState::installed());
    EXPECT_EQ(std::filesystem::exists(*store_.fileURL(model)), c.result == ModelState::installed());
  }
  EXPECT_TRUE(server.ranges().empty());
}

TEST_F(Downloader, ReportsFolderAndFileFailures) {
  const auto source = randomFile(100'000);
  DownloadServer server(dir_.path(), withFile(source));
  {
    // The model's folder is a file.
    const LocalModel model = server.model(server.url(), "folder-is-a-file");
    write(*store_.directory(model), "not a folder");
    auto d = downloader();
    d->start(model);
    EXPECT_EQ(reports.settled(), ModelState::failed("Couldn't make the model folder."));
  }
  {
    // The partial file's name is taken by a folder.
    const LocalModel model = server.model(server.url(), "part-is-a-folder");
    std::filesystem::create_directories(*store_.partURL(model));
    auto d = downloader();
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from), ModelState::failed("Couldn't write the model file."));
  }
  {
    // A root nobody may write, not even the superuser the tests may run as.
    ModelDownloader::Seams seams;
    ModelDownloader d(ModelStore("/proc/vandrel-no-such-folder/Models"), seams);
    d.setOnState([this](const LocalModel& m, const ModelState& s) { reports.add(m, s); });
    const std::size_t from = reports.size();
    d.start(server.model(server.url(), "unwritable-root"));
    EXPECT_EQ(reports.settled(from), ModelState::failed("Couldn't make the model folder."));
  }
  struct Case {
    FaultyFileSystem::Step step;
    const char* sentence;
    std::int64_t partialAfter;
  };
  const Case cases[] = {
      {FaultyFileSystem::Step::write, "Couldn't write the model file (disk full?).", -1},
      {FaultyFileSystem::Step::rename, "Couldn't finish the install.", 100'000},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    auto files = std::make_shared<FaultyFileSystem>();
    files->failAt(c.step, ENOSPC);
    ModelDownloader::Seams seams;
    seams.files = files;
    auto d = downloader(seams);
    const LocalModel model = server.model(server.url(), "faulty-" + std::to_string(n++));
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from), ModelState::failed(c.sentence));
    EXPECT_FALSE(store_.isInstalled(model));
    if (c.partialAfter >= 0) {
      EXPECT_EQ(store_.partialBytes(model), c.partialAfter);
    }
  }
}

// A digest still running when its model is deleted and started again
// must not install the new, unfinished download.
TEST_F(Downloader, ADigestOutlivedByItsJobChangesNothing) {
  const auto source = randomFile(300'000);
  Opts o = trickling(10'000, 30, withFile(source));
  o.faults = 1'000;
  DownloadServer server(dir_.path(), o);
  const LocalModel model = server.model(server.url());
  write(*store_.partURL(model), read(source));  // complete: 416, then the digest

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> entered;
  std::atomic<int> digests{0};
  ModelDownloader::Seams seams;
  seams.beforeDigest = [&](const LocalModel&) {
    if (digests++ == 0) {
      entered.set_value();
      released.wait();
    }
  };
  auto d = downloader(seams);
  d->setProgressInterval(0);
  d->start(model);
  entered.get_future().wait();
  EXPECT_EQ(d->state(model), ModelState::downloading(model.bytes, model.bytes)) << "verifying";
  d->pause(model);  // ignored while verifying
  d->remove(model);
  EXPECT_EQ(d->state(model), ModelState::notInstalled());
  const std::size_t restart = reports.size();
  d->start(model);
  ASSERT_TRUE(reports.receivedAtLeast(20'000, restart));
  release.set_value();
  // The old result arrives while the new download runs, and is dropped:
  // the next end is the new job's own.
  std::vector<ModelState> after;
  ASSERT_EQ(reports.settled(restart), ModelState::installed());
  for (std::size_t i = restart; i < reports.size(); ++i) {
    if (reports.all()[i].state.kind != Kind::downloading) after.push_back(reports.all()[i].state);
  }
  EXPECT_EQ(after, (std::vector<ModelState>{ModelState::verifying(), ModelState::installed()}));
  for (const auto& s : reports.states()) EXPECT_NE(s.kind, Kind::paused);
  EXPECT_EQ(read(*store_.fileURL(model)), read(source));
}

// Names that would lead out of the model folder never reach the disk.
TEST_F(Downloader, ModelsWithUnsoundNamesTouchNothingOutsideTheFolder) {
  DownloadServer server(dir_.path(), Opts{});
  write(dir_ / "history.db", "the history");
  LocalModel up = server.model(server.url(), "..");
  LocalModel escaping = server.model(server.url(), "escaping");
  escaping.file = "../../history.db";
  auto d = downloader();
  for (const LocalModel& model : {up, escaping}) {
    SCOPED_TRACE(model.id + "/" + model.file);
    const std::size_t from = reports.size();
    d->start(model);
    EXPECT_EQ(reports.settled(from), ModelState::failed("Couldn't make the model folder."));
    d->remove(model);
    EXPECT_EQ(d->state(model), ModelState::notInstalled());
  }
  EXPECT_EQ(read(dir_ / "history.db"), "the history");
  EXPECT_TRUE(server.ranges().empty());
}

// Several models download at once, each its own job, and a receiver may
// ask for a state from inside its report.
TEST_F(Downloader, RunsSeveralDownloadsAtOnce) {
  Opts o = trickling(20'000, 30);
  o.size = 200'000;
  o.seed = 1;
  DownloadServer first(dir_.path(), o);
  o.seed = 2;
  DownloadServer second(dir_.path(), o);
  const LocalModel a = first.model(first.url(), "first");
  const LocalModel b = second.model(second.url(), "second");
  auto d = downloader();
  d->setProgressInterval(0);
  std::mutex mutex;
  std::vector<std::pair<std::string, ModelState>> seen;
  d->setOnState([&](const LocalModel& m, const ModelState& s) {
    const ModelState now = d->state(m);
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.emplace_back(m.id, now);
    }
    reports.add(m, s);
  });
  d->start(a);
  d->start(b);
  ASSERT_TRUE(reports.waitFor([](const std::vector<Reports::Report>& all) {
    int installed = 0;
    for (const auto& r : all) installed += r.state == ModelState::installed();
    return installed == 2;
  }));
  EXPECT_TRUE(store_.isInstalled(a));
  EXPECT_TRUE(store_.isInstalled(b));
  // Both were under way together: each had bytes before the other ended.
  const auto all = reports.all();
  auto index = [&](const std::string& id, const std::function<bool(const ModelState&)>& is) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].id == id && is(all[i].state)) return i;
    }
    return all.size();
  };
  auto firstBytes = [&](const std::string& id) {
    return index(id, [](const ModelState& s) { return s.kind == Kind::downloading && s.received > 0; });
  };
  auto end = [&](const std::string& id) {
    return index(id, [](const ModelState& s) { return s.kind == Kind::verifying; });
  };
  EXPECT_LT(firstBytes("first"), end("second"));
  EXPECT_LT(firstBytes("second"), end("first"));
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().second, ModelState::installed());
}
