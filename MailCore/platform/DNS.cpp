/*
 * Runs DNS queries through c-ares and waits for them on the calling thread. The TXT and MX lookups
 * share one path: a query opens its own channel, drives it with poll until the answer callback
 * fires or the deadline passes, and hands back raw record data that the caller then decodes.
 * Because channels aren't shared, concurrent lookups meet only at the configured server list,
 * which a mutex guards. The address check takes a separate route through NameLookup and so ignores
 * that list.
 */
#include "platform/DNS.h"

#include <ares.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/DNSMessage.h"
#include "platform/NameLookup.h"

namespace quillmere::DNS {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex& serversLock() {
  static std::mutex lock;
  return lock;
}

std::string& serversCSV() {
  static std::string servers;
  return servers;
}

bool initialiseAres() {
  // A function-local static is initialised once even when several threads arrive together, and a
  // failure is remembered for the rest of the process.
  static const bool ready = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
  return ready;
}

// One record query's answers, shared by the loop and the c-ares callback
// (which runs inside ares_process_fd on the same thread).
struct Box {
  std::uint16_t type = 0;
  std::vector<std::string> records;
  bool finished = false;
};

void onAnswer(void* context, int status, int /*timeouts*/, unsigned char* answer, int length) {
  auto* box = static_cast<Box*>(context);
  if (status == ARES_SUCCESS && answer && length > 0) {
    box->records = DNSMessage::answerData(
        std::string_view(reinterpret_cast<const char*>(answer), static_cast<size_t>(length)), box->type);
  }
  // Set on failure too, so that a missing name ends the loop at once instead of waiting out the
  // deadline.
  box->finished = true;
}

int millisecondsUntil(Clock::time_point deadline) {
  // Rounded up so that a remainder of 0.4 ms gives a wait of 1 ms rather than a busy loop of zero
  // waits. The one-minute cap only makes a long wait go round the loop again.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

std::vector<std::string> query(std::string_view name, std::uint16_t type, Duration timeout) {
  // A NUL would cut the name short at c_str() below and ask for a different one.
  if (timeout <= Duration::zero() || name.empty() || name.find('\0') != std::string_view::npos || !initialiseAres()) {
    return {};
  }
  // Capped before it is added to the clock, so a huge limit can't overflow the deadline.
  timeout = std::min<Duration>(timeout, std::chrono::hours(1));
  const auto deadline = Clock::now() + timeout;

  ares_options options{};
  // Retry within the time limit rather than after it.
  const auto third = std::chrono::duration_cast<std::chrono::milliseconds>(timeout / 3).count();
  // A limit of 600 ms gives 200 ms for the first try; 20 s gives 2000 ms, the upper bound.
  options.timeout = static_cast<int>(std::clamp<long long>(third, 100, 2000));
  options.tries = 3;
  ares_channel channel = nullptr;
  if (ares_init_options(&channel, &options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES) != ARES_SUCCESS) return {};
  std::unique_ptr<ares_channeldata, void (*)(ares_channel)> owner(channel, ares_destroy);
  {
    std::lock_guard guard(serversLock());
    if (!serversCSV().empty() && ares_set_servers_ports_csv(channel, serversCSV().c_str()) != ARES_SUCCESS) return {};
  }

  // Declared after the channel's owner, so it would be destroyed first. Any way out from here on
  // must reset the owner before returning, or the callback would write to a dead box.
  Box box;
  box.type = type;
  const std::string question(name);
  ares_query(channel, question.c_str(), DNSMessage::classIN, type, onAnswer, &box);

  while (!box.finished) {
    if (Clock::now() >= deadline) break;
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int mask = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    pollfd fds[ARES_GETSOCK_MAXNUM];
    nfds_t count = 0;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
      short events = (ARES_GETSOCK_READABLE(mask, i) ? POLLIN : 0) | (ARES_GETSOCK_WRITABLE(mask, i) ? POLLOUT : 0);
      if (events) fds[count++] = {sockets[i], events, 0};
    }
    // Wake for c-ares's own retransmit timer too, never past the deadline.
    timeval maxWait{millisecondsUntil(deadline) / 1000, (millisecondsUntil(deadline) % 1000) * 1000};
    timeval wait{};
    ares_timeout(channel, &maxWait, &wait);
    // Microseconds round up, so 1500 becomes 2 ms and poll doesn't wake just before the c-ares
    // timer is due.
    const int waitMs = static_cast<int>(wait.tv_sec * 1000 + (wait.tv_usec + 999) / 1000);
    const int ready = poll(fds, count, std::min(waitMs, millisecondsUntil(deadline)));
    if (ready < 0) break;
    if (ready == 0) {
      // With no socket to handle, this call only lets c-ares process its timeouts and resend.
      ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
      continue;
    }
    for (nfds_t i = 0; i < count; ++i) {
      // Errors and hang-ups count as readable, so that c-ares reads the socket and finds the
      // failure itself.
      ares_socket_t readable = fds[i].revents & (POLLIN | POLLERR | POLLHUP) ? fds[i].fd : ARES_SOCKET_BAD;
      ares_socket_t writable = fds[i].revents & POLLOUT ? fds[i].fd : ARES_SOCKET_BAD;
      if (readable != ARES_SOCKET_BAD || writable != ARES_SOCKET_BAD) ares_process_fd(channel, readable, writable);
      if (box.finished) break;
    }
  }
  // Destroying the channel calls back a query still running; the box is alive.
  owner.reset();
  // After a timeout the callback has run during the destruction with a failure status, so the
  // records are still empty.
  return box.finished ? std::move(box.records) : std::vector<std::string>{};
}

}  // namespace

std::vector<std::string> txt(std::string_view name, Duration timeout) {
  std::vector<std::string> texts;
  for (const auto& data : query(name, DNSMessage::typeTXT, timeout)) texts.push_back(DNSMessage::txtText(data));
  return texts;
}

std::vector<std::string> mx(std::string_view domain, Duration timeout) {
  std::vector<std::pair<std::uint16_t, std::string>> exchanges;
  for (const auto& data : query(domain, DNSMessage::typeMX, timeout)) {
    if (auto exchange = DNSMessage::mxExchange(data)) exchanges.push_back(std::move(*exchange));
  }
  // Only preferences are compared: 20 a, 10 b, 10 c becomes b, c, a.
  std::stable_sort(exchanges.begin(), exchanges.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> hosts;
  for (auto& exchange : exchanges) hosts.push_back(std::move(exchange.second));
  return hosts;
}

bool resolves(std::string_view host, Duration timeout) {
  if (timeout <= Duration::zero() || host.find('\0') != std::string_view::npos) return false;
  NameLookup lookup{std::string(host), 0};
  auto limit = std::min<Duration>(timeout, std::chrono::hours(1));
  if (!lookup.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(limit))) return false;
  return lookup.status() == 0 && !lookup.addresses().empty();
}

void setServers(const std::vector<std::string>& servers) {
  std::string csv;
  for (const auto& server : servers) {
    if (!csv.empty()) csv += ',';
    csv += server;
  }
  std::lock_guard guard(serversLock());
  serversCSV() = std::move(csv);
}

}  // namespace quillmere::DNS
