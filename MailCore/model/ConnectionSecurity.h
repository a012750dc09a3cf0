#pragma once

#include <array>
#include <string_view>

#include "model/RawValue.h"

namespace quillmere {

// The transport security of one server connection: TLS from the first byte,
// a plain connection upgraded with STARTTLS, or no encryption.
enum class ConnectionSecurity { tls, startTLS, plain };

template <>
struct EnumCases<ConnectionSecurity> {
  static constexpr std::array all = {ConnectionSecurity::tls, ConnectionSecurity::startTLS, ConnectionSecurity::plain};
};

constexpr std::string_view rawValue(ConnectionSecurity security) {
  switch (security) {
    case ConnectionSecurity::tls: return "tls";
    case ConnectionSecurity::startTLS: return "startTLS";
    case ConnectionSecurity::plain: return "plain";
  }
  return "tls";
}

}  // namespace quillmere
