#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/NameLookup.h"

namespace quillmere {

// Tests only: host names that resolve to the given numeric address instead
// of through getaddrinfo(), so a test can serve a certificate for a real
// name from a server on loopback. Process-wide; an empty map ends it. Never
// read from a setting: production code does not call this.
void setTestHostMap(std::map<std::string, std::string> names);

// The look-up of a server's host name before connecting: NameLookup with the
// transport's error. One thread uses an object; its worker may outlive it.
class HostLookup {
 public:
  HostLookup(const std::string& host, int port);

  // Becomes readable once the look-up has finished; poll() it.
  int readyDescriptor() const { return lookup_.readyDescriptor(); }
  bool isReady() const { return lookup_.isReady(); }

  // The addresses in the resolver's order. Only once ready; throws
  // HostUnreachableError when the name did not resolve.
  std::vector<SocketAddress> addresses() const;

 private:
  NameLookup lookup_;
  std::string host_;
};

}  // namespace quillmere
