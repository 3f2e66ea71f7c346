// Clips made from other clips: merges, text transforms and AI results.
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <exception>

#include "app/model/AppModel.h"
#include "app/model/CaptureSource.h"
#include "app/model/ModelSettings.h"
#include "core/text/Plural.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

namespace vd {

namespace {

constexpr const char* kOneTimeCode = "One-time code";
constexpr const char* kOwnName = "Vandrel";

bool isCode(const ClipRecord& r) { return r.secret && r.meta == kOneTimeCode; }

// The earlier of two optional expiries.
std::optional<Date> earlier(const std::optional<Date>& a, const std::optional<Date>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

bool AppModel::saveDerived(const std::string& text, const std::optional<ClipRecord>& from) {
  std::vector<ClipRecord> sources;
  if (from) sources.push_back(*from);
  return saveDerivedFrom(text, sources);
}

bool AppModel::saveDerivedFrom(const std::string& text, const std::vector<ClipRecord>& sources) {
  if (text.size() > kMaxDerivedBytes) {
    flash(kTooLarge);
    return false;
  }
  const std::string own(Workspace::ownBundleID);
  const Date now = clock_ ? clock_->now() : 0;
  ClipRecord r;
  if (capture_) {
    r = capture_->classifyText(text, own, kOwnName);
  } else {
    r.kind = ClipKind::text;
    r.text = text;
    r.created = now;
    r.sourceApp = own;
    r.sourceName = kOwnName;
  }

  // A text made from a secret or a code tells what its source told: it is
  // kept no less privately, and never longer.
  for (const auto& s : sources) {
    if (isCode(s)) {
      r.secret = true;
      r.meta = kOneTimeCode;
      r.expires = earlier(r.expires, s.expires);
    } else if (s.secret) {
      if (!r.secret) r.meta = s.meta;
      r.secret = true;
      r.expires = earlier(r.expires, s.expires);
    }
  }

  if (isCode(r)) {
    // Held in memory like a copied code, for the same time at most.
    if (!r.expires) r.expires = now + (settings_ ? settings_->codeSeconds() : 60);
    r.id = nextCodeID_--;
    codes_.insert(codes_.begin(), r);
    emit codesChanged();
    setSelection(r.id);
    reload();
    return true;
  }
  if (r.secret && settings_ && settings_->dontSaveSecrets()) {
    flash(kSecretNotSaved);
    return false;
  }
  if (!store_) {
    sayUnavailable();
    return false;
  }
  std::int64_t id = 0;
  try {
    id = store_->insert(r, true);
  } catch (const std::exception& e) {
    reload();
    flash(e.what());
    return false;
  }
  setSelection(id);
  reload();
  return true;
}

bool AppModel::mergeToClip(const std::vector<ClipRecord>& clips, const std::string& separator) {
  std::vector<ClipRecord> merged;
  std::string joined;
  long long secrets = 0;
  for (const auto& c : clips) {
    if (c.kind == ClipKind::image || c.kind == ClipKind::file) continue;
    // Joined, a secret's text would be judged as part of a whole that often
    // reads as plain: it would be stored without expiry, a code on disk.
    if (c.secret) {
      ++secrets;
      continue;
    }
    if (!merged.empty()) joined += separator;
    joined += c.text;
    merged.push_back(c);
  }
  if (joined.empty()) {
    if (secrets > 0) flash("Nothing to merge: " + plural(secrets, "secret") + " left out");
    return false;
  }
  if (!saveDerivedFrom(joined, merged)) return false;
  // What was merged, not what was selected: images and files are left out.
  std::string said = "Merged " + plural(static_cast<long long>(merged.size()), "clip");
  if (secrets > 0) said += ", left out " + plural(secrets, "secret");
  flash(said);
  return true;
}

void AppModel::applyTransform(const Transform& transform, const ClipRecord& clip) {
  // A transform may take a while on a long text; the main thread runs on.
  QPointer<AppModel> self(this);
  transformPool_.start([self, transform, clip] {
    std::optional<std::string> result = transform.apply ? transform.apply(clip.text) : std::nullopt;
    QMetaObject::invokeMethod(
        self.data(),
        [self, title = transform.title, clip, result = std::move(result)] {
          if (!self) return;
          if (!result) {
            self->flash(title + ": this clip is not valid input");
            return;
          }
          if (self->saveDerivedFrom(*result, {clip})) self->flash(title + " saved as a new clip");
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vd
