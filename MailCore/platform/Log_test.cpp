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

}  // namespace
}  // namespace quillmere
