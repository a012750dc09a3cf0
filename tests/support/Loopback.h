#pragma once

namespace quillmere::testing {

// Binds a new socket (stream or datagram) to 127.0.0.1 and a free port;
// returns the port. Throws std::runtime_error when it cannot.
int bindLoopback(int descriptor);

// A TCP port on 127.0.0.1 with nothing listening: bound, read and released,
// so connecting to it is refused.
int unusedLoopbackPort();

// A socket listening on 127.0.0.1 that never accepts: the kernel completes
// connections, but no byte ever arrives. For time limits.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace quillmere::testing
