/*
 * Scripts an IMAP server that answers each client line from fixed text and turns one kind of
 * answer into an endless one. answer() picks the reply to a line; where that reply ends in $FLOOD,
 * more() supplies the rest, round after round. The two share the thread-local askedUID, so a flood
 * of a body part carries the UID the client named.
 */
#include "tests/support/FloodingImapServer.h"

#include <chrono>
#include <thread>

namespace quillmere::testing {
namespace {

using Flood = FloodingImapServer::Flood;

constexpr const char* kCapabilities = "IMAP4rev1 UIDPLUS MOVE IDLE";

// The tag of the IDLE in progress, and the UID a part fetch asked for, on
// the connection this thread serves.
thread_local std::string idleTag;
thread_local std::string askedUID = "1";

// The count covers the payload alone, so "hello" becomes {5}, a line end and the five bytes;
// whatever closes the FETCH follows uncounted.
std::string literal(const std::string& bytes) { return "{" + std::to_string(bytes.size()) + "}\r\n" + bytes; }

std::string header(size_t padding) {
  return "From: ann@example.com\r\nSubject: hello\r\nMessage-ID: <m@example.com>\r\nX-Pad: " +
         std::string(padding, 'p') + "\r\n\r\n";
}

// Message `n` (sequence number and UID) as a header fetch answers it.
std::string message(uint64_t n, size_t padding = 0) {
  std::string id = std::to_string(n);
  return "* " + id + " FETCH (UID " + id +
         " FLAGS () INTERNALDATE \"17-Jul-2024 10:00:00 +0000\" RFC822.SIZE 100 ENVELOPE (\"Wed, 17 Jul 2024 "
         "10:00:00 +0000\" \"hello\" ((NIL NIL \"ann\" \"example.com\")) NIL NIL ((NIL NIL \"bob\" \"example.com\")) "
         "NIL NIL NIL \"<m" + id + "@example.com>\") BODYSTRUCTURE (\"text\" \"plain\" (\"charset\" \"us-ascii\") NIL "
         "NIL \"7bit\" 5 1) BODY[HEADER] " + literal(header(padding)) + ")\r\n";
}

bool has(const std::string& line, const char* word) { return line.find(word) != std::string::npos; }

// The tests are substring matches tried in order, so a new command must go above any broader test
// that its line would also match. A line that matches none gets a plain OK.
std::string answer(Flood flood, const std::string& line) {
  // DONE carries no tag of its own, so the reply that ends the IDLE needs the one remembered when
  // it began.
  if (line == "DONE") return idleTag + " OK idle done\r\n";
  if (has(line, " LOGIN ")) return std::string("$TAG OK [CAPABILITY ") + kCapabilities + "] in\r\n";
  if (has(line, " CAPABILITY")) return std::string("* CAPABILITY ") + kCapabilities + "\r\n$TAG OK\r\n";
  if (has(line, " LIST ")) return "* LIST (\\HasNoChildren) \"/\" INBOX\r\n$TAG OK\r\n";
  if (has(line, " SELECT ") || has(line, " EXAMINE ")) {
    if (flood == Flood::selectStorm) return "* 3 EXISTS\r\n$FLOOD";
    return "* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 4] ok\r\n$TAG OK [READ-WRITE] done\r\n";
  }
  if (has(line, " IDLE")) {
    idleTag = line.substr(0, line.find(' '));
    switch (flood) {
      case Flood::idleStorm:
      case Flood::idleContinuations: return "+ idling\r\n$FLOOD";
      case Flood::idleLiteral: return "+ idling\r\n* 1 FETCH (UID 1 BODY[1] {2000000000}\r\n$FLOOD";
      // No tagged reply yet: the IDLE stays open until the client sends DONE.
      default: return "+ idling\r\n";
    }
  }
  if (has(line, " SEARCH ")) return flood == Flood::search ? "$FLOOD" : "* SEARCH\r\n$TAG OK\r\n";
  if (has(line, "FETCH")) {
    if (flood == Flood::hugeLiteral) return "* 1 FETCH (UID 1 BODY[HEADER] {2000000000}\r\n$FLOOD";
    if (flood == Flood::trickle) return "$FLOOD";
    if (has(line, "BODY.PEEK[1]")) {
      // "Q9 UID FETCH 2 (UID BODY.PEEK[1])"
      size_t at = line.find("FETCH ") + 6;
      // In the line above, "FETCH " starts at 7, so `at` is 13 and the text up to the next space
      // is "2".
      askedUID = line.substr(at, line.find(' ', at) - at);
      if (flood == Flood::repeatedPart) return "$FLOOD";
      return "* " + askedUID + " FETCH (UID " + askedUID + " BODY[1] {5}\r\nhello)\r\n$TAG OK\r\n";
    }
    // A fetch naming FLAGS but not ENVELOPE gets flags alone; one naming both falls through to the
    // whole messages below.
    if (has(line, "FLAGS") && !has(line, "ENVELOPE")) {
      if (flood == Flood::otherMessages) return "* 1 FETCH (UID 1 FLAGS ())\r\n$FLOOD";
      return "* 1 FETCH (UID 1 FLAGS ())\r\n* 2 FETCH (UID 2 FLAGS ())\r\n* 3 FETCH (UID 3 FLAGS ())\r\n$TAG OK\r\n";
    }
    std::string asked;
    for (uint64_t n = 1; n <= 3; ++n) asked += message(n, flood == Flood::headerMessages ? 60'000 : 0);
    if (flood == Flood::otherMessages || flood == Flood::headerMessages) return asked + "$FLOOD";
    return asked + "$TAG OK\r\n";
  }
  if (has(line, " LOGOUT")) return "* BYE bye\r\n$TAG OK\r\n$CLOSE";
  return "$TAG OK\r\n";
}

// Round `round` of the endless part of the answer.
std::string more(Flood flood, uint64_t round) {
  constexpr uint64_t kLines = 200;  // per round, so the flood is as fast as the client reads
  std::string bytes;
  switch (flood) {
    case Flood::otherMessages:
      for (uint64_t i = 0; i < kLines; ++i) {
        // Numbers go on from the mailbox's three messages without repeating: round 0 sends 4 to
        // 203, round 1 starts at 204.
        std::string n = std::to_string(4 + round * kLines + i);
        bytes += "* " + n + " FETCH (UID " + n + " FLAGS (\\Seen))\r\n";
      }
      return bytes;
    case Flood::headerMessages: return message(4 + round, 60'000);
    case Flood::search:
      bytes = "* SEARCH";
      for (int uid = 1; uid <= 20'000; ++uid) bytes += " " + std::to_string(uid);
      return bytes + "\r\n";
    case Flood::repeatedPart:
      return "* " + askedUID + " FETCH (UID " + askedUID + " BODY[1] " + literal(std::string(64 << 10, 'b')) +
             ")\r\n";
    case Flood::hugeLiteral:
    // Raw bytes inside the literal already announced. At 65,536 a round, its 2,000,000,000 bytes
    // would take 30,518 rounds to fill.
    case Flood::idleLiteral: return std::string(64 << 10, 'x');
    case Flood::trickle:
      // Input keeps arriving, at most about 50 lines a second, but the tagged reply never does, so
      // a time limit on each single read would not end the wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return "* OK still working\r\n";
    case Flood::selectStorm:
    case Flood::idleStorm:
      // Each pair adds a fourth message and removes it again, so the count returns to 3 and the
      // lines stay plausible however long the storm lasts.
      for (uint64_t i = 0; i < kLines; ++i) bytes += "* 4 EXISTS\r\n* 4 EXPUNGE\r\n";
      return bytes;
    case Flood::idleContinuations:
      for (uint64_t i = 0; i < kLines; ++i) bytes += "+ go on\r\n";
      return bytes;
    // No answer for this value contains $FLOOD, so it has no endless part.
    case Flood::none: break;
  }
  return {};
}

}  // namespace

// Both callbacks capture `flood` by value, so neither depends on the constructor's parameter after
// it returns.
FloodingImapServer::FloodingImapServer(Flood flood)
    : server_(std::string("* OK [CAPABILITY ") + kCapabilities + "] ready\r\n",
              [flood](const std::string& line) { return answer(flood, line); },
              {true, [flood](uint64_t round) { return more(flood, round); }}) {}

const char* FloodingImapServer::name(Flood flood) {
  switch (flood) {
    case Flood::none: return "none";
    case Flood::otherMessages: return "FETCH of other messages";
    case Flood::headerMessages: return "messages of 60 KB headers";
    case Flood::search: return "SEARCH";
    case Flood::repeatedPart: return "a repeated body part";
    case Flood::hugeLiteral: return "a 2 GB literal";
    case Flood::trickle: return "a trickle of untagged lines";
    case Flood::selectStorm: return "EXISTS and EXPUNGE after SELECT";
    case Flood::idleStorm: return "EXISTS and EXPUNGE during IDLE";
    case Flood::idleLiteral: return "a 2 GB literal during IDLE";
    case Flood::idleContinuations: return "continuations during IDLE";
  }
  return "";
}

}  // namespace quillmere::testing
