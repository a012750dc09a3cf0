#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::testing {

// A program run with pipes on its standard input, output and error, for tests
// and benchmarks that drive one of our executables. The environment is
// exactly the one given (nothing is inherited). Output is read as it comes,
// so a child that writes much never blocks. The destructor kills a child that
// is still running.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void write(const std::string& bytes);
  void closeInput();

  // The next line of standard output without its line feed; absent when the
  // output ends or nothing arrives within the time limit.
  std::optional<std::string> readLine(std::chrono::milliseconds limit = std::chrono::seconds(10));

  // Closes standard input, reads both outputs to their end and waits for the
  // exit. Absent when the child did not end within the limit (it is killed).
  // A child that crashed (a signal such as SIGSEGV or SIGABRT, or a
  // sanitizer's report) is also reported on this process's standard error
  // as "child process crashed: ...", which the test runner never retries.
  struct Finished {
    int exitStatus = -1;  // the exit code, or 128 + signal
    std::string output;   // standard output not yet read by readLine
    std::string errors;   // everything written to standard error
  };
  std::optional<Finished> finish(std::chrono::milliseconds limit = std::chrono::seconds(20));

  pid_t pid() const { return pid_; }

 private:
  // Reads whatever both pipes hold, waiting at most until deadline.
  bool pump(std::chrono::steady_clock::time_point deadline);

  std::string program_;
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1, errors_ = -1;
  std::string outputBuffer_, errorBuffer_;
};

// Runs program with the given standard input to its end.
std::optional<ChildProcess::Finished> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                                                 const std::map<std::string, std::string>& environment,
                                                 const std::string& input);

// Whether the process has a file whose path contains `name` mapped (a
// library loaded, say); false once it is gone.
bool mapsFile(pid_t pid, const std::string& name);

}  // namespace quillmere::testing
