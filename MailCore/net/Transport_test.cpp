/*
 * Exercises the transport against real sockets on the loopback address. A ScriptedServer accepts
 * one connection on its own thread, runs the test's script on a Peer, and then holds the
 * connection open until the server is destroyed. Each test declares a Transport after the server
 * it talks to, so the transport goes first: its closing ends a script still blocked in a read, and
 * the server's destructor can then join the thread. The fixture trusts the test CA for the length
 * of each test.
 */
#include "net/Transport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "net/HostLookup.h"
#include "platform/Http.h"
#include "platform/TLSTrust.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::TestCA;

// A one-connection server on 127.0.0.1 that runs a script against whatever
// connects: plain lines, a TLS handshake with a chosen certificate, closing.
class ScriptedServer {
 public:
  // The server's end of the accepted connection, in the clear until acceptTLS() sets ssl_ and
  // under TLS from then on. It does not own the descriptor: SSL_set_fd leaves closing to the
  // caller, and the server thread closes it after the Peer is gone.
  class Peer {
   public:
    Peer(int descriptor) : descriptor_(descriptor) {}
    ~Peer() {
      if (ssl_) SSL_free(ssl_);
      if (context_) SSL_CTX_free(context_);
    }
    // Reads up to "\n" or the end of the connection, whichever comes first, and drops one trailing
    // "\r". A client that goes away therefore yields a partial or empty line and not an error,
    // which lets a blocked script finish.
    std::string readLine() {
      std::string line;
      char c;
      while (receive(&c) && c != '\n') line += c;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    void write(std::string_view bytes) {
      if (ssl_) {
        SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
      } else {
        (void)!::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
    // Runs the server side of the handshake on the same descriptor and returns whether it
    // succeeded. A script may call it at once for implicit TLS or after plain lines for STARTTLS.
    // `maxVersion` 0 keeps OpenSSL's own version range; another value offers TLS 1.0 up to that
    // version.
    bool acceptTLS(const TestCA::ServerCertificate& certificate, int maxVersion = 0) {
      context_ = SSL_CTX_new(TLS_server_method());
      if (maxVersion) {
        // RSA key exchange: with it even a client at OpenSSL's default
        // security level would speak TLS 1.0 and 1.1 unless told not to.
        SSL_CTX_set_cipher_list(context_, "AES128-SHA:AES256-SHA:@SECLEVEL=0");
        // The lower limit has to come down as well: a default minimum above `maxVersion` would
        // leave no version to offer, and the handshake would fail for the wrong reason.
        SSL_CTX_set_min_proto_version(context_, TLS1_VERSION);
        SSL_CTX_set_max_proto_version(context_, maxVersion);
      }
      SSL_CTX_use_certificate_file(context_, certificate.certificateFile.c_str(), SSL_FILETYPE_PEM);
      SSL_CTX_use_PrivateKey_file(context_, certificate.keyFile.c_str(), SSL_FILETYPE_PEM);
      ssl_ = SSL_new(context_);
      SSL_set_fd(ssl_, descriptor_);
      return SSL_accept(ssl_) == 1;
    }
    // The host name the client asked for in its TLS hello (SNI); empty before TLS or when the
    // client sent none.
    std::string serverName() const {
      const char* name = ssl_ ? SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name) : nullptr;
      return name ? name : "";
    }
    // Ends the connection in both directions at once while the descriptor stays valid until the
    // server thread closes it. Data already sent still reaches the client ahead of the end.
    void shutdownSocket() { ::shutdown(descriptor_, SHUT_RDWR); }

   private:
    // One byte at a time, so that a plain read never takes bytes beyond the line, such as the
    // start of a TLS hello that acceptTLS() must still find in the socket.
    bool receive(char* c) {
      return ssl_ ? SSL_read(ssl_, c, 1) == 1 : ::recv(descriptor_, c, 1, 0) == 1;
    }
    int descriptor_;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
  };

  explicit ScriptedServer(std::function<void(Peer&)> script) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    // The address was bound with port 0, which lets the kernel pick a free one; getsockname()
    // reads back which, so tests running side by side do not collide.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started in the constructor's body, when the mutex and the condition variable declared after
    // thread_ already exist.
    thread_ = std::thread([this, script = std::move(script)] {
      int descriptor = ::accept(listener_, nullptr, nullptr);
      // Reached when nobody connected and the destructor shut the listener down.
      if (descriptor < 0) return;
      {
        Peer peer(descriptor);
        script(peer);
        // Keeps the connection open after the script has ended. Without this wait a script that
        // merely stops sending would look like a closed connection, and a test expecting
        // TimeoutError would see ConnectionClosedError.
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return stopping_; });
      }
      ::close(descriptor);
    });
  }
  // Ends the thread wherever it stands: the flag and the notification release one that has run its
  // script, shutting down the listener releases one still in accept(). The listener is closed only
  // after the join, so the thread never uses a descriptor number that has been given out again.
  ~ScriptedServer() {
    {
      // Set under the lock, or the notification could fall between the thread's check of stopping_
      // and its sleep and be lost.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    finished_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool stopping_ = false;
};

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override { ca.trust(); }
  // The additional CA is a setting of the whole process, so it is taken back before another test
  // runs.
  void TearDown() override { TLSTrust::setAdditionalCAFile({}); }

  // The mail transport (IMAP's and SMTP's) and the HTTP client each connect
  // to `host` on a server with `certificate`: both take it exactly when
  // `accepted`, and a refusal is the certificate's.
  void expectTakenByBoth(const TestCA::ServerCertificate& certificate, const std::string& host, bool accepted) {
    ScriptedServer server([&](ScriptedServer::Peer& peer) {
      if (peer.acceptTLS(certificate)) peer.write("ok\r\n");
    });
    Transport transport(options(server.port(), ConnectionSecurity::tls, host));
    try {
      transport.connect();
      EXPECT_TRUE(accepted) << "the mail transport took the certificate";
      EXPECT_EQ(transport.readLine(), "ok");
    } catch (const TLSError& error) {
      EXPECT_FALSE(accepted) << error.what();
      EXPECT_TRUE(error.certificateRejected()) << error.what();
      // rfind() with position 0 can match only at the start, so this checks the prefix and leaves
      // the reason that follows open.
      EXPECT_EQ(std::string(error.what()).rfind("The certificate of " + host + " could not be verified: ", 0), 0)
          << error.what();
    }

    testing::HttpsServer https(certificate.certificateFile, certificate.keyFile);
    Http::Request request;
    request.url = https.url("/", host);
    // A credential that must not leave the client when the certificate is refused; the count of
    // requests below shows whether the server got to see one.
    request.headers.push_back({"Authorization", "Bearer secret-token"});
    try {
      EXPECT_EQ(Http::send(request).status, 200);
      EXPECT_TRUE(accepted) << "the HTTP client took the certificate";
    } catch (const HttpError& error) {
      EXPECT_FALSE(accepted) << error.what();
      EXPECT_EQ(error.kind(), HttpError::Kind::tls) << error.what();
    }
    EXPECT_EQ(https.requests().size(), accepted ? 1u : 0u);
  }

  Transport::Options options(int port, ConnectionSecurity security, std::string host = "localhost") {
    Transport::Options result;
    result.host = std::move(host);
    result.port = port;
    result.security = security;
    result.connectTimeout = 5s;
    result.idleTimeout = 5s;
    return result;
  }

  TestCA& ca = TestCA::shared();
};

TEST_F(TransportTest, ImplicitTLSCarriesLinesAndLiteralsBothWays) {
  // Declared ahead of the server, whose destructor joins the thread that writes it. The test reads
  // it only after "echo ping" has arrived, which the script sends after the assignment.
  std::string serverName;
  ScriptedServer server([&](ScriptedServer::Peer& peer) {
    if (!peer.acceptTLS(ca.localhost())) return;
    serverName = peer.serverName();
    // A TLS record holds at most 16384 bytes, so the 100000 bytes span at least seven and
    // readBytes() has to join several reads. "tail" right behind them shows that it stops at the
    // exact count.
    peer.write("* hello\r\nbare newline\n" + std::string(100000, 'x') + "tail\r\n");
    std::string line = peer.readLine();
    peer.write("echo " + line + "\r\n");
  });
  Transport transport(options(server.port(), ConnectionSecurity::tls));
  transport.connect();
  EXPECT_TRUE(transport.isSecure());
  EXPECT_EQ(transport.readLine(), "* hello");
  EXPECT_EQ(transport.readLine(), "bare newline");
  EXPECT_EQ(transport.readBytes(100000, 200000), std::string(100000, 'x'));
  EXPECT_EQ(transport.readLine(), "tail");
  transport.write("ping\r\n");
  EXPECT_EQ(transport.readLine(), "echo ping");
  EXPECT_EQ(serverName, "localhost");
}

TEST_F(TransportTest, VerifiesHostNamesAndIPAddresses) {
  struct Case {
    std::string host;
    bool otherCertificate;
    bool trusted;
    bool accepted;
  };
  // The flags stand for otherCertificate, trusted and accepted. The server's own certificate
  // serves for the address; the other host's fails for the name and for the address; the last case
  // fails on trust alone, since its name matches.
  for (const Case& c : {Case{"127.0.0.1", false, true, true}, Case{"localhost", true, true, false},
                        Case{"127.0.0.1", true, true, false}, Case{"localhost", false, false, false}}) {
    SCOPED_TRACE(c.host + (c.otherCertificate ? " other" : " own") + (c.trusted ? " trusted" : " untrusted"));
    if (!c.trusted) TLSTrust::setAdditionalCAFile({});
    ScriptedServer server([&](ScriptedServer::Peer& peer) {
      if (peer.acceptTLS(c.otherCertificate ? ca.otherHost() : ca.localhost())) peer.write("ok\r\n");
    });
    Transport transport(options(server.port(), ConnectionSecurity::tls, c.host));
    if (c.accepted) {
      transport.connect();
      EXPECT_EQ(transport.readLine(), "ok");
    } else {
      try {
        transport.connect();
        ADD_FAILURE() << "connected despite the certificate";
      } catch (const TLSError& error) {
        EXPECT_TRUE(error.certificateRejected()) << error.what();
      }
    }
    // Puts back the trust an untrusted case took away, so the order of the cases does not matter.
    ca.trust();
  }
}

// Certificates that name their host only as the subject's common name, or
// whose key or signature is weak, are refused by the mail transport and the
// HTTP client alike, even where the machine's OpenSSL configuration is looser
// than ours: the cases run in a child of this test under a configuration at
// security level 0, which would accept the weak ones.
TEST_F(TransportTest, RefusesCommonNameOnlyWeakKeyAndSHA1CertificatesUnderALooseConfiguration) {
  // The test runs twice. The parent lacks the variable, writes the loose configuration, starts
  // this same test in a child process and judges its result; the child has the variable and goes
  // on to the cases. A new process is needed because OpenSSL loads its configuration once, when it
  // initialises.
  if (!std::getenv("QUILLMERE_LOOSE_OPENSSL")) {
    testing::TempDir dir("quillmere-openssl");
    std::ofstream(dir / "loose.cnf") << "openssl_conf = init\n[init]\nssl_conf = ssl\n[ssl]\nsystem_default = loose\n"
                                        "[loose]\nCipherString = DEFAULT:@SECLEVEL=0\n";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto finished = testing::runProgram(
        std::filesystem::read_symlink("/proc/self/exe").string(),
        {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        {{"OPENSSL_CONF", (dir / "loose.cnf").string()}, {"QUILLMERE_LOOSE_OPENSSL", "1"}, {"TMPDIR", dir.path().string()}}, "");
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->exitStatus, 0) << finished->output << finished->errors;
    // A filter that matches no test also exits with 0, so the exit status alone would not prove
    // that the child ran anything.
    EXPECT_NE(finished->output.find("[  PASSED  ] 1 test"), std::string::npos) << finished->output;
    return;
  }
  SSL_CTX* system = SSL_CTX_new(TLS_client_method());
  // Without this check the weak certificates could be refused by the machine's own settings, and
  // the cases would pass without testing ours.
  ASSERT_EQ(SSL_CTX_get_security_level(system), 0) << "the loose configuration is not in effect";
  SSL_CTX_free(system);

  struct Case {
    const char* name;
    TestCA::ServerCertificate certificate;
    bool accepted;
  };
  // The first case is the control: it differs from the refused ones by having neither flaw, so a
  // refusal there would point at the set-up.
  const std::vector<Case> cases = {
      {"alternative names", ca.localhost(), true},
      {"common name only", ca.issue("cn-only", {"localhost"}, TestCA::KeyType::p256, TestCA::Flaw::noAlternativeNames),
       false},
      {"RSA 1024", ca.issue("rsa-1024", {"localhost"}, TestCA::KeyType::rsa1024), false},
      {"SHA-1", ca.issue("sha-1", {"localhost"}, TestCA::KeyType::p256, TestCA::Flaw::sha1Signature), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectTakenByBoth(c.certificate, "localhost", c.accepted);
  }
}

TEST_F(TransportTest, TheHostMustBeADNSNameOrAddressAmongTheAlternativeNames) {
  struct Case {
    std::string names;
    TestCA::ServerCertificate certificate;
    std::string host;
    bool accepted;
  };
  std::vector<Case> cases = {
      {"localhost and an e-mail address", ca.issue("dns-and-email", {"localhost", "email:postmaster@localhost"}),
       "localhost", true},
      {"its address", ca.issue("address", {"127.0.0.1"}), "127.0.0.1", true},
      {"its address, for a name", ca.issue("address-for-name", {"127.0.0.1"}), "localhost", false},
      {"its name, for an address", ca.issue("name-for-address", {"localhost"}), "127.0.0.1", false},
      {"an e-mail address, for an address",
       ca.issue("email-for-address", {"127.0.0.1", "email:postmaster@localhost"}, TestCA::KeyType::p256,
                TestCA::Flaw::hostOnlyInCommonName),
       "127.0.0.1", false},
  };
  for (const auto& impostor : ca.impostorsForLocalhost()) {
    cases.push_back({impostor.names, impostor.certificate, "localhost", false});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names + " for " + c.host);
    expectTakenByBoth(c.certificate, c.host, c.accepted);
  }
}

TEST_F(TransportTest, TestHostMapResolvesANameAndTheCertificateIsCheckedForIt) {
  // Names under .invalid are reserved never to resolve, so only the map can lead this one to the
  // server.
  setTestHostMap({{"other.invalid", "127.0.0.1"}});
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "after the map ended");
    std::string serverName;
    ScriptedServer server([&](ScriptedServer::Peer& peer) {
      if (peer.acceptTLS(ca.otherHost())) {
        serverName = peer.serverName();
        peer.write("ok\r\n");
      }
    });
    Transport transport(options(server.port(), ConnectionSecurity::tls, "other.invalid"));
    if (mapped) {
      transport.connect();
      EXPECT_EQ(transport.readLine(), "ok");
      EXPECT_EQ(serverName, "other.invalid");
      // Ends the map for the second round, in which the look-up fails and the server is destroyed
      // without ever having had a connection.
      setTestHostMap({});
    } else {
      EXPECT_THROW(transport.connect(), HostUnreachableError);
    }
  }
}

TEST_F(TransportTest, StartTLSUpgradesAndRefusesDataSentAheadOfTheHandshake) {
  for (bool inject : {false, true}) {
    SCOPED_TRACE(inject ? "injected" : "clean");
    ScriptedServer server([&](ScriptedServer::Peer& peer) {
      peer.write("220 ready\r\n");
      if (peer.readLine() != "STARTTLS") return;
      // Both lines go out in one write, so the injected one is already on its way together with
      // the go-ahead when the client calls startTLS().
      peer.write(inject ? "220 go\r\n250 injected\r\n" : "220 go\r\n");
      if (peer.acceptTLS(ca.localhost())) peer.write("250 secure\r\n");
    });
    Transport transport(options(server.port(), ConnectionSecurity::startTLS));
    transport.connect();
    EXPECT_FALSE(transport.isSecure());
    EXPECT_EQ(transport.readLine(), "220 ready");
    transport.write("STARTTLS\r\n");
    EXPECT_EQ(transport.readLine(), "220 go");
    if (inject) {
      EXPECT_THROW(transport.startTLS(), TLSError);
      continue;
    }
    transport.startTLS();
    EXPECT_TRUE(transport.isSecure());
    EXPECT_EQ(transport.readLine(), "250 secure");
  }
}

TEST_F(TransportTest, TypedFailures) {
  Transport refused(options(testing::unusedLoopbackPort(), ConnectionSecurity::plain, "127.0.0.1"));
  try {
    refused.connect();
    ADD_FAILURE() << "connected to a closed port";
  } catch (const HostUnreachableError& error) {
    EXPECT_EQ(error.host(), "127.0.0.1");
  }

  Transport unknown(options(25, ConnectionSecurity::plain, "no-such-host.invalid"));
  EXPECT_THROW(unknown.connect(), HostUnreachableError);

  // The resolver would wrap these around to another port (99999 is 34463).
  for (int port : {0, -1, 65536, 99999}) {
    Transport outOfRange(options(port, ConnectionSecurity::plain, "127.0.0.1"));
    EXPECT_THROW(outOfRange.connect(), HostUnreachableError) << port;
  }

  // The connection stays open after these bytes, so the wait for the line's end can finish only by
  // the 200 ms idle limit; the partial line is not returned.
  ScriptedServer silent([](ScriptedServer::Peer& peer) { peer.write("partial line without end"); });
  auto silentOptions = options(silent.port(), ConnectionSecurity::plain);
  silentOptions.idleTimeout = 200ms;
  Transport waiting(silentOptions);
  waiting.connect();
  EXPECT_THROW(waiting.readLine(), TimeoutError);

  ScriptedServer closing([](ScriptedServer::Peer& peer) {
    peer.write("last words\r\n");
    peer.shutdownSocket();
  });
  Transport closed(options(closing.port(), ConnectionSecurity::plain));
  closed.connect();
  EXPECT_EQ(closed.readLine(), "last words");
  EXPECT_THROW(closed.readLine(), ConnectionClosedError);

  ScriptedServer chatty([](ScriptedServer::Peer& peer) { peer.write(std::string(5000, 'a') + "\r\n"); });
  Transport limited(options(chatty.port(), ConnectionSecurity::plain));
  limited.connect();
  EXPECT_THROW(limited.readLine(1000), TransportLimitError);
  // 2000 is over the limit of 1000 before any reading, so the result does not depend on what the
  // failed readLine() left behind.
  EXPECT_THROW(limited.readBytes(2000, 1000), TransportLimitError);
}

TEST_F(TransportTest, RefusesServersThatOnlySpeakTLSBelow1Point2) {
  // The RSA key exchange that acceptTLS() selects for old versions needs an RSA key. The
  // certificate is otherwise good for the host, so the refusal must be about the version, and
  // certificateRejected() has to be false.
  auto certificate = ca.issue("localhost-rsa", {"localhost", "127.0.0.1"}, TestCA::KeyType::rsa2048);
  ScriptedServer server([&](ScriptedServer::Peer& peer) { peer.acceptTLS(certificate, TLS1_1_VERSION); });
  Transport transport(options(server.port(), ConnectionSecurity::tls));
  try {
    transport.connect();
    ADD_FAILURE() << "connected with TLS 1.1";
  } catch (const TLSError& error) {
    EXPECT_FALSE(error.certificateRejected()) << error.what();
  }
}

TEST_F(TransportTest, PlainTLSServerAnswersAreNotMistakenForTLS) {
  ScriptedServer server([](ScriptedServer::Peer& peer) { peer.write("220 plain text server\r\n"); });
  Transport transport(options(server.port(), ConnectionSecurity::tls));
  EXPECT_THROW(transport.connect(), TLSError);
}

TEST_F(TransportTest, DeadlineEndsAWaitEvenWhileDataTrickles) {
  ScriptedServer server([](ScriptedServer::Peer& peer) {
    // Sixteen bytes 50 ms apart keep data coming for about 800 ms. Each is progress, so the 5 s
    // idle limit cannot end the wait early; only the 300 ms deadline can, and the 1500 ms bound
    // below tells the two apart.
    for (int i = 0; i < 16; ++i) {
      peer.write("x");
      std::this_thread::sleep_for(50ms);
    }
  });
  Transport transport(options(server.port(), ConnectionSecurity::plain));
  transport.connect();
  transport.setTimeout(300ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(transport.readLine(), TimeoutError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

TEST_F(TransportTest, CancelAndInterruptFromAnotherThread) {
  ScriptedServer server([&](ScriptedServer::Peer& peer) {
    if (!peer.acceptTLS(ca.localhost())) return;
    peer.readLine();  // waits for "more"
    peer.write("after the interrupt\r\n");
  });
  auto longWait = options(server.port(), ConnectionSecurity::tls);
  longWait.idleTimeout = 30s;
  Transport transport(longWait);
  transport.connect();

  // The pause makes it likely that the read is already waiting, but the test does not hang on it:
  // an interrupt that comes early applies to the next wait.
  std::thread interrupter([&] {
    std::this_thread::sleep_for(100ms);
    transport.interrupt();
  });
  EXPECT_THROW(transport.readLine(), ConnectionInterruptedError);
  interrupter.join();
  // Writing and reading on after the interrupt shows that the TLS session survived the abandoned
  // read.
  transport.write("more\r\n");
  EXPECT_EQ(transport.readLine(), "after the interrupt");

  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);
    transport.cancel();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(transport.readLine(), CancelledError);
  // Far below the 30 s idle limit, so it was the cancel that ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  canceller.join();
  EXPECT_THROW(transport.write("again\r\n"), CancelledError);
}

TEST_F(TransportTest, CancelStopsAConnectThatHangsInTheHandshake) {
  // Accepts TCP but never answers the TLS hello.
  ScriptedServer server([](ScriptedServer::Peer& peer) { peer.readLine(); });
  // Both limits are 30 s, so after 100 ms only the cancel can end the handshake; a limit that
  // passed would give TimeoutError instead.
  auto hanging = options(server.port(), ConnectionSecurity::tls);
  hanging.connectTimeout = 30s;
  hanging.idleTimeout = 30s;
  Transport transport(hanging);
  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);
    transport.cancel();
  });
  EXPECT_THROW(transport.connect(), CancelledError);
  canceller.join();
}

}  // namespace
}  // namespace quillmere
