// The mail-hosting services that discovery recognises by a domain's MX hosts.

#include <array>
#include <cctype>
#include <functional>

#include "base/ASCII.h"
#include "engine/ServerDiscovery.h"
#include "model/ProviderPreset.h"

namespace quillmere {
namespace {

using Settings = ServerDiscovery::Settings;

// The default note of hosted(), so a row gets it by leaving the argument out. A row whose service
// needs no hint, or another one, has to pass std::nullopt or its own text, which also means
// spelling out the port and security before it.
constexpr const char* kEmailPasswordNote = "Sign in with this address's email password.";

// Builds the part that the rows have in common; a row that needs more changes the returned value.
// The IMAP side is fixed here at port 993 with TLS, while SMTP defaults to 465 with TLS. Port and
// security are separate arguments, so a row on 587 must also pass startTLS or it would keep the
// TLS default.
Settings hosted(std::string serviceName, std::string imapHost, std::string smtpHost, int smtpPort = 465,
                ConnectionSecurity smtpSecurity = ConnectionSecurity::tls,
                std::optional<std::string> note = kEmailPasswordNote) {
  Settings settings;
  settings.serviceName = std::move(serviceName);
  settings.imapHost = std::move(imapHost);
  settings.imapPort = 993;
  settings.imapSecurity = ConnectionSecurity::tls;
  settings.smtpHost = std::move(smtpHost);
  settings.smtpPort = smtpPort;
  settings.smtpSecurity = smtpSecurity;
  settings.note = std::move(note);
  // Every row builds its settings through here, so whatever knownService() returns is marked as
  // found by MX.
  settings.source = Settings::Source::mx;
  return settings;
}

// None has two causes, no preset for the provider or a preset without such a page; the rows assign
// the result to passwordURL without telling them apart.
std::optional<std::string> appPasswordPage(Provider provider) {
  auto preset = ProviderPreset::preset(provider);
  return preset ? preset->appPasswordURL : std::nullopt;
}

// The suffixes decide which hosts are offered to the function, and the function still has the last
// word. Write suffixes in lower case and without a leading dot, because matchingHost() compares
// bytes and checks for the dot itself.
struct Row {
  std::vector<std::string> suffixes;
  // The settings for the matched MX host; none when this row does not take it.
  std::function<std::optional<Settings>(const std::string& host)> settings;
};

// The table is built once, on the first call, and lives until the program ends, so the reference
// stays valid. Its order is a priority: knownService() goes through it from the top, and the first
// row to return settings wins.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = [] {
    std::vector<Row> rows;
    rows.push_back({{"google.com", "googlemail.com"}, [](const std::string&) -> std::optional<Settings> {
                      auto s = hosted("Google Workspace", "imap.gmail.com", "smtp.gmail.com", 465, ConnectionSecurity::tls,
                                      "Your mail is on Google Workspace. Sign in with an app password, like Gmail. If App "
                                      "passwords isn't offered, your admin may need to allow it.");
                      s.provider = Provider::gmail;
                      s.passwordURL = appPasswordPage(Provider::gmail);
                      return s;
                    }});
    rows.push_back({{"mail.protection.outlook.com", "mail.protection.office365.us", "mx.microsoft"},
                    [](const std::string&) -> std::optional<Settings> {
                      auto s = hosted("Microsoft 365", "outlook.office365.com", "smtp.office365.com", 587,
                                      ConnectionSecurity::startTLS, std::nullopt);
                      s.provider = Provider::outlook;
                      return s;
                    }});
    rows.push_back({{"zoho.com", "zoho.eu", "zoho.in", "zoho.com.au", "zoho.jp", "zoho.com.cn", "zoho.sa", "zohomail.com"},
                    [](const std::string& host) -> std::optional<Settings> {
                      // The data centre has to carry over from the MX host to the servers. For a
                      // host ending in zoho.eu the region is "zoho.eu", giving imap.zoho.eu,
                      // smtp.zoho.eu and a password page on accounts.zoho.eu. A zohomail.com host
                      // has no regional ending and gets zoho.com.
                      const std::string region = "zoho." + ServerDiscovery::regionEnding(host);
                      auto s = hosted("Zoho Mail", "imap." + region, "smtp." + region, 465, ConnectionSecurity::tls,
                                      "Turn on IMAP first: Zoho Mail › Settings › Mail Accounts › IMAP Access. If you use "
                                      "two-factor sign-in, make an app-specific password. Zoho's free plan doesn't "
                                      "include IMAP.");
                      s.passwordURL = "https://accounts." + region + "/home#security/app_password";
                      return s;
                    }});
    rows.push_back({{"messagingengine.com", "fastmail.com"}, [](const std::string&) -> std::optional<Settings> {
                      auto s = hosted("Fastmail", "imap.fastmail.com", "smtp.fastmail.com", 465, ConnectionSecurity::tls,
                                      std::nullopt);
                      s.provider = Provider::fastmail;
                      s.passwordURL = appPasswordPage(Provider::fastmail);
                      return s;
                    }});
    rows.push_back({{"icloud.com", "me.com"}, [](const std::string&) -> std::optional<Settings> {
                      auto s = hosted("iCloud Mail", "imap.mail.me.com", "smtp.mail.me.com", 587,
                                      ConnectionSecurity::startTLS, std::nullopt);
                      s.provider = Provider::icloud;
                      s.passwordURL = appPasswordPage(Provider::icloud);
                      return s;
                    }});
    rows.push_back({{"yahoodns.net"}, [](const std::string&) -> std::optional<Settings> {
                      auto s = hosted("Yahoo Mail", "imap.mail.yahoo.com", "smtp.mail.yahoo.com", 465,
                                      ConnectionSecurity::tls, std::nullopt);
                      s.provider = Provider::yahoo;
                      s.passwordURL = appPasswordPage(Provider::yahoo);
                      return s;
                    }});
    rows.push_back({{"protonmail.ch", "proton.me"}, [](const std::string&) -> std::optional<Settings> {
                      // Bridge runs on the user's own computer, so both servers are the loopback
                      // address and the plain connection does not leave the machine.
                      auto s = hosted("Proton Mail", "127.0.0.1", "127.0.0.1", 1025, ConnectionSecurity::plain,
                                      "Proton Mail connects through Proton Mail Bridge, on paid Proton plans. Install "
                                      "Bridge, sign in there, and paste the password Bridge shows for this address (not "
                                      "your Proton password). Keep Bridge running.");
                      // hosted() has already set 993 with TLS, so port and security are both
                      // replaced here; changing just one would leave a pair that does not fit
                      // Bridge.
                      s.imapPort = 1143;
                      s.imapSecurity = ConnectionSecurity::plain;
                      s.passwordURL = "https://proton.me/mail/bridge";
                      return s;
                    }});
    rows.push_back({{"tutanota.de", "tutanota.com", "tuta.com"}, [](const std::string&) -> std::optional<Settings> {
                      auto s = hosted("Tuta", "", "", 465, ConnectionSecurity::tls,
                                      "Tuta doesn't let other mail apps connect (it has no IMAP), so it can't be added "
                                      "to Quillmere.");
                      // Settings are returned even though the service can't be used, so the search
                      // ends here with a name and an explanation instead of none. This flag is
                      // what tells such a result from a usable one.
                      s.isUnsupported = true;
                      return s;
                    }});
    rows.push_back({{"secureserver.net"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("GoDaddy", "imap.secureserver.net", "smtpout.secureserver.net");
                    }});
    rows.push_back({{"privateemail.com"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("Namecheap Private Email", "mail.privateemail.com", "mail.privateemail.com");
                    }});
    rows.push_back({{"titan.email"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("Titan", "imap.titan.email", "smtp.titan.email");
                    }});
    rows.push_back({{"hostinger.com", "hostinger.in", "hostinger.com.br"},
                    [](const std::string& host) -> std::optional<Settings> {
                      // The servers follow the domain of the MX host: if its registrable domain is
                      // hostinger.in, they are imap.hostinger.in and smtp.hostinger.in. The .com
                      // domain stands in when none can be determined.
                      const std::string region = ServerDiscovery::registrableDomain(host).value_or("hostinger.com");
                      return hosted("Hostinger", "imap." + region, "smtp." + region);
                    }});
    rows.push_back({{"ionos.com", "ionos.de", "ionos.co.uk", "ionos.fr", "ionos.es", "ionos.it", "kundenserver.de",
                     "perfora.net"},
                    [](const std::string& host) -> std::optional<Settings> {
                      // Stays in force for hosts that name no IONOS country domain, such as those
                      // under perfora.net.
                      std::string region = "ionos.com";
                      const auto registrable = ServerDiscovery::registrableDomain(host);
                      // German hosts are settled first, because a kundenserver.de host has a
                      // registrable domain that does not start with "ionos." and would otherwise
                      // end up on ionos.com.
                      if (host.ends_with(".de") || ServerDiscovery::matchingHost(host, {"kundenserver.de"})) {
                        region = "ionos.de";
                      } else if (registrable && registrable->starts_with("ionos.")) {
                        // Takes the country from the host, so a registrable domain of ionos.co.uk
                        // gives imap.ionos.co.uk.
                        region = *registrable;
                      }
                      return hosted("IONOS", "imap." + region, "smtp." + region);
                    }});
    rows.push_back({{"emailsrvr.com"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("Rackspace Email", "secure.emailsrvr.com", "secure.emailsrvr.com");
                    }});
    rows.push_back({{"amazonaws.com"}, [](const std::string& host) -> std::optional<Settings> {
                      // Many AWS services have host names under amazonaws.com, so the suffix alone
                      // does not show that the domain's mail is on WorkMail.
                      if (!host.starts_with("inbound-smtp.")) return std::nullopt;
                      // inbound-smtp.<region>.amazonaws.com
                      const auto firstDot = host.find('.');
                      // For inbound-smtp.eu-west-1.amazonaws.com the dots are at 12 and 22, so the
                      // label starts at 13 and is 22 - 12 - 1 = 9 characters long: "eu-west-1".
                      // The IMAP host becomes imap.mail.eu-west-1.awsapps.com.
                      const auto secondDot = host.find('.', firstDot + 1);
                      std::string region = "us-east-1";
                      if (firstDot != std::string::npos) {
                        std::string label = host.substr(firstDot + 1, secondDot == std::string::npos
                                                                          ? std::string::npos
                                                                          : secondDot - firstDot - 1);
                        // An empty label would put two dots in a row into the server names, so the
                        // default region is kept instead.
                        if (!label.empty()) region = std::move(label);
                      }
                      return hosted("Amazon WorkMail", "imap.mail." + region + ".awsapps.com",
                                    "smtp.mail." + region + ".awsapps.com");
                    }});
    rows.push_back({{"yandex.net", "yandex.ru"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("Yandex Mail", "imap.yandex.com", "smtp.yandex.com", 465, ConnectionSecurity::tls,
                                    "Turn on IMAP in Yandex Mail settings, and use an app password.");
                    }});
    rows.push_back({{"mailbox.org"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("mailbox.org", "imap.mailbox.org", "smtp.mailbox.org");
                    }});
    rows.push_back({{"migadu.com"}, [](const std::string&) -> std::optional<Settings> {
                      return hosted("Migadu", "imap.migadu.com", "smtp.migadu.com");
                    }});
    rows.push_back({{"gmx.net", "gmx.com", "gmx.de"}, [](const std::string&) -> std::optional<Settings> {
                      // The two server names differ in their first label, imap and mail, so
                      // neither can be derived from the other.
                      return hosted("GMX", "imap.gmx.net", "mail.gmx.net", 587, ConnectionSecurity::startTLS,
                                    "Turn on IMAP access in GMX settings first.");
                    }});
    return rows;
  }();
  return table;
}

}  // namespace

// Matches whole labels, byte by byte, so the caller must pass the host in lower case and without a
// trailing dot. An empty suffix list matches nothing.
bool ServerDiscovery::matchingHost(std::string_view host, const std::vector<std::string>& suffixes) {
  for (const auto& suffix : suffixes) {
    if (host == suffix) return true;
    // The character before the suffix must be a dot. With "zoho.com", "mx.zoho.com" has one at 11
    // - 8 - 1 = 2 and matches, while "notzoho.com" has a "t" there and does not. The size test
    // comes first because it keeps that index from wrapping below zero.
    if (host.size() > suffix.size() && host.ends_with(suffix) && host[host.size() - suffix.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

// Keep these endings in step with the suffixes of the Zoho row: a region added only there would
// match but fall through to "com" and get the wrong servers. The order of the list does not
// matter, since "zoho." is part of each comparison and a host can end in only one of them.
std::string ServerDiscovery::regionEnding(std::string_view mxHost) {
  for (const char* ending : {"com.au", "com.cn", "eu", "in", "jp", "sa"}) {
    if (mxHost.ends_with(std::string("zoho.") + ending)) return ending;
  }
  return "com";
}

// Rows are the outer loop, so table order outranks the order of the MX hosts: with a zoho.eu host
// listed before a google.com one, the Google row still wins. Within a row the hosts are tried in
// the order given, which decides the region when several match.
std::optional<ServerDiscovery::Settings> ServerDiscovery::knownService(const std::vector<std::string>& mxHosts) {
  std::vector<std::string> hosts;
  // Lowercased once up front, because the suffixes are compared byte by byte and some rows copy
  // parts of the host into server names.
  for (const auto& host : mxHosts) hosts.push_back(asciiLowercased(host));
  for (const auto& row : rows()) {
    for (const auto& host : hosts) {
      // A row may decline a host of its suffixes (WorkMail takes only its
      // inbound hosts); the next host, then the next row, is tried.
      if (!matchingHost(host, row.suffixes)) continue;
      // The row gets the full host, not the suffix that matched, since the regional rows read
      // their region from it.
      if (auto settings = row.settings(host)) return settings;
    }
  }
  // Reached when no suffix matched, when every matching row declined, or when there were no MX
  // hosts at all.
  return std::nullopt;
}

}  // namespace quillmere
