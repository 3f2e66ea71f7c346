#include "app/launch/DebugArguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/panel/PanelService.h"
#include "app/windows/WindowsService.h"
#include "platform/Clock.h"

namespace vd {
namespace {

bool has(const std::vector<std::string>& args, const char* sw) {
  return std::find(args.begin(), args.end(), sw) != args.end();
}

const char* word(bool b) { return b ? "true" : "false"; }

}  // namespace

std::optional<std::string> DebugArguments::value(const std::vector<std::string>& args,
                                                 const std::string& name) {
  const std::string prefix = name + "=";
  for (const std::string& a : args)
    if (a.compare(0, prefix.size(), prefix) == 0) return a.substr(prefix.size());
  return std::nullopt;
}

std::optional<double> DebugArguments::seconds(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // from_chars takes no leading blank or "+", and no hexadecimal in the
  // general format: exactly the decimal notation asked for.
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

void DebugArguments::handle(const std::vector<std::string>& args) const {
  if (has(args, "--open-window")) panel.open(std::nullopt);
  if (has(args, "--settings")) {
    const std::string name = value(args, "--page").value_or("General");
    windows.showSettings(SettingsPages::fromRaw(name).value_or(SettingsPage::general));
  }
  if (has(args, "--permissions") && log) {
    const PermissionStates s = permissions ? permissions() : PermissionStates{};
    log(std::string("permissions AX=") + word(s.accessibility) + " inputMonitoring=" +
        word(s.inputMonitoring) + " postEvents=" + word(s.postEvents) +
        " screenRecording=" + word(s.screenRecording));
  }
  if (auto text = value(args, "--quit-after")) {
    if (auto secs = seconds(*text)) {
      auto quit = terminate;
      clock.after(std::max(0.0, *secs), [quit] {
        if (quit) quit();
      });
    }
  }
}

}  // namespace vd
