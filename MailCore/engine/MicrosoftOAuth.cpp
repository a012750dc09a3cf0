/*
 * Builds the authorize URL for a sign-in attempt, checks the callback that ends it, and trades
 * codes or refresh tokens for Tokens. request() makes the verifier and state; the caller keeps the
 * returned Request and gives it to finish() with the callback, since nothing is remembered here
 * between the two calls. finish() and refresh() meet in requestTokens(), which posts the form,
 * turns transport errors into Failure kinds and hands the body to readTokenReply(). The helpers at
 * the top encode, split and read untyped input, mostly answering a bad value with a default or an
 * empty result rather than an exception.
 */
#include "engine/MicrosoftOAuth.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "base/ASCII.h"
#include "base/Base64.h"
#include "base/PercentCoding.h"
#include "model/ProviderPreset.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace quillmere {
namespace {

// Rewrites standard base64 into the URL-safe alphabet and drops the padding. 32 bytes give 44
// base64 characters, one of them "=", so 43 remain; 48 bytes give 64 with nothing to drop.
std::string base64URL(const unsigned char* bytes, std::size_t count) {
  std::string result;
  for (char c : base64Encoded(std::span<const std::uint8_t>(bytes, count))) {
    if (c == '+') result += '-';
    else if (c == '/') result += '_';
    else if (c != '=') result += c;
  }
  return result;
}

// The 0x80 test runs first so that isalnum, which depends on the locale, never accepts a byte of a
// multi-byte UTF-8 character.
bool isUnreserved(unsigned char c) {
  return (c < 0x80 && std::isalnum(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Query values keep the characters a URL query allows, except those that
// would change how the query splits or decodes ("&", "=", "+", "#").
bool isQueryAllowed(unsigned char c) {
  if (c >= 0x80) return false;
  if (isUnreserved(c)) return true;
  switch (c) {
    case '!': case '$': case '\'': case '(': case ')': case '*': case ',': case ';':
    case ':': case '@': case '/': case '?':
      return true;
    default:
      // "%" and the space end here too, so a literal percent sign is encoded and cannot be read
      // back as an escape.
      return false;
  }
}

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// The query items of a URL in order; empty when the query cannot be read.
QueryItems queryItems(std::string_view url) {
  // Scheme, host and path are not compared with the redirect URI; everything after the first "?"
  // is taken as the query.
  const auto question = url.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = url.substr(question + 1);
  if (auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  QueryItems items;
  while (!query.empty()) {
    const auto amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    // "a=1&&b=2" gives two items, not three.
    if (piece.empty()) continue;
    const auto equals = piece.find('=');
    auto name = percentDecoded(piece.substr(0, equals), true);
    // A piece without "=" is a name with an empty value: find() gives npos, so the name above
    // takes the whole piece.
    auto value = percentDecoded(equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1), true);
    // One bad escape discards all items, not just its own. finish() then finds neither state nor
    // code and refuses the callback.
    if (!name || !value) return {};
    items.emplace_back(std::move(*name), std::move(*value));
  }
  return items;
}

// With duplicate names the first one wins: "state=a&state=b" gives "a".
std::optional<std::string> firstItem(const QueryItems& items, std::string_view name) {
  for (const auto& [key, value] : items) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// The service's messages carry trace lines after the first CR LF.
std::string firstLine(const std::string& text) {
  // A lone line feed does not end the line; "Bad client.\nSecond" is kept whole.
  const auto end = text.find("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// A host name or IP literal with an optional port, nothing that could change
// the URL around it.
bool isPlainHost(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  for (char c : host) {
    // isalnum is undefined for negative values, which a plain char can hold.
    const auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return false;
  }
  return true;
}

// In seconds that may have a fraction: the reply may give any decimal number.
std::chrono::duration<double> lifetimeOf(const nlohmann::json& reply) {
  const auto found = reply.find("expires_in");
  if (found == reply.end()) return MicrosoftOAuth::kDefaultLifetime;
  if (found->is_number()) return std::chrono::duration<double>(found->get<double>());
  if (found->is_string()) {
    const std::string& text = found->get_ref<const std::string&>();
    // strtod skips leading white space by itself, so " 60" has to be turned away before the call.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return MicrosoftOAuth::kDefaultLifetime;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "60s" stops at "s" and falls through to the default. "inf"
    // and "nan" are valid to strtod, hence the isfinite test.
    if (errno == 0 && end == text.c_str() + text.size() && std::isfinite(value)) return std::chrono::duration<double>(value);
  }
  return MicrosoftOAuth::kDefaultLifetime;
}

// A member of another type counts as missing, so {"error":5} is not treated as an error reply.
std::optional<std::string> stringMember(const nlohmann::json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

// The base class is initialised before the members, so the lambda reads message while it is still
// whole; the move into message_ comes after. what() therefore carries the lead-in and message()
// the bare text.
MicrosoftOAuth::Failure::Failure(Kind kind, std::string message)
    : Error([&] {
        switch (kind) {
          case Kind::expired: return "Microsoft needs you to sign in again. " + message;
          case Kind::refused: return message;
          case Kind::network: return "Couldn't reach Microsoft. " + message;
          // The explicit std::string keeps the lambda's deduced return type the same in all
          // branches; a bare literal would not compile here.
          case Kind::cancelled: return std::string("Sign-in was cancelled.");
        }
        return message;
      }()),
      kind_(kind),
      message_(std::move(message)) {}

// The host is inserted as it stands, so it must already be a bare name or literal with an optional
// port, which from() ensures for the settings value.
std::string MicrosoftOAuth::Configuration::authorizeEndpoint() const {
  return "https://" + host + "/common/oauth2/v2.0/authorize";
}

std::string MicrosoftOAuth::Configuration::tokenEndpoint() const {
  return "https://" + host + "/common/oauth2/v2.0/token";
}

MicrosoftOAuth::Configuration MicrosoftOAuth::Configuration::from(const Settings& settings) {
  Configuration configuration;
  configuration.clientID = settings.string(kClientIDKey, "");
  // A missing or unusable host leaves kDefaultHost in place instead of failing.
  if (auto host = settings.string(kHostKey); host && isPlainHost(*host)) configuration.host = *host;
  return configuration;
}

MicrosoftOAuth::Configuration MicrosoftOAuth::Configuration::standard() { return from(Settings::standard()); }

// Three bytes become four characters, and a remainder of one or two bytes becomes two or three: 16
// bytes give 20 + 2 = 22.
std::string MicrosoftOAuth::randomURLSafeString(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  // RAND_bytes returns 1 on success and nothing else; a count of zero skips it and yields an empty
  // string.
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    // Without randomness there is no safe verifier or state; never go on.
    throw std::runtime_error("The system could not produce random bytes.");
  }
  return base64URL(bytes.data(), bytes.size());
}

// The raw 32-byte digest is encoded, not its hex form, so the result has 43 characters whatever
// the verifier's length.
std::string MicrosoftOAuth::codeChallenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64URL(digest, sizeof digest);
}

// Names are written unencoded, so they must be made of unreserved characters. Pairs come out in
// name order because Fields is a std::map, and a space in a value becomes "%20", not "+".
std::string MicrosoftOAuth::formURLEncoded(const Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    body += percentEncoded(value, isUnreserved);
  }
  return body;
}

std::optional<nlohmann::json> MicrosoftOAuth::decodeIDTokenClaims(std::string_view idToken) {
  std::vector<std::string_view> pieces;
  while (!idToken.empty()) {
    const auto dot = idToken.find('.');
    // A dot at position 0 marks an empty piece, which is skipped: "a..b" has two pieces.
    if (dot != 0) pieces.push_back(idToken.substr(0, dot));
    if (dot == std::string_view::npos) break;
    idToken.remove_prefix(dot + 1);
  }
  if (pieces.size() < 2) return std::nullopt;
  std::string payload(pieces[1]);
  // Undoes base64URL(): the two letters are mapped back and "=" is added up to a multiple of four,
  // so 22 characters get two.
  for (char& c : payload) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  while (payload.size() % 4 != 0) payload += '=';
  auto bytes = base64Decoded(payload);
  if (!bytes) return std::nullopt;
  // Without exceptions a parse error gives a discarded value. That is not an object either, so the
  // next test covers bad JSON as well as arrays and plain values.
  auto claims = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
  if (!claims.is_object()) return std::nullopt;
  return claims;
}

MicrosoftOAuth::Request MicrosoftOAuth::request(const std::optional<std::string>& loginHint,
                                                const Configuration& configuration) {
  if (!configuration.isSetUp()) throw Failure::refused(kNotSetUpMessage);
  Request request;
  request.verifier = randomURLSafeString(48);
  request.state = randomURLSafeString(16);
  // Just the hash of the verifier goes into the URL; the verifier itself is first sent by
  // finish().
  Log::registerSecret(request.verifier);

  // An array rather than Fields, because a map would sort the items by name.
  const std::pair<const char*, std::string> items[] = {
      {"client_id", configuration.clientID},
      {"response_type", "code"},
      {"redirect_uri", kRedirectURI},
      {"response_mode", "query"},
      {"scope", kScopes},
      {"code_challenge", codeChallenge(request.verifier)},
      {"code_challenge_method", "S256"},
      {"state", request.state},
      {"prompt", "select_account"},
  };
  std::string url = configuration.authorizeEndpoint();
  char separator = '?';
  auto append = [&](std::string_view name, std::string_view value) {
    url += separator;
    url += percentEncoded(name, isQueryAllowed);
    url += '=';
    url += percentEncoded(value, isQueryAllowed);
    separator = '&';
  };
  for (const auto& [name, value] : items) append(name, value);
  if (loginHint && loginHint->find('@') != std::string::npos) append("login_hint", *loginHint);
  request.url = std::move(url);
  return request;
}

MicrosoftOAuth::Tokens MicrosoftOAuth::finish(const Request& request, std::string_view callback,
                                              const Configuration& configuration, std::stop_token stop) {
  const QueryItems items = queryItems(callback);
  // An error is looked for before the state is compared, so it is reported even when the callback
  // has no state, and it wins over a code that stands beside it.
  if (auto error = firstItem(items, "error")) {
    if (*error == "access_denied") throw Failure::cancelled();
    const auto description = firstItem(items, "error_description");
    Redaction secrets;
    secrets.add(request.verifier);
    // Redaction comes before the excerpt: shortening first could cut the verifier and leave a part
    // that no longer matches it.
    throw Failure::refused(Log::excerpt(secrets.wholeRedacted(description ? firstLine(*description) : *error)));
  }
  const auto state = firstItem(items, "state");
  const auto code = firstItem(items, "code");
  // A missing state, a wrong state and a missing code all end alike, before the code is used.
  if (!state || *state != request.state || !code) throw Failure::refused(kMismatchMessage);
  Log::registerSecret(*code);
  // OAuth requires redirect_uri to repeat the value of the authorize request. There is no earlier
  // refresh token to fall back on, hence nullopt.
  return requestTokens({{"grant_type", "authorization_code"},
                        {"code", *code},
                        {"redirect_uri", kRedirectURI},
                        {"code_verifier", request.verifier}},
                       std::nullopt, configuration, std::move(stop));
}

MicrosoftOAuth::Tokens MicrosoftOAuth::refresh(const std::string& refreshToken, const Configuration& configuration,
                                               std::stop_token stop) {
  // The token is passed twice: once as the grant to send, once as the value to keep if the reply
  // brings no new one.
  return requestTokens({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}}, refreshToken,
                       configuration, std::move(stop));
}

MicrosoftOAuth::Tokens MicrosoftOAuth::requestTokens(Fields fields,
                                                     const std::optional<std::string>& fallbackRefreshToken,
                                                     const Configuration& configuration, std::stop_token stop) {
  if (!configuration.isSetUp()) throw Failure::refused(kNotSetUpMessage);
  Redaction sent;
  // A code exchange carries the first two of these and a refresh the third; names that are absent
  // are passed over.
  for (const char* secret : {"code", "code_verifier", "refresh_token"}) {
    if (auto found = fields.find(secret); found != fields.end()) {
      Log::registerSecret(found->second);
      sent.add(found->second);
    }
  }
  fields["client_id"] = configuration.clientID;
  fields["scope"] = kScopes;
  // A stop that came before this point sends nothing.
  if (stop.stop_requested()) throw Failure::cancelled();

  Http::Request request;
  request.method = "POST";
  request.url = configuration.tokenEndpoint();
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = formURLEncoded(fields);
  request.timeLimit = configuration.timeLimit;
  // A token reply is a few kilobytes; anything far larger is not one.
  request.maxResponseBytes = 1024 * 1024;
  request.stop = stop;
  Http::Response response;
  try {
    response = Http::send(request);
  } catch (const CancelledError&) {
    throw Failure::cancelled();
  } catch (const HttpError& error) {
    // The server was reached and answered with too much, so this counts as a bad reply and not as
    // a network failure.
    if (error.kind() == HttpError::Kind::tooLarge) throw Failure::refused(kUnexpectedReplyMessage);
    throw Failure::network(error.localizedDescription().value_or(error.what()));
  } catch (const TimeoutError& error) {
    throw Failure::network(error.what());
  }
  // A stop that arrives while the reply is coming in still wins, and the reply is dropped unread.
  if (stop.stop_requested()) throw Failure::cancelled();
  // Error replies come with 400 and a JSON body, so the status is not looked at.
  return readTokenReply(response.body, fallbackRefreshToken, configuration.clock(), sent);
}

MicrosoftOAuth::Tokens MicrosoftOAuth::readTokenReply(std::string_view body,
                                                      const std::optional<std::string>& fallbackRefreshToken,
                                                      Date now, const Redaction& sent) {
  const auto reply = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!reply.is_object()) throw Failure::refused(kUnexpectedReplyMessage);

  if (auto error = stringMember(reply, "error")) {
    const auto description = stringMember(reply, "error_description");
    // Redacted before it is shortened, as in finish().
    std::string message = Log::excerpt(sent.echoRedacted(description ? firstLine(*description) : *error));
    // Both codes mean that a new interactive sign-in is needed. Others, such as "invalid_client",
    // would not be cured by one and stay refused.
    if (*error == "invalid_grant" || *error == "interaction_required") throw Failure::expired(std::move(message));
    throw Failure::refused(std::move(message));
  }

  Tokens tokens;
  auto accessToken = stringMember(reply, "access_token");
  if (!accessToken) throw Failure::refused(kNoAccessTokenMessage);
  tokens.accessToken = std::move(*accessToken);
  Log::registerSecret(tokens.accessToken);
  if (auto refreshToken = stringMember(reply, "refresh_token")) {
    tokens.refreshToken = std::move(*refreshToken);
  } else if (fallbackRefreshToken) {
    tokens.refreshToken = *fallbackRefreshToken;
  }
  Log::registerSecret(tokens.refreshToken);
  // Counted from the time of the reply: with expires_in 120, expiresAt is now plus 120 seconds.
  tokens.expiresAt = now.adding(lifetimeOf(reply).count());

  std::optional<nlohmann::json> claims;
  if (auto idToken = stringMember(reply, "id_token")) {
    Log::registerSecret(*idToken);
    // An unreadable ID token does not fail the sign-in; the tokens are returned without email and
    // name.
    claims = decodeIDTokenClaims(*idToken);
  }
  if (claims) {
    auto email = stringMember(*claims, "email");
    if (!email) email = stringMember(*claims, "preferred_username");
    if (email) tokens.email = asciiLowercased(std::move(*email));
    tokens.name = stringMember(*claims, "name");
  }
  const auto tenant = claims ? stringMember(*claims, "tid") : std::nullopt;
  // Either sign is enough: the consumer tenant with an address at any domain, or an address that
  // ProviderPreset counts as Outlook when the token has no "tid".
  tokens.isPersonal = (tenant && *tenant == kConsumerTenant) ||
                      (tokens.email && ProviderPreset::provider(*tokens.email) == Provider::outlook);
  return tokens;
}

}  // namespace quillmere
