// Time limits that cannot be tested without waiting them out.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/ConnectFailure.h"
#include "engine/MailEngine.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

TEST(ConnectionTestSlow, AListenerThatNeverGreetsFailsAtTheConnectLimit) {
  testing::TestCA::shared().trust();
  testing::SilentListener silent;
  Account account;
  account.imapHost = "127.0.0.1";
  account.imapPort = silent.port();
  account.imapSecurity = ConnectionSecurity::plain;
  account.username = "alice";
  std::vector<ConnectStage> stages;
  auto started = std::chrono::steady_clock::now();
  try {
    MailEngine::verify(account, "pw", [&](ConnectStage stage) { stages.push_back(stage); });
    FAIL() << "verify passed";
  } catch (const ConnectFailure& failure) {
    EXPECT_EQ(failure, ConnectFailure::unreachable("127.0.0.1"));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(seconds, 19.5);
  EXPECT_LT(seconds, 40);  // a loaded machine may add some
  EXPECT_EQ(stages, std::vector<ConnectStage>{ConnectStage::reaching});
}

}  // namespace
}  // namespace quillmere
