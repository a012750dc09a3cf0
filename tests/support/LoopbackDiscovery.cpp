/*
 * Builds the lookups that keep server discovery on loopback, and the XML document a loopback
 * server can hand out as its autoconfig answer.
 */
#include "tests/support/LoopbackDiscovery.h"

#include <vector>

namespace quillmere::testing {

ServerDiscovery::Environment loopbackDiscovery(int httpsPort) {
  ServerDiscovery::Environment lookups;
  lookups.mx = [](const std::string&, Duration) { return std::vector<std::string>{}; };
  lookups.resolves = [](const std::string&) { return false; };
  const std::string origin = "https://localhost:" + std::to_string(httpsPort);
  // The looked-up host becomes the first path segment, so one server can answer for many hosts.
  // The origin is captured by copy because the lambda outlives this call.
  lookups.origin = [origin](const std::string& host) { return origin + "/" + host; };
  lookups.ispdbBase = origin + "/ispdb/v1.1/";
  return lookups;
}

// The arguments go into the XML as they are, so they must already be valid there.
std::string autoconfigDocument(const std::string& domain, const std::string& displayName, const std::string& host,
                               int imapsPort, int smtpPort) {
  return "<clientConfig version=\"1.1\"><emailProvider id=\"" + domain + "\"><displayName>" + displayName +
         "</displayName><incomingServer type=\"imap\"><hostname>" + host + "</hostname><port>" +
         std::to_string(imapsPort) +
         "</port><socketType>SSL</socketType><username>%EMAILLOCALPART%</username></incomingServer>"
         "<outgoingServer type=\"smtp\"><hostname>" +
         host + "</hostname><port>" + std::to_string(smtpPort) +
         "</port><socketType>STARTTLS</socketType></outgoingServer></emailProvider></clientConfig>";
}

}  // namespace quillmere::testing
