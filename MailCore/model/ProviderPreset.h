#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/AuthKind.h"
#include "model/ConnectionSecurity.h"
#include "model/Provider.h"

namespace quillmere {

// The built-in server settings of one known mail service. A preset has no
// IMAP security: the known services all speak TLS from the first byte.
struct ProviderPreset {
  std::string imapHost;
  int imapPort = 993;
  std::string smtpHost;
  int smtpPort = 465;
  ConnectionSecurity smtpSecurity = ConnectionSecurity::tls;
  AuthKind authKind = AuthKind::password;
  std::optional<std::string> appPasswordURL;  // the page where the user makes an app password
  std::vector<std::string> passwordSteps;     // shown beside the password field, in order

  // The preset of a service; absent for imap. Pure; any thread.
  static std::optional<ProviderPreset> preset(Provider provider);

  // The service an address most likely belongs to, by its domain (the text
  // after the last "@"): exact consumer domains, then the country domains of
  // Microsoft and Yahoo by their first label; imap when nothing matches.
  // Never fails; pure; any thread.
  static Provider provider(std::string_view address);

  bool operator==(const ProviderPreset&) const = default;
};

}  // namespace quillmere
