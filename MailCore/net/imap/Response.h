#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/Date.h"
#include "net/imap/BodyStructure.h"
#include "net/imap/Envelope.h"

namespace quillmere::imap {

enum class ResponseStatus { ok, no, bad, bye, preauth };

// The bracketed code of a status response: [UIDNEXT 5], [APPENDUID 7 12].
// The name is upper-cased; the argument is the raw text after it.
struct ResponseCode {
  std::string name;
  std::string argument;
};

struct StatusResponse {
  ResponseStatus status = ResponseStatus::ok;
  std::optional<ResponseCode> code;
  std::string text;
};

struct CapabilityData {
  std::vector<std::string> capabilities;  // upper-cased
};

// One line of LIST (or LSUB).
struct ListData {
  std::vector<std::string> attributes;  // as sent, e.g. "\HasNoChildren", "\Sent"
  std::optional<char> delimiter;        // absent for NIL
  std::string name;                     // the server path, as sent (modified UTF-7)
};

struct FlagsData {
  std::vector<std::string> flags;
};

// "* n EXISTS", "* n RECENT", "* n EXPUNGE".
struct MessageNumberData {
  enum class Kind { exists, recent, expunge };
  Kind kind;
  uint32_t number = 0;
};

// A body section of a FETCH: BODY[1.2], BODY[HEADER], BODY[]<0>.
struct FetchedSection {
  std::string section;  // what stood between the brackets, upper-cased keywords kept as sent
  std::optional<uint32_t> origin;
  std::optional<std::string> data;  // absent for NIL
};

// The attributes of one "* n FETCH (...)". Only what was sent is present.
struct FetchData {
  uint32_t sequenceNumber = 0;
  std::optional<uint32_t> uid;
  std::optional<std::vector<std::string>> flags;
  std::optional<Date> internalDate;
  std::optional<uint64_t> size;
  std::optional<uint64_t> modSeq;
  std::optional<Envelope> envelope;
  std::optional<BodyStructure> bodyStructure;
  std::vector<FetchedSection> sections;  // BODY[...], RFC822.HEADER (as "HEADER"), RFC822 (as "")
  // Why some of the response could not be read (those attributes are
  // absent); empty when all of it was read.
  std::string unreadable;

  void noteUnreadable(std::string_view why) {
    if (!unreadable.empty()) unreadable += "; ";
    unreadable += why;
  }
};

struct SearchData {
  std::vector<uint32_t> numbers;
};

// "* VANISHED [(EARLIER)] uid-set" (QRESYNC), as the raw set.
struct VanishedData {
  bool earlier = false;
  std::string uidSet;
};

// Any other untagged response: its name upper-cased and the rest of the line.
struct OtherData {
  std::string name;
  std::string rest;
};

using UntaggedData = std::variant<StatusResponse, CapabilityData, ListData, FlagsData, MessageNumberData,
                                  FetchData, SearchData, VanishedData, OtherData>;

// One complete server response.
struct Response {
  enum class Kind { untagged, tagged, continuation };
  Kind kind = Kind::untagged;
  std::string tag;             // tagged
  StatusResponse status;       // tagged
  UntaggedData data;           // untagged
  std::string continuation;    // continuation: the text after "+ "
};

}  // namespace quillmere::imap
