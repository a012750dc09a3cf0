#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/imap/MessageSummary.h"
#include "net/imap/Response.h"

namespace quillmere::imap {

// The items a summary fetch asks for. UID is always fetched.
struct FetchItems {
  bool flags = false;
  bool envelope = false;
  bool internalDate = false;
  bool size = false;
  bool bodyStructure = false;
  bool fullHeader = false;  // BODY.PEEK[HEADER]

  // What the header sync asks for: envelope, internal date, flags, size,
  // body structure and the full header.
  static FetchItems headers() { return {true, true, true, true, true, true}; }
  static FetchItems flagsOnly() { return {true, false, false, false, false, false}; }
};

// The FETCH item list asked for `items`: "(UID FLAGS ...)".
std::string fetchItemList(const FetchItems& items);

// The answer to one summary FETCH as it arrives, line by line: keeps the
// messages of the set asked for and drops the rest, merges a message the
// server split over several lines, and hands the summaries on in groups so
// that no caller holds a large answer whole.
//
// What it keeps: FETCH data of the set (by UID for a UID FETCH, by sequence
// number else; "n:*" holds the highest UID even below n, as IMAP reads it),
// no more than `messages` messages of it; and in a UID FETCH
// the flag updates a server may send unasked (lines of no UID for messages
// not otherwise answered), no more than `messages` of them either. Anything
// else is dropped. A summary goes out in the server's order once it holds
// every item asked for; one lacking an item holds those after it back
// until finish(), or until four groups wait, when they go out as they are.
// More of a message already handed out comes later as a summary of its own.
// Not thread-safe; `take` runs on the caller's thread, inside add() and
// finish().
class FetchAnswer {
 public:
  // The messages a FETCH asks for: sequence numbers or UIDs from first to
  // last (UINT32_MAX standing for "*").
  struct Set {
    bool byUID = false;
    uint32_t first = 0;
    uint32_t last = 0;
    bool holds(uint32_t number) const { return number >= first && number <= last; }
    std::string text() const;  // "1:3", "4:*"
  };
  using Group = std::function<void(std::vector<MessageSummary>)>;

  FetchAnswer(Set set, FetchItems items, uint64_t messages, size_t groupSize, Group take);

  enum class Added {
    dropped,          // not of the set, or past what is kept
    more,             // more of a message that came before, or a flag update
    newMessage,       // a message of the set not seen before: progress
    tooManyMessages,  // more messages of the set than `messages`: the server's fault
  };
  Added add(FetchData data);
  // Hands out what is left, possibly nothing, as the last group.
  void finish();

 private:
  void handOut(bool finishedOnly);

  Set set_;
  FetchItems items_;
  uint64_t messages_;
  size_t groupSize_;
  size_t heldBack_;
  Group take_;
  // The summaries not handed out yet; each sequence number maps to its
  // summary here, or to none once it went out.
  std::vector<MessageSummary> open_;
  std::map<uint32_t, std::optional<size_t>> bySequence_;
  uint64_t answered_ = 0;     // messages of the set that came
  uint64_t unsolicited_ = 0;  // flag updates kept besides
  std::optional<uint32_t> lastBelow_;  // the UID below n an "n:*" was answered with
};

}  // namespace quillmere::imap
