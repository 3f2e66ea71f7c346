#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/Bytes.h"
#include "core/model/ClipRecord.h"
#include "platform/Recognizer.h"

namespace vd {

// What the application model uses of the pasteboard watcher and the general
// pasteboard it watches. The application runs it over ClipboardWatcher and
// the X11 pasteboard; tests use a scripted one.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;

  // Begins polling; called once by AppModel::start.
  virtual void start() = 0;

  // The general pasteboard's change count now.
  virtual std::int64_t changeCount() = 0;
  // Empties the general pasteboard and makes sure the watcher does not
  // record the empty pasteboard as a copy of its own.
  virtual void clearPasteboard() = 0;

  // The payloads that the watcher parked for the clip it just handed over.
  virtual const std::optional<Bytes>& pendingImage() = 0;
  virtual const std::optional<Bytes>& pendingRTF() = 0;
  virtual std::optional<Bytes> takePendingImage() = 0;
  virtual void clearPendingRTF() = 0;

  // The general pasteboard's plain text; nothing when it holds none.
  virtual std::optional<std::string> clipboardText() = 0;

  // A text turned into a clip exactly as a copied text would be (kind,
  // secret and one-time-code detection, link cleaning), made by the given
  // application. No rich text.
  virtual ClipRecord classifyText(std::string_view text, const std::string& app,
                                  const std::string& name) = 0;

  // Text and QR recognition of image bytes: a self-contained, blocking
  // function that the model runs off the main thread, so it must not refer
  // to this object.
  virtual std::function<Recognition(const Bytes&)> recogniser() = 0;
};

}  // namespace vd
