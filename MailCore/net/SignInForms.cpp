/*
 * Encodes the sign-in responses and lists a secret's forms through the same functions, so a
 * changed encoding reaches the lists too.
 */
#include "net/SignInForms.h"

#include "base/Base64.h"

namespace quillmere::SignInForms {

std::string plain(std::string_view user, std::string_view password) {
  // Built by count because a "\0" literal would convert to an empty string, losing the leading
  // NUL.
  std::string response(1, '\0');
  response += user;
  response += '\0';
  response += password;
  return base64Encoded(response);
}

std::string login(std::string_view password) { return base64Encoded(password); }

std::string xoauth2(std::string_view user, std::string_view accessToken) {
  std::string response = "user=";
  response += user;
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the "a" of
  // "auth" would join \x01 as \x01a.
  response += "\x01" "auth=Bearer ";
  response += accessToken;
  response += "\x01\x01";
  return base64Encoded(response);
}

std::vector<std::string> ofPassword(std::string_view user, std::string_view password) {
  return {std::string(password), login(password), plain(user, password)};
}

std::vector<std::string> ofAccessToken(std::string_view user, std::string_view accessToken) {
  return {std::string(accessToken), xoauth2(user, accessToken)};
}

}  // namespace quillmere::SignInForms
