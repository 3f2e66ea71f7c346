#include "core/net/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include "core/net/CurlSupport.h"
#include "core/net/HttpError.h"

namespace vd {
namespace {

using CurlSupport::hostPortOf;
using CurlSupport::isIpLiteral;
using CurlSupport::openLoopbackSocket;
using CurlSupport::wipeAndFree;

using Clock = std::chrono::steady_clock;

// What one transfer's callbacks see and leave behind.
struct Transfer {
  CURL* easy = nullptr;
  std::size_t maxBody = 0;
  HttpResponse response;
  Clock::time_point lastProgress = Clock::now();
  curl_off_t lastDown = 0, lastUp = 0;
  bool stoppedAtStatus = false;  // a status outside 200-299 ended the read
  bool tooLarge = false;
  bool loopbackOnly = false;
};

long statusOf(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->lastProgress = Clock::now();
  std::string_view line(data, n);
  // Headers of an earlier interim or redirect response are not this one's.
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();
    return n;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  t->lastProgress = Clock::now();
  const long status = statusOf(t->easy);
  if (status < 200 || status > 299) {
    t->stoppedAtStatus = true;
    return 0;  // nothing of it is read
  }
  if (t->response.body.size() + n > t->maxBody) {
    t->tooLarge = true;
    return 0;
  }
  t->response.body.append(data, n);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  if (dlnow != t->lastDown || ulnow != t->lastUp) {
    t->lastDown = dlnow;
    t->lastUp = ulnow;
    t->lastProgress = Clock::now();
  }
  return 0;
}

struct EasyFree {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiFree {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListFree {
  void operator()(curl_slist* l) const { wipeAndFree(l); }
};

}  // namespace

struct CurlHttpClient::Shared {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  Shared() {
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Shared() { curl_share_cleanup(share); }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Shared*>(user)->locks[static_cast<std::size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<Shared*>(user)->locks[static_cast<std::size_t>(data)].unlock();
  }
};

CurlHttpClient::CurlHttpClient() : CurlHttpClient(TestOptions{}) {}

CurlHttpClient::CurlHttpClient(TestOptions options) : options_(std::move(options)) {
  CurlSupport::globalInit();
  shared_ = std::make_unique<Shared>();
}

CurlHttpClient::~CurlHttpClient() = default;

HttpResponse CurlHttpClient::perform(const HttpRequest& request, std::stop_token stop) {
  if (stop.stop_requested()) throw HttpError(HttpError::Kind::cancelled, "cancelled before sending");

  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
  if (!easy || !multi) throw HttpError(HttpError::Kind::transport, "the transfer library could not start");
  CURL* e = easy.get();
  Transfer t;
  t.easy = e;
  t.maxBody = request.maxBody;
  std::array<char, CURL_ERROR_SIZE> errors{};

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(e, CURLOPT_SHARE, shared_->share);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errors.data());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  if (!options_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options_.caFile.c_str());

  if (request.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else if (request.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  std::unique_ptr<curl_slist, ListFree> headers;
  auto addHeader = [&headers](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) throw HttpError(HttpError::Kind::transport, "out of memory for headers");
    (void)headers.release();
    headers.reset(next);
  };
  for (const auto& [name, value] : request.headers) {
    std::string line = name + ": " + value;
    addHeader(line);
    volatile char* p = line.data();
    for (std::size_t i = 0; i < line.size(); ++i) p[i] = 0;
  }
  // The library's own "Expect: 100-continue" would hold the body back for a
  // round trip, and its "Accept" is no header of ours.
  addHeader("Expect:");
  addHeader("Accept:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_slist, ListFree> resolve;
  auto addResolve = [&resolve](const std::string& entry) {
    curl_slist* next = curl_slist_append(resolve.get(), entry.c_str());
    if (!next) throw HttpError(HttpError::Kind::transport, "out of memory for resolver entries");
    (void)resolve.release();
    resolve.reset(next);
  };
  if (!request.loopbackAddresses.empty()) {
    t.loopbackOnly = true;
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &openLoopbackSocket);
    const auto hp = hostPortOf(request.url);
    if (!hp) throw HttpError(HttpError::Kind::transport, "the address has no host");
    if (!isIpLiteral(hp->host)) {
      std::string entry = hp->host + ":" + hp->port + ":";
      for (std::size_t i = 0; i < request.loopbackAddresses.size(); ++i) {
        const std::string& a = request.loopbackAddresses[i];
        if (i) entry += ",";
        entry += a.find(':') != std::string::npos ? "[" + a + "]" : a;
      }
      addResolve(entry);
    }
  }
  for (const std::string& entry : options_.resolve) addResolve(entry);
  if (resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, resolve.get());

  curl_multi_add_handle(multi.get(), e);
  CURLcode result = CURLE_OK;
  {
    CURLM* m = multi.get();
    std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });
    const auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(request.timeout));
    t.lastProgress = Clock::now();
    for (;;) {
      int running = 0;
      if (curl_multi_perform(m, &running) != CURLM_OK) {
        curl_multi_remove_handle(m, e);
        throw HttpError(HttpError::Kind::transport, "the transfer library failed");
      }
      if (running == 0) break;
      if (stop.stop_requested()) {
        curl_multi_remove_handle(m, e);
        throw HttpError(HttpError::Kind::cancelled, "cancelled");
      }
      const auto idle = Clock::now() - t.lastProgress;
      if (idle >= timeout) {
        curl_multi_remove_handle(m, e);
        throw HttpError(HttpError::Kind::timeout, "no progress for the timeout");
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - idle).count() + 1;
      curl_multi_poll(m, nullptr, 0, static_cast<int>(std::min<long long>(left, 100)), nullptr);
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;
    }
    curl_multi_remove_handle(m, e);
  }

  if (t.tooLarge) throw HttpError(HttpError::Kind::tooLarge, "the reply is larger than allowed");
  if (result == CURLE_WRITE_ERROR && t.stoppedAtStatus) result = CURLE_OK;
  switch (result) {
    case CURLE_OK:
      break;
    case CURLE_OPERATION_TIMEDOUT:
      throw HttpError(HttpError::Kind::timeout, errors[0] ? errors.data() : curl_easy_strerror(result));
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      throw HttpError(HttpError::Kind::notHttp, errors[0] ? errors.data() : curl_easy_strerror(result));
    default:
      throw HttpError(HttpError::Kind::transport, errors[0] ? errors.data() : curl_easy_strerror(result));
  }
  t.response.status = static_cast<int>(statusOf(e));
  if (t.response.status < 200 || t.response.status > 299) {
    t.response.body.clear();
    t.response.bodyRead = false;
  }
  return std::move(t.response);
}

}  // namespace vd
