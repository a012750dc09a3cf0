/*
 * Resolves a host name to socket addresses without tying the caller to the resolver. The
 * constructor starts State::run(), which stores the result under the mutex and then signals an
 * eventfd. Callers poll that descriptor or use waitFor(), and read status() and addresses() once
 * it is readable. Caller and worker share the State, so it lasts until the later of the two lets
 * go.
 */
#include "platform/NameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace quillmere {

struct NameLookup::State {
  int ready = -1;  // eventfd, signalled once when done
  std::mutex mutex;
  // State below is protected by mutex.
  int status = 0;
  std::vector<SocketAddress> addresses;

  State() {
    ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (ready < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  // Runs when the last owner lets go, so the worker can't write to a descriptor number that has
  // been closed and reused.
  ~State() { close(ready); }

  void run(const std::string& host, int port, int extraFlags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once per type.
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
      // The results are stored before the signal below, so whoever sees the descriptor readable
      // finds them complete.
      std::lock_guard lock(mutex);
      status = result;
      addresses = std::move(found);
    }
    // An eventfd takes an eight-byte integer. Nothing here reads it back, so the descriptor stays
    // readable and later waits return at once.
    uint64_t one = 1;
    (void)!write(ready, &one, sizeof one);
  }
};

bool isIPAddress(const std::string& host) {
  in6_addr scratch;
  return inet_pton(AF_INET, host.c_str(), &scratch) == 1 || inet_pton(AF_INET6, host.c_str(), &scratch) == 1;
}

NameLookup::NameLookup(const std::string& host, int port) : state_(std::make_shared<State>()) {
  if (isIPAddress(host)) {
    state_->run(host, port, AI_NUMERICHOST);
    return;
  }
  // The lambda copies the shared pointer, host and port, and doesn't capture this, because the
  // object may be gone before the resolver returns.
  std::thread([state = state_, host, port] { state->run(host, port, 0); }).detach();
}

NameLookup::~NameLookup() = default;

int NameLookup::readyDescriptor() const { return state_->ready; }

bool NameLookup::isReady() const { return waitFor(std::chrono::milliseconds(0)); }

bool NameLookup::waitFor(std::chrono::milliseconds timeout) const {
  pollfd entry{state_->ready, POLLIN, 0};
  auto until = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The time left is worked out anew on each pass, so an interrupted poll() doesn't lengthen the
    // wait. One poll() is capped at 2^30 ms, about 12 days, and a longer wait goes round again. A
    // timeout of 0 still polls once.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    int result = poll(&entry, 1, static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 1 << 30))));
    if (result == 1) return true;
    if (result == 0 && left.count() <= 0) return false;
    if (result < 0 && errno != EINTR) return false;
  }
}

int NameLookup::status() const {
  assert(isReady());
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

std::vector<SocketAddress> NameLookup::addresses() const {
  assert(isReady());
  std::lock_guard lock(state_->mutex);
  return state_->addresses;
}

}  // namespace quillmere
