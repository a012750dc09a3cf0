#include "platform/TLSTrust.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <mutex>

#include "model/Error.h"

namespace quillmere::TLSTrust {
namespace {
std::mutex mutex;
std::optional<std::filesystem::path> extraFile;
}  // namespace

void setAdditionalCAFile(const std::filesystem::path& path) {
  std::lock_guard lock(mutex);
  if (path.empty()) {
    extraFile.reset();
  } else {
    extraFile = path;
  }
}

std::optional<std::filesystem::path> additionalCAFile() {
  std::lock_guard lock(mutex);
  return extraFile;
}

void configure(SSL_CTX* context) {
  if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
    throw Error("cannot require TLS 1.2 or later");
  }
  // A machine without a readable system store still verifies; it just
  // trusts nothing but the additional bundle.
  SSL_CTX_set_default_verify_paths(context);
  if (auto file = additionalCAFile()) {
    if (SSL_CTX_load_verify_locations(context, file->c_str(), nullptr) != 1) {
      ERR_clear_error();
      throw Error("cannot read the trusted certificate file " + file->string());
    }
  }
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
}

}  // namespace quillmere::TLSTrust
