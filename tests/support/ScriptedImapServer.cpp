/*
 * Runs an accept thread that hands each connection to serve(), which cuts the input into lines and
 * plays the script's answers. The accept thread serves it itself or, with `concurrent`, starts a
 * thread for it. Open descriptors are kept in a locked set so that the destructor can wake threads
 * blocked on them.
 */
#include "tests/support/ScriptedImapServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>

#include "tests/support/Loopback.h"

namespace quillmere::testing {
namespace {

// False once the client is gone.
bool sendAll(int fd, const std::string& bytes) {
  // send() may take only part of the bytes, so this goes on from where it stopped. MSG_NOSIGNAL
  // turns a vanished client into an error instead of a SIGPIPE.
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Also cuts the mark off when it is found, so "BYE$CLOSE" leaves "BYE" to be sent.
bool endsWith(std::string& reply, std::string_view mark) {
  if (reply.size() < mark.size() || reply.compare(reply.size() - mark.size(), mark.size(), mark) != 0) return false;
  reply.resize(reply.size() - mark.size());
  return true;
}

}  // namespace

ScriptedImapServer::ScriptedImapServer(std::string greeting, Script script)
    : ScriptedImapServer(std::move(greeting), std::move(script), Options{}) {}

ScriptedImapServer::ScriptedImapServer(std::string greeting, Script script, Options options)
    : greeting_(std::move(greeting)), script_(std::move(script)), options_(std::move(options)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  port_ = bindLoopback(listener_);
  listen(listener_, 8);
  thread_ = std::thread([this] {
    // One connection after another (or beside another), until the server
    // goes away.
    while (true) {
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard guard(lock_);
      connections_.insert(fd);
      if (options_.concurrent) {
        served_.emplace_back([this, fd] { serve(fd); });
        continue;
      }
      // serve() takes this lock when it finishes, and so does the destructor, so it can't be held
      // while serving. It is taken again afterwards because the guard unlocks it at the end of the
      // round.
      lock_.unlock();
      serve(fd);
      lock_.lock();
    }
  });
}

ScriptedImapServer::~ScriptedImapServer() {
  // Wakes the blocked accept(), which then fails and ends the accept thread.
  shutdown(listener_, SHUT_RDWR);
  {
    std::lock_guard guard(lock_);
    // Only shut down, not closed: serve() owns the descriptor and closes it once its recv() or
    // send() fails.
    for (int fd : connections_) shutdown(fd, SHUT_RDWR);
  }
  close(listener_);
  // Joined before the others because this thread is the one that adds to served_.
  thread_.join();
  for (auto& thread : served_) thread.join();
}

void ScriptedImapServer::serve(int fd) {
  auto finish = [&] {
    std::lock_guard guard(lock_);
    // Erased and closed under one lock, so the destructor can't shut down a number the system has
    // since given to something else.
    connections_.erase(fd);
    close(fd);
  };
  sendAll(fd, greeting_);
  std::string buffer;
  char chunk[4096];
  while (true) {
    // One recv() may bring half a line or several, so the rest stays in the buffer for the next
    // round.
    size_t end = buffer.find("\r\n");
    if (end == std::string::npos) {
      ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return finish();
      buffer.append(chunk, static_cast<size_t>(n));
      continue;
    }
    std::string line = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    std::string reply = script_(line);
    if (reply.empty()) return finish();
    std::string tag = line.substr(0, line.find(' '));
    for (size_t at = reply.find("$TAG"); at != std::string::npos; at = reply.find("$TAG")) reply.replace(at, 4, tag);
    if (endsWith(reply, "$FOREVER")) {
      while (sendAll(fd, reply)) {
      }
      return finish();
    }
    if (endsWith(reply, "$FLOOD")) {
      bool sent = sendAll(fd, reply);
      // Needs options_.flood to be set and to return some bytes: an empty round sends nothing and
      // so can't notice that the client has gone.
      for (uint64_t round = 0; sent; ++round) sent = sendAll(fd, options_.flood(round));
      return finish();
    }
    bool hangUp = endsWith(reply, "$CLOSE");
    sendAll(fd, reply);
    if (hangUp) return finish();
  }
}

imap::ConnectionSettings ScriptedImapServer::settings() const {
  imap::ConnectionSettings settings;
  settings.host = "127.0.0.1";
  settings.port = port_;
  settings.security = TransportSecurity::plain;
  return settings;
}

}  // namespace quillmere::testing
