#include "net/Transport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "net/HostLookup.h"
#include "platform/TLSTrust.h"

namespace quillmere {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

struct ContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// One client context per trust configuration: loading the system store takes
// milliseconds, and an SSL_CTX may be shared by connections on any thread.
std::shared_ptr<SSL_CTX> clientContext() {
  static std::mutex mutex;
  static std::shared_ptr<SSL_CTX> context;
  static std::optional<std::filesystem::path> madeFor;
  auto extraFile = TLSTrust::additionalCAFile();
  std::lock_guard lock(mutex);
  if (context && madeFor == extraFile) return context;
  std::shared_ptr<SSL_CTX> fresh(SSL_CTX_new(TLS_client_method()), ContextFree());
  if (!fresh) throw TransportError("TLS could not be initialised.");
  SSL_CTX_set_mode(fresh.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // A peer that drops the connection without a close notification is a
  // closed connection; the protocols above frame their own data.
  SSL_CTX_set_options(fresh.get(), SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_RENEGOTIATION);
  TLSTrust::configure(fresh.get());
  context = fresh;
  madeFor = extraFile;
  return context;
}

// OpenSSL writes to the socket with write(), which raises SIGPIPE when the
// peer is gone; the failure is reported as an error instead.
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
  });
}

std::string lastTLSReason() {
  unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code == 0) return "the handshake failed";
  const char* reason = ERR_reason_error_string(code);
  return reason ? reason : "the handshake failed";
}

bool isConnectionLoss(int error) {
  return error == ECONNRESET || error == EPIPE || error == ECONNABORTED || error == ENOTCONN || error == ETIMEDOUT;
}

}  // namespace

Transport::Transport(Options options) : options_(std::move(options)) {
  wakeup_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeup_ < 0) throw TransportError(std::string("eventfd failed: ") + std::strerror(errno));
  ignoreBrokenPipes();
}

Transport::~Transport() {
  close();
  ::close(wakeup_);
}

void Transport::throwIfCancelled() const {
  if (cancelled_.load()) throw CancelledError("The connection was cancelled.");
}

void Transport::cancel() {
  cancelled_.store(true);
  uint64_t one = 1;
  (void)!::write(wakeup_, &one, sizeof one);
}

void Transport::interrupt() {
  interrupted_.store(true);
  uint64_t one = 1;
  (void)!::write(wakeup_, &one, sizeof one);
}

void Transport::discardInterrupts() {
  uint64_t count;
  while (::read(wakeup_, &count, sizeof count) > 0) {
  }
}

void Transport::wait(int descriptor, Direction direction, bool interruptible) {
  auto limit = Clock::now() + options_.idleTimeout;
  if (deadline_ && *deadline_ < limit) limit = *deadline_;
  for (;;) {
    throwIfCancelled();
    if (interruptible && interrupted_.exchange(false)) throw ConnectionInterruptedError();
    auto now = Clock::now();
    if (limit <= now) throw TimeoutError();
    auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(limit - now).count();
    pollfd entries[2] = {{descriptor, static_cast<short>(direction == Direction::read ? POLLIN : POLLOUT), 0},
                         {wakeup_, POLLIN, 0}};
    int ready = poll(entries, 2, static_cast<int>(std::min<long long>(milliseconds, 1 << 30)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw TransportError(std::string("poll failed: ") + std::strerror(errno));
    }
    if (entries[1].revents) {
      discardInterrupts();
      continue;  // the flags decide at the top of the loop
    }
    if (entries[0].revents) return;  // ready, or an error the next call reports
  }
}

template <typename Step>
void Transport::withinConnectTimeout(Step&& step) {
  auto saved = deadline_;
  auto limit = Clock::now() + options_.connectTimeout;
  if (!deadline_ || limit < *deadline_) deadline_ = limit;
  try {
    step();
  } catch (...) {
    deadline_ = saved;
    throw;
  }
  deadline_ = saved;
}

void Transport::connect() {
  throwIfCancelled();
  if (socket_ >= 0) throw TransportError("The connection is already open.");
  // getaddrinfo() takes any number as the service and wraps it into 16 bits.
  if (options_.port < 1 || options_.port > 65535)
    throw HostUnreachableError(options_.host, "port " + std::to_string(options_.port) + " is not a TCP port");
  withinConnectTimeout([&] {
    HostLookup lookup(options_.host, options_.port);
    while (!lookup.isReady()) wait(lookup.readyDescriptor(), Direction::read);
    auto addresses = lookup.addresses();
    std::string reason = "no address";
    auto connectDeadline = *deadline_;
    for (size_t i = 0; i < addresses.size() && socket_ < 0; ++i) {
      // Share the time between the addresses still to try, so one that
      // swallows packets (a broken IPv6 route) leaves time for the next.
      auto remaining = connectDeadline - Clock::now();
      deadline_ = Clock::now() + remaining / static_cast<long>(addresses.size() - i);
      try {
        connectTo(addresses[i]);
      } catch (const TimeoutError&) {
        if (i + 1 == addresses.size()) throw;
        reason = "timed out";
        continue;
      }
      if (socket_ < 0) reason = std::strerror(errno);
    }
    deadline_ = connectDeadline;
    if (socket_ < 0) throw HostUnreachableError(options_.host, reason);
    if (options_.security == ConnectionSecurity::tls) handshake();
  });
}

// Leaves socket_ set on success; on a refused or failed attempt leaves it -1
// with errno telling why. Time-outs and cancellation throw.
void Transport::connectTo(const SocketAddress& address) {
  int descriptor = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return;
  int on = 1;
  setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  int result = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
  if (result != 0 && errno == EINPROGRESS) {
    try {
      wait(descriptor, Direction::write);
    } catch (...) {
      ::close(descriptor);
      throw;
    }
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length);
    result = error == 0 ? 0 : -1;
    errno = error;
  }
  if (result != 0) {
    int error = errno;
    ::close(descriptor);
    errno = error;
    return;
  }
  socket_ = descriptor;
}

void Transport::handshake() {
  auto context = clientContext();
  ssl_ = SSL_new(context.get());
  if (!ssl_ || SSL_set_fd(ssl_, socket_) != 1) throw TLSError(options_.host, "TLS could not be initialised", false);
  const std::string& host = options_.host;
  if (!isIPAddress(host)) SSL_set_tlsext_host_name(ssl_, host.c_str());
  if (!TLSTrust::requireHost(SSL_get0_param(ssl_), host)) throw TLSError(host, "the host name is not valid", false);
  for (;;) {
    ERR_clear_error();
    int result = SSL_connect(ssl_);
    if (result == 1) break;
    int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_WANT_READ) {
      wait(socket_, Direction::read);
      continue;
    }
    if (error == SSL_ERROR_WANT_WRITE) {
      wait(socket_, Direction::write);
      continue;
    }
    long verification = SSL_get_verify_result(ssl_);
    std::string reason = verification != X509_V_OK ? X509_verify_cert_error_string(verification) : lastTLSReason();
    if (error == SSL_ERROR_SYSCALL && verification == X509_V_OK && ERR_peek_error() == 0) {
      reason = "the server closed the connection during the handshake";
    }
    SSL_free(ssl_);
    ssl_ = nullptr;
    throw TLSError(host, reason, verification != X509_V_OK);
  }
  // SSL_connect succeeds only with a verified chain and name; checked again
  // so that a future change of the verify mode cannot slip through.
  if (SSL_get_verify_result(ssl_) != X509_V_OK || !SSL_get0_peer_certificate(ssl_)) {
    SSL_free(ssl_);
    ssl_ = nullptr;
    throw TLSError(host, "no verified certificate", true);
  }
}

void Transport::startTLS() {
  throwIfCancelled();
  if (ssl_) throw TLSError(options_.host, "the connection is already secure", false);
  if (socket_ < 0) throw ConnectionClosedError();
  if (bufferStart_ < buffer_.size()) {
    throw TLSError(options_.host, "the server sent data before the secure connection was made", false);
  }
  withinConnectTimeout([&] { handshake(); });
}

void Transport::awaitTLS(int result, bool interruptibleRead) {
  int error = SSL_get_error(ssl_, result);
  if (error == SSL_ERROR_WANT_READ) {
    wait(socket_, Direction::read, interruptibleRead);
  } else if (error == SSL_ERROR_WANT_WRITE) {
    wait(socket_, Direction::write);
  } else if (error == SSL_ERROR_ZERO_RETURN || error == SSL_ERROR_SYSCALL) {
    throwIfCancelled();
    throw ConnectionClosedError();
  } else {
    throw TLSError(options_.host, lastTLSReason(), false);
  }
}

size_t Transport::receive(char* into, size_t capacity) {
  for (;;) {
    throwIfCancelled();
    if (socket_ < 0) throw ConnectionClosedError();
    // A peer that never stops sending is never waited for, so the deadline
    // is checked here as well as in wait().
    if (deadline_ && *deadline_ <= Clock::now()) throw TimeoutError();
    if (ssl_) {
      ERR_clear_error();
      int count = SSL_read(ssl_, into, static_cast<int>(std::min<size_t>(capacity, 1 << 30)));
      if (count > 0) return static_cast<size_t>(count);
      awaitTLS(count, true);
      continue;
    }
    ssize_t count = ::recv(socket_, into, capacity, 0);
    if (count > 0) return static_cast<size_t>(count);
    if (count == 0) {
      throwIfCancelled();
      throw ConnectionClosedError();
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait(socket_, Direction::read, true);
    } else if (errno != EINTR) {
      if (isConnectionLoss(errno)) throw ConnectionClosedError();
      throw TransportError(std::string("reading failed: ") + std::strerror(errno));
    }
  }
}

char* Transport::readArea() {
  // Made once and never cleared: a read brings one TLS record or what the
  // socket holds, mostly far less than the area, and zeroing all of it for
  // every read was a few per cent of a header fetch's processor time.
  if (!readArea_) readArea_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
  return readArea_.get();
}

std::string_view Transport::receiveSome() {
  char* area = readArea();
  return {area, receive(area, kReadChunk)};
}

size_t Transport::fill() {
  if (bufferStart_ > 0) {
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
  }
  auto received = receiveSome();
  buffer_.append(received);
  return received.size();
}

std::string Transport::readLine(size_t maxLength) {
  size_t scanned = 0;
  for (;;) {
    std::string_view pending(buffer_.data() + bufferStart_, buffer_.size() - bufferStart_);
    size_t newline = pending.find('\n', scanned);
    if (newline != std::string_view::npos) {
      size_t length = newline;
      if (length > 0 && pending[length - 1] == '\r') --length;
      if (length > maxLength) throw TransportLimitError("The server sent a line longer than allowed.");
      std::string line(pending.substr(0, length));
      bufferStart_ += newline + 1;
      return line;
    }
    if (pending.size() > maxLength + 1) throw TransportLimitError("The server sent a line longer than allowed.");
    scanned = pending.size();  // relative to the pending data, so it survives fill() compacting
    fill();
  }
}

std::string Transport::readBytes(size_t count, size_t maxCount) {
  if (count > maxCount) {
    throw TransportLimitError("The server announced " + std::to_string(count) + " bytes, more than the " +
                              std::to_string(maxCount) + " allowed.");
  }
  std::string result;
  result.reserve(count);
  readBytes(count, [&](std::string_view piece) { result.append(piece); });
  return result;
}

void Transport::readBytes(size_t count, const std::function<void(std::string_view)>& sink) {
  size_t buffered = std::min(count, buffer_.size() - bufferStart_);
  if (buffered > 0) {
    sink(std::string_view(buffer_.data() + bufferStart_, buffered));
    bufferStart_ += buffered;
    count -= buffered;
  }
  while (count > 0) {
    char* area = readArea();
    size_t got = receive(area, std::min(count, kReadChunk));
    sink(std::string_view(area, got));
    count -= got;
  }
}

void Transport::readSome(const std::function<void(std::string_view)>& sink) {
  if (bufferStart_ == buffer_.size()) {
    sink(receiveSome());  // straight from the read, not through the buffer
    return;
  }
  std::string_view pending(buffer_.data() + bufferStart_, buffer_.size() - bufferStart_);
  bufferStart_ = buffer_.size();
  sink(pending);
}

void Transport::write(std::string_view bytes) {
  while (!bytes.empty()) {
    throwIfCancelled();
    if (socket_ < 0) throw ConnectionClosedError();
    if (ssl_) {
      ERR_clear_error();
      int count = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), 1 << 30)));
      if (count > 0) {
        bytes.remove_prefix(static_cast<size_t>(count));
        continue;
      }
      awaitTLS(count, false);
      continue;
    }
    ssize_t count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count > 0) {
      bytes.remove_prefix(static_cast<size_t>(count));
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait(socket_, Direction::write);
    } else if (count < 0 && errno != EINTR) {
      if (isConnectionLoss(errno)) throw ConnectionClosedError();
      throw TransportError(std::string("writing failed: ") + std::strerror(errno));
    }
  }
}

void Transport::close() {
  if (ssl_) {
    // Best effort and non-blocking: a close notification if the socket takes
    // it now, never a wait for the peer's.
    if (!cancelled_.load()) {
      ERR_clear_error();
      SSL_shutdown(ssl_);
      ERR_clear_error();
    }
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (socket_ >= 0) {
    ::close(socket_);
    socket_ = -1;
  }
  buffer_.clear();
  bufferStart_ = 0;
}

}  // namespace quillmere
