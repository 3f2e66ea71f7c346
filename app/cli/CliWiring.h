#pragma once

#include <filesystem>
#include <functional>

namespace vd {

class AppModel;
class CLIServer;
class ClipboardWatcher;
class Clock;
class PanelService;
class Settings;

// Builds the application's command-line server at start-up: the socket in
// the data folder, each request answered from the model on the main
// thread, and only while Settings.cliEnabled is on at that moment, so
// switching it needs no restart. Everything passed in outlives the server.
struct CliWiring {
  std::filesystem::path dataFolder;
  AppModel& model;
  Settings& settings;
  Clock& clock;
  // The panel that "open" opens; absent: "open" does nothing.
  PanelService* panel = nullptr;
  // The capture's classifier for added texts; absent: the same rules
  // without the watcher.
  ClipboardWatcher* watcher = nullptr;

  // Makes the server, sets it as CLIServer::shared() and starts it. A
  // socket that cannot be made is logged ("cli socket failed") and leaves
  // the server stopped; the application runs on without it.
  CLIServer& startShared();
};

}  // namespace vd
