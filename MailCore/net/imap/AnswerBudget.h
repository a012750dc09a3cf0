#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quillmere::imap {

// What the answer to one command (or one IDLE) may cost the client, so a
// server that keeps sending can neither grow memory nor hold a command for
// ever: untagged responses and bytes read in all, and time measured as a
// least rate of progress rather than a fixed wall clock. A command that asks
// for many messages grows its bounds with what it asked; a real large sync
// progresses with every message, so only a server that sends without
// answering runs into the time bound. Silence is the read time-out's.
struct AnswerBounds {
  uint64_t responses = 1'000'000;  // untagged responses and continuations
  uint64_t bytes = 64ull << 20;    // read off the wire, literals included
  // The longest the server may keep sending without the command
  // progressing (a message of its set answered, say); a command that never
  // reports progress must end within this of its start.
  std::chrono::milliseconds stall = std::chrono::minutes(10);

  // For a command about `messages` messages: room for `linesPerMessage`
  // responses and `bytesPerMessage` bytes of each, on top of a thousand
  // responses and `baseBytes` for what any command may meet (a few untagged
  // updates, one message as large as a response may be); the stall bound
  // stays.
  AnswerBounds forMessages(uint64_t messages, uint64_t linesPerMessage, uint64_t bytesPerMessage,
                           uint64_t baseBytes) const;
};

// Counts one answer against its bounds. check() says which bound was passed,
// as a sentence about the server, or nothing while within them.
// Not thread-safe: the connection's reading thread only.
class AnswerBudget {
 public:
  using Clock = std::chrono::steady_clock;

  AnswerBudget(std::string what, AnswerBounds bounds, Clock::time_point start);

  void countBytes(uint64_t bytes) { bytes_ += bytes; }
  void countResponse() { ++responses_; }
  void progressed(Clock::time_point now) { lastProgress_ = now; }

  // Empty while within every bound; else what went past, e.g. "the server
  // sent more than 1048 responses to FETCH".
  std::string passedBound(Clock::time_point now) const;
  // Whether the bound passed is the one on time.
  bool stalled(Clock::time_point now) const { return now - lastProgress_ > bounds_.stall; }

  uint64_t responses() const { return responses_; }
  uint64_t bytes() const { return bytes_; }

 private:
  std::string what_;
  AnswerBounds bounds_;
  uint64_t responses_ = 0;
  uint64_t bytes_ = 0;
  Clock::time_point lastProgress_;
};

}  // namespace quillmere::imap
