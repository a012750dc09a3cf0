#include "net/SignInForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base64.h"
#include "net/imap/ImapConnection.h"
#include "platform/Log.h"
#include "tests/support/EchoedSecrets.h"

namespace quillmere {
namespace {

// Every line a client signs in with, echoed back cut anywhere and framed
// anyhow: once the client has registered its secrets, no run of four bytes of
// any form they went out in survives redaction, in an error's excerpt or a
// log line.
TEST(SignInFormsRedaction, NoRunOfAnyFormSurvivesAnyCutEcho) {
  const std::string user = "someone@example.test";
  const std::string password = "Correct\"Horse\\92";
  const std::string token = "ya29.a0AfH6SMBq-token-0123";
  // Registered as the IMAP client registers them: every form it and the
  // SMTP client send, each also quoted and as a literal.
  imap::ImapConnection imap({});
  for (auto& form : SignInForms::ofPassword(user, password)) imap.addSecret(form);
  for (auto& form : SignInForms::ofAccessToken(user, token)) imap.addSecret(form);

  const std::string quoted = "\"Correct\\\"Horse\\\\92\"";
  struct Sent {
    const char* name;
    std::string line;
    std::vector<std::string> forms;  // what of the line is secret
  };
  const std::string plain = SignInForms::plain(user, password);
  const std::string login = SignInForms::login(password);
  const std::string xoauth2 = SignInForms::xoauth2(user, token);
  ASSERT_EQ(plain, base64Encoded(std::string(1, '\0') + user + '\0' + password));
  const Sent lines[] = {
      {"IMAP LOGIN, quoted", "Q2 LOGIN someone " + quoted, {quoted, password}},
      {"IMAP LOGIN, literal", "Q2 LOGIN someone {16}\r\n" + password, {password}},
      {"IMAP AUTHENTICATE PLAIN", "Q2 AUTHENTICATE PLAIN " + plain, {plain}},
      {"IMAP AUTHENTICATE XOAUTH2", "Q2 AUTHENTICATE XOAUTH2 " + xoauth2, {xoauth2, token}},
      {"SMTP AUTH PLAIN", "AUTH PLAIN " + plain, {plain}},
      {"SMTP AUTH LOGIN", login, {login}},
      {"SMTP AUTH XOAUTH2", "AUTH XOAUTH2 " + xoauth2, {xoauth2}},
      {"decoded PLAIN", std::string(1, '\0') + user + '\0' + password, {password}},
  };
  for (const auto& sent : lines) {
    for (const auto& echo : testing::cutEchoes(sent.line)) {
      SCOPED_TRACE(std::string(sent.name) + ": " + echo.made);
      const std::string server = "535 5.7.8 line too long: " + echo.text + " (try again)";
      for (const std::string& shown : {Log::redact(server), Log::excerpt(server), imap.redacted(server)}) {
        for (const auto& form : sent.forms) ASSERT_EQ(testing::shownRun(shown, form), "") << shown;
      }
    }
  }
}

}  // namespace
}  // namespace quillmere
