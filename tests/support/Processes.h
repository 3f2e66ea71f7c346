#pragma once
// Whether a process still runs, as a test sees it from outside.
#include <signal.h>

#include <fstream>
#include <string>

namespace vd::test {

// Gone, or a zombie nobody has reaped yet (which runs nothing).
inline bool processGone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace vd::test
