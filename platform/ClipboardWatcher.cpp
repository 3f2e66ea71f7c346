#include "platform/ClipboardWatcher.h"

#include <algorithm>

#include "core/capture/Color.h"
#include "core/capture/TextClassifier.h"
#include "core/crypto/Hashing.h"
#include "core/policy/PasteboardClassifier.h"
#include "core/policy/PasteboardPolicy.h"
#include "core/util/Log.h"
#include "platform/CaptureSettings.h"
#include "platform/CaptureSink.h"
#include "platform/CapturedImage.h"
#include "platform/ImageCodec.h"
#include "platform/Pasteboard.h"
#include "platform/Permissions.h"
#include "platform/WorkQueue.h"
#include "platform/Workspace.h"

namespace vd {
namespace {

constexpr std::string_view kPlainText = "public.utf8-plain-text";
constexpr std::string_view kRTF = "public.rtf";
constexpr std::string_view kHTML = "public.html";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file name of a file URL, percent escapes decoded.
std::string lastPathComponent(std::string_view url) {
  if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
  if (url.rfind("file://", 0) == 0) url.remove_prefix(7);
  while (url.size() > 1 && url.back() == '/') url.remove_suffix(1);
  if (auto slash = url.rfind('/'); slash != std::string_view::npos && url.size() > 1)
    url.remove_prefix(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      const int hi = hexValue(url[i + 1]);
      const int lo = hexValue(url[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += char(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += url[i];
  }
  return out;
}

std::string describe(Pasteboard::Failure f) {
  switch (f) {
    case Pasteboard::Failure::timedOut: return "the clipboard owner did not answer in time";
    case Pasteboard::Failure::tooLarge: return "the clipboard content is over the size limit";
    case Pasteboard::Failure::changed: return "the clipboard changed while it was read";
    default: return {};
  }
}

}  // namespace

// Shared by the watcher and the encoder's thread: the thread owns it while
// the work runs, the main thread once the completion is called.
struct ClipboardWatcher::ImageJob {
  Bytes data;
  std::optional<CapturedImage> image;
  std::string refusal;
};

ClipboardWatcher::ClipboardWatcher(Deps deps) : deps_(std::move(deps)) {
  last_ = deps_.pasteboard.changeCount();
  lastTick_ = deps_.clock.now();
  deps_.pasteboard.setOwnWriteObserver([this](std::int64_t cc) { own_.insert(cc); });
}

ClipboardWatcher::~ClipboardWatcher() {
  // An image still being encoded is abandoned: nothing of it is handed over.
  abandoned_->store(true);
  alive_.reset();
  deps_.pasteboard.setOwnWriteObserver({});
  if (timer_) deps_.pasteboard.setChangeHandler({});
  if (timer_) deps_.clock.cancel(*timer_);
  if (settleTimer_) deps_.clock.cancel(*settleTimer_);
}

void ClipboardWatcher::start() {
  if (timer_) return;
  // Where the system tells of each change, the read starts from that word;
  // the poll stays, as a safety net for a change it failed to tell.
  told_ = deps_.pasteboard.setChangeHandler([this] { check(); });
  timer_ = deps_.clock.every(kPollInterval, kPollTolerance, [this] { tick(); });
}

void ClipboardWatcher::log(std::string_view line) {
  if (deps_.log)
    deps_.log(line);
  else
    logInfo(line);
}

std::optional<Bytes> ClipboardWatcher::takePendingImage() {
  std::optional<Bytes> out = std::move(pendingImage_);
  pendingImage_.reset();
  return out;
}

void ClipboardWatcher::tick() {
  const Date now = deps_.clock.now();
  const double gap = now - lastTick_;
  lastTick_ = now;
  if (gap > kStallGap) log("watcher: main thread was busy for " + std::to_string((long long)(gap * 1000)) + " ms");
  check();
}

void ClipboardWatcher::check() {
  const std::int64_t c = deps_.pasteboard.changeCount();
  if (c == last_ || settling_) return;
  last_ = c;
  settling_ = true;
  settleTimer_ = deps_.clock.after(kSettle, [this, c] { settled(c); });
}

void ClipboardWatcher::settled(std::int64_t c) {
  settleTimer_.reset();
  settling_ = false;
  const std::int64_t now = deps_.pasteboard.changeCount();
  if (now == c) {
    read(c);
    return;
  }
  last_ = now - 1;  // the next tick sees a change and settles again
  // Word of that change came while settling and went unheeded: settle for
  // it now rather than at the next tick.
  if (told_) check();
}

void ClipboardWatcher::read(std::int64_t c) {
  if (!owner_) return;
  if (own_.erase(c)) return;
  if (deps_.settings.isPaused()) return;
  const bool allowed = Permissions::pasteboardAllowed(deps_.trust);
  owner_->setCaptureBlocked(!allowed);
  if (!allowed) return;

  Pasteboard& pb = deps_.pasteboard;
  const std::vector<std::string> types = pb.types();
  const std::optional<RunningApp> front = deps_.workspace.frontmostApplication();
  const std::optional<std::string> frontID = front ? front->bundleID : std::nullopt;
  log("TRACE read cc=" + std::to_string(c) + " front=" + frontID.value_or("nil") +
      " types=" + std::to_string(types.size()));
  if (types.empty() && pb.lastFailure() == Pasteboard::Failure::timedOut)
    log("watcher: " + describe(Pasteboard::Failure::timedOut) + ", not recorded");

  if (std::find(types.begin(), types.end(), selfType) != types.end()) return;
  if (PasteboardPolicy::decision(types, false) != PasteboardPolicy::Decision::record) return;
  if (frontID && *frontID == Workspace::ownBundleID) return;
  const std::set<std::string> ignored = deps_.settings.ignoredApps();
  if (frontID && ignored.contains(*frontID)) return;

  std::optional<std::string> app = frontID;
  if (std::find(types.begin(), types.end(), PasteboardPolicy::source) != types.end()) {
    if (auto marker = pb.string(PasteboardPolicy::source, 4096); marker && !marker->empty()) {
      if (ignored.contains(*marker)) return;
      app = *marker;
    }
  }

  const std::optional<ClipKind> kind = PasteboardClassifier::kind(types);
  if (!kind) return;
  const std::optional<std::string> name = front ? front->name : std::nullopt;

  std::optional<ClipRecord> record;
  std::optional<Bytes> rich;
  std::optional<Bytes> imageData;
  switch (*kind) {
    case ClipKind::color: {
      auto color = pb.color();
      if (!color) break;
      ClipRecord r;
      r.kind = ClipKind::color;
      r.created = deps_.clock.now();
      r.sourceApp = app;
      r.sourceName = name;
      r.text = color->hexString();
      r.meta = color->rgbString();
      record = std::move(r);
      break;
    }
    case ClipKind::file:
      record = readFiles(app, name);
      break;
    case ClipKind::image: {
      imageData = readImage();
      if (!imageData) break;
      // Size, thumbnail and payload come with the encoding.
      ClipRecord r;
      r.kind = ClipKind::image;
      r.created = deps_.clock.now();
      r.sourceApp = app;
      r.sourceName = name;
      record = std::move(r);
      break;
    }
    default: {
      auto s = pb.string(kPlainText, kMaxTextBytes);
      if (!s) {
        if (auto why = describe(pb.lastFailure()); !why.empty()) log("watcher: " + why + ", not recorded");
        break;
      }
      if (s->empty()) break;
      if (*kind != ClipKind::richText) {
        record = classifyRich(*s, app, name, std::nullopt, RichFormat::rtf, rich);
        break;
      }
      // Linux applications offer formatted text as HTML and no RTF: the HTML
      // is then the rich payload.
      const bool rtf = std::find(types.begin(), types.end(), kRTF) != types.end();
      const bool html = !rtf && std::find(types.begin(), types.end(), kHTML) != types.end();
      record = classifyRich(*s, app, name, pb.data(html ? kHTML : kRTF),
                            html ? RichFormat::html : RichFormat::rtf, rich);
      break;
    }
  }
  if (!record || !owner_) return;
  // The reads above are separate requests: another copy may have come in
  // between them, a concealed one after the types said otherwise. What was
  // read then belongs to no single copy; the newer one is read on its own.
  if (pb.changeCount() != c) {
    log("watcher: " + describe(Pasteboard::Failure::changed) + ", not recorded");
    return;
  }
  // Held until the encoder gets to it; a burst of large images must not
  // take all memory.
  if (imageData && imageBytes_ > 0 && imageBytes_ + imageData->size() > deps_.maxWaitingImageBytes) {
    log("watcher: too many images are waiting to be encoded, not recorded");
    return;
  }

  Pending p;
  p.seq = nextSeq_++;
  p.changeCount = c;
  p.notSaved = record->secret && record->meta != "One-time code" && deps_.settings.dontSaveSecrets();
  p.record = std::move(*record);
  p.rtf = std::move(rich);
  if (imageData) {
    p.imageBytes = imageData->size();
    p.ready = false;
    imageBytes_ += p.imageBytes;
  }
  const std::uint64_t seq = p.seq;
  queue_.push_back(std::move(p));
  if (imageData)
    encode(seq, std::move(*imageData));
  else
    deliver();
}

void ClipboardWatcher::encode(std::uint64_t seq, Bytes data) {
  auto job = std::make_shared<ImageJob>();
  job->data = std::move(data);
  auto work = [job, codec = &deps_.codec, abandoned = abandoned_] {
    job->image = CapturedImage::make(*codec, job->data, kThumbnailWidth, &job->refusal, abandoned.get());
    job->data = Bytes();
  };
  if (!deps_.encoder) {
    work();
    encoded(seq, *job);
    return;
  }
  std::weak_ptr<char> alive = alive_;
  deps_.encoder->run(std::move(work), [this, alive, job, seq] {
    if (alive.lock()) encoded(seq, *job);
  });
}

void ClipboardWatcher::encoded(std::uint64_t seq, ImageJob& job) {
  auto it = std::find_if(queue_.begin(), queue_.end(), [seq](const Pending& p) { return p.seq == seq; });
  if (it == queue_.end()) return;
  imageBytes_ -= std::min(imageBytes_, it->imageBytes);
  it->imageBytes = 0;
  it->ready = true;
  if (!job.refusal.empty()) log("watcher: " + job.refusal + ", not recorded");
  if (!job.image) {
    it->failed = true;
  } else {
    CapturedImage& image = *job.image;
    ClipRecord& r = it->record;
    r.thumbnail = std::move(image.thumbnail);
    r.meta = std::to_string(image.width) + " × " + std::to_string(image.height);
    r.blobHash = "img:" + image.pngHash;
    it->image = std::move(image.png);
  }
  deliver();
}

void ClipboardWatcher::deliver() {
  // An owner that reads the pasteboard again from inside captured must not
  // overtake the clip it is handed.
  if (delivering_) return;
  delivering_ = true;
  while (!queue_.empty() && queue_.front().ready) {
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    // Without an owner (gone, or capture stopped at quit) nothing is kept.
    if (p.failed || !owner_) continue;
    if (p.rtf) pendingRTF_ = std::move(p.rtf);
    if (p.image) pendingImage_ = std::move(p.image);
    if (p.notSaved)
      owner_->secretNotSaved(p.record.meta, p.changeCount);
    else
      owner_->captured(std::move(p.record), p.changeCount);
  }
  delivering_ = false;
}

std::optional<ClipRecord> ClipboardWatcher::readFiles(const std::optional<std::string>& app,
                                                      const std::optional<std::string>& name) {
  const std::vector<std::string> urls = deps_.pasteboard.fileURLs();
  if (urls.empty()) return std::nullopt;
  ClipRecord r;
  r.kind = ClipKind::file;
  r.created = deps_.clock.now();
  r.sourceApp = app;
  r.sourceName = name;
  std::vector<std::string> names;
  for (const std::string& u : urls) {
    if (!r.text.empty()) r.text += '\n';
    r.text += u;
    names.push_back(lastPathComponent(u));
  }
  r.meta = urls.size() == 1 ? names.front() : std::to_string(urls.size()) + " files";
  for (const std::string& n : names) {
    if (!r.ocr.empty()) r.ocr += ' ';
    r.ocr += n;
  }
  return r;
}

ClipRecord ClipboardWatcher::classifyText(std::string_view text, const std::optional<std::string>& app,
                                          const std::optional<std::string>& name,
                                          const std::optional<Bytes>& rtf) {
  return classifyRich(text, app, name, rtf, RichFormat::rtf, pendingRTF_);
}

ClipRecord ClipboardWatcher::classifyRich(std::string_view text, const std::optional<std::string>& app,
                                          const std::optional<std::string>& name,
                                          const std::optional<Bytes>& payload, RichFormat format,
                                          std::optional<Bytes>& park) {
  const std::optional<Bytes>& rtf = payload;
  TextClassifier::Options options;
  options.now = deps_.clock.now();
  options.codeSeconds = deps_.settings.codeSeconds();
  options.secretHours = deps_.settings.secretHours();
  options.cleanLinks = deps_.settings.cleanLinks();
  std::optional<std::string> hash;
  if (rtf) hash = Hashing::sha256Hex(*rtf);
  ClipRecord r = TextClassifier::classify(text, app, name, hash, options, deps_.rules);
  if (r.kind == ClipKind::richText && rtf) {
    park = *rtf;
    // The reference's prefix is what says HTML from RTF, for stored clips too.
    if (format == RichFormat::html) r.blobHash = std::string(kHTMLReference) + *hash;
  }
  return r;
}

std::optional<Bytes> ClipboardWatcher::readImage() {
  Pasteboard& pb = deps_.pasteboard;
  // PNG first, then TIFF as the Mac does; X11 owners also offer JPEG or GIF
  // alone, which nothing converts for us.
  for (std::string_view type : {"public.png", "public.tiff", "public.jpeg", "com.compuserve.gif"}) {
    if (std::optional<Bytes> data = pb.data(type)) return data;
    if (pb.lastFailure() != Pasteboard::Failure::absent) {
      if (auto why = describe(pb.lastFailure()); !why.empty()) log("watcher: " + why + ", not recorded");
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<Bytes> ClipboardWatcher::thumbnail(ImageCodec& codec, const Image& image, int maxWidth) {
  return CapturedImage::makeThumbnail(codec, image, maxWidth);
}

}  // namespace vd
