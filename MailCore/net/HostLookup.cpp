#include "net/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "net/TransportError.h"

namespace quillmere {

struct HostLookup::State {
  int ready = -1;  // eventfd, signalled once when done
  std::mutex mutex;
  int status = 0;
  std::vector<SocketAddress> addresses;

  State() {
    ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (ready < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~State() { close(ready); }

  void run(const std::string& host, int port, int extraFlags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | extraFlags;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int result = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (result == EAI_NONAME && (hints.ai_flags & AI_ADDRCONFIG)) {
      // Without a configured non-loopback address AI_ADDRCONFIG hides even
      // loopback names; ask again without it.
      hints.ai_flags &= ~AI_ADDRCONFIG;
      result = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    }
    std::vector<SocketAddress> found;
    if (result == 0) {
      for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.family = entry->ai_family;
        found.push_back(address);
      }
      freeaddrinfo(list);
    }
    {
      std::lock_guard lock(mutex);
      status = result;
      addresses = std::move(found);
    }
    uint64_t one = 1;
    (void)!write(ready, &one, sizeof one);
  }
};

namespace {

std::mutex testHostsLock;
std::map<std::string, std::string> testHosts;  // guarded by testHostsLock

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

bool isIPAddress(const std::string& host) {
  in6_addr scratch;
  return inet_pton(AF_INET, host.c_str(), &scratch) == 1 || inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
}

HostLookup::HostLookup(const std::string& host, int port) : state_(std::make_shared<State>()), host_(host) {
  if (isIPAddress(host)) {
    state_->run(host, port, AI_NUMERICHOST);
    return;
  }
  if (auto address = testHostAddress(host)) {
    state_->run(*address, port, AI_NUMERICHOST);
    return;
  }
  std::thread([state = state_, host, port] { state->run(host, port, 0); }).detach();
}

HostLookup::~HostLookup() = default;

int HostLookup::readyDescriptor() const { return state_->ready; }

bool HostLookup::isReady() const {
  pollfd entry{state_->ready, POLLIN, 0};
  return poll(&entry, 1, 0) == 1;
}

std::vector<SocketAddress> HostLookup::addresses() const {
  std::lock_guard lock(state_->mutex);
  if (state_->status != 0) throw HostUnreachableError(host_, gai_strerror(state_->status));
  if (state_->addresses.empty()) throw HostUnreachableError(host_, "no address");
  return state_->addresses;
}

}  // namespace quillmere
