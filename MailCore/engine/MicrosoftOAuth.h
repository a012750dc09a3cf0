#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/Date.h"
#include "model/Error.h"
#include "platform/Redaction.h"

namespace quillmere {

class Settings;

// The protocol side of Microsoft sign-in: the OAuth 2.0 authorization-code
// flow with PKCE (S256), the exchange of its code for tokens, and refreshing.
// Stateless; every function may be called from any thread. The functions that
// talk to the token endpoint block their thread for at most the configured
// time limit.
class MicrosoftOAuth {
 public:
  // Where and as whom to sign in. Both values come from the settings file so
  // that a build can carry its own registration and tests can point the flow
  // at a server on loopback.
  struct Configuration {
    static constexpr const char* kDefaultHost = "login.microsoftonline.com";
    static constexpr const char* kClientIDKey = "microsoftClientID";
    static constexpr const char* kHostKey = "microsoftSignInHost";

    // The client id registered with the Microsoft identity platform. Empty
    // means Microsoft sign-in is not set up; every operation then refuses.
    std::string clientID;
    // Host (and optional ":port") of the identity platform, reached over https.
    std::string host = kDefaultHost;
    Duration timeLimit = std::chrono::seconds(30);  // for one token request
    Clock clock = systemClock();

    bool isSetUp() const { return !clientID.empty(); }
    std::string authorizeEndpoint() const;
    std::string tokenEndpoint() const;

    // The values of the settings file; a host setting that is not a plain
    // host name (with an optional port) is ignored.
    static Configuration from(const Settings& settings);
    // from(Settings::standard()), read afresh on each call.
    static Configuration standard();
  };

  // One sign-in attempt: the URL the sign-in window opens and the secrets
  // that the callback is checked against.
  struct Request {
    std::string url;
    std::string verifier;  // PKCE code verifier, 64 characters of base64url
    std::string state;     // anti-forgery state, 22 characters of base64url
  };

  struct Tokens {
    std::string accessToken;
    std::string refreshToken;  // may be empty after a code exchange
    Date expiresAt;
    std::optional<std::string> email;  // lower case
    std::optional<std::string> name;
    bool isPersonal = false;  // a personal Microsoft account, not work or school
  };

  class Failure : public Error {
   public:
    enum class Kind { expired, refused, network, cancelled };

    static Failure expired(std::string message) { return Failure(Kind::expired, std::move(message)); }
    static Failure refused(std::string message) { return Failure(Kind::refused, std::move(message)); }
    static Failure network(std::string message) { return Failure(Kind::network, std::move(message)); }
    static Failure cancelled() { return Failure(Kind::cancelled, ""); }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    std::optional<std::string> localizedDescription() const override { return what(); }

   private:
    Failure(Kind kind, std::string message);
    Kind kind_;
    std::string message_;
  };

  static constexpr const char* kMismatchMessage = "Microsoft's reply didn't match this sign-in. Try again.";
  static constexpr const char* kUnexpectedReplyMessage = "Microsoft sent an unexpected reply.";
  static constexpr const char* kNoAccessTokenMessage = "Microsoft didn't send an access token.";
  static constexpr const char* kNotSetUpMessage =
      "Microsoft sign-in isn't set up in this copy of Quillmere: it has no Microsoft client ID. "
      "Add one to the settings file as \"microsoftClientID\".";

  static constexpr const char* kCallbackScheme = "msauth.org.quillmere.Quillmere";
  static constexpr const char* kRedirectURI = "msauth.org.quillmere.Quillmere://auth";
  static constexpr const char* kScopes =
      "offline_access openid email profile "
      "https://outlook.office.com/IMAP.AccessAsUser.All https://outlook.office.com/SMTP.Send";
  static constexpr std::chrono::seconds kDefaultLifetime{3600};
  static constexpr const char* kConsumerTenant = "9188040d-6c67-4c5b-b112-36a304b66dad";

  using Fields = std::map<std::string, std::string>;

  // A new attempt. The login hint is passed on only when it contains "@".
  // Throws Failure::refused(kNotSetUpMessage) when no client id is configured,
  // so the sign-in window never opens a page that cannot work.
  static Request request(const std::optional<std::string>& loginHint,
                         const Configuration& configuration = Configuration::standard());

  // Checks the callback URL against the attempt and exchanges its code.
  // Throws Failure: cancelled when the user declined, refused for an error
  // reply or a state or code that does not match (no request is sent then).
  static Tokens finish(const Request& request, std::string_view callback,
                       const Configuration& configuration = Configuration::standard(),
                       std::stop_token stop = {});

  // Trades a refresh token for fresh tokens; a reply without a new refresh
  // token keeps the one given. Throws Failure (expired when Microsoft no
  // longer accepts the refresh token).
  static Tokens refresh(const std::string& refreshToken,
                        const Configuration& configuration = Configuration::standard(),
                        std::stop_token stop = {});

  // The token-endpoint call behind finish() and refresh(): adds the client id
  // and scopes to the grant's fields, posts them and reads the reply. Every
  // secret involved is registered with the log's redaction first. Stopping
  // `stop` ends the request within about a second with Failure::cancelled.
  static Tokens requestTokens(Fields fields, const std::optional<std::string>& fallbackRefreshToken,
                              const Configuration& configuration, std::stop_token stop = {});

  // Reads a token-endpoint reply body; `now` is the time of the reply. Its
  // error description answers the request that sent `sent`, so no piece of
  // those secrets is kept of it.
  static Tokens readTokenReply(std::string_view body, const std::optional<std::string>& fallbackRefreshToken,
                               Date now, const Redaction& sent = {});

  // `count` random bytes as unpadded base64url text.
  static std::string randomURLSafeString(std::size_t count);
  // name=value pairs, values percent-encoded except for RFC 3986's unreserved
  // characters, joined with "&".
  static std::string formURLEncoded(const Fields& fields);
  // The claims (payload) of an ID token, unverified; none when unreadable.
  static std::optional<nlohmann::json> decodeIDTokenClaims(std::string_view idToken);
  // The S256 code challenge of a verifier.
  static std::string codeChallenge(std::string_view verifier);
};

}  // namespace quillmere
