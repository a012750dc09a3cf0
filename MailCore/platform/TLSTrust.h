#pragma once

#include <filesystem>
#include <optional>

typedef struct ssl_ctx_st SSL_CTX;

namespace quillmere {

// Which certificate authorities TLS connections trust. Always the system's
// store; a process may add one more PEM bundle (the tests add their own test
// CA this way). There is deliberately no way to turn verification off.
// Any thread.
namespace TLSTrust {

// Adds the PEM file of extra trusted roots for every context configured from
// now on; an empty path removes it again.
void setAdditionalCAFile(const std::filesystem::path& path);
std::optional<std::filesystem::path> additionalCAFile();

// Loads the system store and the additional bundle (if any) into `context`
// and requires peer verification. Throws quillmere::Error when the
// additional bundle cannot be read, rather than silently trusting less.
void configure(SSL_CTX* context);

}  // namespace TLSTrust
}  // namespace quillmere
