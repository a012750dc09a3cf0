/*
 * Reads a mail autoconfiguration document into the IMAP and SMTP settings to propose for an
 * address. parse() walks the XML tree and feeds its own start, text and end handlers, which gather
 * text per element and build up a list of servers. parseConfig() then picks the first IMAP and
 * first SMTP entry, fills the address's domain into the hosts and chooses the connection security.
 * It yields nothing unless both servers have a usable host.
 */
#include "engine/AutoconfigReader.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>

#include "base/ASCII.h"

namespace quillmere {
namespace {

// The result is a view into the argument and lives no longer than it does. The cast matters
// because isspace() is undefined for negative char values, which UTF-8 bytes can be.
std::string_view trimmed(std::string_view text) {
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal integer with an optional sign, or 0.
int integerOrZero(std::string_view text) {
  // from_chars takes a minus sign but no plus, so the plus is removed here. The second check stops
  // "+-5" from being read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "993" gives 993, while "993x", an empty text or a value too
  // large for int gives 0.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

}  // namespace

bool ServerDiscovery::ConfigReader::parse(std::string_view document) {
  pugi::xml_document tree;
  // pugixml drops a DOCTYPE unless parse_doctype is set, and the check below would then never see
  // one. Documents with a DOCTYPE are refused as a whole.
  const auto result = tree.load_buffer(document.data(), document.size(), pugi::parse_default | pugi::parse_doctype);
  if (!result) return false;
  for (auto node : tree.children()) {
    if (node.type() == pugi::node_doctype) return false;
  }
  if (!tree.document_element()) return false;

  // A walk in document order without recursion, so deep nesting cannot
  // exhaust the stack.
  pugi::xml_node node = tree.first_child();
  while (node) {
    switch (node.type()) {
      case pugi::node_element: {
        const auto type = node.attribute("type");
        didStartElement(node.name(), type ? std::optional<std::string_view>(type.value()) : std::nullopt);
        break;
      }
      case pugi::node_pcdata:
      case pugi::node_cdata:
        foundCharacters(node.value());
        break;
      default:
        break;
    }
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    // Close this node and every ancestor that has no further children.
    while (node && node != tree) {
      if (node.type() == pugi::node_element) didEndElement(node.name());
      if (node.next_sibling()) {
        node = node.next_sibling();
        break;
      }
      node = node.parent();
    }
    if (node == tree) break;
  }
  return true;
}

void ServerDiscovery::ConfigReader::didStartElement(std::string_view name,
                                                    std::optional<std::string_view> typeAttribute) {
  // Drops what came before this tag, such as the indentation between elements, so that a value
  // holds only its own element's text.
  text_.clear();
  if (name == "incomingServer" || name == "outgoingServer") {
    current_ = Server{};
    current_->incoming = name == "incomingServer";
    current_->type = std::string(typeAttribute.value_or(""));
  }
}

// Appends, because one element's text can arrive in several pieces, for example text followed by a
// CDATA section.
void ServerDiscovery::ConfigReader::foundCharacters(std::string_view characters) { text_.append(characters); }

void ServerDiscovery::ConfigReader::didEndElement(std::string_view name) {
  const std::string value(trimmed(text_));
  if (name == "hostname") {
    if (current_) current_->host = value;
  } else if (name == "socketType") {
    if (current_) current_->socket = value;
  } else if (name == "username") {
    if (current_) current_->username = value;
  } else if (name == "port") {
    if (current_) current_->port = integerOrZero(value);
  } else if (name == "displayName") {
    // Only a name outside a server entry counts, and the first one that is not empty is kept.
    if (!current_ && displayName_.empty()) displayName_ = value;
  } else if (name == "incomingServer" || name == "outgoingServer") {
    if (current_) servers_.push_back(std::move(*current_));
    current_.reset();
  }
  text_.clear();
}

std::optional<ServerDiscovery::Settings> ServerDiscovery::parseConfig(std::string_view document, Settings::Source source,
                                                                      const std::string& emailDomain) {
  ConfigReader reader;
  if (!reader.parse(document)) return std::nullopt;

  const ConfigReader::Server* imap = nullptr;
  const ConfigReader::Server* smtp = nullptr;
  for (const auto& server : reader.servers()) {
    // The first match of each kind wins, so document order is the order of preference. Types are
    // compared exactly, and entries such as "pop3" are passed over.
    if (!imap && server.incoming && server.type == "imap") imap = &server;
    if (!smtp && !server.incoming && server.type == "smtp") smtp = &server;
  }
  if (!imap || !smtp) return std::nullopt;

  // Files shared between many domains write the domain as a placeholder.
  // A host still holding one after that is not a host name to propose.
  auto usableHost = [&](std::string host) -> std::optional<std::string> {
    static constexpr std::string_view kDomain = "%EMAILDOMAIN%";
    // The search resumes behind the inserted domain, so it ends even if the domain itself
    // contained the placeholder. With example.org, "imap.%EMAILDOMAIN%" becomes
    // "imap.example.org".
    for (auto at = host.find(kDomain); at != std::string::npos; at = host.find(kDomain, at + emailDomain.size())) {
      host.replace(at, kDomain.size(), emailDomain);
    }
    if (host.empty() || host.find('%') != std::string::npos) return std::nullopt;
    return host;
  };
  auto imapHost = usableHost(imap->host);
  auto smtpHost = usableHost(smtp->host);
  if (!imapHost || !smtpHost) return std::nullopt;

  Settings settings;
  // Has to come before the next line, which moves the host away that serves as the name when the
  // document gives none.
  settings.serviceName = reader.displayName().empty() ? *imapHost : reader.displayName();
  settings.imapHost = std::move(*imapHost);
  settings.imapPort = imap->port;
  settings.imapSecurity = security(imap->socket, imap->port);
  settings.smtpHost = std::move(*smtpHost);
  settings.smtpPort = smtp->port;
  settings.smtpSecurity = security(smtp->socket, smtp->port);
  settings.usesLocalPartAsUsername = imap->username.find("%EMAILLOCALPART%") != std::string::npos;
  settings.source = source;
  return settings;
}

// A stated "SSL" or "STARTTLS" wins, in any case. Any other value, "plain" included, is decided by
// the port: 993 gives TLS from the start, 143 gives STARTTLS, and an unencrypted connection is
// never the result.
ConnectionSecurity ServerDiscovery::security(std::string_view socketType, int port) {
  std::string upper = asciiUppercased(socketType);
  if (upper == "SSL") return ConnectionSecurity::tls;
  if (upper == "STARTTLS") return ConnectionSecurity::startTLS;
  return port == 465 || port == 993 ? ConnectionSecurity::tls : ConnectionSecurity::startTLS;
}

}  // namespace quillmere
