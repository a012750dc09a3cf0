#include "platform/TLSTrust.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <mutex>

#include "model/Error.h"
#include "platform/NameLookup.h"

namespace quillmere::TLSTrust {
namespace {
std::mutex mutex;
std::optional<std::filesystem::path> extraFile;

constexpr unsigned kHostFlags = X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;

// The one host check of every transport: the leaf must name the host the
// connection was made for (requireHost) as a DNS name or an IP address among
// its subject alternative names. OpenSSL and curl fall back to the subject's
// common name when those hold no name of the host's kind (only an e-mail
// address, a URI or a directory name, say): such a certificate is refused
// here, before either looks at the common name.
int requireHostInAlternativeNames(int preverified, X509_STORE_CTX* store) {
  if (!preverified || X509_STORE_CTX_get_error_depth(store) != 0) return preverified;
  X509* leaf = X509_STORE_CTX_get_current_cert(store);
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(store);
  bool matches = false;
  if (char* address = X509_VERIFY_PARAM_get1_ip_asc(parameters)) {
    matches = leaf && X509_check_ip_asc(leaf, address, 0) == 1;
    OPENSSL_free(address);
  } else if (const char* host = X509_VERIFY_PARAM_get0_host(parameters, 0)) {
    matches = leaf && X509_check_host(leaf, host, 0, kHostFlags, nullptr) == 1;
  }
  if (matches) return 1;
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
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, requireHostInAlternativeNames);
}

bool requireHost(X509_VERIFY_PARAM* parameters, const std::string& host) {
  if (host.empty() || host.find('\0') != std::string::npos) return false;
  if (isIPAddress(host)) return X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) == 1;
  X509_VERIFY_PARAM_set_hostflags(parameters, kHostFlags);
  return X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size()) == 1;
}

}  // namespace quillmere::TLSTrust
