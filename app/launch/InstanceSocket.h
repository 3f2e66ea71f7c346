#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace vd {

// The single-instance channel: the first instance listens on "instance.sock"
// in the data folder (mode 0600, answering only peers of the same user);
// a second launch hands it its arguments and exits. It lives in the data
// folder, beside the instance lock, and needs no session bus.
//
// One message per connection: the decimal byte count and a line feed, then
// every argument followed by a NUL byte. The answer is "ok" and a line feed,
// sent once the arguments were handled.
class InstanceSocket : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kFileName = "instance.sock";
  static constexpr std::size_t kMaxMessage = 1 << 20;
  static constexpr int kPeerTimeoutMs = 2000;

  using Handler = std::function<void(const std::vector<std::string>& args)>;

  explicit InstanceSocket(Handler handler, QObject* parent = nullptr);
  ~InstanceSocket() override;

  // Listens at `path`, replacing whatever is there: the caller holds the
  // instance lock, so a socket left there belongs to a process that is gone.
  // False when it cannot listen.
  bool listen(const std::filesystem::path& path);

  enum class Sent { delivered, noAnswer };
  // The second launch's side: connects (trying again for up to `seconds`
  // while the first instance is still starting), sends and waits for the
  // answer within the same time.
  static Sent send(const std::filesystem::path& path, const std::vector<std::string>& args,
                   double seconds = 2.0);

  static std::string encode(const std::vector<std::string>& args);
  // Whole message (count line and arguments) or nothing while incomplete;
  // `bad` is set when it can never become a message.
  static std::optional<std::vector<std::string>> decode(const std::string& data, bool& bad);

 private:
  void accept();
  void readFrom(QLocalSocket* peer);

  Handler handler_;
  QLocalServer* server_ = nullptr;
  std::filesystem::path path_;
  std::map<QLocalSocket*, std::string> buffers_;
};

}  // namespace vd
