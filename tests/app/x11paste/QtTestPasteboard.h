#pragma once

#include <QObject>
#include <QPointer>

#include "platform/Pasteboard.h"

namespace vd::test {

class CountingMimeData;

// A Pasteboard over Qt's clipboard for the paste tests, standing in for the
// application's X11 pasteboard. The change count goes up by one for every
// change of owner Qt reports, our own writes included.
class QtTestPasteboard final : public QObject, public Pasteboard {
  Q_OBJECT
 public:
  QtTestPasteboard();

  std::int64_t changeCount() override { return count_; }
  std::vector<std::string> types() override;
  std::optional<Bytes> data(std::string_view type, std::size_t limit = kDefaultReadLimit) override;
  std::optional<std::string> string(std::string_view type,
                                    std::size_t limit = kDefaultReadLimit) override;
  std::vector<std::string> fileURLs() override;
  std::optional<Color> color() override { return std::nullopt; }
  std::vector<Item> items() override;
  Failure lastFailure() const override { return Failure::none; }
  std::int64_t clear() override { return write({}); }
  std::int64_t write(const std::vector<Item>& items,
                     const std::vector<std::string>& fileURLs = {}) override;
  std::optional<std::int64_t> contentRequests() override;

  static QString targetFor(std::string_view type);
  static std::string typeFor(const QString& target);

 private:
  std::int64_t count_ = 0;
  QPointer<CountingMimeData> ours_;
};

}  // namespace vd::test
