/*
 * Runs performOneClick against a local HTTPS server and judges it by the requests that server
 * recorded as well as by how the call ended. A test sets the server's reply first, then performs
 * an Unsubscribe, mostly one parsed from text. Expected failures are compared by HttpError kind,
 * and a second, plain server shows by its connection count that nothing went out unencrypted.
 */
#include "text/Unsubscribe.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/Http.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using testing::HttpsServer;
using testing::TestCA;
using std::nullopt;

class OneClickTest : public ::testing::Test {
 protected:
  void SetUp() override { TestCA::shared().trust(); }
  // Built anew with the fixture for each test, so the request counts below start from zero.
  HttpsServer server{TestCA::shared().localhost().certificateFile, TestCA::shared().localhost().keyFile};

  Unsubscribe target(std::string_view path) {
    return Unsubscribe::parse("<" + server.url(path) + ">\n" + std::string(Unsubscribe::oneClickMarker));
  }
};

// Catches HttpError alone; an unrelated exception goes on to the test and fails it there.
HttpError::Kind failureKind(const Unsubscribe& unsubscribe) {
  try {
    unsubscribe.performOneClick();
  } catch (const HttpError& error) {
    return error.kind();
  }
  // ADD_FAILURE doesn't stop the test, so a value still has to be returned, even though the
  // failure is already recorded.
  ADD_FAILURE() << "no error";
  return HttpError::Kind::network;
}

TEST_F(OneClickTest, PostsExactlyTheOneClickFormAndSucceedsOn2xx) {
  for (int status : {200, 202, 204}) {
    server.setReply({.status = status, .body = "you are gone"});
    EXPECT_NO_THROW(target("/u?id=7").performOneClick()) << status;
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/u?id=7");
    EXPECT_EQ(request.body, "List-Unsubscribe=One-Click");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // "List-Unsubscribe" is 16 characters, "=" 1 and "One-Click" 9, so 26.
    EXPECT_EQ(request.header("Content-Length"), "26");
    EXPECT_FALSE(request.header("Cookie"));
    EXPECT_FALSE(request.header("Authorization"));
  }
}

TEST_F(OneClickTest, OtherStatusesAreABadServerResponse) {
  // The 301 comes without a Location, so there is nowhere to go and it counts as the final status,
  // outside 200 to 299.
  for (int status : {301, 400, 404, 500}) {
    server.setReply({.status = status});
    EXPECT_EQ(failureKind(target("/u")), HttpError::Kind::badServerResponse) << status;
  }
}

TEST_F(OneClickTest, KeepsNoCookieBetweenRequests) {
  server.setReply({.headers = {{"Set-Cookie", "session=abc; Path=/"}}});
  target("/u").performOneClick();
  target("/u").performOneClick();
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the second request can tell: the first left before any Set-Cookie had arrived.
  EXPECT_FALSE(requests[1].header("Cookie"));
}

TEST_F(OneClickTest, FollowsARedirectToHttpsOnly) {
  server.setHandler([this](const testing::RecordedRequest& request) -> HttpsServer::Reply {
    // A 307 keeps the method and body, where a 301 or 302 may turn a POST into a GET.
    if (request.target == "/u") return {.status = 307, .headers = {{"Location", server.url("/done")}}};
    return {.status = 200};
  });
  EXPECT_NO_THROW(target("/u").performOneClick());
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].body, "List-Unsubscribe=One-Click");

  auto plain = HttpsServer::plain();
  // This reply has to replace the handler above, or "/u" would still end at "/done" with a 200 and
  // no error.
  server.setReply({.status = 307, .headers = {{"Location", plain->url("/u")}}});
  // A badServerResponse would mean the 307 itself was taken as the answer, not that its target was
  // refused.
  EXPECT_NE(failureKind(target("/u")), HttpError::Kind::badServerResponse);
  EXPECT_EQ(plain->connectionCount(), 0);
}

TEST_F(OneClickTest, NeverRequestsATargetThatIsNotHttps) {
  auto plain = HttpsServer::plain();
  EXPECT_EQ(failureKind(Unsubscribe{}), HttpError::Kind::unsupportedURL);
  EXPECT_EQ(failureKind(Unsubscribe::parse("<" + plain->url("/u") + ">#one-click")), HttpError::Kind::unsupportedURL);
  EXPECT_EQ(failureKind(Unsubscribe::parse("<javascript:alert(1)>#one-click")), HttpError::Kind::unsupportedURL);
  // Even when handed one directly.
  for (std::string url : {plain->url("/u"), std::string("javascript:fetch('") + plain->url("/u") + "')"}) {
    EXPECT_EQ(failureKind(Unsubscribe{url, nullopt, nullopt}), HttpError::Kind::unsupportedURL) << url;
  }
  EXPECT_EQ(plain->connectionCount(), 0);
}

TEST_F(OneClickTest, AServerThatNeverAnswersEndsAtTwentySeconds) {
  server.setReply({.silent = true});
  auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(target("/u").performOneClick(), TimeoutError);
  auto took = std::chrono::steady_clock::now() - started;
  // The lower bound shows that the 20-second limit ended the wait, not an early failure; the upper
  // one leaves slack for a slow machine.
  EXPECT_GE(took, std::chrono::seconds(19));
  EXPECT_LT(took, std::chrono::seconds(25));
}

}  // namespace
}  // namespace quillmere
