/*
 * Starts a program with three pipes, exchanges bytes with it and collects its exit status. pump is
 * the one place that reads: it moves bytes from both output pipes into buffers, from which
 * readLine cuts lines and finish takes the rest. A descriptor of -1 means that stream is closed,
 * and a pid_ of -1 means there is no child left to signal or reap. finish closes the input, drains
 * the outputs and only then waits, so it comes last; a child not reaped there is killed by the
 * destructor.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace quillmere::testing {
namespace {

// Setting -1 makes a second close harmless and tells the other methods that the stream has ended.
void closeFD(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// SIGTERM and SIGKILL are left out, since a test may stop a child with them on purpose.
bool isCrashSignal(int signal) {
  for (int crash : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) {
    if (signal == crash) return true;
  }
  return false;
}

// A test often checks only a child's exit code, and a failed assertion alone
// would pass for a timing hiccup on a retry: a crash or a sanitizer report in
// the child goes into the test's own output, where the test runner finds it
// (scripts/ctest-once.py never runs such a test again).
void reportCrash(const std::string& program, int status, const std::string& errors) {
  const bool signalled = WIFSIGNALED(status) && isCrashSignal(WTERMSIG(status));
  // npos is the largest size_t, so the minimum is the earliest report found, and npos only when
  // none of the four texts occurs.
  const size_t report = std::min({errors.find("ERROR: AddressSanitizer"), errors.find("ERROR: LeakSanitizer"),
                                  errors.find(": runtime error: "), errors.find("SUMMARY: UndefinedBehaviorSanitizer")});
  if (!signalled && report == std::string::npos) return;
  std::string line = "child process crashed: " + program;
  if (signalled) line += " ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  std::fprintf(stderr, "%s\n", line.c_str());
  if (report != std::string::npos) {
    // Starts at the beginning of the report's line, so a prefix such as "==7==" is kept. With no
    // line feed before it, npos + 1 wraps to 0 and the whole text is printed.
    std::fprintf(stderr, "its standard error from the report on:\n%s\n", errors.substr(errors.rfind('\n', report) + 1).c_str());
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment)
    : program_(program) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's pipe ends out of the child, while the dup2 copies on 0, 1 and
  // 2 stay open. A child holding the write end of its own input would never see that input end.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into argvStrings, so that vector must be complete first: growing it later
  // could move the strings. The same holds for envStrings below.
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : environment) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // posix_spawn does not search PATH, so program has to be a path. It returns an error number
  // instead of setting errno.
  int status = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The child has its own copies by now. If the parent kept out[1] or err[1] open, reading would
  // never reach the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  input_ = in[1];
  output_ = out[0];
  errors_ = err[0];
  // The destructor does not run when a constructor throws, so the descriptors are closed by hand.
  if (status != 0) {
    closeFD(input_);
    closeFD(output_);
    closeFD(errors_);
    throw std::runtime_error("cannot start " + program);
  }
  // A read after poll then returns EAGAIN rather than hanging. input_ stays blocking, so write
  // waits for room in the pipe.
  fcntl(output_, F_SETFL, O_NONBLOCK);
  fcntl(errors_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
  closeFD(input_);
  closeFD(output_);
  closeFD(errors_);
  // The check matters: kill with -1 would signal every process this user may signal. Waiting after
  // the kill leaves no zombie.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

// Loops because one call may take only part of the bytes. Once the input is closed, the remaining
// bytes are dropped silently.
void ChildProcess::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && input_ >= 0) {
    ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("write to child failed");
    done += static_cast<size_t>(n);
  }
}

void ChildProcess::closeInput() { closeFD(input_); }

// Returns true when bytes arrived or a stream ended, false on a timeout or failed poll. Each call
// reads at most one buffer per pipe.
bool ChildProcess::pump(std::chrono::steady_clock::time_point deadline) {
  // poll ignores negative descriptors, so a closed stream can keep its slot.
  pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  int ready = ::poll(fds, 2, static_cast<int>(std::max<long long>(0, left.count())));
  if (ready <= 0) return false;
  char buffer[65536];
  bool any = false;
  for (int i = 0; i < 2; ++i) {
    int& fd = i == 0 ? output_ : errors_;
    if (fd < 0 || fds[i].revents == 0) continue;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? outputBuffer_ : errorBuffer_).append(buffer, static_cast<size_t>(n));
      any = true;
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // End of file or a real error closes the stream, which is what ends the loops in readLine
      // and finish; EAGAIN and EINTR leave it open.
      closeFD(fd);
      any = true;
    }
  }
  return any;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The buffer is searched before the time and stream checks, so lines already read are still
    // returned after the child has gone. From "one\ntwo" this returns "one"; the unfinished "two"
    // stays for finish.
    if (auto end = outputBuffer_.find('\n'); end != std::string::npos) {
      std::string line = outputBuffer_.substr(0, end);
      outputBuffer_.erase(0, end + 1);
      return line;
    }
    if (output_ < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    pump(deadline);
  }
}

std::optional<ChildProcess::Finished> ChildProcess::finish(std::chrono::milliseconds limit) {
  // A child that reads its input to the end would otherwise never exit.
  closeInput();
  auto deadline = std::chrono::steady_clock::now() + limit;
  while ((output_ >= 0 || errors_ >= 0) && std::chrono::steady_clock::now() < deadline) pump(deadline);
  // The pipes close a moment before the child can be waited for. Its
  // process descriptor tells the moment it ends; polling every few
  // milliseconds instead added up to that much to every timed run.
  int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    int status = 0;
    // Asked before the time check, so a child that ended right at the deadline still counts as
    // finished.
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      if (exited >= 0) ::close(exited);
      pid_ = -1;
      // Must run before errorBuffer_ is moved out below.
      reportCrash(program_, status, errorBuffer_);
      Finished finished;
      // A child ended by SIGSEGV, signal 11, gives 139.
      finished.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      finished.output = std::move(outputBuffer_);
      finished.errors = std::move(errorBuffer_);
      return finished;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // pid_ keeps its value here, so the destructor still kills and reaps the child.
    if (left.count() <= 0) {
      if (exited >= 0) ::close(exited);
      return std::nullopt;
    }
    if (exited >= 0) {
      // The descriptor becomes readable when the process ends. One millisecond is added because
      // the cast rounded down, and waits are capped at a second before waitpid is asked again.
      pollfd end{exited, POLLIN, 0};
      ::poll(&end, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000)));
    } else {
      ::usleep(2000);  // a kernel without process descriptors
    }
  }
}

// All input is written before any output is read. When finish gives up after its default limit,
// leaving this function destroys child and so kills the process.
std::optional<ChildProcess::Finished> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                                 const std::map<std::string, std::string>& environment,
                                                 const std::string& input) {
  ChildProcess child(program, arguments, environment);
  child.write(input);
  return child.finish();
}

bool mapsFile(pid_t pid, const std::string& name) {
  // For a process that is gone the file does not open, the loop body never runs and the result is
  // false.
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(in, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace quillmere::testing
