#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/imap/ImapConnection.h"

namespace quillmere::testing {

// An IMAP server on 127.0.0.1 (plain TCP) that plays a script, for answers
// no real server gives: it greets each connection, then answers each
// command line with what the script returns ("$TAG" becomes the command's
// tag). An empty answer closes the connection, as does one ending in
// "$CLOSE" after it is sent; one ending in "$FOREVER" is sent again and again
// until the client goes away; one ending in "$FLOOD" is followed by
// flood(0), flood(1), ... until the client goes away, for endless answers
// that differ line by line. Connections are served one after another, or
// each on a thread of its own with `concurrent` (the script must then be
// safe to run on several threads at once). The script runs on the server's
// threads. Stops and joins in the destructor.
class ScriptedImapServer {
 public:
  using Script = std::function<std::string(const std::string& line)>;
  using Flood = std::function<std::string(uint64_t round)>;
  struct Options {
    bool concurrent = false;
    Flood flood;
  };

  ScriptedImapServer(std::string greeting, Script script);
  ScriptedImapServer(std::string greeting, Script script, Options options);
  ~ScriptedImapServer();
  ScriptedImapServer(const ScriptedImapServer&) = delete;
  ScriptedImapServer& operator=(const ScriptedImapServer&) = delete;

  int port() const { return port_; }
  // What a client connects with: this server's address, in plain TCP.
  imap::ConnectionSettings settings() const;

 private:
  void serve(int fd);

  std::string greeting_;
  Script script_;
  Options options_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex lock_;  // guards what follows
  std::set<int> connections_;
  std::vector<std::thread> served_;  // the connections' threads, with `concurrent`
  std::thread thread_;
};

}  // namespace quillmere::testing
