#include "platform/DNS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/DNSMessage.h"
#include "tests/support/DNSServer.h"

namespace quillmere {
namespace {

using testing::DNSQuery;
using testing::DNSServer;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint16_t TXT = DNSMessage::typeTXT;
constexpr std::uint16_t MX = DNSMessage::typeMX;
constexpr std::uint16_t CNAME = 5;

std::string mxData(std::uint16_t preference, const std::string& nameBytes) { return DNSServer::u16(preference) + nameBytes; }

class DNSTest : public ::testing::Test {
 protected:
  void SetUp() override { DNS::setServers({server.address()}); }
  void TearDown() override { DNS::setServers({}); }

  // Answers every query of `type` with these records; other types get no data.
  void answer(std::uint16_t type, std::vector<std::string> records) {
    server.setHandler([type, records](const DNSQuery& query) -> std::optional<std::string> {
      if (query.type != type) return DNSServer::replyStart(query, 0, 0);
      std::string reply = DNSServer::replyStart(query, 0, static_cast<std::uint16_t>(records.size()));
      for (const auto& record : records) reply += record;
      return reply;
    });
  }

  DNSServer server;
};

// Answers every query with what `reply` makes. The server's thread may still
// take a late query (a retry sent just before a lookup's deadline) after the
// caller has moved on and let its own values go, so the handler keeps a copy.
void answerWith(DNSServer& server, std::function<std::string(const DNSQuery&)> reply) {
  server.setHandler([reply = std::move(reply)](const DNSQuery& query) { return std::optional(reply(query)); });
}

TEST_F(DNSTest, TxtJoinsTheStringsOfEachRecordInArrivalOrder) {
  answer(TXT, {DNSServer::record(TXT, DNSServer::txtData({"ab", "cd"})),
               DNSServer::record(CNAME, DNSServer::name("elsewhere.example")),
               DNSServer::record(TXT, DNSServer::txtData({"v=BIMI1; l=https://x.example/logo.svg"})),
               DNSServer::record(TXT, ""), DNSServer::record(TXT, DNSServer::txtData({"caf\xc3", "\xa9"}))});
  EXPECT_EQ(DNS::txt("default._bimi.example.org", 20s),
            (Strings{"abcd", "v=BIMI1; l=https://x.example/logo.svg", "", "caf\xef\xbf\xbd\xef\xbf\xbd"}));
}

TEST_F(DNSTest, MxSortsByPreferenceStablyLowerCasedWithoutFinalDot) {
  answer(MX, {
                 DNSServer::record(MX, mxData(20, DNSServer::labels("MX-A") + DNSServer::pointer(12))),
                 DNSServer::record(MX, mxData(10, DNSServer::name("Mx-B.Example.ORG."))),
                 DNSServer::record(MX, mxData(10, DNSServer::labels("mx-c") + DNSServer::pointer(12))),
                 DNSServer::record(MX, mxData(30, DNSServer::name("mx-b.example.org"))),
             });
  EXPECT_EQ(DNS::mx("Example.TEST", 20s), (Strings{"mx-b.example.org", "mx-c.example.test", "mx-a.example.test",
                                                 "mx-b.example.org"}));
}

TEST_F(DNSTest, MissingNamesAndRecordsAreEmptyAtOnce) {
  server.setHandler([](const DNSQuery& query) { return DNSServer::replyStart(query, 3, 0); });
  auto started = Clock::now();
  EXPECT_TRUE(DNS::txt("missing.example", 20s).empty());
  answer(TXT, {});
  EXPECT_TRUE(DNS::mx("nomail.example", 20s).empty());
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
}

TEST_F(DNSTest, ASilentServerIsEmptyAtTheDeadline) {
  server.setHandler([](const DNSQuery&) { return std::nullopt; });
  auto started = Clock::now();
  EXPECT_TRUE(DNS::mx("silent.example", 600ms).empty());
  auto took = Clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(550));
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_GE(server.queryCount(), 1);
}

TEST_F(DNSTest, ALimitOfZeroIsEmptyAtOnce) {
  answer(TXT, {DNSServer::record(TXT, DNSServer::txtData({"x"}))});
  auto started = Clock::now();
  EXPECT_TRUE(DNS::txt("example.org", 0s).empty());
  EXPECT_TRUE(DNS::mx("example.org", -1s).empty());
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(server.queryCount(), 0);
}

struct BrokenCase {
  const char* what;
  std::uint16_t type;
  std::function<std::string(const DNSQuery&)> reply;
  Strings expected;
};

std::vector<BrokenCase> brokenCases() {
  using S = DNSServer;
  return {
      {"TXT length past the record", TXT,
       [](const DNSQuery& q) { return S::replyStart(q, 0, 1) + S::record(TXT, "\x02hi\x0a" "abc"); }, {"hiabc"}},
      {"record length past the message", TXT,
       [](const DNSQuery& q) { return S::replyStart(q, 0, 1) + S::record(TXT, "\x03" "abc", 200); }, {"abc"}},
      {"more answers counted than present", TXT,
       [](const DNSQuery& q) { return S::replyStart(q, 0, 5) + S::record(TXT, S::txtData({"one"})); }, {"one"}},
      {"answer header cut short", TXT,
       [](const DNSQuery& q) { return S::replyStart(q, 0, 2) + S::record(TXT, S::txtData({"one"})) + S::pointer(12) + S::u16(TXT); },
       {"one"}},
      {"short MX data is dropped", MX,
       [](const DNSQuery& q) {
         return S::replyStart(q, 0, 3) + S::record(MX, S::u16(5) + "\x01") + S::record(MX, S::u16(5)) +
                S::record(MX, mxData(7, S::name("ok.example")));
       },
       {"ok.example"}},
      {"MX name pointing at itself", MX,
       [](const DNSQuery& q) {
         // The name starts 2 bytes into the record data: header, question, answer header of 12.
         std::uint16_t self = static_cast<std::uint16_t>(12 + q.question.size() + 12 + 2);
         return S::replyStart(q, 0, 2) + S::record(MX, S::u16(1) + S::pointer(self)) +
                S::record(MX, mxData(2, S::name("ok.example")));
       },
       {"ok.example"}},
      {"MX labels then a loop of two pointers", MX,
       [](const DNSQuery& q) {
         std::uint16_t start = static_cast<std::uint16_t>(12 + q.question.size() + 12 + 2);
         // "mx" then a pointer to the next pointer, which points back at "mx".
         std::string data = S::u16(1) + S::labels("mx") + S::pointer(start + 5) + S::pointer(start);
         return S::replyStart(q, 0, 1) + S::record(MX, data);
       },
       {"mx"}},
      {"MX label cut by the end of the data", MX,
       [](const DNSQuery& q) { return S::replyStart(q, 0, 1) + S::record(MX, S::u16(1) + "\x04mail\x09" "exa"); },
       {"mail.exa"}},
      {"MX reserved label type", MX,
       [](const DNSQuery& q) { return S::replyStart(q, 0, 1) + S::record(MX, S::u16(1) + S::labels("mx") + "\x41" "abc"); },
       {"mx"}},
      {"reply shorter than a header", TXT, [](const DNSQuery&) { return std::string("\x12\x34\x81"); }, {}},
  };
}

TEST_F(DNSTest, MalformedAnswersGiveWhatCanBeReadAndNeverHang) {
  for (const auto& c : brokenCases()) {
    answerWith(server, c.reply);
    // A reply that c-ares cannot take is waited out; the others answer at once.
    const Duration limit = c.expected.empty() ? Duration(500ms) : Duration(20s);
    auto started = Clock::now();
    Strings got = c.type == TXT ? DNS::txt("broken.example", limit) : DNS::mx("broken.example", limit);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_LT(Clock::now() - started, limit + 3s) << c.what;
  }
}

// Looks up every case on the server with a table of its own, gone once it
// returns.
void lookUpEveryCase(DNSServer& server, int round) {
  const auto cases = brokenCases();
  for (const auto& c : cases) {
    answerWith(server, c.reply);
    const Duration limit = c.expected.empty() ? Duration(100ms) : Duration(20s);
    Strings got = c.type == TXT ? DNS::txt("broken.example", limit) : DNS::mx("broken.example", limit);
    ASSERT_EQ(got, c.expected) << c.what << " in round " << round;
  }
}

// A thousand malformed lookups in rounds, each with a fresh server. After a
// round the server still gets queries (a retry sent late; here one more
// lookup, while its frames take the place of the round's table) and answers
// them with the last reply it was given.
TEST(DNSRounds, AThousandMalformedLookupsAndTheServerOutlivesTheirTables) {
  for (int round = 0; round < 100; ++round) {
    DNSServer server;
    DNS::setServers({server.address()});
    lookUpEveryCase(server, round);
    EXPECT_TRUE(DNS::txt("after.example", 50ms).empty()) << "round " << round;
  }
  DNS::setServers({});
}

TEST_F(DNSTest, RunsManyLookupsAtOnce) {
  answer(TXT, {DNSServer::record(TXT, DNSServer::txtData({"shared"}))});
  std::vector<std::thread> threads;
  std::vector<Strings> results(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&results, i] { results[i] = DNS::txt("many.example", 20s); });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, Strings{"shared"});
}

TEST(DNSResolvesTest, UsesTheSystemResolverWithoutHangingPastTheLimit) {
  // Only names the resolver settles without asking a DNS server.
  EXPECT_TRUE(DNS::resolves("localhost"));
  EXPECT_TRUE(DNS::resolves("127.0.0.1"));
  EXPECT_TRUE(DNS::resolves("::1"));
  EXPECT_FALSE(DNS::resolves(""));
  EXPECT_FALSE(DNS::resolves(std::string(70, 'a') + ".example"));
  EXPECT_FALSE(DNS::resolves(std::string("local\0host", 10)));
  EXPECT_FALSE(DNS::resolves("localhost", 0s));
  auto started = Clock::now();
  DNS::resolves("localhost", 1us);
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(1));
}

}  // namespace
}  // namespace quillmere
