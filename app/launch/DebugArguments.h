#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vd {

class Clock;
class PanelService;
class WindowsService;

// The four privacy permissions as the desktop grants them, asked without
// ever prompting.
struct PermissionStates {
  bool accessibility = false;
  bool inputMonitoring = false;
  bool postEvents = false;
  bool screenRecording = false;
};

// The launch switches: the last step of start-up, and again for each
// argument list a second launch hands over. They never change settings.
struct DebugArguments {
  PanelService& panel;
  WindowsService& windows;
  Clock& clock;
  std::function<PermissionStates()> permissions;
  std::function<void(const std::string&)> log;
  // The ordinary quit, so the quit sequence runs.
  std::function<void()> terminate;

  // Every argument, the program path included, is examined.
  void handle(const std::vector<std::string>& args) const;

  // The text after "=" of the first argument that begins with the name and
  // "="; nothing when none does.
  static std::optional<std::string> value(const std::vector<std::string>& args, const std::string& name);

  // A number of seconds written in decimal notation, with an optional
  // fraction and exponent and nothing around it; nothing for any other
  // text, and for infinities and not-a-number.
  static std::optional<double> seconds(const std::string& text);
};

}  // namespace vd
