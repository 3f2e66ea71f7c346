#include "app/preview/PreviewWords.h"

#include <QColor>

#include "app/model/AppModel.h"
#include "app/model/ModelSettings.h"
#include "app/preview/ClipImages.h"
#include "app/preview/ClipImageProvider.h"
#include "app/preview/PreviewTexts.h"
#include "core/capture/Color.h"

namespace vd {
namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

std::optional<ClipRecord> PreviewWords::clipOf(QObject* model, const QVariant& id) {
  auto* m = qobject_cast<AppModel*>(model);
  if (!m || !id.isValid() || id.isNull()) return std::nullopt;
  const qint64 wanted = id.toLongLong();
  for (const auto& c : m->clips())
    if (c.id == wanted) return c;
  return std::nullopt;
}

QVariantMap PreviewWords::card(QObject* model, const QVariant& id, bool reveal) const {
  const auto clip = clipOf(model, id);
  if (!clip) return {};
  auto* m = qobject_cast<AppModel*>(model);
  const Date now = m->clock() ? m->clock()->now() : 0;
  QVariantMap out;
  out["title"] = q(PreviewTexts::title(*clip, reveal));
  out["sourceLine"] = q(PreviewTexts::sourceLine(*clip, now));
  out["mask"] = q(PreviewTexts::kMask);
  out["hint"] = q(PreviewTexts::hiddenHint(*clip));
  out["oneTimeCode"] = PreviewTexts::isOneTimeCode(*clip);
  out["masked"] = clip->secret && !reveal;
  // A hidden secret's text never reaches the view.
  if (!clip->secret || reveal) {
    switch (clip->kind) {
      case ClipKind::text:
      case ClipKind::richText:
      case ClipKind::code:
      case ClipKind::json:
        out["text"] = q(PreviewTexts::laidOut(clip->text));
        break;
      case ClipKind::image: {
        const auto qr = PreviewTexts::qrPayload(clip->ocr);
        out["qr"] = qr ? QVariant(q(PreviewTexts::shown(*qr, PreviewTexts::kShownLinkBytes))) : QVariant();
        out["ocr"] = q(PreviewTexts::shown(clip->ocr, PreviewTexts::kShownLinkBytes));
        break;
      }
      case ClipKind::file: {
        QVariantList files;
        for (const auto& f : PreviewTexts::fileLines(clip->text))
          files << QVariantMap{{"name", q(f.name)}, {"folder", q(f.folder)}};
        out["files"] = files;
        break;
      }
      case ClipKind::color: {
        const auto c = Color::fromHex(clip->text);
        out["swatch"] = c ? QVariant(QColor::fromRgbF(float(c->red), float(c->green), float(c->blue))) : QVariant();
        out["text"] = q(PreviewTexts::shown(clip->text, PreviewTexts::kShownLinkBytes));
        break;
      }
      case ClipKind::url: {
        const auto parts = PreviewTexts::linkParts(clip->text);
        out["host"] = q(parts.host);
        out["pathLine"] = parts.pathLine ? QVariant(q(*parts.pathLine)) : QVariant();
        out["linkText"] = q(PreviewTexts::shown(clip->text, PreviewTexts::kShownLinkBytes));
        out["linkCaption"] = clip->original ? QStringLiteral("Pasted as") : QStringLiteral("Link");
        break;
      }
    }
  }
  if (clip->secret) {
    ModelSettings* s = m->settings();
    const auto f = PreviewTexts::footer(*clip, s ? s->codeSeconds() : 20, s ? s->secretHours() : 24);
    out["footer"] = QVariantMap{
        {"symbol", q(f.symbol)}, {"text", q(f.text)}, {"oneTimeCode", f.oneTimeCode}, {"keep", f.offersKeep}};
  }
  if (clip->kind == ClipKind::url && clip->original) {
    out["original"] = q(PreviewTexts::shown(*clip->original, PreviewTexts::kShownLinkBytes));
    out["cleanedMeta"] = q(PreviewTexts::shown(clip->meta, PreviewTexts::kShownLinkBytes));
  }
  return out;
}

QString PreviewWords::imageSource(QObject* model, const QVariant& id) const {
  const auto clip = clipOf(model, id);
  if (!clip || clip->kind != ClipKind::image) return {};
  auto* m = qobject_cast<AppModel*>(model);
  m->images().remember(*clip);
  m->images().setShown(clip->id);
  return ClipImageProvider::sourceFor(clip->id);
}

void PreviewWords::noImageShown(QObject* model) const {
  if (auto* m = qobject_cast<AppModel*>(model)) m->images().setShown(std::nullopt);
}

}  // namespace vd
