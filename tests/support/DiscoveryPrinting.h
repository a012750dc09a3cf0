#pragma once

#include <ostream>

#include "engine/ServerDiscovery.h"

namespace quillmere {

// Readable discovery results in test failures.
inline void PrintTo(const ServerDiscovery::Settings& s, std::ostream* out) {
  *out << "{" << rawValue(s.source) << " \"" << s.serviceName << "\" provider="
       << (s.provider ? std::string(rawValue(*s.provider)) : "none") << " imap=" << s.imapHost << ":" << s.imapPort
       << "/" << rawValue(s.imapSecurity) << " smtp=" << s.smtpHost << ":" << s.smtpPort << "/"
       << rawValue(s.smtpSecurity) << " localPart=" << s.usesLocalPartAsUsername
       << " note=" << s.note.value_or("none") << " page=" << s.passwordURL.value_or("none")
       << " unsupported=" << s.isUnsupported << "}";
}

}  // namespace quillmere
