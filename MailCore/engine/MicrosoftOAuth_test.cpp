/*
 * Exercises the sign-in code first by direct calls and then against a local HTTPS server. The
 * direct tests feed hand-written callbacks, ID tokens and reply bodies to the public functions and
 * open no connection. The server tests share a fixture that starts a fresh server for each test;
 * they set a reply, run finish() or refresh(), then look at the result and, where it matters, at
 * the requests received. configuration() supplies the fixed clock that makes expiry times exact,
 * and failureOf() turns a thrown Failure into a value to compare.
 */
#include "engine/MicrosoftOAuth.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Base64.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"
#include "tests/support/Thrown.h"

namespace quillmere {
namespace {

using testing::HttpsServer;
using testing::TestCA;
using Failure = MicrosoftOAuth::Failure;

// A fixed time for the reply, so that expiresAt can be compared exactly instead of within a
// tolerance.
constexpr Date kNow{1'800'000'000};

// The name=value pairs of a query or form body, decoded, in order.
std::vector<std::pair<std::string, std::string>> pairs(std::string_view text) {
  // "+" is left as it is rather than turned into a space, so "+" and "%2B" both decode to "+".
  // Tests that care which one was sent must look at the raw text.
  auto decode = [](std::string_view part) {
    std::string out;
    for (size_t i = 0; i < part.size(); ++i) {
      // An escape needs two characters after the "%"; a "%" nearer to the end is copied literally.
      if (part[i] == '%' && i + 2 < part.size()) {
        out += static_cast<char>(std::stoi(std::string(part.substr(i + 1, 2)), nullptr, 16));
        // Skips the two hex digits; the loop's own step moves past the "%".
        i += 2;
      } else {
        out += part[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> result;
  while (!text.empty()) {
    const auto amp = text.find('&');
    const auto piece = text.substr(0, amp);
    const auto equals = piece.find('=');
    result.emplace_back(decode(piece.substr(0, equals)), decode(piece.substr(equals + 1)));
    // Without this the last piece would repeat for ever: npos + 1 wraps to 0, and remove_prefix(0)
    // removes nothing.
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return result;
}

// Encodes the input for the ID token tests. The implementation's own encoder sits in an unnamed
// namespace and cannot be called from here.
std::string unpaddedBase64URL(const std::string& text) {
  std::string encoded = base64Encoded(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  std::string out;
  for (char c : encoded) {
    if (c == '+') out += '-';
    else if (c == '/') out += '_';
    else if (c != '=') out += c;
  }
  return out;
}

// Joins header, claims and a constant third piece. That piece is no signature over the others,
// which is enough because decodeIDTokenClaims() reads the second piece and verifies nothing.
std::string idToken(const nlohmann::json& claims) {
  return unpaddedBase64URL(R"({"alg":"RS256"})") + "." + unpaddedBase64URL(claims.dump()) + ".c2ln";
}

// The top-level domain ".invalid" is reserved and never resolves, so a test that sends a request
// by mistake with the default host cannot reach a real server. Server tests pass their own host
// and port.
MicrosoftOAuth::Configuration configuration(const std::string& host = "login.invalid") {
  MicrosoftOAuth::Configuration configuration;
  configuration.clientID = "00000000-1111-2222-3333-444444444444";
  configuration.host = host;
  configuration.timeLimit = std::chrono::seconds(30);
  configuration.clock = [] { return kNow; };
  return configuration;
}

// Runs body and returns the Failure it throws. If it throws none, the result is cancelled(), so a
// test that expects another kind fails on its comparison instead of crashing on an empty optional.
template <typename Body>
Failure failureOf(Body body) {
  return testing::thrown<Failure>(body).value_or(Failure::cancelled());
}

// "+", "/" and "=" are rejected, so this tells base64url from plain base64. An empty text passes,
// which is why the callers check the length as well.
bool isBase64URL(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// The hint holds both "+" and "@", one character that must be encoded and one that must not.
TEST(MicrosoftOAuthTest, RequestCarriesPKCEAndItsItemsInOrder) {
  const auto request = MicrosoftOAuth::request("Someone+tag@Example.com", configuration());

  // 48 random bytes are 16 groups of three, giving 64 characters; the 16 bytes of the state give
  // 22.
  EXPECT_EQ(request.verifier.size(), 64u);
  EXPECT_TRUE(isBase64URL(request.verifier));
  EXPECT_EQ(request.state.size(), 22u);
  EXPECT_TRUE(isBase64URL(request.state));
  // A second attempt must not reuse the verifier of the first.
  EXPECT_NE(request.verifier, MicrosoftOAuth::request(std::nullopt, configuration()).verifier);

  const std::string endpoint = "https://login.invalid/common/oauth2/v2.0/authorize?";
  // Fatal on failure, because the substr below relies on this prefix being there.
  ASSERT_TRUE(request.url.starts_with(endpoint)) << request.url;
  const auto items = pairs(std::string_view(request.url).substr(endpoint.size()));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"client_id", "00000000-1111-2222-3333-444444444444"},
      {"response_type", "code"},
      {"redirect_uri", "msauth.org.quillmere.Quillmere://auth"},
      {"response_mode", "query"},
      {"scope", MicrosoftOAuth::kScopes},
      {"code_challenge", MicrosoftOAuth::codeChallenge(request.verifier)},
      {"code_challenge_method", "S256"},
      {"state", request.state},
      {"prompt", "select_account"},
      {"login_hint", "Someone+tag@Example.com"},
  };
  // Comparing whole vectors also catches a wrong order, a repeated item or an extra one.
  EXPECT_EQ(items, expected);
  // "+" must not reach the server as a space.
  EXPECT_NE(request.url.find("Someone%2Btag@Example.com"), std::string::npos) << request.url;
  // Spaces between scopes travel as "%20". pairs() would leave a "+" in place, so the raw URL is
  // checked as well.
  EXPECT_NE(request.url.find("scope=offline_access%20openid"), std::string::npos);
}

TEST(MicrosoftOAuthTest, LoginHintOnlyWithAnAtSign) {
  for (const std::optional<std::string>& hint : {std::optional<std::string>(), std::optional<std::string>("someone")}) {
    const auto request = MicrosoftOAuth::request(hint, configuration());
    EXPECT_EQ(request.url.find("login_hint"), std::string::npos);
    // Nine is the ten items of the full request less login_hint, so the rest of the query must not
    // depend on the hint.
    EXPECT_EQ(pairs(request.url.substr(request.url.find('?') + 1)).size(), 9u);
  }
}

TEST(MicrosoftOAuthTest, CodeChallengeIsUnpaddedSHA256) {
  // Worked out independently with Python's hashlib.
  EXPECT_EQ(MicrosoftOAuth::codeChallenge("dBjftJeZ4CVP-mJ92K2lHNKqFZtl0WXLwIvzfDwmdJ6"),
            "HgawcO1w4Ekm0lIcbdaLavveh1t7LzJuxirgI3-lXeU");
  // A one-character verifier still gives 43 characters, since the digest is 32 bytes long for any
  // input.
  EXPECT_EQ(MicrosoftOAuth::codeChallenge("x").size(), 43u);
}

// Both calls must fail before any network use: request() checks the client id first, and so does
// requestTokens(), which refresh() calls.
TEST(MicrosoftOAuthTest, WithoutAClientIDSignInSaysItIsNotSetUp) {
  auto unset = configuration();
  unset.clientID.clear();
  for (auto attempt : std::vector<std::function<void()>>{
           [&] { MicrosoftOAuth::request("a@b.com", unset); },
           [&] { MicrosoftOAuth::refresh("refresh-token", unset); },
       }) {
    const auto failure = failureOf(attempt);
    EXPECT_EQ(failure.kind(), Failure::Kind::refused);
    EXPECT_EQ(failure.message(), MicrosoftOAuth::kNotSetUpMessage);
  }
}

TEST(MicrosoftOAuthTest, ConfigurationComesFromTheSettingsFile) {
  testing::TempDir dir;
  Settings settings(dir / "settings.json");
  // Nothing has been set yet, so the default host applies and the empty client id means not set
  // up.
  EXPECT_EQ(MicrosoftOAuth::Configuration::from(settings).host, "login.microsoftonline.com");
  EXPECT_FALSE(MicrosoftOAuth::Configuration::from(settings).isSetUp());

  settings.set("microsoftClientID", "abc");
  // An address with a port passes as a plain host, and the port must survive into the endpoint
  // URL.
  settings.set("microsoftSignInHost", "127.0.0.1:8443");
  auto configuration = MicrosoftOAuth::Configuration::from(settings);
  EXPECT_TRUE(configuration.isSetUp());
  EXPECT_EQ(configuration.tokenEndpoint(), "https://127.0.0.1:8443/common/oauth2/v2.0/token");

  for (const char* bad : {"evil.example/path?x=", "user@host", "host name", ""}) {
    settings.set("microsoftSignInHost", bad);
    EXPECT_EQ(MicrosoftOAuth::Configuration::from(settings).host, "login.microsoftonline.com") << bad;
  }
}

TEST(MicrosoftOAuthTest, FormEncodingKeepsOnlyUnreservedCharacters) {
  // "é" is two bytes in UTF-8 and so becomes two escapes, "%C3%A9", while the four marks at the
  // end stay as they are.
  EXPECT_EQ(MicrosoftOAuth::formURLEncoded({{"a", "x y&z=1/2+é~-._"}}), "a=x%20y%26z%3D1%2F2%2B%C3%A9~-._");
  const auto body = MicrosoftOAuth::formURLEncoded({{"b", "2"}, {"a", "1"}});
  // Either order of the pairs is accepted, so the test does not depend on how Fields sorts its
  // names.
  EXPECT_TRUE(body == "a=1&b=2" || body == "b=2&a=1");
}

TEST(MicrosoftOAuthTest, IDTokenClaimsNeedTwoPiecesOfBase64JSON) {
  EXPECT_EQ(MicrosoftOAuth::decodeIDTokenClaims(idToken({{"name", "Ann"}}))->at("name"), "Ann");
  // Padding is restored and URL-safe letters are mapped back.
  const std::string awkward = "?>?";  // base64 "Pz4/" uses "/"
  // The encoded claims must contain a letter outside the plain alphabet for the mapping back to be
  // put to the test.
  EXPECT_EQ(MicrosoftOAuth::decodeIDTokenClaims("h." + unpaddedBase64URL(nlohmann::json{{"n", awkward}}.dump()))
                ->at("n"),
            awkward);
  // The first two have fewer than two pieces. The third has characters that are not base64, and
  // the last two get past the split and must be refused by a later step.
  for (const char* unreadable : {"", "onepiece", "a.!!!.c", "a.bm90IGpzb24.c", "a.WzFd.c"}) {
    EXPECT_FALSE(MicrosoftOAuth::decodeIDTokenClaims(unreadable)) << unreadable;
  }
}

// One reply body and what must come of it. When failure is set, message is the text of the failure
// and the last two fields are unused; otherwise message holds the access token, lifetime is in
// seconds from kNow, and refreshToken is the token to expect.
struct ReplyCase {
  const char* name;
  std::string body;
  std::optional<Failure::Kind> failure;
  std::string message;  // the failure's message, or the access token
  double lifetime = 0;
  std::string refreshToken = {};
};

TEST(MicrosoftOAuthTest, TokenRepliesGiveTokensOrTheirFailure) {
  // The first and third cases differ in their line ends: "\r\n" cuts the trace lines off, a lone
  // "\n" does not. The lifetime cases cover a number, numeric text and two unusable values that
  // give the default of 3600.
  const std::vector<ReplyCase> cases = {
      {"revoked grant", R"({"error":"invalid_grant","error_description":"AADSTS70008: expired.\r\nTrace ID: 1"})",
       Failure::Kind::expired, "AADSTS70008: expired."},
      {"consent needed", R"({"error":"interaction_required"})", Failure::Kind::expired, "interaction_required"},
      {"other error", R"({"error":"invalid_client","error_description":"Bad client.\nSecond"})",
       Failure::Kind::refused, "Bad client.\nSecond"},
      {"not JSON", "<html>busy</html>", Failure::Kind::refused, MicrosoftOAuth::kUnexpectedReplyMessage},
      {"not an object", "[1]", Failure::Kind::refused, MicrosoftOAuth::kUnexpectedReplyMessage},
      {"empty", "", Failure::Kind::refused, MicrosoftOAuth::kUnexpectedReplyMessage},
      {"no access token", R"({"token_type":"Bearer"})", Failure::Kind::refused, MicrosoftOAuth::kNoAccessTokenMessage},
      {"access token not text", R"({"access_token":7})", Failure::Kind::refused, MicrosoftOAuth::kNoAccessTokenMessage},
      {"error not text is no error", R"({"error":5,"access_token":"A1"})", std::nullopt, "A1", 3600, "old-refresh"},
      {"seconds as number", R"({"access_token":"A2","expires_in":120})", std::nullopt, "A2", 120, "old-refresh"},
      {"seconds as text", R"({"access_token":"A3","expires_in":"1800"})", std::nullopt, "A3", 1800, "old-refresh"},
      {"seconds unreadable", R"({"access_token":"A4","expires_in":"soon"})", std::nullopt, "A4", 3600, "old-refresh"},
      {"seconds of other type", R"({"access_token":"A5","expires_in":[1]})", std::nullopt, "A5", 3600, "old-refresh"},
      {"rotated refresh token", R"({"access_token":"A6","refresh_token":"new-refresh"})", std::nullopt, "A6", 3600,
       "new-refresh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failure) {
      // Each case offers "old-refresh" as the fallback, so the results show whether it was kept or
      // replaced by a token in the reply.
      const auto failure = failureOf([&] { MicrosoftOAuth::readTokenReply(c.body, "old-refresh", kNow); });
      EXPECT_EQ(failure.kind(), *c.failure);
      EXPECT_EQ(failure.message(), c.message);
    } else {
      const auto tokens = MicrosoftOAuth::readTokenReply(c.body, "old-refresh", kNow);
      EXPECT_EQ(tokens.accessToken, c.message);
      EXPECT_EQ(tokens.expiresAt, kNow.adding(c.lifetime));
      EXPECT_EQ(tokens.refreshToken, c.refreshToken);
    }
  }
  // With no token in the reply and no fallback, the refresh token is empty and the reply still
  // succeeds.
  EXPECT_EQ(MicrosoftOAuth::readTokenReply(R"({"access_token":"A"})", std::nullopt, kNow).refreshToken, "");
}

// A token service that quotes the refresh token or the authorization code
// back in its refusal, wherever it falls against the length a failure keeps:
// none of it reaches the failure.
TEST(MicrosoftOAuthTest, ASecretQuotedInARefusalStaysOutOfTheFailure) {
  // The "!" matters: form encoding turns it into "%21", so the token as sent differs from the
  // token as stored.
  const std::string refreshToken = "M.R3_BAY.-CeRefreshToken!42";
  Redaction sent;
  sent.add(refreshToken);
  // As sent, cut, in lower case, and percent-encoded as the form body sent it.
  const std::string echoes[] = {refreshToken, "m.r3_bay.-cerefresh", "M.R3_BAY.-CeRefreshToken%2142"};
  // One code leads to expired and the other to refused; the redaction must hold for both.
  for (const char* error : {"invalid_grant", "invalid_request"}) {
    for (const auto& echo : echoes) {
      // Steps of 40 far from the limit, then steps of 1 until just past it. Were the limit 200,
      // the offsets would be 0, 40, 80, 120, 160, then 161 up to 202, so the echo starts at each
      // position near the cut.
      for (size_t offset = 0; offset <= Log::kExcerptLimit + 2; offset += offset + 40 < Log::kExcerptLimit ? 40 : 1) {
        SCOPED_TRACE(std::string(error) + ", " + echo + " at " + std::to_string(offset));
        const nlohmann::json reply = {{"error", error},
                                      {"error_description", std::string(offset, '.') + echo + " is unknown"}};
        const auto failure =
            failureOf([&] { MicrosoftOAuth::readTokenReply(reply.dump(), refreshToken, kNow, sent); });
        // Looks for each run of four characters of the echo, so a leftover fragment fails the
        // test, not just the complete token.
        for (size_t at = 0; at + 4 <= echo.size(); ++at) {
          ASSERT_EQ(failure.message().find(echo.substr(at, 4)), std::string::npos) << failure.message();
        }
      }
    }
  }
  // Ordinary words in a refusal stay as written.
  const std::string expired = "AADSTS70008: The provided grant has expired due to inactivity.";
  // The same redaction is in force here, which shows that it does not eat words that merely stand
  // in a refusal.
  const nlohmann::json reply = {{"error", "invalid_request"}, {"error_description", expired}};
  EXPECT_EQ(failureOf([&] { MicrosoftOAuth::readTokenReply(reply.dump(), refreshToken, kNow, sent); }).message(),
            expired);
  // finish() redacts the verifier by its own path, so it is tested apart. The state can stay empty
  // because an error is handled before the state is compared.
  MicrosoftOAuth::Request request;
  request.verifier = refreshToken;
  const auto finished = failureOf([&] {
    // The "+" after "code" decodes to the space seen in the expected text. A default Configuration
    // has no client id, but that is checked in requestTokens(), which an error callback does not
    // reach.
    MicrosoftOAuth::finish(request, "?error=server_error&error_description=code+" + refreshToken,
                           MicrosoftOAuth::Configuration{});
  });
  EXPECT_EQ(finished.message(), "code <redacted>");
}

// what() and localizedDescription() carry the lead-in. A refusal gets none, and a cancellation has
// a fixed sentence although its message is empty.
TEST(MicrosoftOAuthTest, FailureDescriptionsAddTheirLeadIn) {
  EXPECT_STREQ(Failure::expired("Gone.").what(), "Microsoft needs you to sign in again. Gone.");
  EXPECT_STREQ(Failure::refused("No.").what(), "No.");
  EXPECT_STREQ(Failure::network("Down.").what(), "Couldn't reach Microsoft. Down.");
  EXPECT_EQ(Failure::cancelled().localizedDescription(), "Sign-in was cancelled.");
}

// The claims of one ID token and the identity expected from them; nullopt means that the field
// must stay unset.
struct IdentityCase {
  const char* name;
  nlohmann::json claims;
  std::optional<std::string> email;
  std::optional<std::string> displayName;
  bool isPersonal;
};

TEST(MicrosoftOAuthTest, IdentityComesFromTheIDToken) {
  // The third and fourth cases take the two ways to a personal account one at a time: the consumer
  // tenant with an address at a work domain, then a consumer address without a tenant. In the last
  // case members of the wrong type must count as missing and not throw.
  const std::vector<IdentityCase> cases = {
      {"email lower-cased", {{"email", "Ann.Lee@Contoso.COM"}, {"name", "Ann Lee"}, {"tid", "other"}},
       "ann.lee@contoso.com", "Ann Lee", false},
      {"preferred username", {{"preferred_username", "Bob@Contoso.com"}}, "bob@contoso.com", std::nullopt, false},
      {"consumer tenant", {{"email", "x@contoso.com"}, {"tid", MicrosoftOAuth::kConsumerTenant}}, "x@contoso.com",
       std::nullopt, true},
      {"consumer domain without tenant", {{"email", "someone@hotmail.co.uk"}}, "someone@hotmail.co.uk", std::nullopt,
       true},
      {"claims of the wrong type", {{"email", 3}, {"name", false}, {"tid", 1}}, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json reply = {{"access_token", "A"}, {"id_token", idToken(c.claims)}};
    const auto tokens = MicrosoftOAuth::readTokenReply(reply.dump(), std::nullopt, kNow);
    EXPECT_EQ(tokens.email, c.email);
    EXPECT_EQ(tokens.name, c.displayName);
    EXPECT_EQ(tokens.isPersonal, c.isPersonal);
  }
  // "garbage" has no dot and so is a single piece. The claims are dropped, yet the call must
  // return tokens and not throw.
  const auto noClaims = MicrosoftOAuth::readTokenReply(R"({"access_token":"A","id_token":"garbage"})", {}, kNow);
  EXPECT_FALSE(noClaims.email);
  EXPECT_FALSE(noClaims.isPersonal);
}

// Gives each test its own server, so the recorded requests and the connection count start from
// nothing.
class MicrosoftOAuthServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& ca = TestCA::shared();
    // The client verifies certificates, so the test authority must be trusted before the first
    // request is made.
    ca.trust();
    server_ = std::make_unique<HttpsServer>(ca.localhost().certificateFile, ca.localhost().keyFile);
  }
  // Uses the name "localhost" rather than an address because the server presents the certificate
  // made for localhost. The port is read from the running server, so SetUp() must have run.
  MicrosoftOAuth::Configuration local() const { return configuration("localhost:" + std::to_string(server_->port())); }

  std::unique_ptr<HttpsServer> server_;
};

TEST_F(MicrosoftOAuthServerTest, FinishExchangesTheCodeWithTheVerifier) {
  server_->setReply({.status = 200,
                     .headers = {},
                     .body = nlohmann::json{{"access_token", "AT-1"},
                                            {"expires_in", 3599},
                                            {"id_token", idToken({{"email", "Ann@Contoso.com"}, {"name", "Ann"}})}}
                                 .dump()});
  const auto request = MicrosoftOAuth::request("ann@contoso.com", local());
  // The code holds an escape that must be decoded once, "C%2Dcode.1" to "C-code.1", before it is
  // posted. The extra session_state item must be ignored.
  const auto tokens = MicrosoftOAuth::finish(
      request, "msauth.org.quillmere.Quillmere://auth?code=C%2Dcode.1&state=" + request.state + "&session_state=x",
      local());

  EXPECT_EQ(tokens.accessToken, "AT-1");
  // The reply has no refresh token and a code exchange has no fallback, so the field is empty.
  EXPECT_EQ(tokens.refreshToken, "");
  EXPECT_EQ(tokens.expiresAt, kNow.adding(3599));
  EXPECT_EQ(tokens.email, "ann@contoso.com");
  EXPECT_EQ(tokens.name, "Ann");

  // Fatal on failure, because the next line reads element 0.
  ASSERT_EQ(server_->requests().size(), 1u);
  const auto sent = server_->requests()[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/common/oauth2/v2.0/token");
  EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded");
  auto fields = pairs(sent.body);
  // Sorted so that the comparison does not depend on the order in which the form was written.
  std::sort(fields.begin(), fields.end());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"client_id", "00000000-1111-2222-3333-444444444444"},
      {"code", "C-code.1"},
      {"code_verifier", request.verifier},
      {"grant_type", "authorization_code"},
      {"redirect_uri", "msauth.org.quillmere.Quillmere://auth"},
      {"scope", MicrosoftOAuth::kScopes},
  };
  EXPECT_EQ(fields, expected);
}

TEST_F(MicrosoftOAuthServerTest, CallbacksThatDoNotMatchSendNothing) {
  const auto request = MicrosoftOAuth::request(std::nullopt, local());
  std::string offByOne = request.state;
  // Swaps the last character for another letter of the same alphabet, so the state has the right
  // length and differs in one place: the comparison must cover the full text.
  offByOne.back() = offByOne.back() == 'A' ? 'B' : 'A';
  const std::string base = "msauth.org.quillmere.Quillmere://auth";
  struct Case {
    std::string callback;
    Failure::Kind kind;
    std::string message;
  };
  // The fourth case has a valid code and state beside an error, and the error must win. In the
  // last one the bad escape spoils the whole query, so it ends as a mismatch like a callback with
  // no query at all.
  const std::vector<Case> cases = {
      {base + "?error=access_denied&error_description=The+user+declined", Failure::Kind::cancelled, ""},
      {base + "?error=server_error&error_description=Line+one%0D%0ATrace+ID%3A+2", Failure::Kind::refused, "Line one"},
      {base + "?error=temporarily_unavailable", Failure::Kind::refused, "temporarily_unavailable"},
      {base + "?code=C&state=" + request.state + "&error=invalid_request", Failure::Kind::refused, "invalid_request"},
      {base + "?code=C&state=" + offByOne, Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
      {base + "?state=" + request.state, Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
      {base + "?code=C", Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
      {base, Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
      {base + "?code=C&state=" + request.state + "%zz", Failure::Kind::refused, MicrosoftOAuth::kMismatchMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.callback);
    const auto failure = failureOf([&] { MicrosoftOAuth::finish(request, c.callback, local()); });
    EXPECT_EQ(failure.kind(), c.kind);
    EXPECT_EQ(failure.message(), c.message);
  }
  // No connection was opened in any case, so no code left the process on a callback that was
  // turned down.
  EXPECT_EQ(server_->connectionCount(), 0);
}

TEST_F(MicrosoftOAuthServerTest, RefreshPostsTheGrantAndReadsErrorStatuses) {
  // The body must be read in spite of status 400; treating the status as a failure by itself would
  // lose the "invalid_grant" that makes this expired.
  server_->setReply({.status = 400, .headers = {}, .body = R"({"error":"invalid_grant","error_description":"AADSTS700082: old."})"});
  const auto failure = failureOf([&] { MicrosoftOAuth::refresh("R-1", local()); });
  EXPECT_EQ(failure.kind(), Failure::Kind::expired);
  EXPECT_EQ(failure.localizedDescription(), "Microsoft needs you to sign in again. AADSTS700082: old.");

  server_->setReply({.status = 200, .headers = {}, .body = R"({"access_token":"AT-2","expires_in":"60"})"});
  const auto tokens = MicrosoftOAuth::refresh("R-1", local());
  EXPECT_EQ(tokens.accessToken, "AT-2");
  // The reply has no refresh token, so the one that was sent must come back.
  EXPECT_EQ(tokens.refreshToken, "R-1");
  EXPECT_EQ(tokens.expiresAt, kNow.adding(60));

  // The server has now seen two requests; back() is the successful one.
  auto fields = pairs(server_->requests().back().body);
  std::sort(fields.begin(), fields.end());
  // Sorted by name the four are client_id, grant_type, refresh_token and scope, which is why the
  // grant is at 1 and the token at 2.
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1], std::make_pair(std::string("grant_type"), std::string("refresh_token")));
  EXPECT_EQ(fields[2], std::make_pair(std::string("refresh_token"), std::string("R-1")));
}

TEST_F(MicrosoftOAuthServerTest, TransportFailuresAreNetworkFailures) {
  HttpsServer::Reply silent;
  silent.silent = true;
  server_->setReply(silent);
  auto slow = local();
  slow.timeLimit = std::chrono::milliseconds(300);
  // With no answer from the server, the limit of 300 ms ends the request. A timeout must be
  // reported as a network failure, not as a refusal or a cancellation.
  auto failure = failureOf([&] { MicrosoftOAuth::refresh("R-1", slow); });
  EXPECT_EQ(failure.kind(), Failure::Kind::network);
  EXPECT_TRUE(std::string(failure.what()).starts_with("Couldn't reach Microsoft. ")) << failure.what();

  // A certificate for another host name is never accepted.
  auto& ca = TestCA::shared();
  HttpsServer impostor(ca.otherHost().certificateFile, ca.otherHost().keyFile);
  impostor.setReply({.status = 200, .headers = {}, .body = R"({"access_token":"stolen"})"});
  const auto elsewhere = configuration("localhost:" + std::to_string(impostor.port()));
  // The URL says localhost but the certificate names another host. Were it accepted, refresh()
  // would return tokens, failureOf() would give cancelled, and the check below would fail.
  failure = failureOf([&] { MicrosoftOAuth::refresh("R-1", elsewhere); });
  EXPECT_EQ(failure.kind(), Failure::Kind::network);
}

TEST_F(MicrosoftOAuthServerTest, AHugeReplyIsCutOff) {
  // 50 MiB against the limit of 1 MiB that requestTokens() sets.
  server_->setReply({.status = 200, .headers = {}, .body = std::string(50 * 1024 * 1024, 'x')});
  auto patient = local();
  patient.timeLimit = std::chrono::seconds(60);  // only the size may end this exchange
  const auto failure = failureOf([&] { MicrosoftOAuth::refresh("R-1", patient); });
  // The kind tells the two ways of ending apart: running out of time would give network, going
  // over the size gives refused.
  EXPECT_EQ(failure.kind(), Failure::Kind::refused);
  EXPECT_EQ(failure.message(), MicrosoftOAuth::kUnexpectedReplyMessage);
}

}  // namespace
}  // namespace quillmere
