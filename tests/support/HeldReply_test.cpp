#include "tests/support/HeldReply.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

TEST(HeldReply, HoldsTheRestUntilReleased) {
  HeldReply held;
  const HttpsServer::Reply reply = held.handler("GGUF", 1000)(RecordedRequest{});
  EXPECT_EQ(reply.body, "GGUF");
  EXPECT_EQ(reply.contentLength, 1000u);
  auto rest = std::async(std::launch::async, reply.morePieces);
  EXPECT_EQ(rest.wait_for(50ms), std::future_status::timeout);
  held.release();
  EXPECT_EQ(rest.get(), "");  // the connection ends short
}

// The server goes on with a reply after its client has gone and after the
// test that held it has ended: what the reply runs must not be the holder.
TEST(HeldReply, ItsRepliesOutliveIt) {
  auto held = std::make_unique<HeldReply>();
  const HttpsServer::Reply reply = held->reply("GGUF", 1000);
  const HttpsServer::Handler handler = held->handler("GGUF", 1000);
  held.reset();
  EXPECT_EQ(reply.morePieces(), "");
  EXPECT_EQ(handler(RecordedRequest{}).morePieces(), "");
}

}  // namespace
}  // namespace quillmere::testing
