#include "platform/Log.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillmere
