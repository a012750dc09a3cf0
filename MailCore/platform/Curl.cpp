#include "platform/Curl.h"

#include <mutex>

#include "platform/TLSTrust.h"

namespace quillmere::Curl {
namespace {

// The TLS floor and trusted roots every other TLS connection of the process
// has: TLS 1.2 or later, the system store and TLSTrust's extra bundle.
CURLcode configureTrust(CURL*, void* sslContext, void*) {
  try {
    TLSTrust::configure(static_cast<SSL_CTX*>(sslContext));
    return CURLE_OK;
  } catch (...) {
    return CURLE_SSL_CACERT_BADFILE;
  }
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
