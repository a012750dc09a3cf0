#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "net/imap/ImapConnection.h"

namespace quillmere::imap {

class ImapClient;

// How to sign in again without asking anyone: a password, or an XOAUTH2
// token provider (called for every sign-in; it may throw).
struct Credentials {
  std::string username;  // the login name, or the e-mail for XOAUTH2
  std::string password;
  std::function<std::string()> accessToken;
};

struct IdleSettings {
  std::chrono::milliseconds renewInterval = std::chrono::seconds(285);  // IDLE is re-issued this often
  std::chrono::milliseconds doneTimeout = std::chrono::seconds(15);     // wait for the server after DONE
  std::chrono::milliseconds reconnectMinDelay = std::chrono::seconds(1);
  std::chrono::milliseconds reconnectMaxDelay = std::chrono::seconds(120);
  double reconnectJitter = 0.2;  // each delay varies by up to this fraction
  // What one IDLE may cost, from IDLE to its renewal: far more than a busy
  // mailbox sends in that time (another client expunging thousands at
  // once), so only a server that floods the connection goes past.
  AnswerBounds answerBounds{100'000, 16ull << 20, std::chrono::minutes(10)};
};

// What the server said while idling. `failed` is the last event of a
// session the server broke (it sent past the bounds of an IDLE): the
// session does not connect again then.
struct IdleEvent {
  enum class Kind { exists, expunge, vanished, recent, fetch, fetchByUID, flags, alert, capability, bye, failed };
  Kind kind;
  uint32_t number = 0;  // message count or sequence number where there is one
  std::string text;     // alert, bye and failed text
};

// IDLE on one mailbox over a connection of its own. A worker thread reads
// the server's events into a queue, renews IDLE before servers drop it, and
// after a broken connection signs in again with growing, jittered delays
// (and reports `exists` once back, as mail may have come meanwhile). The
// queue is bounded: an event of the kind of the last one waiting, or one
// that finds the queue full, updates the last of its kind (a storm of
// lines costs no memory); `bye` and `failed` always get in. The event stream ends with done() or destruction, or after a
// `failed` event.
// next() from one consumer thread; done() from any thread.
class IdleSession {
 public:
  // Connects, signs in, selects `mailbox` read-only and enters IDLE; throws
  // ImapError when any step fails (unsupported when the server has no IDLE).
  static std::unique_ptr<IdleSession> start(const ConnectionSettings& settings, const Credentials& credentials,
                                            const std::string& mailbox, IdleSettings idleSettings = {});
  ~IdleSession();

  // The next event; blocks until one arrives or the stream ends (absent).
  // With a timeout, absent also when it passes first (hasEnded() tells).
  std::optional<IdleEvent> next(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  bool hasEnded() const;

  // Leaves IDLE with DONE (waiting at most doneTimeout), logs out and ends
  // the stream. Idempotent.
  void done();

  // Signs `client` in with `credentials` (LOGIN, or XOAUTH2 with a fresh token).
  static void signIn(ImapClient& client, const Credentials& credentials);

 private:
  IdleSession(ConnectionSettings settings, Credentials credentials, std::string mailbox, IdleSettings idleSettings);
  void establish();  // connect, sign in, examine, IDLE
  void enterIdle();  // sends IDLE and waits for the go-ahead
  void leaveIdle();  // sends DONE and waits for the end of IDLE
  void run(std::stop_token stop);
  void renewals(std::stop_token stop);
  void push(IdleEvent event);
  bool handle(const Response& response);  // false on BYE
  // Ends the stream with a `failed` event when `error` is the server
  // flooding the connection; false for any other error.
  bool endedByFault(const std::exception& error);

  ConnectionSettings settings_;
  Credentials credentials_;
  std::string mailbox_;
  IdleSettings idleSettings_;

  std::mutex doneLock_;
  mutable std::mutex lock_;
  std::condition_variable_any changed_;
  std::deque<IdleEvent> events_;
  std::unique_ptr<ImapClient> client_;  // replaced by the worker on reconnection
  std::string idleTag_;
  bool stopping_ = false;
  bool idling_ = false;
  bool ended_ = false;
  std::jthread renewer_;
  std::jthread worker_;
};

}  // namespace quillmere::imap
