#include "agent/LoginShell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace quillmere::agent {
namespace {

bool exitedZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// One thread for the whole process waits for every child at once: each child
// is a pidfd in an epoll set, readable once the child has ended.
class ChildWatcher {
 public:
  static ChildWatcher& shared() {
    static auto* watcher = new ChildWatcher;  // lives as long as the process, with its thread
    return *watcher;
  }

  void watch(pid_t pid, std::function<void(bool)> done) {
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0 || epoll_ < 0) {
      // A kernel without pidfds: this child gets a thread of its own.
      if (pidfd >= 0) ::close(pidfd);
      std::thread([pid, done = std::move(done)] { done(reap(pid)); }).detach();
      return;
    }
    std::lock_guard lock(mutex_);
    children_[pidfd] = {pid, std::move(done)};
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = pidfd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, pidfd, &event);
  }

 private:
  struct Child {
    pid_t pid;
    std::function<void(bool)> done;
  };

  ChildWatcher() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (epoll_ >= 0) std::thread([this] { run(); }).detach();
  }

  static bool reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return false;
    }
    return exitedZero(status);
  }

  void run() {
    epoll_event events[16];
    for (;;) {
      int count = ::epoll_wait(epoll_, events, 16, -1);
      for (int i = 0; i < count; ++i) {
        Child child;
        {
          std::lock_guard lock(mutex_);
          auto found = children_.find(events[i].data.fd);
          if (found == children_.end()) continue;
          child = std::move(found->second);
          children_.erase(found);
          ::epoll_ctl(epoll_, EPOLL_CTL_DEL, events[i].data.fd, nullptr);
          ::close(events[i].data.fd);
        }
        child.done(reap(child.pid));  // the child has ended: reaping does not wait
      }
    }
  }

  const int epoll_;
  std::mutex mutex_;
  std::map<int, Child> children_;  // by pidfd; guarded by mutex_
};

}  // namespace

void runInShell(const std::string& shell, const std::string& command, std::function<void(bool)> done) {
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
  ChildWatcher::shared().watch(pid, std::move(done));
}

}  // namespace quillmere::agent
