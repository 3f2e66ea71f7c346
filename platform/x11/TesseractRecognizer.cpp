#include "platform/x11/TesseractRecognizer.h"

#include <tesseract/baseapi.h>
#include <zbar.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/x11/QtImage.h"

namespace vd {
namespace {

std::string recogniseText(const QImage& gray) {
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) return {};
  // Quiet: its notices would land in our stderr.
  api.SetVariable("debug_file", "/dev/null");
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
  api.SetSourceResolution(96);
  std::unique_ptr<char[]> raw(api.GetUTF8Text());
  api.End();
  if (!raw) return {};
  // One line per recognised line; the blank lines between blocks go.
  std::string out;
  std::string_view rest(raw.get());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\f')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\f')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::optional<std::string> recogniseQR(const QImage& gray) {
  const int w = gray.width(), h = gray.height();
  std::vector<unsigned char> packed(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) std::memcpy(packed.data() + std::size_t(y) * w, gray.constScanLine(y), std::size_t(w));
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::Image image(unsigned(w), unsigned(h), "Y800", packed.data(), packed.size());
  if (scanner.scan(image) <= 0) return std::nullopt;
  for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s) {
    if (s->get_type() != zbar::ZBAR_QRCODE) continue;
    // Only the first QR code counts.
    const std::string data = s->get_data();
    if (data.empty()) return std::nullopt;
    return data;
  }
  return std::nullopt;
}

}  // namespace

Recognition TesseractRecognizer::recognise(const Bytes& data) {
  const QImage decoded = QtImage::read(data);
  if (decoded.isNull()) return {};
  // Transparent parts read as white paper, not black.
  QImage flat(decoded.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter painter(&flat);
    painter.drawImage(0, 0, decoded);
  }
  const QImage gray = flat.convertToFormat(QImage::Format_Grayscale8);
  Recognition r;
  r.text = recogniseText(gray);
  r.qr = recogniseQR(gray);
  return r;
}

}  // namespace vd
