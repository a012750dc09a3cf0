#include "agent/LoginShell.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

extern char** environ;

namespace quillmere::agent {
namespace {

bool exitedZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

bool reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return exitedZero(status);
}

// Closes a descriptor when the wait leaves, by whichever way.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Waits until the child ends (then reaps it) or `stop` is asked (nullopt).
std::optional<bool> waitFor(pid_t pid, const std::stop_token& stop) {
  Descriptor child{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
  Descriptor wake{::eventfd(0, EFD_CLOEXEC)};
  // A kernel without pidfds: the wait cannot be cut short.
  if (child.fd < 0 || wake.fd < 0) return reap(pid);
  std::stop_callback onStop(stop, [fd = wake.fd] {
    const std::uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
  });
  pollfd watched[] = {{.fd = child.fd, .events = POLLIN, .revents = 0}, {.fd = wake.fd, .events = POLLIN, .revents = 0}};
  for (;;) {
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return reap(pid);  // poll itself failed: wait the plain way
    }
    if (watched[0].revents != 0) return reap(pid);  // the child has ended: reaping does not wait
    if (watched[1].revents != 0) return std::nullopt;
  }
}

}  // namespace

void runInShell(const std::string& shell, const std::string& command, const Executor& executor,
                std::function<void(bool)> done) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string login = "-lc";
  char* arguments[] = {const_cast<char*>(shell.c_str()), login.data(), const_cast<char*>(command.c_str()), nullptr};
  pid_t pid = 0;
  int failed = ::posix_spawn(&pid, shell.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    done(false);
    return;
  }
  executor([pid, done = std::move(done)](std::stop_token stop) {
    if (auto succeeded = waitFor(pid, stop)) done(*succeeded);
  });
}

}  // namespace quillmere::agent
