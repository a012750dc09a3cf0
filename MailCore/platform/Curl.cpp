#include "platform/Curl.h"

#include <openssl/ssl.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/TLSTrust.h"

namespace quillmere::Curl {
namespace {

// The host of the URL a connection is being made for (after a redirect,
// the new one), without an IPv6 address's brackets; empty when unknown.
std::string connectionHost(CURL* curl) {
  char* url = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return {};
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
  char* host = nullptr;
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return {};
  }
  std::string result(host);
  curl_free(host);
  if (result.size() > 2 && result.front() == '[' && result.back() == ']') result = result.substr(1, result.size() - 2);
  return result;
}

// The TLS floor, trusted roots and host check every other TLS connection of
// the process has: TLS 1.2 or later, the system store and TLSTrust's extra
// bundle, and the host among the certificate's alternative names. curl makes
// a context for each connection, so the host set on it is that connection's.
CURLcode configureTrust(CURL* curl, void* sslContext, void*) {
  auto* context = static_cast<SSL_CTX*>(sslContext);
  try {
    TLSTrust::configure(context);
  } catch (...) {
    return CURLE_SSL_CACERT_BADFILE;
  }
  if (!TLSTrust::requireHost(SSL_CTX_get0_param(context), connectionHost(curl))) return CURLE_PEER_FAILED_VERIFICATION;
  return CURLE_OK;
}

}  // namespace

Handle makeHandle() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  Handle handle(curl_easy_init());
  if (!handle) return handle;
  CURL* curl = handle.get();
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, configureTrust) != CURLE_OK) {
    // A TLS backend without context access: the extra bundle replaces the
    // system one, and curl itself holds the floor TLSTrust would set.
    if (auto caFile = TLSTrust::additionalCAFile()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile->c_str());
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  }
  return handle;
}

}  // namespace quillmere::Curl
