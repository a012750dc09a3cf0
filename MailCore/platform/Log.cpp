#include "platform/Log.h"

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

constexpr int kOff = 100;

std::mutex& secretsLock() {
  static std::mutex lock;
  return lock;
}

// A secret is found by its runs of kShortestRun bytes: a server that echoes
// a command may cut it anywhere and put anything after the cut (a quote, a
// full stop, ", try again") or show only its tail, and every such piece of
// four or more characters is a run of these. A shorter run could be any word.
constexpr size_t kShortestRun = 4;

uint32_t runAt(std::string_view text, size_t at) {
  uint32_t run;
  std::memcpy(&run, text.data() + at, sizeof run);
  return run;
}

// The registered secrets, and every run of them with the number of
// registrations that hold it (one secret may be registered more than once,
// and two may share runs). Both are guarded by secretsLock().
std::multiset<std::string>& secrets() {
  static std::multiset<std::string> all;
  return all;
}

std::unordered_map<uint32_t, size_t>& secretRuns() {
  static std::unordered_map<uint32_t, size_t> all;
  return all;
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// `text` with every stretch made of secret runs replaced by one "<redacted>".
// A stretch is widened to whole characters, so what is left stays UTF-8.
std::string redactRuns(const std::string& text, const std::unordered_map<uint32_t, size_t>& runs) {
  if (runs.empty() || text.size() < kShortestRun) return text;
  std::string redacted;
  size_t done = 0;       // text before this is in `redacted`
  size_t stretchEnd = 0; // end of the stretch being found, 0 when none
  size_t stretchBegin = 0;
  auto flush = [&] {
    size_t begin = stretchBegin;
    size_t end = stretchEnd;
    while (begin > done && isContinuationByte(text[begin])) --begin;
    while (end < text.size() && isContinuationByte(text[end])) ++end;
    redacted.append(text, done, begin - done);
    redacted += "<redacted>";
    done = end;
    stretchEnd = 0;
  };
  for (size_t at = 0; at + kShortestRun <= text.size(); ++at) {
    if (!runs.contains(runAt(text, at))) continue;
    if (stretchEnd != 0 && at > stretchEnd) flush();
    if (stretchEnd == 0) stretchBegin = std::max(at, done);
    stretchEnd = at + kShortestRun;
  }
  if (stretchEnd != 0) flush();
  if (done == 0 && redacted.empty()) return text;
  redacted.append(text, std::min(done, text.size()));
  return redacted;
}

int levelFromEnvironment() {
  const char* value = std::getenv("QUILLMERE_LOG");
  if (!value) return static_cast<int>(Log::Level::info);
  if (std::strcmp(value, "debug") == 0) return static_cast<int>(Log::Level::debug);
  if (std::strcmp(value, "error") == 0) return static_cast<int>(Log::Level::error);
  if (std::strcmp(value, "off") == 0) return kOff;
  return static_cast<int>(Log::Level::info);
}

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
  for (size_t at = 0; at + kShortestRun <= secret.size(); ++at) ++secretRuns()[runAt(secret, at)];
}

void Log::forgetSecret(std::string_view secret) {
  std::lock_guard guard(secretsLock());
  auto registered = secrets().find(std::string(secret));
  if (registered == secrets().end()) return;
  secrets().erase(registered);
  auto& runs = secretRuns();
  for (size_t at = 0; at + kShortestRun <= secret.size(); ++at) {
    auto found = runs.find(runAt(secret, at));
    assert(found != runs.end() && found->second > 0);
    if (--found->second == 0) runs.erase(found);
  }
}

std::string Log::redact(std::string line) {
  std::lock_guard guard(secretsLock());
  return redactRuns(line, secretRuns());
}

std::string Log::excerpt(std::string text, size_t limit) {
  text = redact(std::move(text));
  if (text.size() <= limit) return text;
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
