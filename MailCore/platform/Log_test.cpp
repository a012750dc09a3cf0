#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Redaction.h"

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

// An excerpt of a server's text, redacted by its connection's secrets
// before it is cut, holds none of a secret in any form a client sends it,
// wherever the secret falls against the cut; and it is never cut inside a
// character.
TEST(LogTest, AnExcerptIsRedactedBeforeItIsCut) {
  const std::vector<std::string> forms = {
      "pa\"ss\\w0rd-9",                      // as typed
      "\"pa\\\"ss\\\\w0rd-9\"",                // quoted, as an IMAP LOGIN sends it
      "AHVzZXIAcGEic3NcdzByZC05",             // base64 of a PLAIN response
      "dXNlcj11AWF1dGg9QmVhcmVyIHlhMjkuAQE=",  // base64 of an XOAUTH2 response
  };
  Redaction redaction;
  for (const auto& form : forms) redaction.add(form);
  for (const auto& form : forms) {
    for (size_t before = Log::kExcerptLimit - form.size() - 1; before <= Log::kExcerptLimit + 1; ++before) {
      const std::string excerpt = Log::excerpt(redaction.wholeRedacted(std::string(before, '.') + form + " tail"));
      EXPECT_LE(excerpt.size(), Log::kExcerptLimit + 3) << before;
      for (size_t at = 0; at + 4 <= form.size(); ++at) {
        ASSERT_EQ(excerpt.find(form.substr(at, 4)), std::string::npos) << form << " at " << before << ": " << excerpt;
      }
    }
  }
  // A limit inside a two-byte character: the cut falls before it.
  EXPECT_EQ(Log::excerpt("\u00e9\u00e9", 3), "\u00e9\u2026");
  EXPECT_EQ(Log::excerpt(".\u00e9\u00e9", 4), ".\u00e9\u2026");
  EXPECT_EQ(Log::excerpt("short"), "short");
}

// A server that echoes a command may cut a secret anywhere and put anything
// after the cut, or show only its tail: every piece of four or more bytes of
// it is redacted wherever it stands; a shorter one is ordinary text.
TEST(LogTest, EveryPieceOfASecretIsRedactedWhereverItStands) {
  const std::string secret = "AHNvbWVvbmUAY29ycmVjdC1ob3JzZS05Mg==";
  Log::registerSecret(secret);
  const char* around[] = {"", "\r\n", " ", ".", "\"", "]", "<", ", try again", "****", "\u2026", "Q"};
  for (size_t begin = 0; begin < secret.size(); ++begin) {
    for (size_t end = begin + 1; end <= secret.size(); ++end) {
      const std::string piece = secret.substr(begin, end - begin);
      for (const char* after : around) {
        const std::string text = "500 5.5.2 line too long: AUTH PLAIN " + piece + after;
        SCOPED_TRACE(text);
        EXPECT_EQ(Log::redact(text), piece.size() >= 4 ? "500 5.5.2 line too long: AUTH PLAIN <redacted>" + std::string(after)
                                                       : text);
      }
    }
  }
  // Two pieces of forms in one text, and a whole one beside a piece.
  Log::registerSecret("\"pa\\\"ss-word\"");
  EXPECT_EQ(Log::redact("BAD \"pa\\\"ss\r\nBAD AHNvbWVv"), "BAD <redacted>\r\nBAD <redacted>");
  EXPECT_EQ(Log::redact(secret + " then " + secret.substr(9, 5)), "<redacted> then <redacted>");
  Log::forgetSecret("\"pa\\\"ss-word\"");
  Log::forgetSecret(secret);
  EXPECT_EQ(Log::redact("AUTH PLAIN AHNvbWVv"), "AUTH PLAIN AHNvbWVv");
}

// Two secrets may share pieces and one may be registered twice: a piece stays
// redacted while any registration holding it lasts. A piece that ends or
// starts inside a character takes the whole character with it.
TEST(LogTest, PiecesLastAsLongAsASecretHoldingThem) {
  Log::registerSecret("shared-piece-one");
  Log::registerSecret("shared-piece-two");
  Log::registerSecret("shared-piece-two");
  Log::forgetSecret("never-registered-shared");
  Log::forgetSecret("shared-piece-one");
  EXPECT_EQ(Log::redact("x shared- y"), "x <redacted> y");
  EXPECT_EQ(Log::redact("x e-one y"), "x e-one y");
  Log::forgetSecret("shared-piece-two");
  EXPECT_EQ(Log::redact("x shared- y"), "x <redacted> y");
  Log::forgetSecret("shared-piece-two");
  EXPECT_EQ(Log::redact("x shared- y"), "x shared- y");

  Log::registerSecret("pa\u00dfw\u00f6rt");  // "pa\xc3\x9f" + "w\xc3\xb6rt"
  EXPECT_EQ(Log::redact("[\u00dfw\u00f6]"), "[<redacted>]");
  EXPECT_EQ(Log::redact("\u00f6rt!"), "<redacted>!");
  EXPECT_EQ(Log::redact("\u00f6r!"), "\u00f6r!");
  EXPECT_EQ(Log::redact("<\u07dfw\u00f6>"), "<<redacted>>");  // from the second byte of U+07DF
  EXPECT_EQ(Log::redact("\u00dfw\u00e4!"), "<redacted>!");     // to the first byte of U+00E4
  Log::forgetSecret("pa\u00dfw\u00f6rt");
}

}  // namespace
}  // namespace quillmere
