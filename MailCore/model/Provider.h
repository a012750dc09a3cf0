#pragma once

#include <array>
#include <string_view>

#include "model/RawValue.h"

namespace quillmere {

// The mail service an account belongs to. allCases<Provider>() is the order
// in which account setup offers the services.
enum class Provider { gmail, icloud, outlook, yahoo, fastmail, imap };

template <>
struct EnumCases<Provider> {
  static constexpr std::array all = {Provider::gmail, Provider::icloud, Provider::outlook,
                                     Provider::yahoo, Provider::fastmail, Provider::imap};
};

constexpr std::string_view rawValue(Provider provider) {
  switch (provider) {
    case Provider::gmail: return "gmail";
    case Provider::icloud: return "icloud";
    case Provider::outlook: return "outlook";
    case Provider::yahoo: return "yahoo";
    case Provider::fastmail: return "fastmail";
    case Provider::imap: return "imap";
  }
  return "imap";
}

// The service's name as the interface shows it.
constexpr std::string_view displayName(Provider provider) {
  switch (provider) {
    case Provider::gmail: return "Gmail";
    case Provider::icloud: return "iCloud";
    case Provider::outlook: return "Outlook";
    case Provider::yahoo: return "Yahoo";
    case Provider::fastmail: return "Fastmail";
    case Provider::imap: return "Other (IMAP)";
  }
  return "Other (IMAP)";
}

}  // namespace quillmere
