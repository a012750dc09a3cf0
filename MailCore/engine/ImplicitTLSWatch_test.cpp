// The watch over a connection made in the clear: it tells a port that
// speaks TLS from the first byte (whether or not its certificate would
// pass) from one that greets in the clear or says nothing at all.
#include "engine/ImplicitTLSWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "tests/support/HttpsServer.h"
#include "tests/support/Loopback.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::TestCA;

TEST(ImplicitTLSWatch, FindsOnlyPortsThatSpeakTLS) {
  TestCA::shared().trust();
  const auto& ca = TestCA::shared();
  testing::HttpsServer trusted(ca.localhost().certificateFile, ca.localhost().keyFile);
  testing::HttpsServer wrongName(ca.otherHost().certificateFile, ca.otherHost().keyFile);
  testing::ScriptedImapServer greeting("* OK [CAPABILITY IMAP4rev1 STARTTLS] ready\r\n",
                                       [](const std::string&) { return std::string("$TAG BAD no\r\n"); });
  testing::SilentListener silent;
  const int closed = testing::unusedLoopbackPort();
  struct Case {
    const char* name;
    int port;
    bool speaksTLS;
  };
  const Case cases[] = {
      {"TLS port", trusted.port(), true},
      {"TLS port whose certificate names another host", wrongName.port(), true},
      {"IMAP greeting in the clear", greeting.port(), false},
      {"silent listener", silent.port(), false},
      {"closed port", closed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> told{0};
    {
      // The probe's own limit, so that a handshake slowed by a loaded machine
      // still completes; a probe that learns nothing is stopped with the watch.
      ImplicitTLSWatch watch(ServerAddress{"127.0.0.1", c.port, ConnectionSecurity::plain}, [&] { ++told; }, 0ms);
      for (int i = 0; i < (c.speaksTLS ? 200 : 16) && !watch.found(); ++i) std::this_thread::sleep_for(50ms);
      EXPECT_EQ(watch.found(), c.speaksTLS);
    }
    EXPECT_EQ(told.load(), c.speaksTLS ? 1 : 0);  // once, and never after the watch ended
  }
}

TEST(ImplicitTLSWatch, StoppingBeforeTheQuietSpellEndsProbesNothing) {
  TestCA::shared().trust();
  const auto& ca = TestCA::shared();
  testing::HttpsServer trusted(ca.localhost().certificateFile, ca.localhost().keyFile);
  std::atomic<int> told{0};
  {
    ImplicitTLSWatch watch(ServerAddress{"127.0.0.1", trusted.port(), ConnectionSecurity::startTLS}, [&] { ++told; },
                           60s, 500ms);
  }
  EXPECT_EQ(told.load(), 0);
  EXPECT_EQ(trusted.connectionCount(), 0);
}

}  // namespace
}  // namespace quillmere
