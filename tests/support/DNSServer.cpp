/*
 * Answers DNS queries over UDP from a thread of its own, with replies the test decides. loop
 * receives a packet, parseQuery takes it apart, and the current handler returns the bytes to send
 * back or nothing. The handler is shared between the test's thread and the server's and is guarded
 * by lock_. The static builders only join bytes and check nothing, so a test can also assemble
 * malformed replies from them.
 */
#include "tests/support/DNSServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/Loopback.h"

namespace quillmere::testing {
namespace {

std::optional<DNSQuery> parseQuery(std::string_view packet) {
  if (packet.size() < 12) return std::nullopt;
  DNSQuery query;
  query.id = static_cast<std::uint16_t>((static_cast<unsigned char>(packet[0]) << 8) | static_cast<unsigned char>(packet[1]));
  size_t at = 12;
  while (at < packet.size() && packet[at] != 0) {
    size_t length = static_cast<unsigned char>(packet[at]);
    // A label has at most 63 bytes; larger values include compression pointers, which are not
    // followed here.
    if (length >= 64 || at + 1 + length > packet.size()) return std::nullopt;
    if (!query.name.empty()) query.name += '.';
    query.name.append(packet.substr(at + 1, length));
    at += 1 + length;
  }
  // at is on the root label's zero byte, followed by two bytes of type and two of class. For
  // "a.bc" at is 17, so the question is the 10 bytes from 12 to 21.
  if (at + 5 > packet.size()) return std::nullopt;
  query.type = static_cast<std::uint16_t>((static_cast<unsigned char>(packet[at + 1]) << 8) |
                                          static_cast<unsigned char>(packet[at + 2]));
  query.question = std::string(packet.substr(12, at + 5 - 12));
  return query;
}

}  // namespace

DNSServer::DNSServer() {
  handler_ = [](const DNSQuery& query) { return replyStart(query, 3, 0); };
  if (pipe(stopPipe_) != 0) throw std::runtime_error("test DNS server: pipe");
  socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  port_ = bindLoopback(socket_);
  // Started last, because loop uses the socket, the pipe and the handler at once.
  thread_ = std::thread([this] { loop(); });
}

// The byte wakes poll, which has no timeout. Joining before closing keeps the thread from using
// closed descriptors.
DNSServer::~DNSServer() {
  (void)!write(stopPipe_[1], "x", 1);
  thread_.join();
  close(socket_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

void DNSServer::setHandler(Handler handler) {
  std::lock_guard guard(lock_);
  handler_ = std::move(handler);
}

void DNSServer::loop() {
  char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    ssize_t n = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    if (n <= 0) continue;
    // Counted before parsing, so malformed packets count too.
    ++queries_;
    auto query = parseQuery(std::string_view(buffer, static_cast<size_t>(n)));
    if (!query) continue;
    Handler handler;
    {
      std::lock_guard guard(lock_);
      // Copied so that it runs without the lock: a slow handler does not hold up setHandler and
      // may even call it. A replaced handler can still finish the query it has begun.
      handler = handler_;
    }
    if (auto reply = handler(*query)) {
      sendto(socket_, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&peer), peerLength);
    }
  }
}

// High byte first, as DNS requires: 300 becomes 0x01 0x2C.
std::string DNSServer::u16(std::uint16_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string DNSServer::replyStart(const DNSQuery& query, int rcode, std::uint16_t answerCount) {
  // QR, opcode 0, RD echoed as set, RA; the response code in the low bits.
  std::string reply = u16(query.id) + u16(static_cast<std::uint16_t>(0x8180 | (rcode & 0xF)));
  // One question, the given answers, no authority or additional records. The caller must append
  // the answers itself.
  reply += u16(1) + u16(answerCount) + u16(0) + u16(0);
  return reply + query.question;
}

// Offset 12 is the question name right behind the header. The time to live has 32 bits, hence 0
// and then 300. dataLength may differ from the size of data, to make a broken record.
std::string DNSServer::record(std::uint16_t type, std::string_view data, std::uint16_t dataLength) {
  return pointer(12) + u16(type) + u16(1) + u16(0) + u16(300) + u16(dataLength) + std::string(data);
}

// "a.bc" becomes 1, 'a', 2, 'b', 'c'. A trailing dot adds nothing, while two dots in a row give a
// zero-length label.
std::string DNSServer::labels(std::string_view dotted) {
  std::string wire;
  while (!dotted.empty()) {
    size_t dot = dotted.find('.');
    std::string_view label = dotted.substr(0, dot);
    wire += static_cast<char>(label.size());
    wire += label;
    if (dot == std::string_view::npos) break;
    dotted.remove_prefix(dot + 1);
  }
  return wire;
}

// The zero byte is built by count, since a "\0" literal would convert to an empty string.
std::string DNSServer::name(std::string_view dotted) { return labels(dotted) + std::string(1, '\0'); }

// The two top bits mark a pointer and leave 14 for the offset: 12 gives 0xC00C.
std::string DNSServer::pointer(std::uint16_t offset) { return u16(static_cast<std::uint16_t>(0xC000 | offset)); }

std::string DNSServer::txtData(std::initializer_list<std::string_view> strings) {
  std::string data;
  for (auto piece : strings) {
    // The length is a single byte, so a piece can have at most 255 bytes; an empty one is just a
    // zero byte.
    data += static_cast<char>(piece.size());
    data += piece;
  }
  return data;
}

}  // namespace quillmere::testing
