#pragma once

#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillmere {

// One address a host name resolved to.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = 0;
};

// A numeric IPv4 or IPv6 address rather than a name.
bool isIPAddress(const std::string& host);

// A look-up by the system resolver (hosts file, DNS, ...) that can be waited
// for with a time limit and abandoned. getaddrinfo() cannot be cancelled, so
// it runs on a detached worker that owns its share of the state; abandoning
// the look-up only stops waiting, and the worker lets the state go when the
// resolver returns. This is the one detached thread of the mail core.
// Numeric addresses resolve at once without a worker.
// One thread uses an object; its worker may outlive it.
class NameLookup {
 public:
  // `port` 0 asks for the addresses alone.
  NameLookup(const std::string& host, int port);
  ~NameLookup();
  NameLookup(const NameLookup&) = delete;
  NameLookup& operator=(const NameLookup&) = delete;

  // Becomes readable once the look-up has finished; poll() it.
  int readyDescriptor() const;
  bool isReady() const;
  // Waits until the look-up has finished or the time is up; true when finished.
  bool waitFor(std::chrono::milliseconds timeout) const;

  // Only once ready: getaddrinfo's result (0 on success) and the addresses
  // in the resolver's order.
  int status() const;
  std::vector<SocketAddress> addresses() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quillmere
