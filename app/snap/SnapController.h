#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/snap/SnapGrab.h"
#include "app/snap/SnapService.h"
#include "platform/Recognizer.h"
#include "platform/ScreenCapture.h"

class QScreen;

namespace vd {

class Clock;
class PanelService;
class Pasteboard;
class SnapWindow;

// Reads what is written in an area of the screen: the overlays cover every
// screen, the user drags out an area, and the area's picture, taken without
// our own windows, is read for a QR code and text. A QR code's payload goes
// to the panel's QR view, text onto the clipboard as plain text, and
// nothing found says so in a toast. Idle while no overlay shows; selecting
// while they do. Main thread only.
class SnapController final : public QObject, public SnapService {
  Q_OBJECT
 public:
  struct Deps {
    ScreenCapture& capture;
    Recognizer& recognizer;
    Pasteboard& pasteboard;
    PanelService& panel;
    Clock& clock;
    // Whether the screen may be read; never prompts.
    std::function<bool()> allowed;
    // Shows a toast.
    std::function<void(const std::string&)> flash;
    // The window of ours that holds the keyboard (the open panel), 0 for
    // none; it gets the keyboard back when the overlays go.
    std::function<std::uint32_t()> keyboardHolder;
  };

  static constexpr const char* kCouldNotRead = "Snap could not read the screen";
  static constexpr const char* kNoText = "No text found in that area";
  // What lay under our windows repaints meanwhile.
  static constexpr double kRepaintWait = 0.12;
  // A selection must be wider and taller than this to be read.
  static constexpr double kMinSide = 4;

  explicit SnapController(Deps deps, QObject* parent = nullptr);
  ~SnapController() override;

  // Starts selecting, or ends it when the overlays show.
  void begin() override;

  // The overlays showing now, one per screen; empty while idle.
  const std::vector<SnapWindow*>& windows() const { return windows_; }
  // Capture tasks started and not yet finished.
  int running() const { return running_; }

  // The text put on the clipboard: the recognised text without white space
  // and line breaks at either end.
  static std::string trimmed(const std::string& text);
  // The device-pixel area of the root window under `selection`, given in
  // logical pixels from the top-left corner of a screen at `origin` with
  // `ratio` device pixels per logical pixel: fractions dropped.
  static ScreenCapture::Area deviceArea(const QRectF& selection, QPoint origin, double ratio);

 private:
  void end();
  void finish(const QRectF& selection, QScreen* screen);
  void failed();
  void recognise(Bytes png);
  void deliver(const Recognition& found);
  std::uint32_t keyboardHolder() const { return deps_.keyboardHolder ? deps_.keyboardHolder() : 0; }

  Deps deps_;
  std::vector<SnapWindow*> windows_;
  SnapGrab grab_;
  QThreadPool pool_;
  int running_ = 0;
};

}  // namespace vd
