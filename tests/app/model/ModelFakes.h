#pragma once

// In-memory stand-ins for what the application model works with, so the
// model's rules can be driven by hand: a history with switchable failures,
// blob files, preferences, a scripted pasteboard and a clock that only moves
// when the test moves it.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ai/AICoordinator.h"
#include "app/model/AppModel.h"
#include "app/model/BlobFiles.h"
#include "app/model/CaptureSource.h"
#include "app/model/HistoryStore.h"
#include "app/model/ModelSettings.h"
#include "app/panel/PanelService.h"
#include "core/capture/TextClassifier.h"
#include "core/capture/TextRules.h"
#include "core/crypto/Hashing.h"
#include "core/store/ClipStoreError.h"
#include "platform/fake/FakeKeySynth.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTrust.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualWorkQueue.h"
#include "ScriptedAI.h"

namespace vd::test {

// Lets queued results from worker threads arrive; gives up after `ms`.
template <typename F>
bool eventually(F done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class FakeHistory : public HistoryStore {
 public:
  struct Row {
    ClipRecord record;
  };

  std::set<std::string> failing;  // operation names that throw
  std::map<std::int64_t, ClipRecord> rows;
  std::vector<std::pair<std::int64_t, std::int64_t>> boardPairs;  // board, clip
  std::vector<std::int64_t> queueIDs;
  std::vector<Board> boardList;
  std::vector<Snippet> snippetList;
  std::int64_t nextID = 1;
  std::int64_t nextSnippetID = 1;
  int searches = 0;

  void check(const std::string& op) {
    if (failing.count(op)) throw ClipStoreError::sql("disk I/O error");
  }

  std::vector<ClipRecord> search(const std::string& query, const ClipFilter& f, int limit) override {
    check("search");
    ++searches;
    std::vector<ClipRecord> out;
    std::string q = lower(query);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      const auto& r = it->second;
      if (!f.kinds.empty() && !f.kinds.count(r.kind)) continue;
      if (f.app && r.sourceApp != f.app) continue;
      if (f.pinnedOnly && !r.pinned) continue;
      if (f.boardID && !onBoard(r.id, *f.boardID)) continue;
      if (f.tag && std::find(r.tags.begin(), r.tags.end(), *f.tag) == r.tags.end()) continue;
      if (!q.empty() && lower(r.text + "\n" + r.title + "\n" + r.ocr).find(q) == std::string::npos) continue;
      out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const ClipRecord& a, const ClipRecord& b) {
      return a.created != b.created ? a.created > b.created : a.id > b.id;
    });
    if (int(out.size()) > limit) out.resize(std::size_t(limit));
    return out;
  }
  std::optional<ClipRecord> clip(std::int64_t id) override {
    check("clip");
    auto it = rows.find(id);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  std::int64_t insert(const ClipRecord& record, bool dedupe) override {
    check("insert");
    if (dedupe && !record.secret) {
      for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (!it->second.secret && it->second.fingerprint() == record.fingerprint()) {
          it->second.created = record.created;
          return it->first;
        }
    }
    ClipRecord r = record;
    r.id = nextID++;
    r.title.clear();
    r.titleSource.clear();
    rows[r.id] = r;
    return r.id;
  }
  void deleteClip(std::int64_t id) override {
    check("delete");
    rows.erase(id);
    std::erase_if(boardPairs, [id](auto& p) { return p.second == id; });
    std::erase(queueIDs, id);
  }
  void deleteOlderThan(Date cutoff, const std::set<ClipKind>& kinds) override {
    check("deleteOlderThan");
    std::vector<std::int64_t> gone;
    for (auto& [id, r] : rows)
      if (r.created < cutoff && !r.pinned && kinds.count(r.kind) && !onAnyBoard(id)) gone.push_back(id);
    for (auto id : gone) deleteClip(id);
  }
  std::vector<std::string> purgeExpired(Date now) override {
    check("purgeExpired");
    std::vector<std::string> refs;
    std::vector<std::int64_t> gone;
    for (auto& [id, r] : rows)
      if (r.expires && *r.expires < now) {
        if (r.blobHash) refs.push_back(*r.blobHash);
        gone.push_back(id);
      }
    for (auto id : gone) deleteClip(id);
    return refs;
  }
  void setPinned(std::int64_t id, bool pinned) override {
    check("setPinned");
    if (rows.count(id)) rows[id].pinned = pinned;
  }
  bool setTitle(std::int64_t id, const std::string& title, const std::string& source) override {
    check("setTitle");
    if (!rows.count(id) || rows[id].secret) return false;
    rows[id].title = title;
    rows[id].titleSource = source;
    return true;
  }
  void setOCR(std::int64_t id, const std::string& text) override {
    check("setOCR");
    if (rows.count(id)) rows[id].ocr = text;
  }
  void markRecognised(std::int64_t id, bool qr) override {
    check("markRecognised");
    if (rows.count(id) && rows[id].meta.find("·") == std::string::npos)
      rows[id].meta += std::string(" · ") + (qr ? "QR code" : "text found");
  }
  void addTag(std::int64_t id, const std::string& tag) override {
    check("addTag");
    if (!rows.count(id)) return;
    auto& tags = rows[id].tags;
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  void removeTag(std::int64_t id, const std::string& tag) override {
    check("removeTag");
    if (rows.count(id)) std::erase(rows[id].tags, tag);
  }
  void keep(std::int64_t id) override {
    check("keep");
    if (rows.count(id)) rows[id].expires.reset();
  }
  void addToBoard(std::int64_t clip, std::int64_t board) override {
    check("addToBoard");
    if (!onBoard(clip, board)) boardPairs.emplace_back(board, clip);
  }
  void enqueue(std::int64_t clip) override {
    check("enqueue");
    queueIDs.push_back(clip);
  }
  void moveInQueue(std::int64_t clip, int to) override {
    check("moveInQueue");
    auto it = std::find(queueIDs.begin(), queueIDs.end(), clip);
    if (it == queueIDs.end()) return;
    queueIDs.erase(it);
    to = std::clamp(to, 0, int(queueIDs.size()));
    queueIDs.insert(queueIDs.begin() + to, clip);
  }
  std::int64_t createBoard(const std::string& name) override {
    check("createBoard");
    for (const auto& b : boardList)
      if (b.name == name) return b.id;
    boardList.push_back({std::int64_t(boardList.size()) + 1, name, 0});
    return boardList.back().id;
  }
  std::optional<ClipRecord> queueAt(int position) override {
    if (position < 0 || position >= int(queueIDs.size())) return std::nullopt;
    return clip(queueIDs[std::size_t(position)]);
  }
  bool dequeueAt(int position, std::int64_t clip) override {
    check("dequeue");
    if (position < 0 || position >= int(queueIDs.size()) || queueIDs[std::size_t(position)] != clip) return false;
    queueIDs.erase(queueIDs.begin() + position);
    return true;
  }
  void dequeue(std::int64_t clip) override {
    check("dequeue");
    std::erase(queueIDs, clip);
  }
  void clearQueue() override {
    check("clearQueue");
    queueIDs.clear();
  }
  std::int64_t save(const Snippet& snippet) override {
    check("saveSnippet");
    for (const auto& s : snippetList)
      if (s.trigger == snippet.trigger && s.id != snippet.id) throw ClipStoreError::triggerTaken();
    Snippet stored = snippet;
    if (stored.id == 0) stored.id = nextSnippetID++;
    std::erase_if(snippetList, [&](const Snippet& s) { return s.id == stored.id; });
    snippetList.push_back(stored);
    std::stable_sort(snippetList.begin(), snippetList.end(),
                     [](const Snippet& a, const Snippet& b) { return lower(a.title) < lower(b.title); });
    return stored.id;
  }
  void deleteSnippet(std::int64_t id) override {
    check("deleteSnippet");
    std::erase_if(snippetList, [id](const Snippet& s) { return s.id == id; });
  }
  std::vector<std::int64_t> boardIDs(std::int64_t clip) override {
    std::vector<std::int64_t> out;
    for (auto& [b, c] : boardPairs)
      if (c == clip) out.push_back(b);
    return out;
  }
  // Like the store's, at most the first 500 entries.
  std::vector<ClipRecord> queue() override {
    std::vector<ClipRecord> out;
    for (auto id : queueIDs)
      if (rows.count(id) && out.size() < 500) out.push_back(rows[id]);
    return out;
  }
  int queueCount() override { return int(queueIDs.size()); }
  std::vector<Snippet> snippets() override { return snippetList; }
  std::vector<Board> boards() override {
    std::vector<Board> out = boardList;
    for (auto& b : out) b.count = int(std::count_if(boardPairs.begin(), boardPairs.end(), [&](auto& p) { return p.first == b.id; }));
    return out;
  }
  int count() override { return int(rows.size()); }
  std::vector<SourceApp> apps() override { return {}; }
  // Most used first, equal counts by name; empty on a failure, as the
  // store's.
  std::vector<std::string> allTags() override {
    if (failing.count("allTags")) return {};
    std::map<std::string, int> counts;
    for (auto& [id, r] : rows)
      for (const auto& t : r.tags) ++counts[t];
    std::vector<std::string> out;
    for (auto& [t, n] : counts) out.push_back(t);
    std::stable_sort(out.begin(), out.end(), [&](const std::string& a, const std::string& b) { return counts[a] > counts[b]; });
    return out;
  }
  std::vector<std::string> blobReferences() override {
    check("blobReferences");
    std::vector<std::string> out;
    for (auto& [id, r] : rows)
      if (r.blobHash) out.push_back(*r.blobHash);
    return out;
  }

  bool onBoard(std::int64_t clip, std::int64_t board) const {
    return std::find(boardPairs.begin(), boardPairs.end(), std::make_pair(board, clip)) != boardPairs.end();
  }
  bool onAnyBoard(std::int64_t clip) const {
    return std::any_of(boardPairs.begin(), boardPairs.end(), [clip](auto& p) { return p.second == clip; });
  }

 private:
  static std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};

class FakeBlobs : public BlobFiles {
 public:
  std::map<std::string, Bytes> files;
  bool failSave = false;
  int loads = 0;
  std::optional<Bytes> load(const std::string& name) override {
    ++loads;
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  std::string save(const Bytes& plain) override {
    if (failSave) throw std::runtime_error("No space left on device");
    auto name = Hashing::sha256Hex(plain);
    files.emplace(name, plain);
    return name;
  }
  void remove(const std::string& name) override { files.erase(name); }
  std::set<std::string> allHashes() override {
    std::set<std::string> out;
    for (auto& [k, v] : files) out.insert(k);
    return out;
  }
};

class FakeSettings : public ModelSettings {
 public:
  int codes = 60;
  bool wipe = true;
  bool popup = false;
  bool dontSave = false;
  std::map<std::string, int> retention;
  std::optional<Date> paused;
  HotkeyTable keys;
  bool ai = false;
  int codeSeconds() override { return codes; }
  bool wipeSecretsFromClipboard() override { return wipe; }
  bool notchPopup() override { return popup; }
  bool dontSaveSecrets() override { return dontSave; }
  std::map<std::string, int> retentionDays() override { return retention; }
  std::optional<Date> pausedUntil() override { return paused; }
  void setPausedUntil(std::optional<Date> until) override { paused = until; }
  HotkeyTable hotkeys() override { return keys; }
  std::string prefix = ";";
  std::string snippetPrefix() override { return prefix; }
  bool aiEnabled() override { return ai; }
};

class FakeCapture : public CaptureSource {
 public:
  std::int64_t count = 10;
  int clears = 0;
  bool started = false;
  std::optional<Bytes> image;
  std::optional<Bytes> rtf;
  Recognition found;
  // The clipboard's text, and how often it was read.
  std::optional<std::string> clipboard;
  int clipboardReads = 0;
  Clock* clock = nullptr;
  int codeSeconds = 60;

  void start() override { started = true; }
  std::optional<std::string> clipboardText() override {
    ++clipboardReads;
    return clipboard;
  }
  ClipRecord classifyText(std::string_view text, const std::string& app, const std::string& name) override {
    TextClassifier::Options options;
    options.now = clock ? clock->now() : 0;
    options.codeSeconds = codeSeconds;
    return TextClassifier::classify(text, app, name, std::nullopt, options, TextRules::standard());
  }
  std::int64_t changeCount() override { return count; }
  void clearPasteboard() override {
    ++clears;
    ++count;
  }
  const std::optional<Bytes>& pendingImage() override { return image; }
  const std::optional<Bytes>& pendingRTF() override { return rtf; }
  std::optional<Bytes> takePendingImage() override { return std::exchange(image, std::nullopt); }
  void clearPendingRTF() override { rtf.reset(); }
  std::function<Recognition(const Bytes&)> recogniser() override {
    Recognition r = found;
    return [r](const Bytes&) { return r; };
  }
};

class RecordingPanel : public PanelService {
 public:
  std::vector<ClipRecord> shown;
  std::vector<std::optional<PermissionCard>> opened;
  int closes = 0;
  PanelMode shows = PanelMode::closed;
  void popup(const ClipRecord& r) override { shown.push_back(r); }
  void open(std::optional<PermissionCard> card) override { opened.push_back(std::move(card)); }
  void close(bool) override { ++closes; }
  PanelMode mode() const override { return shows; }
};

class RecordingAI : public AICoordinator {
 public:
  std::vector<ClipRecord> saved;
  std::function<void()> lastChanged;
  void clipSaved(const ClipRecord& r, HistoryStore&, std::function<void()> changed) override {
    saved.push_back(r);
    lastChanged = std::move(changed);
  }
  std::vector<std::string> questions;
  void ask(const std::string& q, HistoryStore&) override { questions.push_back(q); }
};

// One model with every collaborator in reach of the test.
struct ModelRig {
  ManualClock clock;
  FakeSettings settings;
  FakePasteboard pasteboard;
  FakeKeySynth keys;
  FakeTrust trust;
  RecordingAlerts alerts;
  // Every toast shown, in order.
  std::vector<std::string> toasts;
  FakeCapture capture;
  RecordingPanel panel;
  RecordingAI ai;
  FakeHistory* history = nullptr;
  FakeBlobs* blobs = nullptr;
  std::vector<std::string> logLines;
  std::unique_ptr<AppModel> model;
  bool trusted = false;
  bool screenAllowed = false;

  // `payloads`: where captured payloads are saved (the main thread when absent).
  // `asker`: who answers the model's alerts; `alerts` when absent.
  explicit ModelRig(bool withStore = true, AICoordinator* coordinator = nullptr, WorkQueue* payloads = nullptr,
                    AlertService* asker = nullptr) {
    AppModel::Parts parts;
    if (withStore) {
      auto h = std::make_unique<FakeHistory>();
      history = h.get();
      parts.store = std::move(h);
      auto b = std::make_unique<FakeBlobs>();
      blobs = b.get();
      parts.blobs = std::move(b);
    } else {
      parts.storeError = "Keychain: the keyring is locked";
    }
    parts.settings = &settings;
    parts.capture = &capture;
    parts.clock = &clock;
    parts.panel = &panel;
    parts.ai = coordinator ? coordinator : &ai;
    parts.alerts = asker ? asker : &alerts;
    parts.pasteboard = &pasteboard;
    parts.keys = &keys;
    parts.trust = &trust;
    capture.clock = &clock;
    parts.payloads = payloads;
    parts.log = [this](const std::string& l) { logLines.push_back(l); };
    parts.accessibilityTrusted = [this] { return trusted; };
    parts.screenCaptureAllowed = [this] { return screenAllowed; };
    model = std::make_unique<AppModel>(std::move(parts));
    QObject::connect(model.get(), &AppModel::toastChanged, [this] {
      if (model->toast()) toasts.push_back(model->toast()->text);
    });
  }

  ClipRecord text(const std::string& t, double age = 0) {
    ClipRecord r;
    r.kind = ClipKind::text;
    r.text = t;
    r.created = clock.now() - age;
    return r;
  }
  ClipRecord code(const std::string& digits) {
    ClipRecord r = text(digits);
    r.secret = true;
    r.meta = "One-time code";
    r.expires = clock.now() + settings.codes;
    return r;
  }
  // Stores a clip directly, as if it had been captured earlier.
  std::int64_t put(ClipRecord r) { return history->insert(r, false); }
  bool logged(const std::string& line) const {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
  }
};

// What the model showed and what it holds, read by the verb tests.
inline std::vector<std::string> texts(const std::vector<ClipRecord>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.push_back(c.text);
  return out;
}

inline std::string lastToast(const ModelRig& rig) { return rig.toasts.empty() ? "" : rig.toasts.back(); }
inline bool toasted(const ModelRig& rig, const std::string& text) {
  return std::find(rig.toasts.begin(), rig.toasts.end(), text) != rig.toasts.end();
}

inline std::string clipboard(ModelRig& rig) { return rig.pasteboard.string("public.utf8-plain-text").value_or(""); }

// A rig that pastes: trusted, started, with clips a, b, c stored.
struct QueueRig : ModelRig {
  std::int64_t a, b, c;
  QueueRig() {
    trusted = true;
    a = put(text("a", 3));
    b = put(text("b", 2));
    c = put(text("c", 1));
    model->start();
  }
  ClipRecord record(std::int64_t id) { return *history->clip(id); }
  std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (auto id : history->queueIDs) out.push_back(history->rows[id].text);
    return out;
  }
};

}  // namespace vd::test
