// Time limits that cannot be tested without waiting them out.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/ConnectFailure.h"
#include "engine/MailEngine.h"
#include "tests/support/HttpsServer.h"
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

// The same silence from a port that speaks TLS from the first byte ends as
// soon as a second connection finds the TLS server, not at the limit.
TEST(ConnectionTestSlow, ATLSPortTriedInTheClearFailsLongBeforeTheConnectLimit) {
  testing::TestCA::shared().trust();
  const auto& ca = testing::TestCA::shared();
  testing::HttpsServer tls(ca.localhost().certificateFile, ca.localhost().keyFile);
  Account account;
  account.imapHost = "127.0.0.1";
  account.imapPort = tls.port();
  account.imapSecurity = ConnectionSecurity::plain;
  account.username = "alice";
  auto started = std::chrono::steady_clock::now();
  try {
    MailEngine::verify(account, "pw", [](ConnectStage) {});
    FAIL() << "verify passed";
  } catch (const ConnectFailure& failure) {
    EXPECT_EQ(failure, ConnectFailure::unreachable("127.0.0.1"));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(seconds, 10);  // 20 without the second connection
}

}  // namespace
}  // namespace quillmere
