/*
 * Exercises Http::send against local test servers, in plain HTTP first and then over TLS. Each
 * test sets the reply a server gives, sends a request, and checks both what the client returned or
 * threw and what the server saw. The server's connection and request counts matter as much as the
 * error kind, since they show whether a refusal came before connecting, during the handshake or
 * after sending. The extra CA file is state shared across tests, so each HTTPS test calls trust()
 * before its first request.
 */
#include "platform/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/TLSTrust.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using testing::HttpsServer;
using testing::TestCA;

// Turns httpsOnly off, as send would otherwise refuse the plain servers' http URLs before
// connecting.
Http::Request plainRequest(const std::string& url) {
  Http::Request request;
  request.url = url;
  request.httpsOnly = false;
  request.timeLimit = std::chrono::seconds(30);
  return request;
}

// Gives the kind of the HttpError that send throws. Other exceptions, such as TimeoutError, pass
// through and fail the test by themselves.
HttpError::Kind failureKind(const Http::Request& request) {
  try {
    Http::send(request);
  } catch (const HttpError& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no error for " << request.url;
  // A kind that send itself does not throw, so the caller's comparison fails too.
  return HttpError::Kind::badServerResponse;
}

TEST(HttpTest, SendsMethodHeadersAndBodyAndReturnsAnyStatus) {
  auto server = HttpsServer::plain();
  server->setReply({.status = 503, .headers = {{"X-Answer", "42"}}, .body = "busy"});
  auto request = plainRequest(server->url("/path?q=1"));
  request.method = "PUT";
  request.headers = {{"Content-Type", "text/plain"}};
  request.body = "hello";

  Http::Response response = Http::send(request);

  EXPECT_EQ(response.status, 503);
  // Looked up in lower case on purpose, although the server sends "X-Answer".
  EXPECT_EQ(response.header("x-answer"), "42");
  EXPECT_EQ(response.body, "busy");
  ASSERT_EQ(server->requests().size(), 1u);
  const auto seen = server->requests()[0];
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.target, "/path?q=1");
  EXPECT_EQ(seen.header("Content-Type"), "text/plain");
  EXPECT_EQ(seen.body, "hello");
  EXPECT_FALSE(seen.header("Cookie"));
  // Shows that the bare "Expect:" entry send adds removes the header and does not transmit it.
  EXPECT_FALSE(seen.header("Expect"));
}

TEST(HttpTest, RefusesTargetsOutsideTheAllowedSchemesWithoutConnecting) {
  auto server = HttpsServer::plain();
  // These schemes must be refused under both settings, because turning httpsOnly off admits http
  // and nothing else.
  for (bool httpsOnly : {true, false}) {
    for (std::string url : {std::string("javascript:alert(1)"), std::string("ftp://127.0.0.1/"),
                            std::string("file:///etc/passwd"), std::string("")}) {
      auto request = plainRequest(url);
      request.httpsOnly = httpsOnly;
      EXPECT_EQ(failureKind(request), HttpError::Kind::unsupportedURL) << url;
    }
  }
  // The same server address is acceptable with httpsOnly off, so here the flag alone causes the
  // refusal.
  auto request = plainRequest(server->url("/"));
  request.httpsOnly = true;
  EXPECT_EQ(failureKind(request), HttpError::Kind::unsupportedURL);
  EXPECT_EQ(server->connectionCount(), 0);
}

TEST(HttpTest, CapsTheReplyBody) {
  auto server = HttpsServer::plain();
  server->setReply({.body = std::string(5000, 'x')});
  auto request = plainRequest(server->url("/"));
  // One byte under the 5000-byte reply must fail, and exactly 5000 must pass, which pins the limit
  // as inclusive.
  request.maxResponseBytes = 4999;
  EXPECT_EQ(failureKind(request), HttpError::Kind::tooLarge);
  request.maxResponseBytes = 5000;
  EXPECT_EQ(Http::send(request).body.size(), 5000u);
}

TEST(HttpTest, ASilentServerEndsAtTheTimeLimit) {
  auto server = HttpsServer::plain();
  server->setReply({.silent = true});
  auto request = plainRequest(server->url("/"));
  request.timeLimit = std::chrono::milliseconds(400);
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(Http::send(request), TimeoutError);
  auto took = std::chrono::steady_clock::now() - started;
  // The lower bound sits a little under the 400 ms limit to allow for timer differences. The upper
  // bound is far below the helper's 30 seconds, so passing it means the request's own limit was
  // applied.
  EXPECT_GE(took, std::chrono::milliseconds(350));
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(HttpTest, AStopRequestEndsTheExchange) {
  auto server = HttpsServer::plain();
  server->setReply({.silent = true});
  std::stop_source stop;
  auto request = plainRequest(server->url("/"));
  // Long enough that the time limit cannot be what ends the request. The stop comes after 200 ms
  // and curl polls for it at least once a second, which fits within the 3 seconds allowed below.
  request.timeLimit = std::chrono::seconds(20);
  request.stop = stop.get_token();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(Http::send(request), CancelledError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  stopper.join();
  // Already stopped: nothing is sent.
  const int connections = server->connectionCount();
  // The token stays stopped, so send throws from the check it makes before starting the transfer.
  EXPECT_THROW(Http::send(request), CancelledError);
  EXPECT_EQ(server->connectionCount(), connections);
}

TEST(HttpTest, NothingListeningIsANetworkError) {
  int port;
  {
    // The server lives just for this block: its port number is kept, and by the time of the
    // request nothing should be listening there.
    auto server = HttpsServer::plain();
    port = server->port();
  }
  EXPECT_EQ(failureKind(plainRequest("http://127.0.0.1:" + std::to_string(port) + "/")), HttpError::Kind::network);
}

TEST(HttpTest, RedirectsAreReturnedUnlessAskedForAndNeverFollowedToHttp) {
  auto target = HttpsServer::plain();
  auto server = HttpsServer::plain();
  server->setReply({.status = 302, .headers = {{"Location", target->url("/next")}}});
  auto request = plainRequest(server->url("/"));

  // With redirects off, the 302 is an ordinary response and its Location is left to the caller.
  Http::Response response = Http::send(request);
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("Location"), target->url("/next"));

  request.followRedirects = true;
  // The target is a plain HTTP server. Although httpsOnly is off for the first URL, redirects
  // accept https alone, so curl reports an unsupported protocol and the target sees no connection.
  EXPECT_EQ(failureKind(request), HttpError::Kind::unsupportedURL);
  EXPECT_EQ(target->connectionCount(), 0);
}

TEST(HttpTest, HttpsWithATrustedCertificateForTheHost) {
  const auto& ca = TestCA::shared();
  ca.trust();
  HttpsServer server(ca.localhost().certificateFile, ca.localhost().keyFile);
  server.setReply({.status = 201, .body = "made"});
  // The one certificate has to match both as an IP address and as a host name.
  for (std::string host : {"127.0.0.1", "localhost"}) {
    Http::Request request;
    request.url = server.url("/", host);
    request.timeLimit = std::chrono::seconds(30);
    Http::Response response = Http::send(request);
    EXPECT_EQ(response.status, 201) << host;
    EXPECT_EQ(response.body, "made");
  }
}

TEST(HttpTest, RefusesACertificateForAnotherHostOrFromAnUntrustedIssuer) {
  const auto& ca = TestCA::shared();
  ca.trust();
  // The issuer is trusted here, so the host name is the sole reason to refuse.
  HttpsServer otherHost(ca.otherHost().certificateFile, ca.otherHost().keyFile);
  Http::Request request;
  request.url = otherHost.url("/");
  request.timeLimit = std::chrono::seconds(30);
  EXPECT_EQ(failureKind(request), HttpError::Kind::tls);

  HttpsServer untrusted(ca.localhost().certificateFile, ca.localhost().keyFile);
  request.url = untrusted.url("/");
  // Now the certificate's host is right and the trust is missing: first because the extra CA file
  // cannot be read, then because none is set and the system store does not know the test issuer.
  TLSTrust::setAdditionalCAFile("/nonexistent/ca.pem");
  EXPECT_EQ(failureKind(request), HttpError::Kind::tls);
  TLSTrust::setAdditionalCAFile({});
  EXPECT_EQ(failureKind(request), HttpError::Kind::tls);
  EXPECT_TRUE(otherHost.requests().empty());
  EXPECT_TRUE(untrusted.requests().empty());
}

// A server that speaks nothing newer than TLS 1.1 never sees the request,
// even with a certificate the client trusts: it could be carrying a token.
TEST(HttpTest, RefusesServersLimitedToTLSBelow1Point2) {
  auto& ca = TestCA::shared();
  ca.trust();
  auto certificate = ca.issue("localhost-rsa", {"localhost", "127.0.0.1"}, TestCA::KeyType::rsa2048);
  HttpsServer server(certificate.certificateFile, certificate.keyFile, HttpsServer::Protocols::tls10And11Only);
  Http::Request request;
  request.url = server.url("/token");
  request.method = "POST";
  request.headers = {{"Authorization", "Bearer secret-token"}};
  request.body = "grant_type=refresh_token";
  request.timeLimit = std::chrono::seconds(30);
  EXPECT_EQ(failureKind(request), HttpError::Kind::tls);
  // One connection and no request shows that the refusal came during the handshake, before the
  // Authorization header or the body could be sent.
  EXPECT_EQ(server.connectionCount(), 1);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpTest, FollowsRedirectsToHttpsWhenAsked) {
  const auto& ca = TestCA::shared();
  ca.trust();
  HttpsServer target(ca.localhost().certificateFile, ca.localhost().keyFile);
  target.setReply({.body = "arrived"});
  HttpsServer server(ca.localhost().certificateFile, ca.localhost().keyFile);
  server.setReply({.status = 301, .headers = {{"Location", target.url("/next")}}});
  Http::Request request;
  request.url = server.url("/");
  request.followRedirects = true;
  request.timeLimit = std::chrono::seconds(30);
  Http::Response response = Http::send(request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "arrived");
  // The 301's headers were cleared when the second response began, so its Location must not show
  // up in the final one.
  EXPECT_FALSE(response.header("Location"));
}

}  // namespace
}  // namespace quillmere
