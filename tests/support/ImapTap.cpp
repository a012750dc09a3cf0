/*
 * Relays bytes between IMAP clients and a server while noting the lines the clients send. One
 * thread accepts connections and starts a relay thread for each, which opens its own connection to
 * the server and polls both sides. The test's thread reads the results and changes the hold and
 * the hidden mailbox under the same mutex the relays use. Waits are cut to 100 ms so that the
 * threads notice the stop flag.
 */
#include "tests/support/ImapTap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "tests/support/Loopback.h"

namespace quillmere::testing {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

// Repeats until all is sent, as send may take less than it was given. A size of 0 succeeds at
// once, which happens when a whole answer was filtered out.
bool sendAll(int descriptor, const char* data, ssize_t size) {
  while (size > 0) {
    ssize_t sent = ::send(descriptor, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= sent;
  }
  return true;
}

}  // namespace

ImapTap::ImapTap(int serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  port_ = bindLoopback(listener_);
  if (::listen(listener_, 4) != 0) throw std::runtime_error("cannot listen on loopback");
  thread_ = std::thread([this] { serve(); });
}

ImapTap::~ImapTap() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  // The relays take lock_ themselves, so joining them with it held could deadlock. They are moved
  // out under the lock and joined after it is released; the accepting thread has ended, so no more
  // are added.
  std::vector<std::thread> relays;
  {
    std::lock_guard guard(lock_);
    relays.swap(relays_);
  }
  for (auto& relay : relays) relay.join();
  ::close(listener_);
}

int ImapTap::connections() const {
  std::lock_guard guard(lock_);
  return connections_;
}

std::vector<std::string> ImapTap::lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

namespace {

// Compares a prefix, with case: in "a7 UID STORE 5" the text after the first space matches "UID
// STORE", but not "STORE". "LOG" would match both LOGIN and LOGOUT.
bool hasCommand(const std::string& line, const std::string& verb) {
  auto space = line.find(' ');
  return space != std::string::npos && line.compare(space + 1, verb.size(), verb) == 0;
}

// Whether the server's line (without CRLF) lists `mailbox`: "* LIST (...) "/" INBOX".
bool listsMailbox(std::string_view line, const std::string& mailbox) {
  // The space or opening quote before the name makes it match whole: hiding "INBOX" leaves a
  // listed Old/INBOX alone.
  if (!line.starts_with("* LIST ") && !line.starts_with("* LSUB ")) return false;
  return line.ends_with(" " + mailbox) || line.ends_with(" \"" + mailbox + "\"");
}

// Takes the whole lines of `answer` (so that a listed name is seen entire)
// without those listing `hidden`; with no name hidden, all of it.
std::string withoutListing(std::string& answer, const std::string& hidden) {
  // With a name hidden, an answer of "* OK\r\n* LI" passes on "* OK\r\n" and keeps "* LI" until
  // the rest of that line arrives.
  std::string passed;
  size_t start = 0;
  for (size_t end; (end = answer.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string_view line(answer.data() + start, end - start);
    if (hidden.empty() || !listsMailbox(line, hidden)) passed.append(line).append("\r\n");
  }
  if (hidden.empty()) {  // no longer filtered: the unfinished rest goes too
    passed.append(answer, start);
    answer.clear();
  } else {
    answer.erase(0, start);
  }
  return passed;
}

}  // namespace

int ImapTap::count(const std::string& verb) const {
  std::lock_guard guard(lock_);
  int found = 0;
  for (const auto& line : lines_) {
    if (hasCommand(line, verb)) ++found;
  }
  return found;
}

void ImapTap::holdReplies(const std::string& verb, std::chrono::milliseconds hold) {
  std::lock_guard guard(lock_);
  heldVerb_ = verb;
  hold_ = hold;
}

void ImapTap::hideListed(const std::string& mailbox) {
  std::lock_guard guard(lock_);
  hiddenMailbox_ = mailbox;
}

int ImapTap::heldCommands() const {
  std::lock_guard guard(lock_);
  return held_;
}

void ImapTap::clear() {
  std::lock_guard guard(lock_);
  // Just the lines go; the connection and held-command counts and the settings stay.
  lines_.clear();
}

void ImapTap::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 100) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Held while the thread is added, since relays_ is shared with the destructor.
    std::lock_guard guard(lock_);
    ++connections_;
    relays_.emplace_back([this, client] { relay(client); });
  }
}

void ImapTap::relay(int client) {
  int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto address = loopback(serverPort_);
  // If the server can't be reached, the client sees its connection close; it still counts in
  // connections().
  if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(client);
    ::close(server);
    return;
  }
  pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  std::vector<char> buffer(65536);
  std::string partial;  // the client's unfinished line
  std::string answer;   // the server's unfinished line, while listings are filtered
  // While set and not yet reached, the server's side is not read: its
  // answer waits in the socket, as it would on a slow link.
  std::optional<std::chrono::steady_clock::time_point> heldUntil;
  bool open = true;
  while (open && !stopping_) {
    if (heldUntil && std::chrono::steady_clock::now() >= *heldUntil) heldUntil.reset();
    both[1].events = heldUntil ? 0 : POLLIN;
    int timeout = 100;
    if (heldUntil) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*heldUntil - std::chrono::steady_clock::now());
      // With 250 ms left the wait is 100, with 30 left it is 30, so the hold ends on time and the
      // stop flag is still checked.
      timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 100));
    }
    if (::poll(both, 2, timeout) <= 0) continue;
    for (int i = 0; i < 2 && open; ++i) {
      if (!(both[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::recv(both[i].fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        open = false;
        break;
      }
      std::string hidden;
      if (i == 1) {
        std::lock_guard guard(lock_);
        hidden = hiddenMailbox_;
      }
      // Once hiding is switched off, an unfinished line may still be waiting in answer. It has to
      // go out ahead of the new bytes, so this branch is taken until answer is empty.
      if (i == 1 && (!hidden.empty() || !answer.empty())) {
        answer.append(buffer.data(), got);
        std::string passed = withoutListing(answer, hidden);
        if (!sendAll(client, passed.data(), static_cast<ssize_t>(passed.size()))) open = false;
        continue;
      }
      if (!sendAll(both[1 - i].fd, buffer.data(), got)) {
        open = false;
        break;
      }
      if (i == 0) {
        partial.append(buffer.data(), got);
        std::lock_guard guard(lock_);
        size_t end;
        // A read may end in mid-line or hold several lines. "a1 NO" followed by "OP\r\n" is
        // recorded once, as "a1 NOOP".
        while ((end = partial.find("\r\n")) != std::string::npos) {
          lines_.push_back(partial.substr(0, end));
          // The check for an empty verb matters, because hasCommand would match it with any line
          // that has a space.
          if (!heldVerb_.empty() && hasCommand(lines_.back(), heldVerb_)) {
            // A further matching command during a hold starts the time afresh from its own
            // arrival.
            heldUntil = std::chrono::steady_clock::now() + hold_;
            ++held_;
          }
          partial.erase(0, end + 2);
        }
      }
    }
  }
  ::close(client);
  ::close(server);
}

}  // namespace quillmere::testing
