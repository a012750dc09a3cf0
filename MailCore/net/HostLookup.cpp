/*
 * Resolves a server's name through NameLookup, after a process-wide test map has had its chance to
 * replace the name, and reports failure as HostUnreachableError.
 */
#include "net/HostLookup.h"

#include <netdb.h>

#include <mutex>
#include <optional>

#include "net/TransportError.h"

namespace quillmere {
namespace {

std::mutex testHostsLock;
std::map<std::string, std::string> testHosts;  // guarded by testHostsLock

// Returns a copy, so the result stays valid after the lock is released and the map replaced.
std::optional<std::string> testHostAddress(const std::string& host) {
  std::lock_guard lock(testHostsLock);
  if (auto found = testHosts.find(host); found != testHosts.end()) return found->second;
  return std::nullopt;
}

}  // namespace

void setTestHostMap(std::map<std::string, std::string> names) {
  std::lock_guard lock(testHostsLock);
  testHosts = std::move(names);
}

// Only the look-up gets the substitute; host_ keeps the name asked for, which errors then show.
HostLookup::HostLookup(const std::string& host, int port)
    : lookup_(testHostAddress(host).value_or(host), port), host_(host) {}

std::vector<SocketAddress> HostLookup::addresses() const {
  if (int status = lookup_.status(); status != 0) throw HostUnreachableError(host_, gai_strerror(status));
  auto addresses = lookup_.addresses();
  if (addresses.empty()) throw HostUnreachableError(host_, "no address");
  return addresses;
}

}  // namespace quillmere
