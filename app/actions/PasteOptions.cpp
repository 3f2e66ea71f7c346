#include "app/actions/PasteOptions.h"

#include <QString>
#include <QUrl>

#include <array>

#include "core/text/Transforms.h"

namespace vd::PasteOptions {

namespace {

// Not the catalogue's order: the cases people paste most come first.
constexpr std::array<const char*, 8> kTransformIDs = {"upper", "lower", "title", "snake",
                                                      "camel", "kebab", "trim",  "oneline"};

constexpr const char* kQR = "QR: ";

bool isTextKind(ClipKind k) {
  return k == ClipKind::text || k == ClipKind::richText || k == ClipKind::code || k == ClipKind::json;
}

// The host of a link, or the whole text when it has none.
std::string linkLabel(const std::string& text) {
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid()) return text;
  const QString host = url.host();
  return host.isEmpty() ? text : host.toStdString();
}

void addImageOptions(const ClipRecord& clip, std::vector<PasteOption>& out) {
  out.push_back({"Image", PasteMode::normal()});
  const std::string& ocr = clip.ocr;
  const auto qrLine = ocr.find(std::string("\n") + kQR);
  const std::string words = qrLine == std::string::npos ? ocr : ocr.substr(0, qrLine);
  if (!words.empty()) out.push_back({"Text in image", PasteMode::text(words)});
  const auto qr = ocr.find(kQR);
  if (qr == std::string::npos) return;
  const auto start = qr + std::char_traits<char>::length(kQR);
  const auto end = ocr.find('\n', start);
  std::string payload = ocr.substr(start, end == std::string::npos ? end : end - start);
  // A marker with nothing after it found no code: a chip would paste nothing.
  if (!payload.empty()) out.push_back({"QR link", PasteMode::text(std::move(payload))});
}

}  // namespace

std::vector<PasteOption> immediate(const ClipRecord& clip) {
  std::vector<PasteOption> out;
  if (isTextKind(clip.kind)) {
    out.push_back({"As copied", PasteMode::normal()});
    out.push_back({"Plain text", PasteMode::plain()});
  } else if (clip.kind == ClipKind::image) {
    addImageOptions(clip, out);
  } else if (clip.kind == ClipKind::url) {
    out.push_back({"Link", PasteMode::normal()});
    out.push_back({"Markdown", PasteMode::text("[" + linkLabel(clip.text) + "](" + clip.text + ")")});
    if (clip.original) out.push_back({"Original", PasteMode::text(*clip.original)});
  }
  return out;
}

std::vector<PasteOption> transformed(const ClipRecord& clip) {
  std::vector<PasteOption> out;
  if (!isTextKind(clip.kind)) return out;
  for (const char* id : kTransformIDs) {
    const Transform* t = Transforms::find(id);
    if (!t || !t->apply) continue;
    if (auto result = t->apply(clip.text)) out.push_back({t->title, PasteMode::text(std::move(*result))});
  }
  return out;
}

std::vector<PasteOption> of(const ClipRecord& clip) {
  std::vector<PasteOption> out = immediate(clip);
  for (auto& o : transformed(clip)) out.push_back(std::move(o));
  return out;
}

bool rowShows(const ClipRecord& clip, bool showPasteAs) {
  switch (clip.kind) {
    case ClipKind::file:
    case ClipKind::color:
      return false;
    case ClipKind::image:
      return true;
    case ClipKind::url:
      return clip.original.has_value() || showPasteAs;
    default:
      return showPasteAs;
  }
}

PasteMode chosenMode(const std::vector<PasteOption>& options, const std::string& chosenTitle, bool rowShown) {
  if (!rowShown) return PasteMode::normal();
  for (const auto& o : options)
    if (o.title == chosenTitle) return o.mode;
  return PasteMode::normal();
}

}  // namespace vd::PasteOptions
