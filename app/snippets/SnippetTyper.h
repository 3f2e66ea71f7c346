#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <optional>

#include "app/launch/BackgroundService.h"
#include "core/snippets/SnippetMatcher.h"
#include "platform/Clock.h"
#include "platform/KeyListener.h"
#include "platform/Workspace.h"

namespace vd {

class KeySynth;
class SnippetHost;
class Trust;

// Makes snippet triggers expand in any application: it listens to the keys
// the user types anywhere, feeds them to a SnippetMatcher, and when a
// trigger is followed by Space or Tab it takes back what was typed and types
// the rendered body in its place. Main thread only.
//
// Keys it typed itself come back through the listener like everyone
// else's: each one it posts goes into a ledger first, and a synthetic key
// that matches the ledger's next entry is its own and is dropped. Other
// programs' synthetic keys (xdotool, an on-screen keyboard) are the user's.
class SnippetTyper : public QObject, public BackgroundService {
  Q_OBJECT
  Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
  Q_PROPERTY(bool needsAccessibility READ needsAccessibility NOTIFY needsAccessibilityChanged)

 public:
  enum class Status { off, needsInputMonitoring, running, secureInput };

  struct Parts {
    KeyListener& listener;
    KeySynth& keys;
    Trust& trust;
    // The typer takes its activation handler: give it a workspace of its own.
    Workspace& workspace;
    Clock& clock;
    SnippetHost& host;
    std::int64_t ownPid = 0;  // 0: this process
  };

  static constexpr std::size_t kMaxWord = 48;
  static constexpr double kSyncInterval = 3.0;
  static constexpr double kLedgerLapse = 2.0;
  static constexpr double kModifierLook = 0.02;
  static constexpr int kModifierLooks = 50;
  // After typing, before the spare keys get their keysyms back: the target
  // must have read every key by then. Long bodies take it longer.
  static constexpr double kSettle = 0.25;
  static constexpr double kSettlePerKey = 0.00003;
  static constexpr const char* kNeedsAccessibility = "Snippets need Accessibility to type for you";

  explicit SnippetTyper(Parts parts, QObject* parent = nullptr);
  ~SnippetTyper() override;

  static SnippetTyper* shared();
  static void setShared(SnippetTyper* typer);

  // Wires the typer to the snippet list and the preference and syncs once.
  void start() override;
  // Brings listening, status and needsAccessibility in line with the
  // preference and what the desktop allows.
  void sync();

  Status status() const { return status_; }
  QString statusName() const;
  bool needsAccessibility() const { return needsAccessibility_; }
  std::uint64_t keySerial() const { return keySerial_; }

 signals:
  void statusChanged();
  void needsAccessibilityChanged();

 private:
  struct Posted {
    std::uint32_t keycode;
    bool down;
    Date lapses;
  };

  void installTap();
  void removeTap();
  void handle(const KeyInput& in);
  void feed(const SnippetKey& key);
  void expand(const SnippetMatch& match, std::uint64_t serial);
  void typeWhenModifiersUp(const std::string& body, const SnippetMatch& match, std::uint64_t serial,
                           int tries);
  void typeNow(const std::string& body, const SnippetMatch& match, std::uint64_t serial);
  bool ownKey(std::uint32_t keycode, bool down);
  bool secureNow();
  bool frontIsOursOrIgnored();
  void resetWord();
  void setStatus(Status s);
  void setNeedsAccessibility(bool v);

  Parts p_;
  Status status_ = Status::off;
  bool needsAccessibility_ = false;
  bool started_ = false;
  bool tap_ = false;
  SnippetMatcher matcher_{{}, kMaxWord};
  std::uint64_t keySerial_ = 0;
  bool warnedAccessibility_ = false;
  std::optional<RunningApp> front_;
  std::deque<Posted> ledger_;
  std::map<std::uint32_t, Clock::TimerId> held_;  // keys down, with their repeat-delay timer
  Clock::TimerId poll_ = 0;
  Clock::TimerId restore_ = 0;
  // Guards the clock's callbacks once the typer is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vd
