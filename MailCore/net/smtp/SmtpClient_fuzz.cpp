// libFuzzer target for the SMTP client's reading of replies: a server on
// loopback answers with the input and the client connects, signs in and sends
// one message through it. Every refusal and malformed reply must end in an
// error, never a crash or a hang. Seeds: SmtpClient_corpus/ (whole sessions,
// multi-line replies, malformed codes).

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "model/Error.h"
#include "net/smtp/SmtpClient.h"

using namespace quillmere;

namespace {

int listener = -1;
int listenPort = 0;

void listenOnce() {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0) {
    std::abort();
  }
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listenPort = ntohs(address.sin_port);
}

// Answers one connection with `replies` whatever the client says, then
// reads the client out so its writes never block.
void serve(std::string replies) {
  int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return;
  for (size_t sent = 0; sent < replies.size();) {
    ssize_t count = ::send(connection, replies.data() + sent, replies.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
  ::shutdown(connection, SHUT_WR);
  char sink[4096];
  while (::recv(connection, sink, sizeof sink, 0) > 0) {
  }
  ::close(connection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (listener < 0) listenOnce();
  std::thread server(serve, std::string(reinterpret_cast<const char*>(data), size));
  SmtpClient::Options options;
  options.host = "127.0.0.1";
  options.port = listenPort;
  options.security = ConnectionSecurity::plain;
  options.limits.connect = options.limits.signIn = options.limits.mailFrom = options.limits.recipient =
      options.limits.data = options.limits.contentUpload = options.limits.afterContent = options.limits.quit =
          std::chrono::seconds(5);
  {
    SmtpClient client(options);
    try {
      client.connect();
      // The first byte picks the sign-in, so each mechanism's replies are read.
      switch (size ? data[0] % 3 : 0) {
        case 0: client.login("someone@example.org", "a secret password"); break;
        case 1: client.loginXOAuth2("someone@example.org", "ya29.token"); break;
        default: break;
      }
      client.send("someone@example.org", {"one@example.org", "two@example.org"}, "Subject: hi\r\n\r\n.dot\r\n");
    } catch (const Error&) {
    }
    client.disconnect();
  }
  server.join();
  return 0;
}
