#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// What a client sends to sign in, built in one place so that every form a
// password or token crosses the wire in is also known to redaction
// (Log::registerSecret): a server that echoes a command puts that form, or
// its first characters, into its reply.
namespace SignInForms {

// SASL PLAIN's response: base64 of "\0user\0password".
std::string plain(std::string_view user, std::string_view password);
// SASL LOGIN's answer to the password prompt: base64 of the password.
std::string login(std::string_view password);
// XOAUTH2's response: base64 of "user=...\1auth=Bearer token\1\1".
std::string xoauth2(std::string_view user, std::string_view accessToken);

// The password as it is, and as PLAIN and LOGIN send it.
std::vector<std::string> ofPassword(std::string_view user, std::string_view password);
// The token as it is, and as XOAUTH2 sends it.
std::vector<std::string> ofAccessToken(std::string_view user, std::string_view accessToken);

}  // namespace SignInForms
}  // namespace quillmere
