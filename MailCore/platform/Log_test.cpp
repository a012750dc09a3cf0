#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

TEST(LogTest, RegisteredSecretsAreRedacted) {
  Log::registerSecret("hunter2-password");
  EXPECT_EQ(Log::redact("LOGIN user hunter2-password failed"), "LOGIN user <redacted> failed");
  Log::forgetSecret("hunter2-password");
  EXPECT_EQ(Log::redact("hunter2-password"), "hunter2-password");
  Log::registerSecret("abc");  // too short to track
  EXPECT_EQ(Log::redact("abc"), "abc");

  // A secret inside a longer one must not leave the rest of the longer one
  // behind, whichever was registered first.
  Log::registerSecret("abcd-1234");
  Log::registerSecret("xyz-abcd-1234");
  EXPECT_EQ(Log::redact("echo xyz-abcd-1234 and abcd-1234"), "echo <redacted> and <redacted>");
  Log::forgetSecret("abcd-1234");
  Log::forgetSecret("xyz-abcd-1234");
}

TEST(LogTest, WrittenLinesAreRedacted) {
  Log::registerSecret("tok-123456");
  ::testing::internal::CaptureStderr();
  Log::sync().error("sync failed: token tok-123456 rejected");
  std::string line = ::testing::internal::GetCapturedStderr();
  Log::forgetSecret("tok-123456");
  EXPECT_EQ(line.find("tok-123456"), std::string::npos);
  EXPECT_NE(line.find("sync failed: token <redacted> rejected"), std::string::npos);
  EXPECT_NE(line.find("[sync]"), std::string::npos);
}

// A secret that crosses the length limit is matched in the whole message,
// so none of its characters reach the line, wherever the cut falls.
TEST(LogTest, ASecretAcrossTheLengthLimitIsRedacted) {
  const std::string secret = "tok-abcdefghijklmnop";
  Log::registerSecret(secret);
  for (size_t before : {Log::kMessageLimit - 4, Log::kMessageLimit - 1, Log::kMessageLimit - secret.size() + 1}) {
    ::testing::internal::CaptureStderr();
    Log::sync().error("%s%s tail", std::string(before, 'x').c_str(), secret.c_str());
    std::string line = ::testing::internal::GetCapturedStderr();
    size_t run = line.find(std::string(before, 'x'));
    ASSERT_NE(run, std::string::npos) << before;
    char next = line[run + before];
    EXPECT_TRUE(next == '<' || next == '\n') << before << ": " << line.substr(run + before);
    EXPECT_LE(line.size(), Log::kMessageLimit + 32);
  }
  Log::forgetSecret(secret);
}

// An excerpt of a server's text holds none of a registered secret, in any
// form a client sends it, wherever the secret falls against the cut; and it
// is never cut inside a character.
TEST(LogTest, AnExcerptIsRedactedBeforeItIsCut) {
  const std::vector<std::string> forms = {
      "pa\"ss\\w0rd-9",                      // as typed
      "\"pa\\\"ss\\\\w0rd-9\"",                // quoted, as an IMAP LOGIN sends it
      "AHVzZXIAcGEic3NcdzByZC05",             // base64 of a PLAIN response
      "dXNlcj11AWF1dGg9QmVhcmVyIHlhMjkuAQE=",  // base64 of an XOAUTH2 response
  };
  for (const auto& form : forms) Log::registerSecret(form);
  for (const auto& form : forms) {
    for (size_t before = Log::kExcerptLimit - form.size() - 1; before <= Log::kExcerptLimit + 1; ++before) {
      const std::string excerpt = Log::excerpt(std::string(before, '.') + form + " tail");
      EXPECT_LE(excerpt.size(), Log::kExcerptLimit + 3) << before;
      for (size_t at = 0; at + 4 <= form.size(); ++at) {
        ASSERT_EQ(excerpt.find(form.substr(at, 4)), std::string::npos) << form << " at " << before << ": " << excerpt;
      }
    }
  }
  for (const auto& form : forms) Log::forgetSecret(form);
  // A limit inside a two-byte character: the cut falls before it.
  EXPECT_EQ(Log::excerpt("\u00e9\u00e9", 3), "\u00e9\u2026");
  EXPECT_EQ(Log::excerpt(".\u00e9\u00e9", 4), ".\u00e9\u2026");
  EXPECT_EQ(Log::excerpt("short"), "short");
}

// A server that echoes a command up to its line limit cuts a secret short:
// any run of four or more of its first characters that ends where the text
// was cut (the end, a line end, a space where lines were joined, an
// ellipsis) is redacted; a shorter run, or one the text goes on from, is
// ordinary text.
TEST(LogTest, TheFirstCharactersOfASecretAreRedactedWhereTheTextWasCut) {
  const std::string secret = "AHNvbWVvbmUAY29ycmVjdC1ob3JzZS05Mg==";
  Log::registerSecret(secret);
  struct Case {
    const char* after;
    bool cut;
  };
  const Case ends[] = {{"", true},   {"\r\n", true},        {"\n250 next", true}, {" joined line", true},
                       {"\u2026", true}, {"... more", true}, {"\t", true},         {"Q", false},
                       {"-x", false}};
  for (size_t length = 1; length < secret.size(); ++length) {
    for (const auto& end : ends) {
      const std::string shown = secret.substr(0, length);
      const std::string text = "500 5.5.2 line too long: AUTH PLAIN " + shown + end.after;
      const std::string redacted = Log::redact(text);
      SCOPED_TRACE(text);
      if (length >= 4 && end.cut) {
        EXPECT_EQ(redacted, "500 5.5.2 line too long: AUTH PLAIN <redacted>" + std::string(end.after));
      } else if (length < 4 || secret[length] != end.after[0]) {
        EXPECT_EQ(redacted, text);
      }
    }
  }
  // Two cut forms in one text, and a whole one beside a cut one.
  Log::registerSecret("\"pa\\\"ss-word\"");
  EXPECT_EQ(Log::redact("BAD \"pa\\\"ss\r\nBAD AHNvbWVv"), "BAD <redacted>\r\nBAD <redacted>");
  EXPECT_EQ(Log::redact(secret + " then " + secret.substr(0, 9)), "<redacted> then <redacted>");
  Log::forgetSecret("\"pa\\\"ss-word\"");
  Log::forgetSecret(secret);
  EXPECT_EQ(Log::redact("AUTH PLAIN AHNvbWVv"), "AUTH PLAIN AHNvbWVv");
}

}  // namespace
}  // namespace quillmere
