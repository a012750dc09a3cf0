#include "model/UUID.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

#include "base/Hex.h"
#include "model/JSON.h"

namespace quillmere {
namespace {

bool isHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

// The kernel's generator, asked directly: through the crypto library, every
// program that links ids (the agent server too) loaded and relocated that
// whole library at its start.
bool fillFromKernel(std::array<std::uint8_t, 16>& bytes) {
  for (;;) {
    ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got == static_cast<ssize_t>(bytes.size())) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;  // requests this small are never cut short
  }
}

}  // namespace

UUID UUID::random() {
  UUID uuid;
  if (!fillFromKernel(uuid.bytes)) {
    // The secure source failing is near impossible; an id still has to be unique.
    std::random_device device;
    for (auto& byte : uuid.bytes) byte = static_cast<std::uint8_t>(device());
  }
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
  return uuid;
}

std::optional<UUID> UUID::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  UUID uuid;
  size_t byte = 0;
  for (size_t i = 0; i < text.size();) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int high = hexValue(text[i]);
    int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0 || isHyphenPosition(i + 1)) return std::nullopt;
    uuid.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
    i += 2;
  }
  return uuid;
}

std::string UUID::uuidString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

void to_json(JSON& json, const UUID& uuid) { json = uuid.uuidString(); }

void from_json(const JSON& json, UUID& uuid) {
  auto text = decodeValue<std::string>(json);
  auto parsed = UUID::parse(text);
  if (!parsed) throw DecodingError("\"" + text + "\" is not a UUID");
  uuid = *parsed;
}

}  // namespace quillmere
