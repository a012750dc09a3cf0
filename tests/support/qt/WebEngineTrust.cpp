/*
 * Builds an NSS database under the given home by running certutil twice, first to create it and
 * then to add the test CA; a failed run throws and stops the sequence.
 */
#include "tests/support/qt/WebEngineTrust.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestCA.h"

namespace quillmere::testing {
namespace {

void certutil(const std::vector<std::string>& arguments) {
  ChildProcess child("/usr/bin/certutil", arguments, {{"PATH", "/usr/bin:/bin"}});
  auto finished = child.finish();
  // An empty result has no error text to quote, hence "no answer".
  if (!finished || finished->exitStatus != 0)
    throw std::runtime_error("certutil failed: " + (finished ? finished->errors : std::string("no answer")));
}

}  // namespace

void trustTestCAInWebEngine(const std::filesystem::path& home) {
  const auto database = home / ".pki" / "nssdb";
  std::filesystem::create_directories(database);
  const std::string directory = "sql:" + database.string();
  certutil({"-N", "-d", directory, "--empty-password"});
  // "C,," trusts the CA for issuing TLS server certificates only; the email and code signing
  // fields stay empty.
  certutil({"-A", "-d", directory, "-n", "Quillmere test CA", "-t", "C,,", "-i", TestCA::shared().caFile().string()});
}

}  // namespace quillmere::testing
