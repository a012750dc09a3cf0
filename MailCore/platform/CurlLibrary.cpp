// libcurl, opened the first time a transfer asks for it rather than when the
// process starts: it brings some twenty libraries (Kerberos, LDAP, GnuTLS,
// libssh2...) that a start which fetches nothing over HTTP never needs. The
// functions below stand for the ones curl.h declares and pass each call on
// to the library's own; only the ones this code calls are here.
//
// When the library cannot be opened, the process says so once in its log,
// curl_global_init fails and curl_easy_init and curl_multi_init give null,
// which every caller already takes as "no transfer could be started".

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Curl.h"
#include "platform/Log.h"

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

// Every function of the library this code calls, named once.
#define QUILLMERE_CURL_FUNCTIONS(X)                                                                              \
  X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_perform) X(easy_strerror)   \
  X(slist_append) X(slist_free_all) X(free) X(url) X(url_cleanup) X(url_set) X(url_get) X(multi_init)          \
  X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll) X(multi_wakeup)    \
  X(multi_info_read)

struct Functions {
#define QUILLMERE_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
  QUILLMERE_CURL_FUNCTIONS(QUILLMERE_CURL_POINTER)
#undef QUILLMERE_CURL_POINTER
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Opens `file` and binds every function; null, logged, when either fails.
// `why` gets what a person is told of a failure.
const Functions* open(const char* file, std::string& why) {
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    quillmere::Log::sync().error("Couldn't open %s, so nothing can be fetched over HTTP: %s", file,
                                 error ? error : "unknown error");
    why = std::string(file) + " (libcurl) isn't installed on this computer";
    return nullptr;
  }
  // Each library opened keeps its functions for the life of the process.
  auto* functions = new Functions;
  bool complete = true;
#define QUILLMERE_CURL_BIND(name) complete = complete && bind(handle, "curl_" #name, functions->name);
  QUILLMERE_CURL_FUNCTIONS(QUILLMERE_CURL_BIND)
#undef QUILLMERE_CURL_BIND
  if (!complete) {
    quillmere::Log::sync().error("%s lacks a function this build needs, so nothing can be fetched over HTTP", file);
    delete functions;
    why = "the " + std::string(file) + " (libcurl) installed on this computer is older than Quillmere needs";
    return nullptr;
  }
  return functions;
}

std::once_flag opening;
// Set once by the first use (and again only by openLibraryForTesting).
std::atomic<const Functions*> loaded{nullptr};
std::string unavailableReason;  // written before `loaded` is read, under `opening`

// The library's functions, all of them or none; any thread.
const Functions* library() {
  std::call_once(opening, [] { loaded = open(kLibrary, unavailableReason); });
  return loaded.load(std::memory_order_acquire);
}

// Only reached with a handle the library made, so it is open.
const Functions& opened() { return *library(); }

// The one argument an option or an information query takes, as curl itself
// reads it: the option's number says its type.
CURLcode setOption(CURL* curl, CURLoption option, va_list arguments) {
  const auto set = opened().easy_setopt;
  if (option < CURLOPTTYPE_OBJECTPOINT) return set(curl, option, va_arg(arguments, long));
  if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) return set(curl, option, va_arg(arguments, curl_off_t));
  // Object and function pointers, and blobs, go as one pointer.
  return set(curl, option, va_arg(arguments, void*));
}

}  // namespace

namespace quillmere::Curl {

std::optional<std::string> whyUnavailable() {
  if (library()) return std::nullopt;
  return unavailableReason;
}

void openLibraryForTesting(const char* file) {
  library();
  loaded = open(file, unavailableReason);
}

}  // namespace quillmere::Curl

// The last named argument of the two variadic functions is one of curl's
// enums, int-sized, as in curl's own definitions of them.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
  const Functions* functions = library();
  return functions ? functions->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  const Functions* functions = library();
  return functions ? functions->easy_init() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  if (curl) opened().easy_cleanup(curl);
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  va_list arguments;
  va_start(arguments, option);
  const CURLcode code = setOption(curl, option, arguments);
  va_end(arguments);
  return code;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  // Every query writes through one pointer.
  void* out = va_arg(arguments, void*);
  va_end(arguments);
  return opened().easy_getinfo(curl, info, out);
}

CURLcode curl_easy_perform(CURL* curl) { return opened().easy_perform(curl); }

const char* curl_easy_strerror(CURLcode code) {
  const Functions* functions = library();
  return functions ? functions->easy_strerror(code) : "the HTTP library could not be opened";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const Functions* functions = library();
  return functions ? functions->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (list) opened().slist_free_all(list);
}

void curl_free(void* pointer) {
  if (pointer) opened().free(pointer);
}

CURLU* curl_url() {
  const Functions* functions = library();
  return functions ? functions->url() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
  if (url) opened().url_cleanup(url);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
  return opened().url_set(url, part, content, flags);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** content, unsigned int flags) {
  return opened().url_get(url, part, content, flags);
}

CURLM* curl_multi_init() {
  const Functions* functions = library();
  return functions ? functions->multi_init() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) { return multi ? opened().multi_cleanup(multi) : CURLM_OK; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) { return opened().multi_add_handle(multi, curl); }

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) { return opened().multi_remove_handle(multi, curl); }

CURLMcode curl_multi_perform(CURLM* multi, int* running) { return opened().multi_perform(multi, running); }

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout, int* ready) {
  return opened().multi_poll(multi, extra, count, timeout, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) { return opened().multi_wakeup(multi); }

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return opened().multi_info_read(multi, left); }

}  // extern "C"
