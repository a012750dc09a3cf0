#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace quillmere::testing {

// An IMAP server on 127.0.0.1 (plain TCP) that plays a script, for answers
// no real server gives: it greets each connection, then answers each
// command line with what the script returns ("$TAG" becomes the command's
// tag). An empty answer closes the connection, as does one ending in
// "$CLOSE" after it is sent; one ending in "$FOREVER" is sent again and again
// until the client goes away. Connections are served one after another;
// the script runs on the server's thread. Stops and joins in the destructor.
class ScriptedImapServer {
 public:
  using Script = std::function<std::string(const std::string& line)>;

  ScriptedImapServer(std::string greeting, Script script);
  ~ScriptedImapServer();
  ScriptedImapServer(const ScriptedImapServer&) = delete;
  ScriptedImapServer& operator=(const ScriptedImapServer&) = delete;

  int port() const { return port_; }

 private:
  static void serve(int fd, const std::string& greeting, const Script& script);

  int listener_ = -1;
  std::atomic<int> connection_{-1};
  int port_ = 0;
  std::thread thread_;
};

}  // namespace quillmere::testing
