#pragma once

#include <curl/curl.h>

#include <memory>

namespace quillmere::Curl {

struct HandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Handle = std::unique_ptr<CURL, HandleDeleter>;

// A fresh easy handle, libcurl being initialised once per process first, that
// verifies the server's certificate and host name against the roots every TLS
// connection of the process trusts (TLSTrust: the system store plus the extra
// bundle, if any), over TLS 1.2 or later. Every curl handle of the process comes from here; there is
// no way to switch verification off. Null when out of memory. Any thread.
Handle makeHandle();

}  // namespace quillmere::Curl
