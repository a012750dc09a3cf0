#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/ConnectionSecurity.h"
#include "model/ServerAddress.h"
#include "net/TransportError.h"

typedef struct ssl_st SSL;

namespace quillmere {

// The earlier name of ConnectionSecurity, kept for code written against it.
using TransportSecurity = ConnectionSecurity;

// One TCP connection to a server, optionally under TLS (1.2 or later, the
// certificate chain verified against TLSTrust and the host name always
// checked; there is no switch to skip either). Reads are buffered: a
// protocol client reads CRLF lines and exact byte counts for literals.
//
// Time limits: every wait for the network ends after `idleTimeout` without
// progress, and every operation ends at the deadline when one is set
// (setDeadline / setTimeout), with TimeoutError either way.
//
// Threading: one thread at a time performs I/O; cancel() and interrupt() may
// be called from any thread at any time, and a blocked call returns at once.
// Failures are the TransportError family (HostUnreachableError, TLSError,
// ConnectionClosedError, ...), TimeoutError and CancelledError.
class Transport {
 public:
  using Clock = std::chrono::steady_clock;

  // The server's `security`: `tls`, TLS from the first byte; `startTLS`, in
  // the clear until the protocol calls startTLS() after its STARTTLS
  // command; `plain`, no TLS.
  struct Options : ServerAddress {
    Clock::duration connectTimeout = std::chrono::seconds(20);  // name look-up, TCP and TLS handshake
    Clock::duration idleTimeout = std::chrono::seconds(120);
  };

  static constexpr size_t kDefaultMaxLineLength = 1 << 20;

  explicit Transport(Options options);
  ~Transport();  // closes without waiting for the peer
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Resolves the host (IPv4 and IPv6), connects to the first address that
  // answers and, for `tls`, completes the handshake.
  void connect();

  // Upgrades a connection opened with `startTLS` (or `plain`) after the
  // server agreed to STARTTLS. Fails with TLSError if the server already
  // sent data past its go-ahead (it could have been injected in the clear).
  void startTLS();

  bool isSecure() const { return ssl_ != nullptr; }
  const Options& options() const { return options_; }

  // An absolute deadline for the operations that follow, or none.
  void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
  void setTimeout(Clock::duration timeout) { deadline_ = Clock::now() + timeout; }
  std::optional<Clock::time_point> deadline() const { return deadline_; }

  // The next line without its line ending ("\r\n", or a bare "\n"). A line
  // longer than maxLength throws TransportLimitError.
  std::string readLine(size_t maxLength = kDefaultMaxLineLength);
  // Exactly `count` bytes; more than maxCount throws TransportLimitError
  // before anything is read.
  std::string readBytes(size_t count, size_t maxCount);
  // The same, delivered in pieces as they arrive (for large literals).
  void readBytes(size_t count, const std::function<void(std::string_view)>& sink);
  // Whatever has arrived: the buffered bytes, or else what one wait for the
  // network brings (at least one byte). For a client that frames its own
  // responses.
  void readSome(const std::function<void(std::string_view)>& sink);

  void write(std::string_view bytes);

  // Ends the connection for good: blocked and later calls throw
  // CancelledError. Any thread.
  void cancel();
  // Wakes a call that waits for incoming data with ConnectionInterruptedError
  // and keeps the connection usable (for leaving an idle wait). An interrupt
  // with no read waiting applies to the next wait. Any thread.
  void interrupt();

  // Sends the TLS close notification when possible and closes the socket.
  void close();

 private:
  enum class Direction { read, write };
  void wait(int descriptor, Direction direction, bool interruptible = false);
  void throwIfCancelled() const;
  // Runs a connect or handshake step with the deadline brought forward to
  // connectTimeout from now, then puts the caller's deadline back.
  template <typename Step>
  void withinConnectTimeout(Step&& step);
  void connectTo(const struct SocketAddress& address);
  void handshake();
  // After an SSL read or write that made no progress: waits for what TLS
  // needs next, or throws the failure it reports.
  void awaitTLS(int result, bool interruptibleRead);
  size_t fill();  // reads more into the buffer, returns the count read
  size_t receive(char* into, size_t capacity);
  char* readArea();  // room for one read, kReadChunk bytes
  // One read into the read area; the bytes stay there until the next read.
  std::string_view receiveSome();
  void discardInterrupts();

  Options options_;
  int socket_ = -1;
  int wakeup_ = -1;  // eventfd written by cancel() and interrupt()
  SSL* ssl_ = nullptr;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> interrupted_{false};
  std::optional<Clock::time_point> deadline_;
  std::string buffer_;
  size_t bufferStart_ = 0;
  std::unique_ptr<char[]> readArea_;  // made at the first read
};

}  // namespace quillmere
