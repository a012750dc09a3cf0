#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillmere::testing {

int bindLoopback(int descriptor) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in address asks for a free port; getsockname then fills in the one assigned.
  if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("cannot bind a loopback socket");
  }
  return ntohs(address.sin_port);
}

int unusedLoopbackPort() {
  int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Closing the socket frees the port, so another process could take it before the caller does.
  int port = bindLoopback(descriptor);
  ::close(descriptor);
  return port;
}

SilentListener::SilentListener() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  port_ = bindLoopback(socket_);
  // Nothing here accepts, so clients connect through the backlog and wait.
  if (::listen(socket_, 8) != 0) throw std::runtime_error("cannot listen on loopback");
}

SilentListener::~SilentListener() { ::close(socket_); }

}  // namespace quillmere::testing
