#include "tests/support/ScriptedImapServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/Loopback.h"

namespace quillmere::testing {
namespace {

void sendAll(int fd, const std::string& bytes) { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

}  // namespace

ScriptedImapServer::ScriptedImapServer(std::string greeting, Script script) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  port_ = bindLoopback(listener_);
  listen(listener_, 1);
  thread_ = std::thread([this, greeting = std::move(greeting), script = std::move(script)] {
    // One connection after another, until the server goes away.
    while (true) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      connection_ = fd;
      serve(fd, greeting, script);
      connection_ = -1;
      close(fd);
    }
  });
}

ScriptedImapServer::~ScriptedImapServer() {
  shutdown(listener_, SHUT_RDWR);
  if (int fd = connection_; fd >= 0) shutdown(fd, SHUT_RDWR);
  close(listener_);
  thread_.join();
}

void ScriptedImapServer::serve(int fd, const std::string& greeting, const Script& script) {
  sendAll(fd, greeting);
  std::string buffer;
  char chunk[4096];
  while (true) {
    size_t end = buffer.find("\r\n");
    if (end == std::string::npos) {
      ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<size_t>(n));
      continue;
    }
    std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    std::string reply = script(line);
    if (reply.empty()) return;
    std::string tag = line.substr(0, line.find(' '));
    for (size_t at = reply.find("$TAG"); at != std::string::npos; at = reply.find("$TAG")) reply.replace(at, 4, tag);
    bool hangUp = reply.size() >= 6 && reply.compare(reply.size() - 6, 6, "$CLOSE") == 0;
    if (hangUp) reply.resize(reply.size() - 6);
    sendAll(fd, reply);
    if (hangUp) return;
  }
}

}  // namespace quillmere::testing
