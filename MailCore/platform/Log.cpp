#include "platform/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace quillmere {
namespace {

constexpr int kOff = 100;

std::mutex& secretsLock() {
  static std::mutex lock;
  return lock;
}

// Longer secrets are replaced first: one that holds a shorter one (a
// password inside its escaped form) would otherwise be cut up by the
// shorter one's replacement and leave its other characters in the line.
struct LongestFirst {
  bool operator()(const std::string& a, const std::string& b) const {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  }
};

std::multiset<std::string, LongestFirst>& secrets() {
  static std::multiset<std::string, LongestFirst> all;
  return all;
}

// Whether a text may have been cut short at `at`: its end, a line end or
// other control character, a space (lines joined into one), or an ellipsis.
bool isCut(std::string_view text, size_t at) {
  if (at >= text.size()) return true;
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x20 || c == 0x7f || c == ' ') return true;
  const std::string_view rest = text.substr(at);
  return rest.starts_with("\u2026") || rest.starts_with("...");
}

// A secret's first characters where a text was cut short, by a server that
// echoed a command up to its line limit, say: a run of at least four
// characters that starts the secret and ends at a cut. A shorter run could
// be any word.
std::string redactCutSecrets(const std::string& text, const std::multiset<std::string, LongestFirst>& all) {
  constexpr size_t kShortest = 4;
  std::vector<std::pair<size_t, size_t>> pieces;  // [begin, end), from each start the longest
  for (const std::string& secret : all) {
    const std::string_view lead(secret.data(), kShortest);
    for (size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
      size_t same = kShortest;
      while (same < secret.size() && at + same < text.size() && text[at + same] == secret[same]) ++same;
      for (size_t end = at + same; end >= at + kShortest; --end) {
        if (isCut(text, end)) {
          pieces.emplace_back(at, end);
          break;
        }
      }
    }
  }
  if (pieces.empty()) return text;
  std::sort(pieces.begin(), pieces.end());
  std::string redacted;
  size_t done = 0;
  for (auto [begin, end] : pieces) {
    if (end <= done) continue;
    if (begin < done) begin = done;
    redacted.append(text, done, begin - done);
    if (redacted.size() < 10 || redacted.compare(redacted.size() - 10, 10, "<redacted>") != 0) redacted += "<redacted>";
    done = end;
  }
  redacted.append(text, done);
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
  if (secret.size() < 4) return;
  std::lock_guard guard(secretsLock());
  secrets().emplace(secret);
}

void Log::forgetSecret(std::string_view secret) {
  std::lock_guard guard(secretsLock());
  auto found = secrets().find(std::string(secret));
  if (found != secrets().end()) secrets().erase(found);
}

std::string Log::redact(std::string line) {
  std::lock_guard guard(secretsLock());
  for (const auto& secret : secrets()) {
    for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at)) {
      line.replace(at, secret.size(), "<redacted>");
      at += 10;
    }
  }
  return redactCutSecrets(line, secrets());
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
