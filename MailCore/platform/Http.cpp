/*
 * Runs one blocking HTTP exchange on a new curl handle and turns its outcome into a Response or an
 * exception. send checks the URL, time limit and stop token, copies the request into curl options,
 * and hands curl an Exchange on its own stack. During the transfer curl calls onHeader and onBody
 * to fill that Exchange, and onProgress to ask whether to give up. Afterwards send reads the stop
 * token, then the size flag, then curl's result code, in that order, because the first two also
 * surface as curl errors and would otherwise be reported as network failures.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ASCII.h"
#include "platform/Curl.h"

namespace quillmere {

HttpError::HttpError(Kind kind, std::string detail) : Error(std::move(detail)), kind_(kind) {}

namespace Http {
namespace {

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool isHttps(std::string_view url) {
  return url.size() > 8 && equalsIgnoringASCIICase(url.substr(0, 8), "https://");
}

bool isHttp(std::string_view url) {
  return url.size() > 7 && equalsIgnoringASCIICase(url.substr(0, 7), "http://");
}

// Bodies and headers as they arrive, with the flag that tells a size cut from
// any other write failure.
struct Exchange {
  Response response;
  // Inclusive: a body of exactly this many bytes is accepted.
  std::size_t limit = 0;
  bool keepBody = true;
  bool overLimit = false;
};

// curl takes any return value other than the number of bytes offered as a failure, so dropped data
// must still be reported as consumed.
size_t onBody(char* data, size_t size, size_t count, void* context) {
  auto* exchange = static_cast<Exchange*>(context);
  const size_t bytes = size * count;
  if (!exchange->keepBody) return bytes;
  // Checked before appending, so the stored body never grows past the limit: with a limit of 4999,
  // the chunk that would bring the total to 5000 is refused whole.
  if (exchange->response.body.size() + bytes > exchange->limit) {
    exchange->overLimit = true;
    return 0;  // makes curl stop with a write error
  }
  exchange->response.body.append(data, bytes);
  return bytes;
}

// Called by curl at least once a second while an exchange runs; a non-zero
// result aborts it.
int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::stop_token*>(context)->stop_requested() ? 1 : 0;
}

// curl passes one header line per call, line ending included and without a terminating null.
// "X-Answer: 42\r\n" is stored as the pair "X-Answer" and "42".
size_t onHeader(char* data, size_t size, size_t count, void* context) {
  auto* exchange = static_cast<Exchange*>(context);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Each response of a redirect chain starts over; only the last one counts.
  if (line.starts_with("HTTP/")) {
    exchange->response.headers.clear();
    return bytes;
  }
  auto colon = line.find(':');
  // Skips lines that are not a named header, such as the blank line that ends the block. They
  // still count as consumed, or curl would abort.
  if (colon == std::string_view::npos || colon == 0) return bytes;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  exchange->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return bytes;
}

// Sorts curl's codes into the exception types callers can tell apart; a code not listed counts as
// a network failure. detail is the error buffer, which stays empty when curl had nothing to add.
[[noreturn]] void throwTransportError(CURLcode code, const char* detail, const std::string& url) {
  std::string text = std::string(curl_easy_strerror(code));
  if (detail && *detail) text += std::string(": ") + detail;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      throw TimeoutError("The request to " + url + " timed out.");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    // Redirect failures land here too: a sixth hop, or a target whose scheme the redirect setting
    // does not allow.
    case CURLE_TOO_MANY_REDIRECTS:
      throw HttpError(HttpError::Kind::unsupportedURL, text);
    case CURLE_FILESIZE_EXCEEDED:
      throw HttpError(HttpError::Kind::tooLarge, "The reply from " + url + " was too large.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      throw HttpError(HttpError::Kind::tls, text);
    default:
      throw HttpError(HttpError::Kind::network, text);
  }
}

}  // namespace

// Returns a copy. A header sent with an empty value gives an empty string, which differs from no
// value for an absent header.
std::optional<std::string> Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringASCIICase(key, name)) return value;
  }
  return std::nullopt;
}

Response send(const Request& request) {
  if (request.httpsOnly ? !isHttps(request.url) : !(isHttps(request.url) || isHttp(request.url))) {
    throw HttpError(HttpError::Kind::unsupportedURL, "Refused to request " + request.url + ".");
  }
  // Must be caught here, since curl reads a timeout of 0 as no limit at all.
  if (request.timeLimit <= Duration::zero()) throw TimeoutError("The request to " + request.url + " timed out.");
  Curl::Handle handle = Curl::makeHandle();
  if (!handle) throw HttpError(HttpError::Kind::network, "Could not start an HTTP request.");
  CURL* curl = handle.get();

  Exchange exchange;
  exchange.limit = request.maxResponseBytes;
  exchange.keepBody = request.keepBody;
  char errorText[CURL_ERROR_SIZE] = {};

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& [name, value] : request.headers) {
    // "Name;" is curl's way of sending a header with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
    if (!extended) throw HttpError(HttpError::Kind::network, "Out of memory building a request.");
    // curl_slist_append returns the head of the list, which is the same pointer once the list has
    // an entry. Ownership is therefore released first; a plain reset would free the list it is
    // about to hold. On failure the old list is untouched and still owned.
    headers.release();
    headers.reset(extended);
  }
  // curl adds "Expect: 100-continue" for larger bodies; the server then waits on us.
  {
    // A name with a colon and no value removes curl's own header. Failing to add it costs at most
    // a delay, so that does not end the request.
    curl_slist* extended = curl_slist_append(headers.get(), "Expect:");
    if (extended) {
      headers.release();
      headers.reset(extended);
    }
  }

  // Rounded up so that a limit below one millisecond becomes 1 and not 0, which curl would take as
  // unlimited. The cap of a day bounds the value before it is narrowed to long.
  const long timeLimitMs = static_cast<long>(
      std::chrono::ceil<std::chrono::milliseconds>(std::min<Duration>(request.timeLimit, std::chrono::hours(24))).count());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
  // Keeps curl from using signals for its timeouts, as they would affect the whole process while
  // other threads run.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeLimitMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeLimitMs);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  if (request.followRedirects) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  } else {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  }
  // Lets curl refuse a reply by its announced length before reading the body. onBody still
  // enforces the limit when no length was announced.
  if (request.keepBody) {
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
  }

  if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || !request.body.empty()) {
    // curl keeps this pointer without copying, which works because request outlives the transfer.
    // Setting it makes the request a POST, so any other method, including a GET with a body, has
    // its name put back below.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);

  if (request.stop.stop_possible()) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request.stop);
    // curl leaves the progress callback uncalled unless this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  if (request.stop.stop_requested()) {
    throw CancelledError("The request to " + request.url + " was cancelled.");
  }
  const CURLcode result = curl_easy_perform(curl);
  // Comes first because an abort from onProgress is also an error code. A stop that arrives just
  // as the exchange completes discards the response as well.
  if (request.stop.stop_requested()) {
    throw CancelledError("The request to " + request.url + " was cancelled.");
  }
  if (exchange.overLimit) {
    throw HttpError(HttpError::Kind::tooLarge, "The reply from " + request.url + " was too large.");
  }
  if (result != CURLE_OK) throwTransportError(result, errorText, request.url);

  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.response.status);
  return std::move(exchange.response);
}

}  // namespace Http
}  // namespace quillmere
