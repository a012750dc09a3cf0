/*
 * Flattens parsed address lists and splits Message-ID values into their parts. parseList first
 * collects ids in angle brackets and, when it finds none, tries the whole value as one bare id;
 * both ways end in split, whose result bracketed can write out again.
 */
#include "net/imap/Envelope.h"

namespace quillmere::imap {

std::vector<MailboxAddress> flattened(const AddressList& list) {
  std::vector<MailboxAddress> out;
  for (const auto& entry : list) {
    switch (entry.kind) {
      case AddressEntry::Kind::single: out.push_back(entry.address); break;
      // Members take the group's place in the order; the group name is lost, and an empty group
      // adds nothing.
      case AddressEntry::Kind::group: out.insert(out.end(), entry.members.begin(), entry.members.end()); break;
      case AddressEntry::Kind::unparsable: break;
    }
  }
  return out;
}

std::string MessageID::bracketed() const {
  if (domain.empty()) return "<" + localPart + ">";
  return "<" + localPart + "@" + domain + ">";
}

namespace {

MessageID split(std::string_view id) {
  MessageID out;
  // Searching from the end keeps earlier @ signs in the local part: a@b@c splits into a@b and c.
  size_t at = id.rfind('@');
  if (at == std::string_view::npos) {
    out.localPart = std::string(id);
  } else {
    out.localPart = std::string(id.substr(0, at));
    out.domain = std::string(id.substr(at + 1));
  }
  return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<MessageID> MessageID::parseList(std::string_view value) {
  std::vector<MessageID> ids;
  size_t i = 0;
  while (i < value.size()) {
    size_t open = value.find('<', i);
    if (open == std::string_view::npos) break;
    size_t close = value.find('>', open + 1);
    // An unclosed bracket ends the scan, but ids found before it are kept.
    if (close == std::string_view::npos) break;
    std::string_view inner = value.substr(open + 1, close - open - 1);
    std::string cleaned;
    // White space inside the brackets, such as a folded line leaves, is removed so that it does
    // not become part of the id.
    for (char c : inner) {
      if (!isSpace(c)) cleaned.push_back(c);
    }
    if (!cleaned.empty()) ids.push_back(split(cleaned));
    i = close + 1;
  }
  if (ids.empty()) {
    size_t start = 0, end = value.size();
    while (start < end && isSpace(value[start])) ++start;
    while (end > start && isSpace(value[end - 1])) --end;
    std::string_view bare = value.substr(start, end - start);
    bool single = !bare.empty();
    for (char c : bare) {
      if (isSpace(c) || c == '<' || c == '>' || c == '(' || c == ',') single = false;
    }
    // Requiring an @ keeps a stray single word from being taken for an id.
    if (single && bare.find('@') != std::string_view::npos) ids.push_back(split(bare));
  }
  return ids;
}

}  // namespace quillmere::imap
