/*
 * Reads typed recipient lists into addresses and formats single ones. parseList repairs the text
 * to valid UTF-8, cuts it at separators and hands each piece to parsePiece, which trims it and
 * looks for angle brackets. The pieces are views into the repaired text and are copied into
 * strings only when an Address is made.
 */
#include "model/Address.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/Unicode.h"
#include "model/JSON.h"

namespace quillmere {
namespace {

// Tab and the Unicode space separators; line breaks are not white space here.
bool isFieldWhitespace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// Moves two byte offsets inward one code point at a time, so a multi-byte space such as U+00A0
// (bytes C2 A0) is dropped whole. The result points into the caller's text and must not outlive
// it.
std::string_view trimmedFieldWhitespace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t start = 0;
  int32_t end = static_cast<int32_t>(text.size());
  while (start < end) {
    // U8_NEXT advances its index, so it gets a copy; start moves only once the code point proves
    // to be white space.
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, end, c);
    if (!isFieldWhitespace(c)) break;
    start = next;
  }
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (!isFieldWhitespace(c)) break;
    end = previous;
  }
  return text.substr(start, end - start);
}

// Compares single bytes, so the characters given must be ASCII; part of a multi-byte one could
// match inside another character.
std::string_view trimmed(std::string_view text, std::string_view characters) {
  while (!text.empty() && characters.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
  while (!text.empty() && characters.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
  return text;
}

bool containsAt(std::string_view text) { return text.find('@') != std::string_view::npos; }

std::optional<Address> parsePiece(std::string_view rawPiece) {
  auto piece = trimmedFieldWhitespace(rawPiece);
  if (piece.empty()) return std::nullopt;
  auto open = piece.rfind('<');
  auto close = piece.rfind('>');
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    auto email = trimmedFieldWhitespace(piece.substr(open + 1, close - open - 1));
    if (!containsAt(email)) return std::nullopt;
    auto name = trimmed(piece.substr(0, open), " \"");
    return Address{std::string(name), std::string(email)};
  }
  if (!containsAt(piece)) return std::nullopt;
  return Address{"", std::string(piece)};
}

}  // namespace

std::string Address::formatted() const {
  if (name.empty()) return email;
  return name + " <" + email + ">";
}

std::vector<Address> Address::parseList(std::string_view input) {
  std::string text = Unicode::repaired(input);
  std::vector<Address> addresses;
  size_t pieceStart = 0;
  // Separators count as whole characters: a CR LF pair is one character, so
  // its line feed does not split.
  Unicode::forEachCharacter(text, [&](std::string_view character, size_t offset) {
    if (character == "," || character == ";" || character == "\n") {
      if (offset > pieceStart) {
        if (auto address = parsePiece(std::string_view(text).substr(pieceStart, offset - pieceStart))) addresses.push_back(*address);
      }
      pieceStart = offset + character.size();
    }
    return true;
  });
  if (text.size() > pieceStart) {
    if (auto address = parsePiece(std::string_view(text).substr(pieceStart))) addresses.push_back(*address);
  }
  return addresses;
}

void to_json(JSON& json, const Address& address) { json = JSON{{"name", address.name}, {"email", address.email}}; }

void from_json(const JSON& json, Address& address) {
  address.name = requiredField<std::string>(json, "name");
  address.email = requiredField<std::string>(json, "email");
}

}  // namespace quillmere
