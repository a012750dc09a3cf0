#include "platform/TLSTrust.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <mutex>

#include "model/Error.h"

namespace quillmere::TLSTrust {
namespace {
std::mutex mutex;
std::optional<std::filesystem::path> extraFile;

// OpenSSL's and curl's host checks fall back to the subject's common name
// when a certificate names no host in its subject alternative names; such a
// certificate is refused here, before either looks at the name, as a
// certificate for another host.
int requireAlternativeNames(int preverified, X509_STORE_CTX* store) {
  if (!preverified || X509_STORE_CTX_get_error_depth(store) != 0) return preverified;
  X509* leaf = X509_STORE_CTX_get_current_cert(store);
  if (leaf && X509_get_ext_by_NID(leaf, NID_subject_alt_name, -1) >= 0) return 1;
  X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
  return 0;
}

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
  // Whatever the machine's OpenSSL configuration allows: no SHA-1
  // signatures, no RSA or DH keys under 2048 bits.
  SSL_CTX_set_security_level(context, 2);
  // A machine without a readable system store still verifies; it just
  // trusts nothing but the additional bundle.
  SSL_CTX_set_default_verify_paths(context);
  if (auto file = additionalCAFile()) {
    if (SSL_CTX_load_verify_locations(context, file->c_str(), nullptr) != 1) {
      ERR_clear_error();
      throw Error("cannot read the trusted certificate file " + file->string());
    }
  }
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, requireAlternativeNames);
}

}  // namespace quillmere::TLSTrust
