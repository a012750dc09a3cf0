#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

namespace quillmere::testing {
namespace {

// A child that crashes is named in the test's output, whatever the test
// asserts about it: the test runner must never retry such a test. A child
// that ends as asked, or that was stopped on purpose, is not.
TEST(ChildProcess, ACrashedChildIsReportedInTheTestsOutput) {
  struct Case {
    const char* script;
    int exitStatus;
    bool reported;
  };
  const Case cases[] = {
      {"kill -SEGV $$", 128 + 11, true},
      {"kill -ABRT $$", 128 + 6, true},
      {"kill -BUS $$", 128 + 7, true},
      {"echo '==7==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1' >&2; exit 1", 1, true},
      {"echo 'Store.cpp:12:3: runtime error: signed integer overflow' >&2; exit 1", 1, true},
      {"echo 'could not open the database' >&2; exit 3", 3, false},
      {"kill -TERM $$", 128 + 15, false},
      {"kill -KILL $$", 128 + 9, false},
      {"exit 0", 0, false},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    auto finished = runProgram("/bin/sh", {"-c", c.script}, {{"PATH", "/usr/bin:/bin"}}, "");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished) << c.script;
    EXPECT_EQ(finished->exitStatus, c.exitStatus) << c.script;
    EXPECT_EQ(reported.find("child process crashed: /bin/sh") != std::string::npos, c.reported)
        << c.script << "\n" << reported;
    // The sanitizer's report itself comes along.
    if (c.reported && c.exitStatus == 1) EXPECT_NE(reported.find("overflow"), std::string::npos) << reported;
  }
}

}  // namespace
}  // namespace quillmere::testing
