/*
 * Writes log lines to stderr with registered secrets replaced first. Registering a secret counts
 * its overlapping fixed-length runs in a shared map, and forgetting it takes the same counts away.
 * write() drops lines below the minimum level, formats the message, passes it through redact(),
 * which asks SecretRuns to replace the text whose runs are in the map, and then cuts it. The lock
 * covers the secrets and their runs, while the level is a separate atomic.
 */
#include "platform/Log.h"

#include "platform/SecretRuns.h"

#include <algorithm>
#include <cassert>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace quillmere {
namespace {

// Greater than the three Level values (0 to 2), so the comparison in write() drops errors too.
constexpr int kOff = 100;

std::mutex& secretsLock() {
  static std::mutex lock;
  return lock;
}

constexpr size_t kShortestRun = SecretRuns::kLength;

uint32_t runAt(std::string_view text, size_t at) { return SecretRuns::at(text, at); }

// The registered secrets, and every run of them with the number of
// registrations that hold it (one secret may be registered more than once,
// and two may share runs). Both are guarded by secretsLock().
std::multiset<std::string>& secrets() {
  static std::multiset<std::string> all;
  return all;
}

// Counts go by position: with four-byte runs, "aaaaa" holds "aaaa" twice and adds 2, and
// forgetSecret() walks the same positions back to 0.
std::unordered_map<uint32_t, size_t>& secretRuns() {
  static std::unordered_map<uint32_t, size_t> all;
  return all;
}

// The match is exact and case-sensitive, so "DEBUG" gives info like any other unknown value.
int levelFromEnvironment() {
  const char* value = std::getenv("QUILLMERE_LOG");
  if (!value) return static_cast<int>(Log::Level::info);
  if (std::strcmp(value, "debug") == 0) return static_cast<int>(Log::Level::debug);
  if (std::strcmp(value, "error") == 0) return static_cast<int>(Log::Level::error);
  if (std::strcmp(value, "off") == 0) return kOff;
  return static_cast<int>(Log::Level::info);
}

// The environment is read once, on first use. A setMinimumLevel() that comes first still wins,
// since the static is initialised before the assignment.
std::atomic<int>& minimumLevel() {
  static std::atomic<int> level{levelFromEnvironment()};
  return level;
}

const char* name(Log::Level level) {
  switch (level) {
    case Log::Level::debug: return "debug";
    case Log::Level::info: return "info";
    case Log::Level::error: return "error";
  }
  return "";
}

}  // namespace

Log::Log(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

const Log& Log::sync() {
  static const Log log(kApplicationID, "sync");
  return log;
}

void Log::registerSecret(std::string_view secret) {
  if (secret.size() < kShortestRun) return;
  std::lock_guard guard(secretsLock());
  secrets().emplace(secret);
  // With four-byte runs, a ten-byte secret gives seven, starting at 0 to 6.
  for (size_t at = 0; at + kShortestRun <= secret.size(); ++at) ++secretRuns()[runAt(secret, at)];
}

void Log::forgetSecret(std::string_view secret) {
  std::lock_guard guard(secretsLock());
  auto registered = secrets().find(std::string(secret));
  if (registered == secrets().end()) return;
  // Erasing by iterator removes one registration. Erasing by value would remove all equal ones,
  // while the loop below takes back the counts of just one.
  secrets().erase(registered);
  auto& runs = secretRuns();
  for (size_t at = 0; at + kShortestRun <= secret.size(); ++at) {
    auto found = runs.find(runAt(secret, at));
    assert(found != runs.end() && found->second > 0);
    // redact() tests for presence, not for a count, so a run left at zero would still be redacted.
    if (--found->second == 0) runs.erase(found);
  }
}

std::string Log::redact(std::string line) {
  std::lock_guard guard(secretsLock());
  const auto& runs = secretRuns();
  if (runs.empty()) return line;
  return SecretRuns::redacted(line, line, [&](uint32_t run) { return runs.contains(run); });
}

std::string Log::excerpt(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[cut] is the first byte dropped; while it is a UTF-8 continuation byte the cut moves back.
  // Two two-byte characters with limit 3 are cut at 2. The ellipsis then adds three bytes beyond
  // the limit.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;  // not inside a character
  text.resize(cut);
  return text + "\u2026";
}

void Log::setMinimumLevel(Level level) { minimumLevel() = static_cast<int>(level); }
void Log::disable() { minimumLevel() = kOff; }

void Log::write(Level level, const char* format, va_list arguments) const {
  if (static_cast<int>(level) < minimumLevel().load()) return;
  // The whole message is formatted and redacted before it is cut to length:
  // a secret that crossed the cut would no longer match and its first
  // characters would be printed.
  va_list measuring;
  // Measuring consumes the argument list it is given, so it works on a copy and leaves the
  // original for the formatting pass.
  va_copy(measuring, arguments);
  int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length < 0) return;
  std::string message(static_cast<size_t>(length), '\0');
  std::vsnprintf(message.data(), message.size() + 1, format, arguments);
  message = redact(std::move(message));
  if (message.size() > kMessageLimit) message.resize(kMessageLimit);
  std::string line = "quillmere[" + category_ + "] " + name(level) + ": " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

#define QUILLMERE_LOG_LEVEL(method, level) \
  void Log::method(const char* format, ...) const { \
    va_list arguments; \
    va_start(arguments, format); \
    write(level, format, arguments); \
    va_end(arguments); \
  }
QUILLMERE_LOG_LEVEL(debug, Level::debug)
QUILLMERE_LOG_LEVEL(info, Level::info)
QUILLMERE_LOG_LEVEL(error, Level::error)
#undef QUILLMERE_LOG_LEVEL

}  // namespace quillmere
