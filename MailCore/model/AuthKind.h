#pragma once

#include <array>
#include <string_view>

#include "model/RawValue.h"

namespace quillmere {

// How an account signs in: a password (or app password) kept in the keyring,
// or Microsoft's OAuth sign-in, whose keyring item holds the refresh token
// and whose servers are reached with XOAUTH2.
enum class AuthKind { password, microsoftOAuth };

template <>
struct EnumCases<AuthKind> {
  static constexpr std::array all = {AuthKind::password, AuthKind::microsoftOAuth};
};

constexpr std::string_view rawValue(AuthKind kind) {
  switch (kind) {
    case AuthKind::password: return "password";
    case AuthKind::microsoftOAuth: return "microsoftOAuth";
  }
  return "password";
}

}  // namespace quillmere
