#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Date.h"
#include "model/Error.h"

namespace quillmere {

// Why an HTTP exchange failed. The transport kinds (network, tls, tooLarge)
// come from Http::send; unsupportedURL also when a URL is refused before
// anything is sent; badServerResponse is for callers that reject a status or
// a reply they cannot use. A time limit that passed is a TimeoutError and a
// stop request a CancelledError, as in every layer.
class HttpError : public Error {
 public:
  enum class Kind { unsupportedURL, network, tls, tooLarge, badServerResponse };

  HttpError(Kind kind, std::string detail);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

namespace Http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;       // sent as given, in order
  std::string body;      // sent when non-empty or when the method is not GET/HEAD
  Duration timeLimit = std::chrono::seconds(30);  // for the whole exchange, redirects included
  std::size_t maxResponseBytes = 4 * 1024 * 1024;
  // When false the reply body is read and dropped, and never too large.
  bool keepBody = true;
  // Redirects are off unless asked for; when on, only https targets are
  // followed (at most five hops), whatever the first URL was.
  bool followRedirects = false;
  // Refuse any URL that is not https before connecting.
  bool httpsOnly = true;
  // A stop request ends the exchange within about a second with a
  // CancelledError.
  std::stop_token stop;
};

struct Response {
  long status = 0;
  Headers headers;  // of the final response, names as the server wrote them
  std::string body;

  // The first header with this name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
};

// Performs one exchange over a fresh connection: no cookies, no stored
// credentials, no cache. Certificates and host names are always verified,
// against the system store plus TLSTrust's extra CA file when one is set (an
// unreadable extra file fails the request as a tls error). Any status is
// returned as a Response; only transport failures throw (HttpError,
// TimeoutError, CancelledError). Blocks the calling thread for at most
// timeLimit; any thread.
Response send(const Request& request);

}  // namespace Http
}  // namespace quillmere
