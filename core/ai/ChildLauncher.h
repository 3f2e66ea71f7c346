#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vd::ChildLauncher {

struct Command {
  std::string program;            // an absolute path
  std::vector<std::string> argv;  // argv[0] first
  std::vector<std::string> env;   // "NAME=value", nothing else is passed
  int output = -1;                // standard output and error; -1 is /dev/null
};

// Starts the program from one thread that lives as long as the process:
// the child's parent-death signal (SIGKILL) follows the thread that forked
// it, so a worker thread that ends must never be that thread. The child
// gets /dev/null as input, `output` for both output streams, no other
// descriptor of ours, default signal handling, and dies with this process.
// Returns its pid; throws LocalRuntimeError::startFailed with the
// system's reason when it cannot be started.
pid_t spawn(const Command& command);

}  // namespace vd::ChildLauncher
