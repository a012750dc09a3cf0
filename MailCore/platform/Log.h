#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere {

// A logger with a subsystem and a category, like Log("org.quillmere.Quillmere",
// "sync"). Lines go to stderr as "quillmere[category] level: message". Every
// secret the process holds is registered with registerSecret(), in every
// form it is sent in; any line containing one has it replaced by
// "<redacted>" before it is written, so a password or token never reaches a
// log even through an error text. So has every piece of one four or more
// bytes long, wherever it stands and whatever surrounds it: a server that
// echoes a command may cut it at its line limit and add its own text after
// the cut, or show only its tail. That is for log lines only, which no person
// reads as messages: texts a person reads are redacted by their own
// connection's secrets (Redaction), so one account's password never changes
// another's texts.
// Any thread.
class Log {
 public:
  enum class Level { debug, info, error };

  Log(std::string subsystem, std::string category);

  // printf-style; the arguments are formatted and redacted before the
  // message is cut to kMessageLimit bytes.
  void debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  // The engine's logger: subsystem = the application id, category "sync".
  static const Log& sync();

  // Secrets shorter than four bytes are not tracked (they would redact
  // ordinary words). Forgetting one that was not registered does nothing.
  static void registerSecret(std::string_view secret);
  static void forgetSecret(std::string_view secret);
  static std::string redact(std::string line);

  // A server's text as it may appear in an error: cut to at most `limit`
  // bytes at a character boundary and marked with "…". Callers redact the
  // text before (Redaction), so that a secret crossing the cut is still found
  // whole.
  static std::string excerpt(std::string text, size_t limit = kExcerptLimit);

  // Bytes of a server's text kept in an error.
  static constexpr size_t kExcerptLimit = 300;

  // Lines below this level are dropped; from QUILLMERE_LOG ("debug", "info",
  // "error", "off"), default info.
  static void setMinimumLevel(Level level);
  static void disable();

  // Bytes of one message beyond which a line is cut.
  static constexpr size_t kMessageLimit = 2047;

 private:
  void write(Level level, const char* format, va_list arguments) const;

  std::string subsystem_;
  std::string category_;
};

inline constexpr const char* kApplicationID = "org.quillmere.Quillmere";

}  // namespace quillmere
