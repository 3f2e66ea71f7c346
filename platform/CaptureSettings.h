#pragma once

#include <set>
#include <string>

namespace vd {

// The preferences the capture road reads, asked afresh at every read.
class CaptureSettings {
 public:
  virtual ~CaptureSettings() = default;

  virtual bool isPaused() = 0;
  virtual std::set<std::string> ignoredApps() = 0;
  virtual bool dontSaveSecrets() = 0;
  virtual int codeSeconds() = 0;
  virtual double secretHours() = 0;
  virtual bool cleanLinks() = 0;
};

}  // namespace vd
