#include "app/paste/QtPasteClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <array>
#include <utility>

#include "app/paste/PasteContent.h"

namespace vd {

// Counts the requests other clients make for our data: X11 hands the data
// over only when the target asks for it, during its paste.
class CountingMimeData final : public QMimeData {
 public:
  std::int64_t requests = 0;

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    if (format != QLatin1String(PasteTypes::own.data()) &&
        format != QLatin1String(PasteTypes::transient.data()))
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

}  // namespace

QtPasteClipboard::QtPasteClipboard(QObject* parent) : QObject(parent) {
  connect(clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard) ++count_;
  });
}

QString QtPasteClipboard::targetFor(const std::string& type) {
  for (const Mapping& m : kMappings)
    if (m.type == type) return QString::fromLatin1(m.target);
  return QString::fromStdString(type);
}

std::string QtPasteClipboard::typeFor(const QString& target) {
  if (target == QLatin1String("text/plain;charset=utf-8")) return "public.utf8-plain-text";
  for (const Mapping& m : kMappings)
    if (target == QLatin1String(m.target)) return std::string(m.type);
  return target.toStdString();
}

std::vector<PasteClipboard::Item> QtPasteClipboard::items() {
  const QMimeData* md = clipboard()->mimeData(QClipboard::Clipboard);
  if (!md) return {};
  Item item;
  for (const QString& format : md->formats()) {
    const QByteArray data = md->data(format);
    if (data.isEmpty()) continue;
    item.emplace_back(typeFor(format), Bytes(data.begin(), data.end()));
  }
  if (item.empty()) return {};
  return {std::move(item)};
}

std::int64_t QtPasteClipboard::replace(const std::vector<Item>& items, bool withURLs,
                                       const std::vector<std::string>& fileURLs) {
  // X11 has one item per selection: every item's types go into it, the
  // first one of a type wins.
  auto* md = new CountingMimeData;
  for (const Item& item : items) {
    for (const auto& [type, data] : item) {
      const QString target = targetFor(type);
      if (md->hasFormat(target)) continue;
      const QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
      if (target == QLatin1String("text/plain"))
        md->setText(QString::fromUtf8(bytes));
      else
        md->setData(target, bytes);
    }
  }
  if (withURLs && !fileURLs.empty()) {
    QList<QUrl> urls;
    for (const std::string& u : fileURLs) urls.append(QUrl(QString::fromStdString(u)));
    md->setUrls(urls);
  }
  const std::int64_t before = count_;
  ours_ = md;
  clipboard()->setMimeData(md, QClipboard::Clipboard);
  // Qt reports its own change at once; make sure a write always counts.
  if (count_ == before) ++count_;
  return count_;
}

std::optional<std::int64_t> QtPasteClipboard::contentRequests() {
  if (!ours_ || clipboard()->mimeData(QClipboard::Clipboard) != ours_.data()) return 0;
  return ours_->requests;
}

}  // namespace vd
