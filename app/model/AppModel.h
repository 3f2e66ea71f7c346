#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/model/BlobFiles.h"
#include "app/model/HistoryOpening.h"
#include "app/model/HistoryStore.h"
#include "app/model/PanelMenu.h"
#include "app/model/PermissionCard.h"
#include "app/model/Scope.h"
#include "app/model/Toast.h"
#include "core/ai/AIAction.h"
#include "core/ai/RewriteStyle.h"
#include "core/model/ClipFilter.h"
#include "core/model/ClipRecord.h"
#include "core/model/Snippet.h"
#include "core/text/SnippetTemplate.h"
#include "core/text/Transform.h"
#include "platform/CaptureSink.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

namespace vd {

class AICoordinator;
class AlertService;
class ClipImages;
class ClipMenu;
struct Recognition;
class CaptureSource;
class KeySynth;
class ModelSettings;
class PanelService;
class PasteHost;
class PasteService;
class Pasteboard;
class Trust;
class WorkQueue;

// The application's central model: it owns the history store, the blob
// files and the capture road's end, and publishes what every view shows.
// Views read the properties, call the operations, and the model changes the
// store, reloads and shows a short toast. Main thread only.
//
// Built by tests with their own collaborators; the application builds the
// one `shared` instance at start-up. When no store could be opened every
// store operation does nothing and says so; one-time codes still work,
// since they never touch the store.
class AppModel : public QObject, public CaptureSink {
  Q_OBJECT
  Q_PROPERTY(QVariantList clips READ clipsVariant NOTIFY clipsChanged)
  Q_PROPERTY(QString query READ queryVariant WRITE setQueryVariant NOTIFY queryChanged)
  Q_PROPERTY(QVariantMap filter READ filterVariant WRITE setFilterVariant NOTIFY filterChanged)
  Q_PROPERTY(QVariantMap scope READ scopeVariant WRITE setScopeVariant NOTIFY scopeChanged)
  Q_PROPERTY(QString panelMenu READ panelMenuVariant WRITE setPanelMenuVariant NOTIFY panelMenuChanged)
  Q_PROPERTY(bool tagsOpen READ tagsOpen WRITE setTagsOpen NOTIFY tagsOpenChanged)
  Q_PROPERTY(QVariant selection READ selectionVariant WRITE setSelectionVariant NOTIFY selectionChanged)
  Q_PROPERTY(QVariantList multi READ multiVariant WRITE setMultiVariant NOTIFY multiChanged)
  Q_PROPERTY(QVariantList queue READ queueVariant NOTIFY queueChanged)
  // Every entry of the queue, also those past the listed ones.
  Q_PROPERTY(int queueCount READ queueCount NOTIFY queueChanged)
  Q_PROPERTY(QVariantList snippets READ snippetsVariant NOTIFY snippetsChanged)
  Q_PROPERTY(QVariantList boards READ boardsVariant NOTIFY boardsChanged)
  Q_PROPERTY(int totalCount READ totalCount NOTIFY totalCountChanged)
  Q_PROPERTY(QVariantList apps READ appsVariant NOTIFY appsChanged)
  Q_PROPERTY(QVariant permissionCard READ permissionCardVariant WRITE setPermissionCardVariant NOTIFY permissionCardChanged)
  Q_PROPERTY(QVariant toast READ toastVariant NOTIFY toastChanged)
  Q_PROPERTY(bool captureBlocked READ captureBlocked WRITE setCaptureBlocked NOTIFY captureBlockedChanged)
  Q_PROPERTY(bool queueReversed READ queueReversed WRITE setQueueReversed NOTIFY queueReversedChanged)
  Q_PROPERTY(QVariant pasteTarget READ pasteTargetVariant NOTIFY pasteTargetChanged)
  Q_PROPERTY(bool showPasteAs READ showPasteAs WRITE setShowPasteAs NOTIFY showPasteAsChanged)
  Q_PROPERTY(QVariantList diffPair READ diffPairVariant NOTIFY diffPairChanged)
  Q_PROPERTY(QVariant storeError READ storeErrorVariant NOTIFY storeErrorChanged)
  Q_PROPERTY(QVariant selectedSnippetID READ selectedSnippetIDVariant WRITE setSelectedSnippetIDVariant NOTIFY selectedSnippetIDChanged)
  Q_PROPERTY(QVariantMap hotkeyErrors READ hotkeyErrorsVariant NOTIFY hotkeyErrorsChanged)
  Q_PROPERTY(QVariantList codes READ codesVariant NOTIFY codesChanged)
  // Read afresh at every housekeeping pass, like the countdowns.
  Q_PROPERTY(bool paused READ paused NOTIFY housekept)
  // A plain flag the main view keeps equal to the search field's focus.
  Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused)
  Q_PROPERTY(QVariantMap shortcuts READ shortcutsVariant NOTIFY shortcutsChanged)
  // The context menu of a clip row.
  Q_PROPERTY(QObject* clipMenu READ clipMenuObject CONSTANT)

 public:
  // What a model works with. The store may be absent (it could not be
  // opened); storeError then says why.
  struct Parts {
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<BlobFiles> blobs;
    std::optional<std::string> storeError;
    // Opens the history again when it could not be opened for a reason that
    // may pass (OpenedHistory::reopen); absent: the store stays as it is.
    std::function<OpenedHistory()> reopen;
    // Where captured payloads are saved; absent: on the main thread. Its
    // work writes through the model's blob files, so it must not be running
    // any more when the model goes.
    WorkQueue* payloads = nullptr;
    ModelSettings* settings = nullptr;
    CaptureSource* capture = nullptr;
    Clock* clock = nullptr;
    PanelService* panel = nullptr;
    AICoordinator* ai = nullptr;
    // What the paste service works with; without all three the model pastes
    // and copies nothing.
    Pasteboard* pasteboard = nullptr;
    KeySynth* keys = nullptr;
    Trust* trust = nullptr;
    // Asks the user the AI actions' questions; without it every question is
    // answered as cancelled.
    AlertService* alerts = nullptr;
    std::function<void(const std::string&)> log;
    // The system's checks that never prompt; false when absent.
    std::function<bool()> accessibilityTrusted;
    std::function<bool()> screenCaptureAllowed;
  };

  explicit AppModel(Parts parts, QObject* parent = nullptr);
  ~AppModel() override;

  // The one model of the application, set once at start-up.
  static AppModel* shared();
  static void setShared(AppModel* model);

  // Waits before each try to open a history that was busy at start; from
  // then on every housekeeping pass tries once.
  static constexpr double kReopenDelays[] = {2, 5, 10, 15, 30};

  // Start-up and periodic work.
  void start();
  void housekeeping();
  void applyRetention();
  void sweepOrphanBlobs();
  // At quit: closes the history, which folds its write-ahead log into the
  // database. The model itself lives on; store operations after this say
  // the history is unavailable.
  void closeStore();

  // The capture end-point: the watcher hands over each clip to keep, and
  // each secret that must not be stored.
  void captured(ClipRecord clip, std::int64_t changeCount) override;
  void secretNotSaved(const std::string& label, std::int64_t changeCount) override;

  // The list.
  Q_INVOKABLE void reload();
  std::optional<ClipRecord> selected() const;
  Q_INVOKABLE void move(int by);
  void flash(const std::string& text, std::optional<int> undoID = std::nullopt);
  void deleteClips(const std::vector<std::int64_t>& ids);
  Q_INVOKABLE void undoDelete(int undoID);

  // The paste service that every paste and copy goes through, made on first
  // use; absent when the model was built without a clipboard and keys.
  PasteService* paster();

  // The paste queue.
  Q_INVOKABLE void copyIntoQueue();
  Q_INVOKABLE void pasteNext();
  // True when the clip was appended; a refusal has said why.
  bool enqueue(const ClipRecord& clip);
  void moveQueue(const ClipRecord& clip, int by);
  // The queue pane's verbs, by clip id. A store failure is logged; the
  // reload that follows shows what the store holds.
  Q_INVOKABLE void moveQueued(qint64 clip, int by);
  Q_INVOKABLE void dequeue(qint64 clip);
  Q_INVOKABLE void clearQueue();
  // Merges the listed entries into one clip, first-queued first, and takes
  // them out of the queue only once that clip was saved.
  Q_INVOKABLE void mergeQueue();

  // Tags and boards.
  void addTag(const ClipRecord& clip, const std::string& tag);
  // A failure is ignored: the reload shows what the store holds.
  void removeTag(const ClipRecord& clip, const std::string& tag);
  // Clears a stored secret's expiry. A store error is shown instead of
  // the success text.
  void keep(const ClipRecord& clip);
  // The link as first copied, pasted into the application in front, or
  // put on the clipboard as a plain copy of any program's.
  void pasteOriginal(const ClipRecord& clip);
  void copyOriginal(const ClipRecord& clip);
  // Blank names (spaces and tabs) make no board. A store error is shown.
  void newBoard(const std::string& name, const std::optional<ClipRecord>& adding);
  // A stored clip's pinned flag and board; a store error is shown.
  void setPinned(const ClipRecord& clip, bool pinned);
  void addToBoard(const ClipRecord& clip, std::int64_t board);
  // The new-board prompt without a clip, as the scope menu opens it.
  Q_INVOKABLE void askNewBoard();
  // Every tag in use, most used first; read from the store at each call,
  // and empty when it cannot be read.
  Q_INVOKABLE QStringList allTags() const;

  // Clips derived from others. saveDerived answers whether the text was
  // kept (stored, or held in memory as a one-time code); when it was not,
  // a toast has said why.
  bool saveDerived(const std::string& text, const std::optional<ClipRecord>& from);
  // Whether a merged clip was saved.
  bool mergeToClip(const std::vector<ClipRecord>& clips, const std::string& separator);
  // Runs off the main thread; the result is saved when it arrives.
  void applyTransform(const Transform& transform, const ClipRecord& clip);

  // Snippets.
  SnippetTemplate::Result render(const std::string& body);
  void insert(const Snippet& snippet);
  Q_INVOKABLE void insertSelectedSnippet();
  // The snippet editor's verbs. A saved snippet becomes the selected one;
  // a refused save leaves everything as it was and says why.
  bool saveSnippet(const Snippet& snippet);
  Q_INVOKABLE bool saveSnippetFields(const QVariant& id, const QString& trigger, const QString& title,
                                     const QString& body);
  Q_INVOKABLE void deleteSnippet(const QVariant& id);
  // Leaves the selection for a new snippet; the trigger it starts with.
  Q_INVOKABLE QString newSnippet();
  // The prefix a new snippet's trigger starts with.
  QString snippetPrefix() const;
  // Pastes the stored snippet's rendered body.
  Q_INVOKABLE void insertSnippet(const QVariant& id);
  static constexpr const char* kSnippetSaved = "Snippet saved";
  static constexpr const char* kTriggerOneWord = "A trigger is typed as one word: no blanks or line breaks";

  // The two-clip diff, an image clip's picture, and pausing capture.
  Q_INVOKABLE void diffSelected();
  // The diff sheet was dismissed.
  Q_INVOKABLE void clearDiffPair() { setDiffPair(std::nullopt); }
  std::optional<QImage> image(const ClipRecord& clip);
  // The image clips' pictures, which the preview's image provider also
  // reads from its worker threads.
  ClipImages& images() { return *images_; }
  std::shared_ptr<ClipImages> sharedImages() const { return images_; }
  void pause(std::optional<int> minutes);

  // AI actions on one clip; every outcome ends in a toast.
  void runAI(AIAction action, RewriteStyle style, const std::string& language,
             const std::string& instruction, const ClipRecord& clip);
  void runCustomAI(const ClipRecord& clip);
  void suggestLabel(const ClipRecord& clip);
  void startingNotice();

  // Toasts of the verbs that refuse to save a derived clip.
  static constexpr const char* kSecretNotSaved = "Not saved: the result looks like a secret.";
  static constexpr const char* kTooLarge = "Not saved: the result is larger than 8 MB.";
  // Texts derived from others are held to what a copy may be.
  static constexpr std::size_t kMaxDerivedBytes = std::size_t(8) << 20;
  // Decoded images kept for the preview, by their size in bytes.
  static constexpr qsizetype kImageCacheBytes = qsizetype(64) << 20;

  // Published state, typed.
  const std::vector<ClipRecord>& clips() const { return clips_; }
  const std::string& query() const { return query_; }
  void setQuery(std::string q);
  const ClipFilter& filter() const { return filter_; }
  void setFilter(ClipFilter f);
  const Scope& scope() const { return scope_; }
  void setScope(Scope s);
  std::optional<PanelMenu> panelMenu() const { return panelMenu_; }
  void setPanelMenu(std::optional<PanelMenu> m);
  bool tagsOpen() const { return tagsOpen_; }
  void setTagsOpen(bool v);
  std::optional<std::int64_t> selection() const { return selection_; }
  void setSelection(std::optional<std::int64_t> id);
  const std::set<std::int64_t>& multi() const { return multi_; }
  void setMulti(std::set<std::int64_t> ids);
  const std::vector<ClipRecord>& queue() const { return queue_; }
  int queueCount() const { return queueCount_; }
  const std::vector<Snippet>& snippets() const { return snippets_; }
  const std::vector<Board>& boards() const { return boards_; }
  int totalCount() const { return totalCount_; }
  const std::vector<SourceApp>& apps() const { return apps_; }
  const std::optional<PermissionCard>& permissionCard() const { return permissionCard_; }
  void setPermissionCard(std::optional<PermissionCard> c);
  const std::optional<Toast>& toast() const { return toast_; }
  bool captureBlocked() const { return captureBlocked_; }
  void setCaptureBlocked(bool v) override;
  bool queueReversed() const { return queueReversed_; }
  void setQueueReversed(bool v);
  const std::optional<RunningApp>& pasteTarget() const { return pasteTarget_; }
  void setRunningApp(std::optional<RunningApp> t);
  bool showPasteAs() const { return showPasteAs_; }
  void setShowPasteAs(bool v);
  const std::optional<std::pair<ClipRecord, ClipRecord>>& diffPair() const { return diffPair_; }
  void setDiffPair(std::optional<std::pair<ClipRecord, ClipRecord>> p);
  const std::optional<std::string>& storeError() const { return storeError_; }
  std::optional<std::int64_t> selectedSnippetID() const { return selectedSnippetID_; }
  void setSelectedSnippetID(std::optional<std::int64_t> id);
  const std::map<std::string, std::string>& hotkeyErrors() const { return hotkeyErrors_; }
  void setHotkeyErrors(std::map<std::string, std::string> e);
  const std::vector<ClipRecord>& codes() const { return codes_; }
  void setCodes(std::vector<ClipRecord> c);

  // Not published.
  bool searchFocused() const { return searchFocused_; }
  void setSearchFocused(bool v) { searchFocused_ = v; }
  bool queueCaptureArmed() const { return queueCaptureArmed_; }
  void setQueueCaptureArmed(bool v) { queueCaptureArmed_ = v; }
  bool hasStore() const { return store_ != nullptr; }
  // A try to open a history that could not be opened is running.
  bool reopening() const { return reopening_; }
  HistoryStore* store() const { return store_.get(); }
  AICoordinator* ai() const { return ai_; }
  Clock* clock() const { return clock_; }
  ModelSettings* settings() const { return settings_; }
  AlertService* alerts() const { return alerts_; }
  ClipMenu& clipMenu() { return *clipMenu_; }
  QObject* clipMenuObject() const;
  BlobFiles* blobFiles() const { return blobs_.get(); }

  // Qt faces of the published state, for the views.
  QVariantList clipsVariant() const;
  QString queryVariant() const;
  void setQueryVariant(const QString& q);
  QVariantMap filterVariant() const;
  void setFilterVariant(const QVariantMap& m);
  QVariantMap scopeVariant() const;
  void setScopeVariant(const QVariantMap& m);
  QString panelMenuVariant() const;
  void setPanelMenuVariant(const QString& m);
  QVariant selectionVariant() const;
  void setSelectionVariant(const QVariant& v);
  QVariantList multiVariant() const;
  void setMultiVariant(const QVariantList& v);
  QVariantList queueVariant() const;
  QVariantList snippetsVariant() const;
  QVariantList boardsVariant() const;
  QVariantList appsVariant() const;
  QVariant permissionCardVariant() const;
  void setPermissionCardVariant(const QVariant& v);
  QVariant toastVariant() const;
  QVariant pasteTargetVariant() const;
  QVariantList diffPairVariant() const;
  QVariant storeErrorVariant() const;
  QVariant selectedSnippetIDVariant() const;
  void setSelectedSnippetIDVariant(const QVariant& v);
  QVariantMap hotkeyErrorsVariant() const;
  QVariantList codesVariant() const;
  // Capture is paused until a time still ahead.
  bool paused() const;
  // The display text of each global shortcut's current binding, by action.
  QVariantMap shortcutsVariant() const;
  Q_INVOKABLE void deleteVariant(const QVariantList& ids);

  static QVariantMap toVariant(const ClipRecord& r);

 signals:
  void clipsChanged();
  void queryChanged();
  void filterChanged();
  void scopeChanged();
  void panelMenuChanged();
  void tagsOpenChanged();
  void selectionChanged();
  void multiChanged();
  void queueChanged();
  void snippetsChanged();
  void boardsChanged();
  void totalCountChanged();
  void appsChanged();
  void permissionCardChanged();
  void toastChanged();
  void captureBlockedChanged();
  void queueReversedChanged();
  void pasteTargetChanged();
  void showPasteAsChanged();
  void diffPairChanged();
  void storeErrorChanged();
  void selectedSnippetIDChanged();
  void hotkeyErrorsChanged();
  void codesChanged();
  // Every housekeeping pass, once its work is done: time-driven texts
  // (countdowns, ages, the pause) are worked out again.
  void housekept();
  void shortcutsChanged();

 private:
  // A deleted clip as it was, with what the row's deletion took along.
  struct DeletedClip {
    ClipRecord record;
    std::vector<std::int64_t> boards;
    std::vector<int> queuePositions;
  };

  void log(const std::string& line) const;
  void sayUnavailable();
  // A clip on its way into the store, with the payload it took from the
  // watcher and, once saved, the payload's blob name.
  struct Arrival {
    ClipRecord clip;
    std::int64_t changeCount = 0;
    std::optional<Bytes> payload;
    std::optional<std::string> payloadName;
  };
  struct PayloadJob {
    Bytes payload;
    std::string name;
    std::optional<std::string> error;
  };
  void storeArrivals();
  void payloadSaved(PayloadJob& job);
  void storeArrival(Arrival arrival);
  void scheduleSecretWipe(std::int64_t changeCount, double seconds);
  void scheduleReopen();
  // One try, off the main thread; the outcome comes back to reopened.
  void reopenHistory();
  void reopened(OpenedHistory history);
  void recognise(Bytes image, std::int64_t id);
  void applyRecognition(std::int64_t id, const Recognition& found);
  // Blob names still wanted: those of stored clips and of clips waiting for
  // Undo. Nothing when the history cannot be read.
  std::optional<std::set<std::string>> referencedBlobs();
  void setToast(std::optional<Toast> t);
  // saveDerived with every clip the text came from: the result is at least
  // as private as the most private of them.
  bool saveDerivedFrom(const std::string& text, const std::vector<ClipRecord>& sources);
  void postQueueCopy();
  void confirmInjected(std::function<void(bool)> answer);

  std::unique_ptr<HistoryStore> store_;
  std::unique_ptr<BlobFiles> blobs_;
  std::function<OpenedHistory()> reopen_;
  WorkQueue* payloadQueue_;
  std::deque<Arrival> arrivals_;
  bool savingPayload_ = false;
  ModelSettings* settings_;
  CaptureSource* capture_;
  Clock* clock_;
  PanelService* panel_;
  AICoordinator* ai_;
  Pasteboard* pasteboard_;
  KeySynth* keys_;
  Trust* trust_;
  AlertService* alerts_;
  std::function<void(const std::string&)> log_;
  std::function<bool()> accessibilityTrusted_;
  std::function<bool()> screenCaptureAllowed_;

  std::vector<ClipRecord> clips_;
  std::string query_;
  ClipFilter filter_;
  Scope scope_;
  std::optional<PanelMenu> panelMenu_;
  bool tagsOpen_ = false;
  std::optional<std::int64_t> selection_;
  std::set<std::int64_t> multi_;
  std::vector<ClipRecord> queue_;
  int queueCount_ = 0;
  std::vector<Snippet> snippets_;
  std::vector<Board> boards_;
  int totalCount_ = 0;
  std::vector<SourceApp> apps_;
  std::optional<PermissionCard> permissionCard_;
  std::optional<Toast> toast_;
  bool captureBlocked_ = false;
  bool queueReversed_ = false;
  std::optional<RunningApp> pasteTarget_;
  bool showPasteAs_ = false;
  std::optional<std::pair<ClipRecord, ClipRecord>> diffPair_;
  std::optional<std::string> storeError_;
  std::optional<std::int64_t> selectedSnippetID_;
  std::map<std::string, std::string> hotkeyErrors_;
  std::vector<ClipRecord> codes_;

  std::int64_t nextCodeID_ = -1;
  std::map<int, std::vector<DeletedClip>> deleted_;
  int undoCounter_ = 0;
  bool searchFocused_ = true;
  bool queueCaptureArmed_ = false;
  bool started_ = false;
  bool reopening_ = false;
  std::size_t reopenTries_ = 0;
  bool storeClosed_ = false;
  // The store's data version when queue, snippets, boards, count and apps
  // were last read; they are read again only once it moved.
  std::optional<std::uint64_t> totalsVersion_;
  // The pending disarm of queue capture; a new arming restarts it.
  Clock::TimerId disarmTimer_ = 0;
  std::shared_ptr<ClipImages> images_;
  QThreadPool ocrPool_;
  QThreadPool transformPool_;
  QThreadPool reopenPool_;
  std::unique_ptr<PasteHost> pasteHost_;
  std::unique_ptr<PasteService> paster_;
  std::unique_ptr<ClipMenu> clipMenu_;
};

}  // namespace vd
