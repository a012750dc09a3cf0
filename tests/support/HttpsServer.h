#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace quillmere::testing {

// One request as the test server read it.
struct RecordedRequest {
  std::string method;
  std::string target;  // the path and query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 and a free port, over TLS with the
// given PEM certificate chain and key, or in the clear when made with plain().
// Every connection carries one request and gets the reply of the handler
// (200 and an empty body by default), then closes. A reply marked silent is
// never sent: the connection stays open until the server stops, to test time
// limits. A reply may declare its own length and stream its body in pieces,
// to send large files or to drop a connection mid-body. Requests are
// recorded in arrival order. Stops and joins its threads on destruction.
//
// The handler and a reply's pieces run on the server's threads for as long
// as it lives: a request can arrive, or a reply go on, after its client gave
// up and after the test that set them moved on. They own what they use
// (values, shared state; see HeldReply) or refer only to what outlives the
// server.
class HttpsServer {
 public:
  struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool silent = false;
    // Sent as Content-Length in place of the body's size, to cut a reply
    // short or to announce the pieces below.
    std::optional<std::uint64_t> contentLength;
    // When set, more body follows `body`, one piece per call until a piece is
    // empty, so a large reply needs no memory; it stops early once the client
    // has gone. Runs on the connection's thread.
    std::function<std::string()> morePieces;
  };
  using Handler = std::function<Reply(const RecordedRequest&)>;

  enum class Protocols {
    current,  // what OpenSSL offers by default
    // Only TLS 1.0 and 1.1 with RSA key exchange, as an outdated server
    // speaks them; a client must refuse to talk to it.
    tls10And11Only,
  };

  HttpsServer(const std::filesystem::path& certificateChainFile, const std::filesystem::path& keyFile,
              Protocols protocols = Protocols::current);
  static std::unique_ptr<HttpsServer> plain();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "https://<host>:<port><path>" ("http://" for a plain server).
  std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;

  void setHandler(Handler handler);
  void setReply(Reply reply);

  std::vector<RecordedRequest> requests() const;
  int connectionCount() const { return connections_.load(); }

 private:
  explicit HttpsServer(SSL_CTX* context);
  void start();
  void acceptLoop();
  void serve(int socket);

  SSL_CTX* context_ = nullptr;  // null for plain HTTP
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  mutable std::mutex lock_;
  Handler handler_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace quillmere::testing
