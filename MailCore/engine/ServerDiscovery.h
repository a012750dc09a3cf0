#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "model/ConnectionSecurity.h"
#include "model/Date.h"
#include "model/Provider.h"

namespace quillmere {

// Finds the IMAP and SMTP settings to propose for an address: the built-in
// settings of the consumer services, known mail-hosting services recognised
// by the domain's MX hosts, then four lookups run together and taken in order
// of preference (the domain's own autoconfig file, the public mail-settings
// database for the domain and for its MX domain, and host names that
// resolve). Keeps no state; any thread. Never throws: everything that fails
// counts as nothing found.
class ServerDiscovery {
 public:
  struct Settings {
    enum class Source { known, mx, autoconfig, ispdb, guess };

    std::optional<Provider> provider;
    std::string serviceName;
    std::string imapHost;
    int imapPort = 993;
    ConnectionSecurity imapSecurity = ConnectionSecurity::tls;
    std::string smtpHost;
    int smtpPort = 465;
    ConnectionSecurity smtpSecurity = ConnectionSecurity::tls;
    bool usesLocalPartAsUsername = false;
    std::optional<std::string> note;
    std::optional<std::string> passwordURL;
    bool isUnsupported = false;
    Source source = Source::guess;

    bool operator==(const Settings&) const = default;
  };

  // What discovery reaches the network through. The defaults are the real
  // resolver and the real hosts; tests point them at servers on loopback.
  struct Environment {
    // MX hosts of a domain in preference order, lower case; empty on failure.
    std::function<std::vector<std::string>(const std::string& domain, Duration timeLimit)> mx;
    // Whether a host name resolves to an address.
    std::function<bool(const std::string& host)> resolves;
    // The origin ("https://host[:port]") through which a host's documents
    // are fetched; by default "https://" and the host.
    std::function<std::string(const std::string& host)> origin;
    // The public mail-settings database; ends in "/v1.1/".
    std::string ispdbBase = "https://autoconfig.thunderbird.net/v1.1/";
    Duration mxTimeLimit = std::chrono::seconds(3);
    Duration fetchTimeLimit = std::chrono::seconds(4);  // for one document, redirects included

    static Environment standard();
  };

  // Reads the servers of one autoconfig document (AutoconfigReader.h).
  class ConfigReader;

  static constexpr const char* kGuessNote =
      "These are a best guess. If connecting fails, check the server names with your email host.";

  // The settings to propose for an address as typed, or none. Blocks for at
  // most about the MX time limit plus one fetch time limit; stopping `stop`
  // ends the lookups still running and gives none.
  static std::optional<Settings> discover(std::string_view email, const Environment& environment = Environment::standard(),
                                          std::stop_token stop = {});

  // The known-service row of the first MX host (in preference order) that
  // one of the table's rows recognises, in table order.
  static std::optional<Settings> knownService(const std::vector<std::string>& mxHosts);
  // True when host equals one of the suffixes or ends with "." and one.
  static bool matchingHost(std::string_view host, const std::vector<std::string>& suffixes);
  // The registrable domain of a host name, lower case; absent with fewer
  // than two labels.
  static std::optional<std::string> registrableDomain(std::string_view host);
  // The regional ending of a Zoho MX host: "com.au", "com.cn", "eu", "in",
  // "jp", "sa", or "com" for every other host.
  static std::string regionEnding(std::string_view mxHost);

  // The domain's own autoconfig file: the autoconfig host and the domain's
  // well-known path, fetched together, the first preferred.
  static std::optional<Settings> autoconfig(const std::string& domain, const Environment& environment,
                                            std::stop_token stop = {});
  // The public database's record for `domain`; placeholders in it stand for
  // `emailDomain`, the domain of the address being set up.
  static std::optional<Settings> ispdb(const std::string& domain, const std::string& emailDomain,
                                       const Environment& environment, std::stop_token stop = {});
  // "imap."/"smtp." or "mail." host names that resolve.
  static std::optional<Settings> guess(const std::string& domain, const Environment& environment,
                                       std::stop_token stop = {});

  // GETs one autoconfig document (https only, redirects only to https,
  // bodies over 1 MB refused) and reads it; none for anything but a 200.
  static std::optional<Settings> fetchConfig(const std::string& url, Settings::Source source,
                                             const std::string& emailDomain, Duration timeLimit,
                                             std::stop_token stop = {});
  // Reads an autoconfig document: the first IMAP incoming and SMTP outgoing
  // server. A host name's %EMAILDOMAIN% becomes `emailDomain`; a host that
  // still holds a "%" placeholder after that is not used. Documents with a
  // DOCTYPE are refused, so entity declarations are never processed.
  static std::optional<Settings> parseConfig(std::string_view document, Settings::Source source,
                                             const std::string& emailDomain);
  // "SSL" is tls, "STARTTLS" startTLS (any case); otherwise tls on 465 and
  // 993 and startTLS elsewhere. Never plain.
  static ConnectionSecurity security(std::string_view socketType, int port);
};

std::string_view rawValue(ServerDiscovery::Settings::Source source);

}  // namespace quillmere
