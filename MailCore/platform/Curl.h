#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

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

// Why no transfer can start in this process, as a clause a person reads
// ("libcurl.so.4 (libcurl) isn't installed on this computer"), or absent
// when libcurl is there. libcurl is opened once, on first use, so the answer
// holds until the process ends. Any thread.
std::optional<std::string> whyUnavailable();

// Opens `file` in place of libcurl from now on; a file that isn't there
// makes the process behave as one without libcurl. Tests only, with no
// transfer running.
void openLibraryForTesting(const char* file);

}  // namespace quillmere::Curl
