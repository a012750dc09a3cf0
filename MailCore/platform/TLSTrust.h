#pragma once

#include <filesystem>
#include <optional>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct X509_VERIFY_PARAM_st X509_VERIFY_PARAM;

namespace quillmere {

// What every TLS client connection of the process requires: TLS 1.2 or
// later, OpenSSL's security level 2 (whatever the system's configuration
// says), and a peer certificate from a trusted authority that names the
// connection's host as a DNS name or IP address among its subject
// alternative names (a common name is never taken for a host name, nor is
// an e-mail address, URI or directory name). Trusted are always
// the system's store; a process may add one more PEM bundle (the tests add
// their own test CA this way). There is deliberately no way to turn
// verification off or to allow older protocol versions. Any thread.
namespace TLSTrust {

// Adds the PEM file of extra trusted roots for every context configured from
// now on; an empty path removes it again.
void setAdditionalCAFile(const std::filesystem::path& path);
std::optional<std::filesystem::path> additionalCAFile();

// Sets TLS 1.2 as the lowest version `context` negotiates and security
// level 2, loads the system store and the additional bundle (if any) and
// requires peer verification, refusing a leaf that does not name the host
// given to requireHost. Used for the mail transport and for HTTPS alike.
// Throws quillmere::Error when the additional bundle cannot be read, rather
// than silently trusting less.
void configure(SSL_CTX* context);

// The host (a name or an IP address) the peer's certificate must name, set
// on a connection's verification parameters (or a context's, for the
// connections made from it). A connection with none set is refused. False
// when host is no valid name.
bool requireHost(X509_VERIFY_PARAM* parameters, const std::string& host);

}  // namespace TLSTrust
}  // namespace quillmere
