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

#include <cstdarg>
#include <mutex>

#include "platform/Log.h"

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

struct Functions {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_free) free = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// The library's functions, all of them or none; any thread.
const Functions* library() {
  static const Functions* loaded = [] () -> const Functions* {
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      quillmere::Log::sync().error("Couldn't open %s, so nothing can be fetched over HTTP: %s", kLibrary,
                                   why ? why : "unknown error");
      return nullptr;
    }
    static Functions functions;
    const bool complete =
        bind(handle, "curl_global_init", functions.global_init) && bind(handle, "curl_easy_init", functions.easy_init) &&
        bind(handle, "curl_easy_cleanup", functions.easy_cleanup) &&
        bind(handle, "curl_easy_setopt", functions.easy_setopt) &&
        bind(handle, "curl_easy_getinfo", functions.easy_getinfo) &&
        bind(handle, "curl_easy_perform", functions.easy_perform) &&
        bind(handle, "curl_easy_strerror", functions.easy_strerror) &&
        bind(handle, "curl_slist_append", functions.slist_append) &&
        bind(handle, "curl_slist_free_all", functions.slist_free_all) && bind(handle, "curl_free", functions.free) &&
        bind(handle, "curl_url", functions.url) && bind(handle, "curl_url_cleanup", functions.url_cleanup) &&
        bind(handle, "curl_url_set", functions.url_set) && bind(handle, "curl_url_get", functions.url_get) &&
        bind(handle, "curl_multi_init", functions.multi_init) &&
        bind(handle, "curl_multi_cleanup", functions.multi_cleanup) &&
        bind(handle, "curl_multi_add_handle", functions.multi_add_handle) &&
        bind(handle, "curl_multi_remove_handle", functions.multi_remove_handle) &&
        bind(handle, "curl_multi_perform", functions.multi_perform) &&
        bind(handle, "curl_multi_poll", functions.multi_poll) &&
        bind(handle, "curl_multi_wakeup", functions.multi_wakeup) &&
        bind(handle, "curl_multi_info_read", functions.multi_info_read);
    if (!complete) {
      quillmere::Log::sync().error("%s lacks a function this build needs, so nothing can be fetched over HTTP",
                                   kLibrary);
      return nullptr;
    }
    return &functions;
  }();
  return loaded;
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
