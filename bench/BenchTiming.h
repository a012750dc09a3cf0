#pragma once
// Timing figures shared by the benchmark programs.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillmere::bench {

using SteadyClock = std::chrono::steady_clock;

inline double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// The CPU time the calling thread has used, in milliseconds: beside a
// wall-clock span it shows the work done, which other programs sharing the
// machine do not stretch.
inline double threadCPUMilliseconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The CPU time (user and system) in a /proc stat file, in milliseconds (the
// kernel counts it in ticks of 10 ms); 0 when it can't be read. A
// process's counts all its threads, those ended too.
inline double cpuMillisecondsIn(const std::string& statFile) {
  std::ifstream stat(statFile);
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  }
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double processCPUMilliseconds(int pid) { return cpuMillisecondsIn("/proc/" + std::to_string(pid) + "/stat"); }

// The value below which the share q of the values lie (0 for none).
inline double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

// The middle value; the upper of the two middle ones for an even count.
inline double median(std::vector<double> values) { return quantile(std::move(values), 0.5); }

// The machine's load averages over 1, 5 and 15 minutes, as the kernel
// gives them ("2.10 3.05 4.00"), to print beside figures taken while others
// share the machine.
inline std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(file >> one >> five >> fifteen)) return "unknown";
  return one + " " + five + " " + fifteen;
}

}  // namespace quillmere::bench
