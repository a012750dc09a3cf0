// Revealing a conversation that never arrives: the wait runs out after its
// five seconds of real time and selects the id all the same.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;
using testing::waitUntil;

using RevealTimeoutTest = AppModelFixture;

TEST_F(RevealTimeoutTest, SelectsTheIdWhenTheTimeRunsOut) {
  model->finishAddingAccount();
  model->reveal("acct", "never");
  EXPECT_TRUE(waitUntil([&] { return model->selectedThreadID().has_value(); }, 4500ms) == false);
  EXPECT_TRUE(waitUntil([&] { return model->selectedThreadID() == "acct|never"; }, 3s));
}

}  // namespace
}  // namespace quillmere
