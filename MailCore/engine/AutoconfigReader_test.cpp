/*
 * Checks how autoconfig XML becomes server settings, through ServerDiscovery::parseConfig rather
 * than by sending the reader events directly. Small builders assemble the XML as text, expected()
 * gives the settings that the usual pair of servers should yield, and a table pairs documents with
 * their results. The other tests give the parser extreme input and check the choice of connection
 * security by itself. An empty result stands both for a refused document and for one without a
 * usable server.
 */
#include "engine/AutoconfigReader.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/DiscoveryPrinting.h"

namespace quillmere {
namespace {

using Settings = ServerDiscovery::Settings;
using Source = Settings::Source;

// Values go into the markup unescaped, which lets a test pass an entity reference such as &lol9;
// or a placeholder as the host.
std::string server(const std::string& element, const std::string& type, const std::string& host, const std::string& port,
                   const std::string& socket, const std::string& username = "%EMAILADDRESS%") {
  return "<" + element + " type=\"" + type + "\"><hostname>" + host + "</hostname><port>" + port +
         "</port><socketType>" + socket + "</socketType><username>" + username + "</username></" + element + ">";
}

// What is passed as before lands ahead of emailProvider but inside the root element, so a
// displayName given there belongs to no server.
std::string document(const std::string& inner, const std::string& before = "") {
  return "<?xml version=\"1.0\"?>\n<clientConfig version=\"1.1\">" + before +
         "<emailProvider id=\"example.com\"><domain>example.com</domain>" + inner + "</emailProvider></clientConfig>";
}

const std::string kIMAP = server("incomingServer", "imap", "imap.example.com", "993", "SSL");
const std::string kSMTP = server("outgoingServer", "smtp", "smtp.example.com", "587", "STARTTLS");

// Without a display name the service is named after the IMAP host, hence the default.
Settings expected(std::string serviceName = "imap.example.com") {
  Settings settings;
  settings.serviceName = std::move(serviceName);
  settings.imapHost = "imap.example.com";
  settings.imapPort = 993;
  settings.imapSecurity = ConnectionSecurity::tls;
  settings.smtpHost = "smtp.example.com";
  settings.smtpPort = 587;
  settings.smtpSecurity = ConnectionSecurity::startTLS;
  settings.source = Source::autoconfig;
  return settings;
}

struct Case {
  const char* name;
  std::string document;
  std::optional<Settings> settings;
};

TEST(AutoconfigReaderTest, ReadsTheFirstIMAPAndSMTPServers) {
  Settings named = expected("Example Mail");
  Settings localPart = expected();
  localPart.usesLocalPartAsUsername = true;
  // The port "nine" reads as 0, and with an empty socket type port 0 falls to STARTTLS. "-25" is a
  // number, so it comes through unchanged.
  Settings oddPorts = expected();
  oddPorts.imapPort = 0;
  oddPorts.imapSecurity = ConnectionSecurity::startTLS;
  oddPorts.smtpPort = -25;
  // Left equal to expected(): "+993" must read as 993, and "ssl" in lower case must still mean
  // TLS.
  Settings signedPort = expected();
  // %EMAILDOMAIN% is replaced by the domain given to parseConfig, not by the example.com in the
  // document. The service name follows the replaced IMAP host.
  Settings substituted = expected("imap.user-domain.org");
  substituted.imapHost = "imap.user-domain.org";
  substituted.smtpHost = "mail.user-domain.org";

  // The server is chosen by its type before its host is looked at, so an empty first IMAP host
  // gives no result although a complete IMAP server follows. The document cut to 200 characters
  // ends inside its first server, leaving elements unclosed.
  const std::vector<Case> cases = {
      {"plain", document(kIMAP + kSMTP), expected()},
      {"other incoming types first",
       document(server("incomingServer", "pop3", "pop.example.com", "995", "SSL") + kSMTP + kIMAP +
                server("incomingServer", "imap", "second.example.com", "143", "plain")),
       expected()},
      {"display name outside servers, first one kept",
       document(kIMAP + kSMTP, "<displayName> Example Mail\n</displayName><displayName>Later</displayName>"), named},
      {"display name inside a server is ignored",
       document(server("incomingServer", "imap", "imap.example.com", "993", "SSL") +
                "<outgoingServer type=\"smtp\"><displayName>Inner</displayName><hostname>smtp.example.com</hostname>"
                "<port>587</port><socketType>STARTTLS</socketType></outgoingServer>"),
       expected()},
      {"local part as user name",
       document(server("incomingServer", "imap", "imap.example.com", "993", "SSL", "%EMAILLOCALPART%") + kSMTP),
       localPart},
      {"ports that are not numbers",
       document(server("incomingServer", "imap", "imap.example.com", "nine", "") +
                server("outgoingServer", "smtp", "smtp.example.com", "-25", "STARTTLS")),
       oddPorts},
      {"signed port", document(server("incomingServer", "imap", "imap.example.com", "+993", "ssl") + kSMTP),
       signedPort},
      {"whitespace and CDATA",
       document("<incomingServer type=\"imap\"><hostname>\n  imap.example.com \t</hostname><port><![CDATA[993]]></port>"
                "<socketType>SSL</socketType></incomingServer>" + kSMTP),
       expected()},
      {"domain placeholder",
       document(server("incomingServer", "imap", "imap.%EMAILDOMAIN%", "993", "SSL") +
                server("outgoingServer", "smtp", "mail.%EMAILDOMAIN%", "587", "STARTTLS")),
       substituted},
      {"other placeholder in a host", document(server("incomingServer", "imap", "%EMAILLOCALPART%.example.com", "993", "SSL") + kSMTP),
       std::nullopt},
      {"no SMTP server", document(kIMAP), std::nullopt},
      {"SMTP without host name",
       document(kIMAP + "<outgoingServer type=\"smtp\"><port>587</port></outgoingServer>"), std::nullopt},
      {"empty IMAP host is not skipped",
       document(server("incomingServer", "imap", "", "993", "SSL") + kIMAP + kSMTP), std::nullopt},
      {"type compared exactly", document(server("incomingServer", "IMAP", "imap.example.com", "993", "SSL") + kSMTP),
       std::nullopt},
      {"prefixed names are other elements",
       document("<incomingServer type=\"imap\"><x:hostname xmlns:x=\"urn:x\">imap.example.com</x:hostname>"
                "</incomingServer>" + kSMTP),
       std::nullopt},
      {"not well-formed", document(kIMAP + kSMTP).substr(0, 200), std::nullopt},
      {"mismatched tags", "<clientConfig><a></b></clientConfig>", std::nullopt},
      {"not XML", "{\"imap\": \"imap.example.com\"}", std::nullopt},
      {"empty", "", std::nullopt},
      {"doctype", "<!DOCTYPE clientConfig>" + document(kIMAP + kSMTP), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ServerDiscovery::parseConfig(c.document, Source::autoconfig, "user-domain.org"), c.settings);
  }
  // The source is passed through from the caller; without a placeholder in the document, the other
  // domain changes nothing.
  Settings fromDatabase = expected();
  fromDatabase.source = Source::ispdb;
  EXPECT_EQ(ServerDiscovery::parseConfig(document(kIMAP + kSMTP), Source::ispdb, "x.org"), fromDatabase);
}

TEST(AutoconfigReaderTest, EntityExpansionIsRefusedQuickly) {
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  bomb += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  // Each level names the one below ten times: lol1 stands for 10 copies of "lol", lol2 for 100,
  // and lol9 for a thousand million, about 3 GB of text if expanded.
  for (int i = 2; i <= 9; ++i) {
    std::string previous = "&lol" + std::to_string(i - 1) + ";";
    std::string value;
    for (int j = 0; j < 10; ++j) value += previous;
    bomb += "<!ENTITY lol" + std::to_string(i) + " \"" + value + "\">\n";
  }
  bomb += "]>\n" + document(server("incomingServer", "imap", "&lol9;", "993", "SSL") + kSMTP);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ServerDiscovery::parseConfig(bomb, Source::autoconfig, "example.com"));
  // Building gigabytes of text would take longer than this, so a quick answer shows that the
  // entities were not expanded.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  // An external entity is refused the same way, before anything is read.
  const std::string external = "<!DOCTYPE c [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                               document(server("incomingServer", "imap", "&x;", "993", "SSL") + kSMTP);
  EXPECT_FALSE(ServerDiscovery::parseConfig(external, Source::autoconfig, "example.com"));
}

// The tags balance but hold no server, so an empty result is due in any case. What counts is that
// the call returns: using a stack frame for each of the 200,000 levels could overflow the stack.
TEST(AutoconfigReaderTest, DeepNestingDoesNotExhaustTheStack) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  EXPECT_FALSE(ServerDiscovery::parseConfig(deep, Source::autoconfig, "example.com"));
}

TEST(AutoconfigReaderTest, SecurityFromSocketTypeAndPort) {
  struct SecurityCase {
    const char* socketType;
    int port;
    ConnectionSecurity security;
  };
  // SSL and STARTTLS decide whatever the port, in upper or lower case. An empty type or "plain"
  // leaves it to the port: 993 and 465 give TLS, 587 and 25 give STARTTLS, so no row yields an
  // unencrypted connection.
  const SecurityCase cases[] = {
      {"SSL", 143, ConnectionSecurity::tls},        {"ssl", 25, ConnectionSecurity::tls},
      {"STARTTLS", 993, ConnectionSecurity::startTLS}, {"StartTLS", 465, ConnectionSecurity::startTLS},
      {"", 993, ConnectionSecurity::tls},           {"", 465, ConnectionSecurity::tls},
      {"", 587, ConnectionSecurity::startTLS},      {"plain", 25, ConnectionSecurity::startTLS},
      {"plain", 993, ConnectionSecurity::tls},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerDiscovery::security(c.socketType, c.port), c.security) << c.socketType << " " << c.port;
  }
}

}  // namespace
}  // namespace quillmere
