/*
 * Maps an email address to a mail service by its domain, and a service to its built-in server
 * settings. The two steps are separate: provider() gives a Provider, which a caller can pass to
 * preset(). An unrecognised domain becomes imap, for which there is no preset.
 */
#include "model/ProviderPreset.h"

#include <map>

#include "base/Unicode.h"

namespace quillmere {
namespace {

// The pieces are views into the text, so it must outlive them. Empty pieces vanish: "a..b" split
// at "." gives "a" and "b".
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    auto at = text.find(separator);
    auto piece = text.substr(0, at);
    if (!piece.empty()) pieces.push_back(piece);
    // Must come before the next step: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would never end.
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return pieces;
}

// Built once, on the first call. Keys are lowercase and matched whole, so callers must lowercase
// the domain first.
const std::map<std::string, Provider, std::less<>>& consumerDomains() {
  static const std::map<std::string, Provider, std::less<>> domains = {
      {"gmail.com", Provider::gmail},       {"googlemail.com", Provider::gmail},
      {"icloud.com", Provider::icloud},     {"me.com", Provider::icloud},
      {"mac.com", Provider::icloud},        {"outlook.com", Provider::outlook},
      {"hotmail.com", Provider::outlook},   {"live.com", Provider::outlook},
      {"msn.com", Provider::outlook},       {"yahoo.com", Provider::yahoo},
      {"ymail.com", Provider::yahoo},       {"rocketmail.com", Provider::yahoo},
      {"aol.com", Provider::yahoo},         {"fastmail.com", Provider::fastmail},
      {"fastmail.fm", Provider::fastmail}};
  return domains;
}

}  // namespace

std::optional<ProviderPreset> ProviderPreset::preset(Provider provider) {
  switch (provider) {
    case Provider::gmail:
      return ProviderPreset{"imap.gmail.com", 993, "smtp.gmail.com", 465, ConnectionSecurity::tls, AuthKind::password,
                            "https://myaccount.google.com/apppasswords",
                            {"Turn on 2-Step Verification for your Google account if it is off.",
                             "Open the app passwords page and create one named “Quillmere”.",
                             "Paste the 16-character password below."}};
    case Provider::icloud:
      return ProviderPreset{"imap.mail.me.com", 993, "smtp.mail.me.com", 587, ConnectionSecurity::startTLS,
                            AuthKind::password, "https://account.apple.com/account/manage",
                            {"Open your Apple Account page and choose Sign-In and Security.",
                             "Choose App-Specific Passwords and create one named “Quillmere”.",
                             "Paste the password below."}};
    case Provider::outlook:
      // Sign-in is by OAuth, so there is no app password page and there are no steps to show.
      return ProviderPreset{"outlook.office365.com", 993, "smtp-mail.outlook.com", 587, ConnectionSecurity::startTLS,
                            AuthKind::microsoftOAuth, std::nullopt, {}};
    case Provider::yahoo:
      return ProviderPreset{"imap.mail.yahoo.com", 993, "smtp.mail.yahoo.com", 465, ConnectionSecurity::tls,
                            AuthKind::password, "https://login.yahoo.com/account/security",
                            {"Open Yahoo account security.", "Choose “Generate app password” and name it “Quillmere”.",
                             "Paste the password below."}};
    case Provider::fastmail:
      return ProviderPreset{"imap.fastmail.com", 993, "smtp.fastmail.com", 465, ConnectionSecurity::tls,
                            AuthKind::password, "https://app.fastmail.com/settings/security/integrations",
                            {"Open Fastmail settings, then Privacy & Security, then Integrations.",
                             "Create an app password with access to Mail (IMAP/SMTP).", "Paste the password below."}};
    case Provider::imap:
      return std::nullopt;
  }
  return std::nullopt;
}

Provider ProviderPreset::provider(std::string_view address) {
  // The last piece counts as the domain. Without an "@" that is the whole text, so a bare
  // "gmail.com" is recognised too.
  auto pieces = splitDroppingEmpty(address, '@');
  // Reached for empty text or text made only of "@".
  if (pieces.empty()) return Provider::imap;
  // Kept in a local because the labels below are views into it.
  auto domain = Unicode::lowercased(pieces.back());
  if (auto found = consumerDomains().find(domain); found != consumerDomains().end()) return found->second;
  auto labels = splitDroppingEmpty(domain, '.');
  // A domain made only of dots has no labels, and the empty view then matches none of the names.
  std::string_view first = labels.empty() ? std::string_view() : labels.front();
  // Catches country domains missing from the table: "hotmail.co.uk" has the first label "hotmail".
  // Only the first label counts, so "mail.hotmail.com" ends as imap.
  for (std::string_view microsoft : {"outlook", "hotmail", "live", "msn", "windowslive", "passport"}) {
    if (first == microsoft) return Provider::outlook;
  }
  if (first == "yahoo") return Provider::yahoo;
  return Provider::imap;
}

}  // namespace quillmere
