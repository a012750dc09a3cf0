#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::testing {

// A plain TCP relay on 127.0.0.1 in front of a server's plain port that
// keeps every line the clients send, so a test can count the commands an
// operation cost. Relays any number of connections at once (a session's
// IDLE has one of its own), each until either side closes; their lines go
// into one list in the order they arrive. It can also play a slow server:
// holdReplies() keeps back what the server sends after a given command for
// a while. Stops and joins in the destructor.
class ImapTap {
 public:
  explicit ImapTap(int serverPort);
  ~ImapTap();
  ImapTap(const ImapTap&) = delete;
  ImapTap& operator=(const ImapTap&) = delete;

  int port() const { return port_; }
  // Connections accepted so far.
  int connections() const;
  // The client's lines so far, without CRLF (literal bytes included as lines).
  std::vector<std::string> lines() const;
  // Lines whose command (after the tag) starts with `verb`, e.g. "UID STORE".
  int count(const std::string& verb) const;
  void clear();
  // From now on, whatever the server sends after a client line whose
  // command starts with `verb` reaches the client only `hold` later (the
  // server has answered; its answer is on the way). An empty verb ends it.
  void holdReplies(const std::string& verb, std::chrono::milliseconds hold);
  // Client lines whose answers are or were held so far.
  int heldCommands() const;
  // From now on, the server's LIST and LSUB lines that name `mailbox`
  // (quoted or not) never reach the client: a server whose listing leaves
  // a folder out. An empty name ends it.
  void hideListed(const std::string& mailbox);

 private:
  void serve();
  void relay(int client);

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  int connections_ = 0;
  std::string heldVerb_;                 // guarded by lock_
  std::chrono::milliseconds hold_{0};    // guarded by lock_
  int held_ = 0;                         // guarded by lock_
  std::string hiddenMailbox_;            // guarded by lock_
  std::vector<std::thread> relays_;  // guarded by lock_
  std::thread thread_;
};

}  // namespace quillmere::testing
