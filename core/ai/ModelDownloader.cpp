#include "core/ai/ModelDownloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "core/net/CurlSupport.h"

namespace vd {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* unsafeAddress = "The download address isn't safe (only https is allowed).";
constexpr const char* noFolder = "Couldn't make the model folder.";
constexpr const char* cannotOpen = "Couldn't write the model file.";
constexpr const char* differentPart = "The server sent a different part of the file.";
constexpr const char* didNotFit = "The partial file didn't fit; it was cleared. Press Download again.";
constexpr const char* writeFailed = "Couldn't write the model file (disk full?).";
constexpr const char* installFailed = "Couldn't finish the install.";
constexpr const char* safetyCheck =
    "The downloaded file didn't pass the safety check (SHA-256), so it was deleted. Nothing was installed. "
    "Try the download again.";

constexpr std::size_t digestPiece = 4 * 1024 * 1024;

std::string lowered(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct UrlParts {
  std::string scheme, host;
};

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Scheme and host, lowercased; none for anything that is not an absolute
// address.
std::optional<UrlParts> partsOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlFree> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  char* scheme = nullptr;
  char* host = nullptr;
  UrlParts out;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) out.scheme = lowered(scheme);
  if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) out.host = lowered(host);
  curl_free(scheme);
  curl_free(host);
  if (out.scheme.empty() || out.host.empty()) return std::nullopt;
  return out;
}

bool isLoopbackHost(const std::string& host) { return host == "127.0.0.1" || host == "localhost"; }

// Folders made along the way get mode 0700; existing ones keep theirs.
bool makeFolders(const std::filesystem::path& dir) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (dir.has_parent_path() && dir.parent_path() != dir && !makeFolders(dir.parent_path())) return false;
  if (::mkdir(dir.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t regularFileSize(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

// "bytes <from>-..." with exactly that first byte.
bool rangeStartsAt(std::string_view value, std::int64_t from) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  const std::string expected = "bytes " + std::to_string(from) + "-";
  return value.starts_with(expected);
}

// Starting over from the file's first byte; the descriptor appends.
void truncateQuietly(int fd) {
  if (::ftruncate(fd, 0) != 0) {
    // New bytes then follow the old ones, which the size or digest check
    // refuses.
  }
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct ModelDownloader::Engine {
  // One HTTP exchange of a job; a redirect is a new one.
  struct Transfer {
    Engine* engine = nullptr;
    CURL* easy = nullptr;
    std::string modelId;
    std::uint64_t generation = 0;
    int hops = 0;
    bool beganOnLoopback = false;
    bool redirect = false;   // a 3xx whose body is thrown away
    bool cancelled = false;  // the job is done with it; its end reports nothing
    std::string contentRange;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_slist* headers = nullptr;
    curl_slist* resolve = nullptr;
    std::array<char, CURL_ERROR_SIZE> errors{};

    ~Transfer() {
      if (easy) curl_easy_cleanup(easy);
      CurlSupport::wipeAndFree(headers);
      curl_slist_free_all(resolve);
    }
  };

  struct Job {
    LocalModel model;
    Transfer* task = nullptr;
    int fd = -1;
    std::int64_t received = 0;
    std::optional<SteadyClock::time_point> lastReport;
    bool paused = false;
    bool verifying = false;
    std::uint64_t generation = 0;
  };

  struct Digest {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  };

  Engine(ModelStore s, Seams seams) : store(std::move(s)), seams(std::move(seams)) {
    CurlSupport::globalInit();
    if (!this->seams.files) this->seams.files = FileSystem::posix();
    multi = curl_multi_init();
    thread = std::thread([this] { run(); });
  }

  ~Engine() {
    // The queue stops first, so no new digest starts; results of running
    // ones are posted to a queue nobody reads.
    stopDigests = true;
    {
      std::lock_guard<std::mutex> lock(postMutex);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    {
      std::lock_guard<std::mutex> lock(digestMutex);
      for (auto& d : digests) d.thread.join();
      digests.clear();
    }
    curl_multi_cleanup(multi);
  }

  // --- the queue ---

  void post(std::function<void()> work) {
    {
      std::lock_guard<std::mutex> lock(postMutex);
      posted.push_back(std::move(work));
    }
    curl_multi_wakeup(multi);
  }

  bool onQueue() const { return std::this_thread::get_id() == thread.get_id(); }

  void run() {
    for (;;) {
      std::deque<std::function<void()>> work;
      bool stop = false;
      {
        std::lock_guard<std::mutex> lock(postMutex);
        work.swap(posted);
        stop = stopping;
      }
      for (auto& w : work) w();
      if (stop) break;
      int running = 0;
      inCallbacks = true;
      curl_multi_perform(multi, &running);
      inCallbacks = false;
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) ended(msg->easy_handle, msg->data.result);
      }
      curl_multi_poll(multi, nullptr, 0, expireIdle(), nullptr);
    }
    // Nothing more is reported; partial files stay for the next run.
    for (auto& [easy, t] : transfers) curl_multi_remove_handle(multi, easy);
    transfers.clear();
    for (auto& [id, job] : jobs) closeQuietly(job.fd);
    jobs.clear();
  }

  // --- reports ---

  void report(const LocalModel& model, const ModelState& state) {
    StateCallback callback;
    {
      std::lock_guard<std::mutex> lock(settingsMutex);
      callback = onState;
    }
    if (callback) callback(model, state);
  }

  double interval() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return progressInterval;
  }

  std::int64_t spare() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return spareBytes;
  }

  // --- jobs ---

  Job* jobOf(const Transfer* t) {
    auto it = jobs.find(t->modelId);
    if (it == jobs.end() || it->second.task != t || it->second.generation != t->generation) return nullptr;
    return &it->second;
  }

  // Inside libcurl's callbacks the handle cannot leave the multi handle:
  // the callback then refuses the transfer and its end cleans it up.
  void cancel(Transfer* t) {
    if (!t) return;
    t->cancelled = true;
    if (inCallbacks) return;
    curl_multi_remove_handle(multi, t->easy);
    transfers.erase(t->easy);
  }

  void fail(const std::string& id, const std::string& sentence) {
    auto it = jobs.find(id);
    if (it == jobs.end()) return;
    Job job = std::move(it->second);
    jobs.erase(it);
    cancel(job.task);
    closeQuietly(job.fd);
    report(job.model, ModelState::failed(sentence));
  }

  void begin(const LocalModel& model) {
    if (auto it = jobs.find(model.id); it != jobs.end()) {
      if (!it->second.paused) return;
      jobs.erase(it);
    }
    const auto parts = partsOf(model.url);
    if (!parts || !isSafeStart(model.url)) {
      report(model, ModelState::failed(unsafeAddress));
      return;
    }
    const auto dir = store.directory(model);
    if (!dir || !makeFolders(*dir)) {
      report(model, ModelState::failed(noFolder));
      return;
    }
    if (store.isInstalled(model)) {
      report(model, ModelState::installed());
      return;
    }
    Job job;
    job.model = model;
    job.generation = ++lastGeneration;
    if (regularFileSize(*store.fileURL(model)) >= 0) {
      // A file nobody vouched for is checked like a finished download.
      job.received = model.bytes;
      job.verifying = true;
      jobs[model.id] = job;
      report(model, ModelState::verifying());
      verify(model, *store.fileURL(model), job.generation, false);
      return;
    }

    const auto part = *store.partURL(model);
    const std::int64_t partial = store.partialBytes(model);
    const std::int64_t remainder = model.bytes - partial;
    const std::int64_t free = seams.freeBytes ? seams.freeBytes() : store.freeBytes();
    if (free < remainder + spare()) {
      report(model, ModelState::failed("Not enough free space. This model needs " +
                                       LocalModel::gigabytesText(std::max<std::int64_t>(remainder, 0)) +
                                       " and keeps some room spare."));
      return;
    }
    job.fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat info {};
    if (job.fd < 0 || ::fstat(job.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      closeQuietly(job.fd);
      report(model, ModelState::failed(cannotOpen));
      return;
    }
    job.received = static_cast<std::int64_t>(info.st_size);
    const std::string id = model.id;
    jobs[id] = std::move(job);
    Job& stored = jobs[id];
    const bool loopback = isLoopbackHost(parts->host);
    report(model, ModelState::downloading(stored.received, model.bytes));
    if (!launch(stored, model.url, 0, loopback)) fail(id, cannotOpen);
  }

  bool launch(Job& job, const std::string& url, int hops, bool beganOnLoopback) {
    auto t = std::make_unique<Transfer>();
    t->engine = this;
    t->easy = curl_easy_init();
    if (!t->easy) return false;
    t->modelId = job.model.id;
    t->generation = job.generation;
    t->hops = hops;
    t->beganOnLoopback = beganOnLoopback;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errors.data());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // The idle limit is kept by the queue (expireIdle): libcurl's low-speed
    // check averages over whole seconds, which is not time without a byte.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
    if (!seams.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, seams.caFile.c_str());

    if (job.received > 0) {
      const std::string range = "Range: bytes=" + std::to_string(job.received) + "-";
      t->headers = curl_slist_append(nullptr, range.c_str());
      if (!t->headers) return false;
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    const auto parts = partsOf(url);
    if (parts && isLoopbackHost(parts->host)) {
      // This computer is reached on loopback only, never through a proxy.
      curl_easy_setopt(e, CURLOPT_PROXY, "");
      curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &CurlSupport::openLoopbackSocket);
      if (parts->host == "localhost") {
        if (const auto hp = CurlSupport::hostPortOf(url)) {
          const std::string entry = "localhost:" + hp->port + ":127.0.0.1";
          t->resolve = curl_slist_append(t->resolve, entry.c_str());
        }
      }
    }
    for (const std::string& entry : seams.resolve) t->resolve = curl_slist_append(t->resolve, entry.c_str());
    if (t->resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, t->resolve);

    job.task = t.get();
    curl_multi_add_handle(multi, e);
    transfers[e] = std::move(t);
    return true;
  }

  // --- libcurl's callbacks, inside curl_multi_perform on the queue ---

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    return t->engine->header(t, std::string_view(data, n)) ? n : 0;
  }

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    return t->engine->body(t, data, n) ? n : 0;
  }

  bool header(Transfer* t, std::string_view line) {
    if (t->cancelled) return false;
    t->lastActivity = SteadyClock::now();
    if (line.starts_with("HTTP/")) {
      t->contentRange.clear();
      t->redirect = false;
      return true;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty()) {
      const std::size_t colon = line.find(':');
      if (colon != std::string_view::npos && lowered(std::string(line.substr(0, colon))) == "content-range") {
        t->contentRange = std::string(line.substr(colon + 1));
      }
      return true;
    }
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return true;  // an interim answer
    Job* job = jobOf(t);
    if (!job || job->paused) {
      t->cancelled = true;
      return false;
    }
    const std::string id = job->model.id;
    if (status >= 300 && status < 400) {
      t->redirect = true;
      return true;
    }
    switch (status) {
      case 200:
        if (job->received > 0) {
          // The whole file comes instead of the rest: start over.
          truncateQuietly(job->fd);
          job->received = 0;
        }
        return true;
      case 206:
        if (!t->contentRange.empty() && !rangeStartsAt(t->contentRange, job->received)) {
          fail(id, differentPart);
          return false;
        }
        return true;
      case 416:
        t->cancelled = true;
        job->task = nullptr;
        if (job->received == job->model.bytes) {
          finish(id);
        } else {
          truncateQuietly(job->fd);
          job->received = 0;
          fail(id, didNotFit);
        }
        return false;
      default:
        fail(id, "The download server answered with error " + std::to_string(status) + ".");
        return false;
    }
  }

  bool body(Transfer* t, const char* data, std::size_t n) {
    if (t->cancelled) return false;
    t->lastActivity = SteadyClock::now();
    if (t->redirect) return true;  // a redirect's own page
    Job* job = jobOf(t);
    if (!job || job->paused) {
      t->cancelled = true;
      return false;
    }
    const std::string id = job->model.id;
    const std::int64_t room = job->model.bytes - job->received;
    const std::size_t take = static_cast<std::size_t>(std::clamp<std::int64_t>(room, 0, static_cast<std::int64_t>(n)));
    if (take > 0) {
      if (seams.files->write(job->fd, data, take)) {
        fail(id, writeFailed);
        return false;
      }
      job->received += static_cast<std::int64_t>(take);
    }
    const auto now = SteadyClock::now();
    const auto gap = std::chrono::duration<double>(interval());
    if (!job->lastReport || now - *job->lastReport >= gap) {
      job->lastReport = now;
      report(job->model, ModelState::downloading(job->received, job->model.bytes));
    }
    if (take < n || job->received == job->model.bytes) {
      // The file's size is all there is to keep, whatever the server
      // promised or still sends: what there is gets checked.
      t->cancelled = true;
      job->task = nullptr;
      finish(id);
      return false;
    }
    return true;
  }

  // Ends every transfer that went the idle limit without a byte, and
  // returns the milliseconds until the next could, at most a second.
  int expireIdle() {
    const auto now = SteadyClock::now();
    const auto limit = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seams.idleLimit));
    auto wait = std::chrono::milliseconds(1000);
    std::vector<CURL*> idle;
    for (const auto& [easy, t] : transfers) {
      const auto left = t->lastActivity + limit - now;
      if (left <= SteadyClock::duration::zero()) {
        idle.push_back(easy);
      } else {
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(left));
      }
    }
    for (CURL* easy : idle) ended(easy, CURLE_OPERATION_TIMEDOUT);
    return static_cast<int>(wait.count());
  }

  // A transfer's end, outside the callbacks.
  void ended(CURL* easy, CURLcode result) {
    auto it = transfers.find(easy);
    if (it == transfers.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    transfers.erase(it);
    curl_multi_remove_handle(multi, easy);
    if (t->cancelled) return;
    Job* job = jobOf(t.get());
    if (!job || job->paused) return;
    job->task = nullptr;
    const std::string id = job->model.id;
    if (result != CURLE_OK) {
      std::string why = t->errors[0] && result != CURLE_OPERATION_TIMEDOUT ? t->errors.data() : curl_easy_strerror(result);
      while (!why.empty() && (why.back() == '.' || why.back() == ' ' || why.back() == '\n')) why.pop_back();
      if (why.empty()) why = "network problem";
      fail(id, "The download stopped: " + why + ". Press Download to continue where it stopped.");
      return;
    }
    if (t->redirect) {
      long status = 0;
      char* location = nullptr;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
      const std::string next = location ? location : "";
      if (next.empty() || t->hops + 1 > maxRedirects || !isSafeRedirect(next, t->beganOnLoopback)) {
        fail(id, "The download server answered with error " + std::to_string(status) + ".");
        return;
      }
      if (!launch(*job, next, t->hops + 1, t->beganOnLoopback)) fail(id, cannotOpen);
      return;
    }
    finish(id);
  }

  // --- finishing ---

  void finish(const std::string& id) {
    auto it = jobs.find(id);
    if (it == jobs.end()) return;
    Job& job = it->second;
    closeQuietly(job.fd);
    job.task = nullptr;
    const LocalModel model = job.model;
    report(model, ModelState::verifying());
    const auto part = *store.partURL(model);
    const std::int64_t size = std::max<std::int64_t>(regularFileSize(part), 0);
    if (size != model.bytes) {
      jobs.erase(it);
      report(model, ModelState::failed("The file has the wrong size (" + std::to_string(size) + " of " +
                                       std::to_string(model.bytes) + " bytes). Press Download to continue."));
      return;
    }
    job.verifying = true;
    job.received = model.bytes;
    verify(model, part, job.generation, true);
  }

  // The digest runs on a thread of its own at a low priority; its result
  // counts only for the job that asked, if it still waits for it.
  void verify(const LocalModel& model, const std::filesystem::path& file, std::uint64_t generation, bool fromPart) {
    std::lock_guard<std::mutex> lock(digestMutex);
    std::erase_if(digests, [](Digest& d) {
      if (!d.done->load()) return false;
      d.thread.join();
      return true;
    });
    Digest d;
    d.thread = std::thread([this, model, file, generation, fromPart, done = d.done] {
      ::setpriority(PRIO_PROCESS, 0, 10);  // this thread only, on Linux
      if (seams.beforeDigest) seams.beforeDigest(model);
      auto digest = ModelDownloader::sha256(file, &stopDigests);
      if (!stopDigests) {
        post([this, model, generation, fromPart, digest = std::move(digest)] {
          verified(model, generation, fromPart, digest);
        });
      }
      done->store(true);
    });
    digests.push_back(std::move(d));
  }

  void verified(const LocalModel& asked, std::uint64_t generation, bool fromPart,
                const std::optional<std::string>& digest) {
    auto it = jobs.find(asked.id);
    if (it == jobs.end() || it->second.generation != generation || !it->second.verifying) return;
    const LocalModel model = it->second.model;
    jobs.erase(it);
    const auto file = *store.fileURL(model);
    const auto source = fromPart ? *store.partURL(model) : file;
    if (!digest || *digest != model.sha256) {
      std::error_code ignored;
      std::filesystem::remove(source, ignored);
      report(model, ModelState::failed(safetyCheck));
      return;
    }
    if (fromPart && seams.files->rename(source, file)) {
      report(model, ModelState::failed(installFailed));
      return;
    }
    if (store.writeMarker(model)) {
      report(model, ModelState::failed(installFailed));
      return;
    }
    (void)store.writeBackupTag(model);
    report(model, ModelState::installed());
  }

  // --- the other operations ---

  void pause(const LocalModel& model) {
    auto it = jobs.find(model.id);
    if (it == jobs.end() || it->second.paused || it->second.verifying) return;
    Job& job = it->second;
    job.paused = true;
    cancel(job.task);
    job.task = nullptr;
    closeQuietly(job.fd);
    report(job.model, ModelState::paused(job.received, job.model.bytes));
  }

  void remove(const LocalModel& model) {
    if (auto it = jobs.find(model.id); it != jobs.end()) {
      cancel(it->second.task);
      closeQuietly(it->second.fd);
      jobs.erase(it);
    }
    (void)store.remove(model);
    report(model, ModelState::notInstalled());
  }

  ModelState stateOf(const LocalModel& model) {
    if (auto it = jobs.find(model.id); it != jobs.end()) {
      const Job& job = it->second;
      return job.paused ? ModelState::paused(job.received, model.bytes)
                        : ModelState::downloading(job.received, model.bytes);
    }
    if (store.isInstalled(model)) return ModelState::installed();
    if (const std::int64_t partial = store.partialBytes(model); partial > 0) {
      return ModelState::paused(partial, model.bytes);
    }
    return ModelState::notInstalled();
  }

  ModelStore store;
  Seams seams;

  std::mutex settingsMutex;
  StateCallback onState;
  double progressInterval = defaultProgressInterval;
  std::int64_t spareBytes = defaultSpareBytes;

  CURLM* multi = nullptr;
  std::mutex postMutex;
  std::deque<std::function<void()>> posted;
  bool stopping = false;
  std::thread thread;

  // Touched on the queue only.
  bool inCallbacks = false;
  std::map<std::string, Job> jobs;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::uint64_t lastGeneration = 0;

  std::atomic<bool> stopDigests{false};
  std::mutex digestMutex;
  std::vector<Digest> digests;
};

ModelDownloader::ModelDownloader(ModelStore store) : ModelDownloader(std::move(store), Seams{}) {}

ModelDownloader::ModelDownloader(ModelStore store, Seams seams)
    : store_(store), engine_(std::make_unique<Engine>(std::move(store), std::move(seams))) {}

ModelDownloader::~ModelDownloader() = default;

void ModelDownloader::setOnState(StateCallback callback) {
  std::lock_guard<std::mutex> lock(engine_->settingsMutex);
  engine_->onState = std::move(callback);
}

void ModelDownloader::setProgressInterval(double seconds) {
  std::lock_guard<std::mutex> lock(engine_->settingsMutex);
  engine_->progressInterval = seconds;
}

void ModelDownloader::setSpareBytes(std::int64_t bytes) {
  std::lock_guard<std::mutex> lock(engine_->settingsMutex);
  engine_->spareBytes = bytes;
}

ModelState ModelDownloader::state(const LocalModel& model) {
  if (engine_->onQueue()) return engine_->stateOf(model);
  std::promise<ModelState> answer;
  auto future = answer.get_future();
  engine_->post([this, model, &answer] { answer.set_value(engine_->stateOf(model)); });
  return future.get();
}

void ModelDownloader::start(const LocalModel& model) {
  engine_->post([this, model] { engine_->begin(model); });
}

void ModelDownloader::pause(const LocalModel& model) {
  engine_->post([this, model] { engine_->pause(model); });
}

void ModelDownloader::remove(const LocalModel& model) {
  engine_->post([this, model] { engine_->remove(model); });
}

std::optional<std::string> ModelDownloader::sha256(const std::filesystem::path& file, const std::atomic<bool>* stop) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[digestPiece]);
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  while (ok) {
    if (stop && stop->load()) {
      ok = false;
      break;
    }
    const ssize_t n = ::read(fd, buffer.get(), digestPiece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;  // a digest of part of the file would vouch for nothing
    if (n <= 0) break;
    ok = EVP_DigestUpdate(ctx, buffer.get(), static_cast<std::size_t>(n)) == 1;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
  EVP_MD_CTX_free(ctx);
  ::close(fd);
  if (!ok) return std::nullopt;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

bool ModelDownloader::isSafeStart(const std::string& url) {
  const auto parts = partsOf(url);
  if (!parts) return false;
  return parts->scheme == "https" || (parts->scheme == "http" && isLoopbackHost(parts->host));
}

bool ModelDownloader::isSafeRedirect(const std::string& url, bool beganOnLoopback) {
  const auto parts = partsOf(url);
  if (!parts) return false;
  return parts->scheme == "https" || (parts->scheme == "http" && beganOnLoopback && isLoopbackHost(parts->host));
}

}  // namespace vd
