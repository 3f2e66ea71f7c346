#include "app/paste/PasteContent.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

#include "core/text/Graphemes.h"
#include "platform/ClipboardWatcher.h"
#include "core/text/UnicodeText.h"

namespace vd {
namespace {

std::optional<Bytes> blob(const ClipRecord& clip, const BlobOpener& blobs) {
  if (!clip.blobHash || !blobs) return std::nullopt;
  const auto name = BlobStore::nameInReference(*clip.blobHash);
  if (!name) return std::nullopt;
  return blobs(std::string(*name));
}

std::optional<Bytes> tiffFromPng(const Bytes& png) {
  QImage image;
  if (!image.loadFromData(png.data(), int(png.size()), "PNG")) return std::nullopt;
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "TIFF") || out.isEmpty()) return std::nullopt;
  return Bytes(out.begin(), out.end());
}

std::vector<std::string> fileURLs(const std::string& text) {
  std::vector<std::string> urls;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const QUrl url(QString::fromStdString(piece), QUrl::StrictMode);
      if (url.isValid() && !url.scheme().isEmpty()) urls.push_back(piece);
    }
    start = end + 1;
  }
  return urls;
}

void writeFull(PasteContent& out, const ClipRecord& clip, const BlobOpener& blobs) {
  switch (clip.kind) {
    case ClipKind::richText:
      // A payload captured as HTML goes back as HTML.
      if (auto rich = blob(clip, blobs)) {
        const bool html = clip.blobHash->starts_with(ClipboardWatcher::kHTMLReference);
        out.data.emplace_back(html ? PasteTypes::html : PasteTypes::rtf, std::move(*rich));
      }
      out.data.emplace_back(PasteTypes::string, bytesOf(clip.text));
      break;
    case ClipKind::image:
      if (auto png = blob(clip, blobs)) {
        auto tiff = tiffFromPng(*png);
        out.data.emplace_back(PasteTypes::png, std::move(*png));
        if (tiff) out.data.emplace_back(PasteTypes::tiff, std::move(*tiff));
      }
      break;
    case ClipKind::file:
      out.fileURLs = fileURLs(clip.text);
      break;
    case ClipKind::text:
    case ClipKind::color:
    case ClipKind::url:
    case ClipKind::code:
    case ClipKind::json:
      out.data.emplace_back(PasteTypes::string, bytesOf(clip.text));
      break;
  }
}

}  // namespace

PasteContent pasteContent(const ClipRecord& clip, const PasteMode& mode, const BlobOpener& blobs) {
  PasteContent out;
  switch (mode.kind()) {
    case PasteMode::Kind::text:
      out.data.emplace_back(PasteTypes::string, bytesOf(mode.string()));
      break;
    case PasteMode::Kind::plain:
      if (clip.kind == ClipKind::image || clip.kind == ClipKind::file)
        writeFull(out, clip, blobs);
      else
        out.data.emplace_back(PasteTypes::string, bytesOf(clip.text));
      break;
    case PasteMode::Kind::normal:
      writeFull(out, clip, blobs);
      break;
  }
  return out;
}

std::string permissionCardTitle(const ClipRecord& clip) {
  if (clip.kind == ClipKind::file) return clip.meta;
  if (clip.kind == ClipKind::image) return "image";
  if (clip.secret) return "secret";
  const std::string text = UnicodeText::repaired(clip.text);
  Graphemes walk(text);
  std::size_t end = 0;
  for (int i = 0; i < 40 && end != Graphemes::npos && end < text.size(); ++i) end = walk.after(end);
  if (end == Graphemes::npos) end = text.size();
  std::string title = text.substr(0, end);
  for (char& c : title)
    if (c == '\n') c = ' ';
  return title;
}

}  // namespace vd
