/*
 * Turns bytes into padded Base64 text and back. Both encoders end in the span overload, and both
 * decoders run the same bit-collecting loop over a table derived at compile time from the encoding
 * alphabet, so the two directions cannot disagree. The strict decoder settles length and padding
 * before the loop; the lenient one lets the loop skip white space. A failure discards whatever was
 * already decoded.
 */
#include "base/Base64.h"

#include <array>

namespace quillmere {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  // Zero is the value of "A", so characters outside the alphabet need -1 to be told apart.
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr auto kDecodeTable = makeDecodeTable();

bool isSkippedSpace(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

// The one decoding loop; `skipSpace` is the lenient reading.
template <typename Out>
bool decode(std::string_view text, bool skipSpace, Out& out) {
  std::uint32_t accumulator = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (skipSpace && isSkippedSpace(c)) continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int value = kDecodeTable[static_cast<unsigned char>(c)];
    if (value < 0 || padding) return false;
    // "Zg" gives 25 and 32: 25 * 64 + 32 = 1632 in twelve bits, and 1632 >> 4 = 102, the byte "f".
    // Four bits stay behind. Bits already written drift out at the top of the unsigned
    // accumulator, and the 0xff mask below hides the rest.
    accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<typename Out::value_type>((accumulator >> bits) & 0xff));
    }
  }
  return bits < 6;  // a lone sixth of a byte cannot be whole
}

}  // namespace

std::string base64Encoded(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    std::uint32_t n = bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string base64Encoded(std::string_view bytes) {
  return base64Encoded(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<Bytes> base64Decoded(std::string_view text) {
  // The strict form: whole groups of four, at most two "=" and only at the
  // very end. What passes decodes with the common loop.
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = text.find('=');
  // "Zg==" has its first "=" at 2, and 2 + 2 reaches the end. "Z===" fails the distance test,
  // "Zm=v" the search for something after the padding.
  if (padding != std::string_view::npos &&
      (padding + 2 < text.size() || text.find_first_not_of('=', padding) != std::string_view::npos)) {
    return std::nullopt;
  }
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  if (!decode(text, false, out)) return std::nullopt;
  return out;
}

std::optional<std::string> base64DecodedLeniently(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  if (!decode(text, true, out)) return std::nullopt;
  return out;
}

}  // namespace quillmere
