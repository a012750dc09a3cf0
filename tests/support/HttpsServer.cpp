/*
 * Serves canned HTTP replies to tests over real sockets. An acceptor thread takes connections and
 * gives each its own worker thread, which does the TLS handshake, reads one request, records it
 * and writes the handler's reply. The mutex guards the handler and the recorded requests that the
 * workers share with the test's thread. One byte in a pipe tells the acceptor and the workers
 * holding silent replies to stop, and the threads are joined before the descriptors and the TLS
 * context go away.
 */
#include "tests/support/HttpsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace quillmere::testing {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holding a byte above 127 can have.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One accepted connection, in the clear or over TLS.
class Connection {
 public:
  // Owns the socket from here on, even when the handshake fails. The handshake blocks, so it
  // belongs on a worker thread and not on the acceptor.
  Connection(int socket, SSL_CTX* context) : socket_(socket) {
    if (context) {
      ssl_ = SSL_new(context);
      SSL_set_fd(ssl_, socket);
      if (SSL_accept(ssl_) != 1) {
        // OpenSSL keeps its error queue per thread; emptying it stops this failure from being
        // taken for that of a later call.
        ERR_clear_error();
        failed_ = true;
      }
    }
  }
  ~Connection() {
    if (ssl_) {
      // OpenSSL forbids SSL_shutdown after a failed handshake. Otherwise this one call sends the
      // closing alert without waiting for the client's.
      if (!failed_) SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    close(socket_);
  }
  bool failed() const { return failed_; }

  // Returns zero or less at the end of the stream, on an error and on a receive timeout;
  // readRequest treats these alike.
  long read(char* buffer, int size) {
    if (ssl_) return SSL_read(ssl_, buffer, size);
    return recv(socket_, buffer, size, 0);
  }
  bool write(const std::string& data) {
    // A send may take just part of the data, so the loop goes on from the first unsent byte. False
    // means the client can no longer be written to.
    size_t sent = 0;
    while (sent < data.size()) {
      long n = ssl_ ? SSL_write(ssl_, data.data() + sent, static_cast<int>(data.size() - sent))
                    : ::send(socket_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int socket_;
  SSL* ssl_ = nullptr;
  bool failed_ = false;
};

// Reads up to the blank line, splits the head, then reads the rest of the body. Gives nullopt if
// the connection ends early or the request line is malformed.
std::optional<RecordedRequest> readRequest(Connection& connection) {
  std::string data;
  char buffer[8192];
  size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    long n = connection.read(buffer, sizeof buffer);
    // The size is tested before the append, so a head without its end can grow to at most 1 MiB
    // plus one byte plus one buffer.
    if (n <= 0 || data.size() > (1 << 20)) return std::nullopt;
    data.append(buffer, static_cast<size_t>(n));
  }
  RecordedRequest request;
  std::string_view head(data.data(), headerEnd);
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  size_t space1 = requestLine.find(' ');
  size_t space2 = requestLine.rfind(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // "/a". With a single space both searches find the same one, and the request is refused.
  if (space1 == std::string_view::npos || space2 <= space1) return std::nullopt;
  request.method = std::string(requestLine.substr(0, space1));
  request.target = std::string(requestLine.substr(space1 + 1, space2 - space1 - 1));
  size_t contentLength = 0;
  // lineEnd stands at the CRLF before the next header. The head excludes its final CRLF pair, so
  // the last header has no CRLF after it and runs to the end of head.
  while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
    size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    if (equalsIgnoringCase(line.substr(0, colon), "Content-Length")) contentLength = std::stoul(std::string(value));
  }
  // The last read may have brought part of the body along with the head; what follows the four
  // bytes of the blank line is kept.
  request.body = data.substr(headerEnd + 4);
  while (request.body.size() < contentLength) {
    long n = connection.read(buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    request.body.append(buffer, static_cast<size_t>(n));
  }
  return request;
}

}  // namespace

// With repeated headers the first one received wins.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

HttpsServer::HttpsServer(const std::filesystem::path& certificateChainFile, const std::filesystem::path& keyFile,
                         Protocols protocols) {
  context_ = SSL_CTX_new(TLS_server_method());
  if (!context_ || SSL_CTX_use_certificate_chain_file(context_, certificateChainFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    // A constructor that throws gets no destructor call, so the context has to be freed here.
    if (context_) SSL_CTX_free(context_);
    throw std::runtime_error("test HTTPS server: cannot load " + certificateChainFile.string());
  }
  if (protocols == Protocols::tls10And11Only) {
    // OpenSSL 3 allows these versions only at security level 0.
    if (SSL_CTX_set_min_proto_version(context_, TLS1_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(context_, TLS1_1_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(context_, "AES128-SHA:AES256-SHA:@SECLEVEL=0") != 1) {
      SSL_CTX_free(context_);
      throw std::runtime_error("test HTTPS server: cannot limit TLS to 1.0 and 1.1");
    }
  }
  start();
}

HttpsServer::HttpsServer(SSL_CTX* context) : context_(context) { start(); }

// The constructor is private, so std::make_unique could not call it.
std::unique_ptr<HttpsServer> HttpsServer::plain() { return std::unique_ptr<HttpsServer>(new HttpsServer(nullptr)); }

void HttpsServer::start() {
  // A client that drops a TLS connection mid-handshake must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  handler_ = [](const RecordedRequest&) { return Reply{}; };
  // Made before the thread starts, since the acceptor polls the read end.
  if (pipe(stopPipe_) != 0) throw std::runtime_error("test HTTPS server: pipe");
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is 0, so bind lets the kernel pick a free one, and getsockname writes the
  // choice back into address.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("test HTTPS server: cannot listen");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpsServer::~HttpsServer() {
  (void)!::write(stopPipe_[1], "x", 1);
  // The acceptor goes first because it appends to workers_; once it has ended, the vector can be
  // walked without a lock. A worker whose client is mute ends when its receive timeout does.
  acceptor_.join();
  for (auto& worker : workers_) worker.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  if (context_) SSL_CTX_free(context_);
}

std::string HttpsServer::url(std::string_view path, std::string_view host) const {
  return std::string(context_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) +
         std::string(path);
}

void HttpsServer::setHandler(Handler handler) {
  std::lock_guard guard(lock_);
  handler_ = std::move(handler);
}

void HttpsServer::setReply(Reply reply) {
  // Each request gets a fresh copy, so a morePieces that keeps its position by value starts from
  // the beginning each time.
  setHandler([reply](const RecordedRequest&) { return reply; });
}

std::vector<RecordedRequest> HttpsServer::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

void HttpsServer::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    // The stop byte is not read by anyone, so the pipe stays readable and wakes all who poll it,
    // however many there are.
    if (fds[1].revents) return;
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    ++connections_;
    // A client that connects and then says nothing must not hold the test up.
    timeval limit{10, 0};
    // The limit applies to each receive, not to the request as a whole, and covers the TLS
    // handshake too.
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    workers_.emplace_back([this, client] { serve(client); });
  }
}

void HttpsServer::serve(int socket) {
  Connection connection(socket, context_);
  if (connection.failed()) return;
  auto request = readRequest(connection);
  if (!request) return;
  Handler handler;
  {
    std::lock_guard guard(lock_);
    // Recorded before the handler runs, so a client that has its reply can count on finding its
    // request in requests().
    requests_.push_back(*request);
    handler = handler_;
  }
  // Runs on a copy and outside the lock, so a handler may block, or call setHandler() or
  // requests(), without a deadlock.
  Reply reply = handler(*request);
  if (reply.silent) {
    pollfd stop{stopPipe_[0], POLLIN, 0};
    poll(&stop, 1, -1);
    return;
  }
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\n";
  for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
  // With the body "GGUF", a contentLength of 1000 and an empty first piece, the client is promised
  // 1000 bytes, gets 4 and sees the connection close 996 short.
  text += "Content-Length: " + std::to_string(reply.contentLength.value_or(reply.body.size())) +
          "\r\nConnection: close\r\n\r\n";
  if (request->method != "HEAD") text += reply.body;
  if (!connection.write(text) || !reply.morePieces || request->method == "HEAD") return;
  for (std::string piece; !(piece = reply.morePieces()).empty();) {
    if (!connection.write(piece)) return;
  }
}

}  // namespace quillmere::testing
