#pragma once

#include <string>
#include <string_view>

#include "platform/Trust.h"
#include "platform/Workspace.h"

// The system permissions that several parts share: whether the clipboard may
// be read, and opening the settings page where the user grants a permission.
namespace vd::Permissions {

// The permissions a settings page could grant.
enum class Pane { accessibility, inputMonitoring, screenRecording, pasteboard };

// Asked before every clipboard read; nothing is cached.
inline bool pasteboardAllowed(Trust& trust) { return trust.pasteboardAllowed(); }

// Where the user grants a permission. The Linux desktop has no such pages
// (X11 grants all four), so there is nothing to open: empty.
std::string paneURL(Pane pane);

// Whether the user can grant the permission while the application runs, so
// that what waits for it may go on by itself. An X server's extensions do
// not change while it runs: never.
bool grantedWhileRunning(Pane pane);

// Opens the URL with the desktop's handler; an empty text or one that is no
// URL does nothing.
void open(std::string_view url, Workspace& workspace);

}  // namespace vd::Permissions
