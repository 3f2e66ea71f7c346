#include "core/ai/ChildLauncher.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/ai/LocalRuntimeError.h"

namespace vd::ChildLauncher {
namespace {

struct Job {
  const Command* command = nullptr;
  pid_t pid = -1;
  int error = 0;
  bool done = false;
};

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void child(const Command& command, char* const* argv, char* const* envp, pid_t parent, int devNull,
                        int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent died before the line above
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) ::sigaction(s, &dfl, nullptr);
  const int out = command.output >= 0 ? command.output : devNull;
  if (::dup2(devNull, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) {
    const int e = errno;
    (void)!::write(report, &e, sizeof e);
    ::_exit(127);
  }
  // Every other descriptor (the history, the X connection, the bus) closes
  // at exec; the report pipe stays usable until then.
  ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
  ::execve(command.program.c_str(), argv, envp);
  const int e = errno;
  (void)!::write(report, &e, sizeof e);
  ::_exit(127);
}

void run(Job& job) {
  const Command& command = *job.command;
  std::vector<char*> argv, envp;
  for (const auto& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : command.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int report[2];
  if (devNull < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    job.error = errno;
    if (devNull >= 0) ::close(devNull);
    return;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) child(command, argv.data(), envp.data(), parent, devNull, report[1]);
  const int forkError = errno;
  ::close(report[1]);
  ::close(devNull);
  if (pid < 0) {
    ::close(report[0]);
    job.error = forkError;
    return;
  }
  int execError = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &execError, sizeof execError);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    ::waitpid(pid, nullptr, 0);
    job.error = execError ? execError : EIO;
    return;
  }
  job.pid = pid;
}

class Launcher {
 public:
  static Launcher& shared() {
    // Never destroyed, and its thread never ends: see spawn().
    static Launcher* l = new Launcher();
    return *l;
  }

  void submit(Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back(&job);
    wake_.notify_all();
    done_.wait(lock, [&] { return job.done; });
  }

 private:
  Launcher() {
    std::thread([this] { loop(); }).detach();
  }

  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      Job* job = queue_.front();
      queue_.pop_front();
      lock.unlock();
      run(*job);
      lock.lock();
      job->done = true;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job*> queue_;
};

}  // namespace

pid_t spawn(const Command& command) {
  Job job;
  job.command = &command;
  Launcher::shared().submit(job);
  if (job.pid < 0) throw LocalRuntimeError::startFailed(std::strerror(job.error ? job.error : EIO));
  return job.pid;
}

}  // namespace vd::ChildLauncher
