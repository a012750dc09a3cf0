#pragma once

#include <sys/socket.h>

#include <map>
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

// Tests only: host names that resolve to the given numeric address instead
// of through getaddrinfo(), so a test can serve a certificate for a real
// name from a server on loopback. Process-wide; an empty map ends it. Never
// read from a setting: production code does not call this.
void setTestHostMap(std::map<std::string, std::string> names);

// A host name look-up that can be waited for with a time limit and abandoned.
// getaddrinfo() itself cannot be cancelled, so it runs on a detached thread
// that owns its share of the state; abandoning the look-up just stops
// waiting. Numeric addresses resolve at once without a thread.
// One thread uses an object; its thread may outlive it.
class HostLookup {
 public:
  HostLookup(const std::string& host, int port);
  ~HostLookup();
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

  // Becomes readable once the look-up has finished; poll() it.
  int readyDescriptor() const;
  bool isReady() const;

  // The addresses in the resolver's order. Only once ready; throws
  // HostUnreachableError when the name did not resolve.
  std::vector<SocketAddress> addresses() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::string host_;
};

}  // namespace quillmere
