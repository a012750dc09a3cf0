#pragma once

#include <string>

#include "engine/ServerDiscovery.h"

namespace quillmere::testing {

// Server discovery that reaches only the HTTPS server on loopback at
// `httpsPort`: no MX records and no host that resolves, so the autoconfig
// files (at /<host>/...) and the public database (at /ispdb/v1.1/) it
// serves are the only answers.
ServerDiscovery::Environment loopbackDiscovery(int httpsPort);

// An autoconfig document for `domain` whose IMAP server (implicit TLS) and
// SMTP server (STARTTLS) both answer at `host`; the user name is the
// address's local part.
std::string autoconfigDocument(const std::string& domain, const std::string& displayName, const std::string& host,
                               int imapsPort, int smtpPort);

}  // namespace quillmere::testing
