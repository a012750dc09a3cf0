#pragma once

#include <filesystem>

namespace quillmere::testing {

// Makes the web engine trust the shared TestCA: the engine checks
// certificates through NSS, not OpenSSL, so the CA goes into a new NSS
// database under `home` (.pki/nssdb), which the engine reads at its first
// secure connection. Run before the application object exists, with HOME
// pointing at `home`. Throws std::runtime_error when certutil fails.
void trustTestCAInWebEngine(const std::filesystem::path& home);

}  // namespace quillmere::testing
