#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

namespace quillmere::testing {

// A real SMTP submission server (Debian's aiosmtpd under /usr/bin/python3,
// tests/support/smtp_server.py) on 127.0.0.1 and a free port, for the life of
// the object. STARTTLS, implicit TLS or plain; AUTH PLAIN, LOGIN and XOAUTH2
// checked against the user, password and token of its Options. Every accepted
// message is kept with its envelope; scripted refusals are described in the
// script. The constructor returns once the server listens and throws
// std::runtime_error if it does not start.
class SmtpServer {
 public:
  enum class Mode { startTLS, tls, plain };

  struct Options {
    Mode mode = Mode::startTLS;
    std::string user = "sender@example.test";
    std::string password = "correct horse battery staple";
    std::string token = "ya29.test-access-token";
    std::vector<std::string> excludedMechanisms;  // e.g. {"PLAIN"} to force LOGIN
    // The certificate the server presents; the shared TestCA's localhost one
    // when absent.
    std::optional<TestCA::ServerCertificate> certificate;
    size_t sizeLimit = 64 * 1024 * 1024;
  };

  struct Received {
    std::string mailFrom;
    std::vector<std::string> recipients;
    std::vector<std::string> mailOptions;
    std::string login;
    std::string mechanism;  // "PLAIN", "LOGIN", "XOAUTH2", or "" without sign-in
    bool tls = false;
    std::string data;  // as received after dot-unstuffing, CRLF line ends
  };

  SmtpServer();
  explicit SmtpServer(Options options);
  ~SmtpServer();
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  int port() const { return port_; }
  const Options& options() const { return options_; }

  // Every message accepted so far, in order. The server writes a message
  // before it answers 250, so a send that returned is already here.
  std::vector<Received> received() const;

 private:
  Options options_;
  TempDir dir_{"quillmere-smtp"};
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

}  // namespace quillmere::testing
