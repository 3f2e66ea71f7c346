#include "app/cli/CliWiring.h"

#include <memory>
#include <string>

#include "app/cli/AppCliModel.h"
#include "app/cli/CLIServer.h"
#include "app/panel/PanelService.h"
#include "core/cli/CliDispatcher.h"
#include "core/cli/CliSocket.h"
#include "core/util/Log.h"
#include "platform/ClipboardWatcher.h"

namespace vd {

CLIServer& CliWiring::startShared() {
  AppCliModel::Parts parts{model, settings, clock, {}, {}};
  if (PanelService* p = panel) parts.openPanel = [p] { p->open(std::nullopt); };
  if (ClipboardWatcher* w = watcher) {
    parts.classify = [w](std::string_view text) {
      return w->classifyText(text, std::nullopt, std::string(AppCliModel::sourceName), std::nullopt);
    };
  }
  // Both live as long as the process.
  static std::unique_ptr<AppCliModel> answers;
  static std::unique_ptr<CLIServer> server;
  if (server) server->stop();
  answers = std::make_unique<AppCliModel>(std::move(parts));
  AppCliModel* a = answers.get();
  server = std::make_unique<CLIServer>(
      dataFolder / CliSocket::fileName,
      [a](std::string_view request) { return CliDispatcher::handle(request, *a); },
      [](const std::string& line) { logInfo(line); });
  CLIServer::setShared(server.get());
  server->start();
  return *server;
}

}  // namespace vd
