#pragma once

#include <QObject>

class QSocketNotifier;

namespace vd {

// SIGTERM and SIGINT quit the application the ordinary way: the handler
// only writes a byte to a pipe, and the event loop asks the application to
// quit, so the quit sequence runs on the main thread.
class QuitSignals : public QObject {
  Q_OBJECT
 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void quitRequested(int signal);

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vd
