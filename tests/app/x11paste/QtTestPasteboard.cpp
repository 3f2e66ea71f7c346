#include "QtTestPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <array>
#include <utility>

namespace vd::test {

// Counts the requests other clients make for our data.
class CountingMimeData final : public QMimeData {
 public:
  std::int64_t requests = 0;

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    if (format != QLatin1String("com.vandrel.own") &&
        format != QLatin1String("org.nspasteboard.TransientType"))
      ++const_cast<CountingMimeData*>(this)->requests;
    return QMimeData::retrieveData(format, type);
  }
};

namespace {

struct Mapping {
  std::string_view type;
  const char* target;
};
constexpr std::array<Mapping, 6> kMappings = {{
    {"public.utf8-plain-text", "text/plain"},
    {"public.rtf", "text/rtf"},
    {"public.html", "text/html"},
    {"public.png", "image/png"},
    {"public.tiff", "image/tiff"},
    {"public.file-url", "text/uri-list"},
}};

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

Bytes toBytes(const QByteArray& b) { return Bytes(b.begin(), b.end()); }

}  // namespace

QtTestPasteboard::QtTestPasteboard() {
  connect(clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) ++count_;
  });
}

QString QtTestPasteboard::targetFor(std::string_view type) {
  for (const Mapping& m : kMappings)
    if (m.type == type) return QString::fromLatin1(m.target);
  return QString::fromUtf8(type.data(), qsizetype(type.size()));
}

std::string QtTestPasteboard::typeFor(const QString& target) {
  if (target == QLatin1String("text/plain;charset=utf-8")) return "public.utf8-plain-text";
  for (const Mapping& m : kMappings)
    if (target == QLatin1String(m.target)) return std::string(m.type);
  return target.toStdString();
}

std::vector<std::string> QtTestPasteboard::types() {
  std::vector<std::string> out;
  if (const QMimeData* md = clipboard()->mimeData())
    for (const QString& f : md->formats()) out.push_back(typeFor(f));
  return out;
}

std::optional<Bytes> QtTestPasteboard::data(std::string_view type, std::size_t limit) {
  const QMimeData* md = clipboard()->mimeData();
  if (!md) return std::nullopt;
  const QByteArray d = md->data(targetFor(type));
  if (d.isEmpty() || std::size_t(d.size()) > limit) return std::nullopt;
  return toBytes(d);
}

std::optional<std::string> QtTestPasteboard::string(std::string_view type, std::size_t limit) {
  auto d = data(type, limit);
  if (!d) return std::nullopt;
  return std::string(d->begin(), d->end());
}

std::vector<std::string> QtTestPasteboard::fileURLs() {
  std::vector<std::string> out;
  if (const QMimeData* md = clipboard()->mimeData())
    for (const QUrl& u : md->urls())
      if (u.isLocalFile()) out.push_back(u.toString().toStdString());
  return out;
}

std::vector<Pasteboard::Item> QtTestPasteboard::items() {
  const QMimeData* md = clipboard()->mimeData();
  if (!md) return {};
  Item item;
  for (const QString& format : md->formats()) {
    const QByteArray d = md->data(format);
    if (!d.isEmpty()) item.emplace_back(typeFor(format), toBytes(d));
  }
  if (item.empty()) return {};
  return {std::move(item)};
}

std::int64_t QtTestPasteboard::write(const std::vector<Item>& items,
                                     const std::vector<std::string>& fileURLs) {
  auto* md = new CountingMimeData;
  for (const Item& item : items) {
    for (const auto& [type, d] : item) {
      const QString target = targetFor(type);
      if (md->hasFormat(target)) continue;
      const QByteArray bytes(reinterpret_cast<const char*>(d.data()), qsizetype(d.size()));
      if (target == QLatin1String("text/plain"))
        md->setText(QString::fromUtf8(bytes));
      else
        md->setData(target, bytes);
    }
  }
  if (!fileURLs.empty()) {
    QList<QUrl> urls;
    for (const std::string& u : fileURLs) urls.append(QUrl(QString::fromStdString(u)));
    md->setUrls(urls);
  }
  const std::int64_t before = count_;
  ours_ = md;
  clipboard()->setMimeData(md);
  if (count_ == before) ++count_;
  noteOwnWrite(count_);
  return count_;
}

std::optional<std::int64_t> QtTestPasteboard::contentRequests() {
  if (!ours_ || clipboard()->mimeData() != ours_.data()) return 0;
  return ours_->requests;
}

}  // namespace vd::test
