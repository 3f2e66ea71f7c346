// A window that shows an image at one image pixel per screen pixel, at a
// chosen place, above everything and outside the window manager's hands,
// for tests that read what the screen shows.
//
//   vd-image-window FILE X Y
//
// Prints "READY 0x<id>" once the image is on the screen and runs until its
// standard input closes.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class ImageWindow final : public QRasterWindow {
 public:
  explicit ImageWindow(QImage image) : image_(std::move(image)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image_);
    if (!told_) {
      told_ = true;
      std::printf("READY 0x%llx\n", static_cast<unsigned long long>(winId()));
      std::fflush(stdout);
    }
  }

 private:
  QImage image_;
  bool told_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 1;
  // Screen pixels, whatever scale the test itself draws at.
  qunsetenv("QT_SCALE_FACTOR");
  QGuiApplication app(argc, argv);
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) return 1;
  ImageWindow w(image);
  w.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  w.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), image.width(), image.height());
  w.show();
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[64];
    if (::read(0, buf, sizeof buf) <= 0) QCoreApplication::quit();
  });
  return QGuiApplication::exec();
}
