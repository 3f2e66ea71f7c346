#pragma once

#include "app/model/CaptureSource.h"
#include "platform/ClipboardWatcher.h"
#include "platform/Pasteboard.h"
#include "platform/Recognizer.h"

namespace vd {

// The model's capture road over the real watcher, the pasteboard it watches
// and the text recognizer. All three outlive the model.
class WatcherCapture final : public CaptureSource {
 public:
  WatcherCapture(ClipboardWatcher& watcher, Pasteboard& pasteboard, Recognizer& recognizer)
      : watcher_(watcher), pasteboard_(pasteboard), recognizer_(recognizer) {}

  void start() override { watcher_.start(); }
  std::int64_t changeCount() override { return pasteboard_.changeCount(); }
  void clearPasteboard() override { watcher_.noteOwnChange(pasteboard_.clear()); }
  const std::optional<Bytes>& pendingImage() override { return watcher_.pendingImage(); }
  const std::optional<Bytes>& pendingRTF() override { return watcher_.pendingRTF(); }
  std::optional<Bytes> takePendingImage() override { return watcher_.takePendingImage(); }
  void clearPendingRTF() override { watcher_.clearPendingRTF(); }
  std::optional<std::string> clipboardText() override {
    return pasteboard_.string("public.utf8-plain-text", ClipboardWatcher::kMaxTextBytes);
  }
  ClipRecord classifyText(std::string_view text, const std::string& app, const std::string& name) override {
    return watcher_.classifyText(text, app, name, std::nullopt);
  }
  std::function<Recognition(const Bytes&)> recogniser() override {
    Recognizer* r = &recognizer_;
    return [r](const Bytes& image) { return r->recognise(image); };
  }

 private:
  ClipboardWatcher& watcher_;
  Pasteboard& pasteboard_;
  Recognizer& recognizer_;
};

}  // namespace vd
