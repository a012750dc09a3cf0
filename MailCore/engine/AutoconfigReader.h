#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ServerDiscovery.h"

namespace quillmere {

// Collects the servers of one autoconfig document from the events of a walk
// over it, in the manner of a streaming parser: start of an element,
// character data, end of an element. Element names are compared exactly,
// prefixes included. One reader per document; not shared between threads.
class ServerDiscovery::ConfigReader {
 public:
  struct Server {
    bool incoming = false;  // incomingServer rather than outgoingServer
    std::string type;       // the "type" attribute, e.g. "imap" or "smtp"
    std::string host;
    int port = 0;  // 0 until read, or when not a number
    std::string socket;
    std::string username;
  };

  // Parses the document and feeds its events to this reader. False when the
  // document is not well-formed XML or declares a DOCTYPE (entity
  // declarations are never expanded; autoconfig documents have none).
  bool parse(std::string_view document);

  void didStartElement(std::string_view name, std::optional<std::string_view> typeAttribute);
  void foundCharacters(std::string_view characters);
  void didEndElement(std::string_view name);

  const std::vector<Server>& servers() const { return servers_; }
  const std::string& displayName() const { return displayName_; }

 private:
  std::vector<Server> servers_;
  std::string displayName_;
  std::optional<Server> current_;
  std::string text_;
};

}  // namespace quillmere
