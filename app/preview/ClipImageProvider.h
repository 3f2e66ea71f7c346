#pragma once

#include <QQuickAsyncImageProvider>
#include <QThreadPool>

#include <cstdint>
#include <memory>

namespace vd {

class ClipImages;

// Serves image clips' pictures as "image://clipimage/<id>" (and their
// thumbnails alone as "image://clipimage/<id>/thumb"): decrypted and
// decoded on its own worker threads, so the main thread never waits for a
// picture. A requested size scales the picture down to fit it, there too.
// Ids the preview has not handed to ClipImages give a null image.
class ClipImageProvider : public QQuickAsyncImageProvider {
 public:
  static constexpr const char* kProviderName = "clipimage";

  explicit ClipImageProvider(std::shared_ptr<ClipImages> images);
  ~ClipImageProvider() override;

  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

  static QString sourceFor(std::int64_t clipID);

 private:
  std::shared_ptr<ClipImages> images_;
  QThreadPool pool_;
};

}  // namespace vd
