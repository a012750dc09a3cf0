#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/Date.h"
#include "net/imap/IdleSession.h"
#include "net/imap/ImapConnection.h"
#include "net/imap/MessageSummary.h"
#include "net/imap/UIDSet.h"

namespace quillmere::imap {

// One mailbox of a LIST.
struct Mailbox {
  std::string name;                     // the server path (modified UTF-7), as listed
  std::vector<std::string> attributes;  // "\HasNoChildren", "\Sent", ...
  std::optional<char> delimiter;

  bool hasAttribute(std::string_view attribute) const;  // without regard to case
  // Not \Noselect and not \NonExistent.
  bool isSelectable() const;
};

// What SELECT reported.
struct SelectedMailbox {
  std::string name;
  uint32_t messageCount = 0;
  uint32_t uidValidity = 0;
  uint32_t uidNext = 0;  // 0 when the server did not say
  bool readOnly = false;
};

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

// One body part to fetch, and one that came back.
struct PartRequest {
  uint32_t uid = 0;
  std::string section;  // "1", "2.1", "HEADER", ...
};
struct FetchedPart {
  std::string section;
  std::string bytes;
};

enum class StoreMode { add, remove };

// An IMAP client over one connection. Blocking: every command runs on the
// calling thread until the server answers. Use it from one thread at a
// time; cancel() may be called from any thread and makes the command in
// progress fail with CancelledError (and every later one with
// ImapError(notConnected)).
//
// Failures are ImapError: loginFailed and authenticationFailed when the
// server refused the credentials (a NO, or a BYE with an authentication-
// failure code); selectFailed, fetchFailed and commandFailed for refused
// commands (the connection stays usable); connectionFailed,
// certificateRejected, bye, protocol and responseTooLarge when the
// connection is lost (isConnected() turns false). A time limit that passes
// is a TimeoutError, and also closes the connection.
// No error text carries the password or token.
class ImapClient {
 public:
  // Returns a current XOAUTH2 access token; may throw. Called again by the
  // client whenever it has to sign in by itself (IDLE reconnections).
  using AccessTokenProvider = std::function<std::string()>;

  explicit ImapClient(ConnectionSettings settings);
  ~ImapClient();
  ImapClient(const ImapClient&) = delete;
  ImapClient& operator=(const ImapClient&) = delete;

  // Connects, reads the greeting and, for STARTTLS, upgrades (a server that
  // does not offer STARTTLS is refused, never used in the clear).
  void connect();
  bool isConnected() const;
  const ConnectionSettings& settings() const { return connection_->settings(); }

  void login(const std::string& username, const std::string& password);
  void authenticateXOAUTH2(const std::string& email, const std::string& accessToken);
  // Installs a provider for the same e-mail; later sign-ins ask it for the token.
  void setAccessTokenProvider(const std::string& email, AccessTokenProvider provider);

  const std::set<std::string>& capabilities() const { return capabilities_; }
  bool hasCapability(std::string_view name) const;  // upper-case names
  void refreshCapabilities();

  std::vector<Mailbox> listMailboxes(const std::string& pattern = "*");
  SelectedMailbox select(const std::string& path);
  SelectedMailbox examine(const std::string& path);  // read-only

  // Summaries, in the order the server sent them. Only messages that carry
  // a UID are of use to callers; unsolicited FETCH lines are included.
  std::vector<MessageSummary> fetchBySequence(uint32_t first, uint32_t last, const FetchItems& items);
  std::vector<MessageSummary> fetchByUID(uint32_t first, uint32_t last, const FetchItems& items);
  std::vector<MessageSummary> fetchFromUID(uint32_t first, const FetchItems& items);  // first:*
  // fetchByUID, handing the summaries to `take` in groups of at least
  // `groupSize` while the answer is still arriving, so the caller can work on
  // them meanwhile; the last group, possibly smaller, when the command ends.
  // A summary goes out in the server's order once it holds every item asked
  // for; one still lacking an item holds those after it back until the end,
  // when it is merged as fetchByUID merges. Should the server send more of a
  // message already handed out, that part comes in the last group as a
  // summary of its own.
  using SummaryGroup = std::function<void(std::vector<MessageSummary>)>;
  void fetchByUID(uint32_t first, uint32_t last, const FetchItems& items, size_t groupSize, const SummaryGroup& take);

  // All requests in one pipelined burst (one UID FETCH per message, sent
  // together), finished within `timeLimit` or TimeoutError, which closes
  // the connection. Per UID, the sections that came back.
  std::map<uint32_t, std::vector<FetchedPart>> fetchParts(const std::vector<PartRequest>& requests,
                                                          Duration timeLimit);
  // The same in halves, so the server can work on the next burst while the
  // caller handles the last: sendParts() puts one burst's commands on the
  // wire, receiveParts() reads the answers of the oldest burst sent (its time
  // limit counts from its sending). No other command may be sent while a
  // burst is unreceived; a failure that closes the connection drops them all.
  void sendParts(const std::vector<PartRequest>& requests, Duration timeLimit);
  std::map<uint32_t, std::vector<FetchedPart>> receiveParts();
  size_t burstsInFlight() const { return bursts_.size(); }
  // One section of one message; empty when the server sent nothing.
  std::string fetchPart(uint32_t uid, const std::string& section);

  // UID SEARCH HEADER in the selected folder: the UIDs of the messages
  // whose header field `name` contains `value`. ImapError(commandFailed)
  // when the server refuses the search.
  std::vector<uint32_t> searchHeader(const std::string& name, const std::string& value);

  // What a UID SEARCH asks for: every key given must match. Sent within
  // two days either side of `sentOn` (the Date header's day, which the
  // server reads in the sender's time zone); the size is RFC822.SIZE.
  struct SearchKeys {
    std::optional<uint32_t> fromUID;  // only UIDs at or above it
    std::string messageID;            // the Message-ID header contains it
    std::string from;                 // the From header contains it
    std::string subject;              // the Subject contains it
    std::optional<Date> sentOn;
    std::optional<uint32_t> size;
  };
  // UID SEARCH for `keys` in the selected folder, in ascending order; no key
  // at all is refused (ImapError(commandFailed)) rather than matching every
  // message. ImapError(commandFailed) when the server refuses the search.
  std::vector<uint32_t> search(const SearchKeys& keys);

  void storeFlags(const std::vector<std::string>& flags, const UIDSet& uids, StoreMode mode);
  // Pairs (source UID, destination UID) from COPYUID; empty when not reported.
  std::vector<std::pair<uint32_t, uint32_t>> copy(const UIDSet& uids, const std::string& destination);
  // MOVE, or where the server lacks it: COPY, \Deleted, UID EXPUNGE of
  // exactly those UIDs.
  std::vector<std::pair<uint32_t, uint32_t>> move(const UIDSet& uids, const std::string& destination);
  // UID EXPUNGE: removes exactly these messages (needs UIDPLUS; without it
  // ImapError(unsupported), since a plain EXPUNGE could remove others).
  void expunge(const UIDSet& uids);
  // The new message's UIDs from APPENDUID; empty when not reported.
  std::vector<uint32_t> append(const std::string& path, const std::string& message,
                               const std::vector<std::string>& flags, std::optional<Date> internalDate);
  // The same with the folder's UIDVALIDITY from APPENDUID (0 when not
  // reported), which a UID needs to name the message later.
  struct Appended {
    uint32_t uidValidity = 0;
    std::vector<uint32_t> uids;
  };
  Appended appendReporting(const std::string& path, const std::string& message, const std::vector<std::string>& flags,
                           std::optional<Date> internalDate);

  void createMailbox(const std::string& path);
  void renameMailbox(const std::string& from, const std::string& to);
  void deleteMailbox(const std::string& path);

  // Starts IDLE on `path` over a connection of its own, signed in with this
  // client's credentials. The session lives on after this client is gone.
  std::unique_ptr<IdleSession> idle(const std::string& path, IdleSettings settings = {});

  void logout();
  void disconnect();
  void cancel();  // any thread

  // The connection itself, for protocol steps beyond these commands (IDLE).
  ImapConnection& connection() { return *connection_; }

 private:
  std::vector<MessageSummary> fetch(const std::string& verb, const std::string& set, const FetchItems& items);
  void fetchInGroups(const std::string& verb, const std::string& set, const FetchItems& items, size_t groupSize,
                     const SummaryGroup& take);
  SelectedMailbox open(const std::string& verb, const std::string& path);
  void signedIn(const StatusResponse& status);
  void expectOK(const StatusResponse& status, ImapError::Kind kind, std::string_view what);
  void captureCapabilities(const StatusResponse& status);
  // For responses read outside ImapConnection::run(): both close the
  // connection and throw. During sign-in a BYE with an authentication-
  // failure code is the server refusing the credentials: `refusal` is
  // thrown then, ImapError(bye) for any other BYE.
  void throwIfBye(const Response& response, std::optional<ImapError::Kind> refusal = std::nullopt);
  [[noreturn]] void unexpectedTag();
  std::vector<std::pair<uint32_t, uint32_t>> copyPairs(const std::optional<ResponseCode>& code, size_t count) const;

  // One burst of part fetches on the wire: its commands' tags not yet
  // answered and what came back so far.
  struct PartBurst {
    std::set<std::string> waiting;
    std::set<uint32_t> uids;
    std::chrono::steady_clock::time_point deadline;
    std::map<uint32_t, std::vector<FetchedPart>> fetched;
    std::optional<ImapError> refusal;
  };
  // Reads one response of the bursts on the wire into the burst it answers.
  void readPartResponse();

  std::unique_ptr<ImapConnection> connection_;
  std::deque<PartBurst> bursts_;
  std::set<std::string> capabilities_;
  Credentials credentials_;
};

}  // namespace quillmere::imap
