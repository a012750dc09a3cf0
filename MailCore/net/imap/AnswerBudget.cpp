/*
 * Works out how large an answer may grow and puts the first bound it passed into words. Counts
 * that would overflow stick at the maximum, so a huge request never wraps round to a tiny bound.
 */
#include "net/imap/AnswerBudget.h"

#include <limits>

namespace quillmere::imap {
namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Dividing tests for overflow without causing it; a zero `b` skips the division and gives 0.
uint64_t saturatingProduct(uint64_t a, uint64_t b) {
  return b && a > std::numeric_limits<uint64_t>::max() / b ? std::numeric_limits<uint64_t>::max() : a * b;
}

std::string megabytes(uint64_t bytes) {
  return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

// Replaces both counts and keeps `stall`: 24 messages of 2 lines give 1000 + 48 = 1048 responses.
AnswerBounds AnswerBounds::forMessages(uint64_t messages, uint64_t linesPerMessage, uint64_t bytesPerMessage,
                                       uint64_t baseBytes) const {
  AnswerBounds grown = *this;
  grown.responses = saturatingAdd(1000, saturatingProduct(messages, linesPerMessage));
  grown.bytes = saturatingAdd(baseBytes, saturatingProduct(messages, bytesPerMessage));
  return grown;
}

AnswerBudget::AnswerBudget(std::string what, AnswerBounds bounds, Clock::time_point start)
    : what_(std::move(what)), bounds_(bounds), lastProgress_(start) {}

// Reaching a bound is still allowed: with 1048, the 1049th response passes it.
std::string AnswerBudget::passedBound(Clock::time_point now) const {
  if (responses_ > bounds_.responses) {
    return "the server sent more than " + std::to_string(bounds_.responses) + " responses to " + what_;
  }
  if (bytes_ > bounds_.bytes) return "the server's answer to " + what_ + " went past " + megabytes(bounds_.bytes);
  if (stalled(now)) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(bounds_.stall).count();
    // A stall bound under a second truncates to 0, hence the wording without a number.
    return "the server kept sending for " + (seconds ? std::to_string(seconds) + " s" : std::string("too long")) +
           " without answering " + what_;
  }
  return {};
}

}  // namespace quillmere::imap
