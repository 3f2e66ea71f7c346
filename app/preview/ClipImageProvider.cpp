#include "app/preview/ClipImageProvider.h"

#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QRunnable>

#include "app/preview/ClipImages.h"

namespace vd {
namespace {

// The decoding, on a worker. It outlives its response when the view
// stops waiting first; then its result goes nowhere.
class Job : public QObject, public QRunnable {
  Q_OBJECT
 public:
  Job(std::shared_ptr<ClipImages> images, std::int64_t id, bool thumbnail, QSize fit)
      : images_(std::move(images)), id_(id), thumbnail_(thumbnail), fit_(fit) {}
  void run() override {
    QImage image;
    if (auto found = thumbnail_ ? images_->thumbnail(id_) : images_->load(id_)) image = std::move(*found);
    // Scaled here to the size it is drawn at, so the main thread uploads and
    // draws no more pixels than the pane shows.
    if (fit_.isValid() && !image.isNull() && (image.width() > fit_.width() || image.height() > fit_.height()))
      image = image.scaled(fit_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    emit done(image);
  }

 signals:
  void done(QImage image);

 private:
  std::shared_ptr<ClipImages> images_;
  std::int64_t id_;
  bool thumbnail_;
  QSize fit_;
};

class Response : public QQuickImageResponse {
 public:
  Response(Job* job, QThreadPool& pool) {
    connect(job, &Job::done, this, [this](const QImage& image) {
      image_ = image;
      emit finished();
    });
    pool.start(job);
  }
  QQuickTextureFactory* textureFactory() const override {
    return QQuickTextureFactory::textureFactoryForImage(image_);
  }
  // No picture is an error, so the view shows none rather than an empty one.
  QString errorString() const override { return image_.isNull() ? QStringLiteral("no picture") : QString(); }

 private:
  QImage image_;
};

}  // namespace

ClipImageProvider::ClipImageProvider(std::shared_ptr<ClipImages> images) : images_(std::move(images)) {
  // One picture at a time is decoded per worker; two keep a slow one from
  // holding up the next selection.
  pool_.setMaxThreadCount(2);
}

ClipImageProvider::~ClipImageProvider() { pool_.waitForDone(); }

QQuickImageResponse* ClipImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
  bool ok = false;
  const qint64 clip = id.section('/', 0, 0).toLongLong(&ok);
  const bool thumbnail = id.section('/', 1, 1) == QLatin1String("thumb");
  const QSize fit(requestedSize.width() > 0 ? requestedSize.width() : ClipImages::kLongestSide,
                  requestedSize.height() > 0 ? requestedSize.height() : ClipImages::kLongestSide);
  return new Response(new Job(images_, ok ? clip : 0, thumbnail, fit), pool_);
}

QString ClipImageProvider::sourceFor(std::int64_t clipID) {
  return QStringLiteral("image://%1/%2").arg(QLatin1String(kProviderName)).arg(qint64(clipID));
}

}  // namespace vd

#include "ClipImageProvider.moc"
