#include "net/SignInForms.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "net/imap/ImapClient.h"
#include "net/imap/ImapConnection.h"
#include "platform/Log.h"
#include "tests/support/EchoedSecrets.h"
#include "tests/support/ScriptedImapServer.h"

namespace quillmere {
namespace {

// Every line a client signs in with, echoed back cut anywhere and framed
// anyhow: once the client has registered its secrets, no run of four bytes of
// any form they went out in survives redaction, in an error made of the
// sign-in's answer or a log line.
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
      for (const std::string& shown : {Log::redact(server), imap.redacted(server)}) {
        for (const auto& form : sent.forms) ASSERT_EQ(testing::shownRun(shown, form), "") << shown;
      }
    }
  }
}

// The error text of `path`'s SELECT on a connection signed in with
// `password`, to a server that refuses that folder with `refusal` after
// answering LOGIN with `loginAnswer` and the first SELECT with
// `firstAnswer`, which are the sign-in's answer.
std::string selectRefusal(const std::string& password, const std::string& loginAnswer, const std::string& firstAnswer,
                          const std::string& refusal) {
  int selects = 0;
  testing::ScriptedImapServer server("* OK [CAPABILITY IMAP4rev1] ready\r\n", [&](const std::string& line) {
    if (line.find(" LOGIN ") != std::string::npos) return loginAnswer;
    if (line.find(" SELECT ") != std::string::npos) return ++selects == 1 ? firstAnswer : "$TAG NO " + refusal + "\r\n";
    return std::string("$TAG BAD unexpected\r\n");
  });
  imap::ImapClient client(server.settings());
  client.connect();
  client.login("ann", password);
  for (const char* path : {"INBOX", "Archive"}) {
    try {
      client.select(path);
    } catch (const imap::ImapError& error) {
      return error.what();
    }
  }
  return "no refusal";
}

// Passwords that share four characters with everyday words: a server's
// texts after the sign-in's answer keep their words, and only the whole
// password is hidden. In the answer itself (the LOGIN's, and the next
// command's, where a mis-framed literal's echo arrives) a cut echo in any
// letter case shows none of it.
TEST(SignInFormsRedaction, EverydayTextsAfterTheSignInKeepTheirWords) {
  const std::string ok = "$TAG OK [CAPABILITY IMAP4rev1] in\r\n";
  const std::string selected = "* 1 EXISTS\r\n$TAG OK [READ-WRITE] done\r\n";
  struct Case {
    std::string password;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"Mailbox2024", "Mailbox doesn't exist: Archive/2024"},
      {"password123", "Invalid password; reset your password at https://example.com/password"},
      {"mymail99", "Archive lives on imap.gmail.com"},
      {"Summer2024!", "fetched 2024 headers; see the Summary of January 2024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    const std::string refused = "SELECT refused by the server: ";
    EXPECT_EQ(selectRefusal(c.password, ok, selected, c.refusal), refused + c.refusal);
    EXPECT_EQ(selectRefusal(c.password, ok, selected, c.refusal + " (" + c.password + ")"),
              refused + c.refusal + " (<redacted>)");
    // The first SELECT answered with the echo of the literal, cut and in
    // capitals.
    std::string echo = "\"" + c.password.substr(0, 6) + "\"";
    for (char& letter : echo) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const std::string shown =
        selectRefusal(c.password, ok, "$TAG BAD Unknown command " + echo + "\r\n", c.refusal);
    EXPECT_EQ(shown, "SELECT rejected by the server: Unknown command <redacted>\"");
  }
  // One account's password (registered for the log, as its session does)
  // leaves another's texts alone, even whole.
  Log::registerSecret("Mailbox2024");
  EXPECT_EQ(selectRefusal("OtherPass-77", ok, selected, "Mailbox2024 is full"),
            "SELECT refused by the server: Mailbox2024 is full");
  Log::forgetSecret("Mailbox2024");
}

}  // namespace
}  // namespace quillmere
