#include "app/browser/RowText.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <string_view>

#include "core/text/RelativeAge.h"
#include "core/text/UnicodeText.h"

namespace vd::RowText {
namespace {

constexpr const char* kOneTimeCode = "One-time code";

// Enough bytes for kTitleCharacters characters of any script: the rest of a
// long clip is never converted.
constexpr std::size_t kTitleBytes = std::size_t(kTitleCharacters) * 16;

QString oneLine(std::string_view text) {
  text = UnicodeText::trim(text, UnicodeText::isWhiteOrLineBreak);
  if (text.size() > kTitleBytes) {
    std::size_t cut = kTitleBytes;
    // Back to the start of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;  // CR LF is one break
    const char16_t u = c.unicode();
    // Line breaks of every kind and control characters would break the one
    // line or draw as boxes.
    if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029) out += u' ';
    else out += c;
  }
  if (out.size() > kTitleCharacters) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, out);
    graphemes.setPosition(kTitleCharacters);
    if (!graphemes.isAtBoundary()) graphemes.toNextBoundary();
    const qsizetype at = graphemes.position() > 0 ? graphemes.position() : kTitleCharacters;
    out.truncate(at);
  }
  return out;
}

QString plain(const std::string& s) { return oneLine(s); }

}  // namespace

QString title(const ClipRecord& clip, bool suggestLabels) {
  if (clip.secret && clip.meta == kOneTimeCode)
    return QStringLiteral("One-time code · \u2022\u2022\u2022\u2022\u2022\u2022");
  if (clip.secret) return QStringLiteral("Secret · ") + plain(clip.meta);
  if (suggestLabels && !clip.title.empty()) return plain(clip.title);
  if (clip.kind == ClipKind::file) return plain(clip.meta);
  if (clip.kind == ClipKind::image) return QStringLiteral("Image · ") + plain(clip.meta);
  return oneLine(clip.text);
}

QString countdown(Date expires, Date now) {
  double left = std::trunc(expires - now);
  if (std::isnan(left)) left = 0;
  // A date from a damaged row may lie any distance ahead.
  left = std::fmin(left, 1e15);
  if (left > 3599) return QString::number(static_cast<long long>(left / 3600)) + u'h';
  const long long s = left < 0 ? 0 : static_cast<long long>(left);
  return QString::number(s / 60) + u':' + QStringLiteral("%1").arg(s % 60, 2, 10, QChar(u'0'));
}

QString sourceLine(const ClipRecord& clip, Date now) {
  const QString name = clip.sourceName && !clip.sourceName->empty() ? plain(*clip.sourceName) : QStringLiteral("Unknown");
  return name + QStringLiteral(" · ") + QString::fromStdString(relativeAge(clip.created, now));
}

QString accessibleName(const ClipRecord& clip, const QString& title, Date now) {
  const QString kind = QString::fromUtf8(displayName(clip.kind).data(), qsizetype(displayName(clip.kind).size()));
  const QString source = clip.sourceName && !clip.sourceName->empty() ? plain(*clip.sourceName) : QStringLiteral("unknown app");
  return title + QStringLiteral(", ") + kind + QStringLiteral(", ") + source + QStringLiteral(", ") +
         QString::fromStdString(relativeAge(clip.created, now));
}

}  // namespace vd::RowText
