#include "store/FolderRecord.h"

#include <optional>
#include <vector>

#include "text/Unicode.h"

namespace quillmere {
namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reads one scalar from UTF-8; a bad sequence reads as U+FFFD and consumes one byte.
char32_t nextScalar(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) return text[i++];
  int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t scalar = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    scalar = (scalar << 6) | (next & 0x3F);
  }
  bool overlong = (extra == 2 && scalar < 0x800) || (extra == 3 && scalar < 0x10000);
  if (overlong || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += extra + 1;
  return scalar;
}

void appendUTF8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

std::string base64(const std::vector<unsigned char>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned value = bytes[i] << 16;
    if (i + 1 < bytes.size()) value |= bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) value |= bytes[i + 2];
    out += kBase64[(value >> 18) & 0x3F];
    out += kBase64[(value >> 12) & 0x3F];
    out += i + 1 < bytes.size() ? kBase64[(value >> 6) & 0x3F] : '=';
    out += i + 2 < bytes.size() ? kBase64[value & 0x3F] : '=';
  }
  return out;
}

// Strict standard base64 with padding; absent on any malformed input.
std::optional<std::vector<unsigned char>> unbase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out;
  for (size_t i = 0; i < text.size(); i += 4) {
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=') {
        // Padding only at the very end, at most two, never in the first two places.
        if (i + 4 != text.size() || k < 2) return std::nullopt;
        ++padding;
        values[k] = 0;
        continue;
      }
      if (padding) return std::nullopt;
      const char* found = c ? std::char_traits<char>::find(kBase64, 64, c) : nullptr;
      if (!found) return std::nullopt;
      values[k] = static_cast<int>(found - kBase64);
    }
    unsigned value = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
    out.push_back(static_cast<unsigned char>(value >> 16));
    if (padding < 2) out.push_back(static_cast<unsigned char>(value >> 8));
    if (padding < 1) out.push_back(static_cast<unsigned char>(value));
  }
  return out;
}

// UTF-16 big-endian to UTF-8; absent for an odd length or a lone surrogate.
std::optional<std::string> fromUTF16BE(const std::vector<unsigned char>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    char32_t unit = (bytes[i] << 8) | bytes[i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      char32_t low = (bytes[i + 2] << 8) | bytes[i + 3];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
    appendUTF8(out, unit);
  }
  return out;
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '.') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string FolderRecord::encodeModifiedUTF7(std::string_view name) {
  std::string out;
  std::vector<unsigned char> pending;  // UTF-16BE bytes of the current run
  auto flush = [&] {
    if (pending.empty()) return;
    std::string encoded;
    for (char c : base64(pending)) {
      if (c == '=') continue;
      encoded += c == '/' ? ',' : c;
    }
    out += '&';
    out += encoded;
    out += '-';
    pending.clear();
  };
  for (size_t i = 0; i < name.size();) {
    char32_t scalar = nextScalar(name, i);
    if (scalar >= 0x20 && scalar <= 0x7E) {
      flush();
      if (scalar == '&') {
        out += "&-";
      } else {
        out += static_cast<char>(scalar);
      }
      continue;
    }
    auto pushUnit = [&](char32_t unit) {
      pending.push_back(static_cast<unsigned char>(unit >> 8));
      pending.push_back(static_cast<unsigned char>(unit & 0xFF));
    };
    if (scalar >= 0x10000) {
      char32_t offset = scalar - 0x10000;
      pushUnit(0xD800 + (offset >> 10));
      pushUnit(0xDC00 + (offset & 0x3FF));
    } else {
      pushUnit(scalar);
    }
  }
  flush();
  return out;
}

std::string FolderRecord::decodeModifiedUTF7(std::string_view path) {
  if (path.find('&') == std::string_view::npos) return std::string(path);
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    char c = path[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    size_t dash = path.find('-', i + 1);
    if (dash == std::string_view::npos) {
      out += '&';
      ++i;
      continue;
    }
    if (dash == i + 1) {
      out += '&';
      i = dash + 1;
      continue;
    }
    std::string_view inside = path.substr(i + 1, dash - i - 1);
    std::string padded;
    for (char x : inside) padded += x == ',' ? '/' : x;
    while (padded.size() % 4 != 0) padded += '=';
    std::optional<std::string> decoded;
    if (auto bytes = unbase64(padded)) decoded = fromUTF16BE(*bytes);
    if (decoded) {
      out += *decoded;
    } else {
      out += '&';
      out += inside;
      out += '-';
    }
    i = dash + 1;
  }
  return out;
}

std::string FolderRecord::displayPath() const { return decodeModifiedUTF7(path); }

std::string FolderRecord::name() const {
  std::string display = displayPath();
  auto parts = components(display);
  return parts.empty() ? display : std::string(parts.back());
}

int FolderRecord::depth() const {
  auto parts = components(path);
  return parts.empty() ? 0 : static_cast<int>(parts.size()) - 1;
}

bool FolderRecord::isUserFolder() const {
  if (role != FolderRole::other) return false;
  std::string lower = Unicode::lowercased(path);
  return !startsWith(lower, "[gmail]") && !startsWith(lower, "[google mail]") && lower != "inbox";
}

}  // namespace quillmere
