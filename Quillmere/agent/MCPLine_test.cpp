// Request lines the JSON library reads differently from a plain object:
// each request among them gets exactly one answer, with its id as sent.
#include "agent/MCPLine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "agent/MCPServer.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

const std::string kMark = "\xEF\xBB\xBF";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Everything the agent server answers to `input`, read as standard input.
std::string answers(const std::string& input, const testing::TempDir& dir) {
  int in = ::memfd_create("input", MFD_CLOEXEC);
  int out = ::memfd_create("output", MFD_CLOEXEC);
  EXPECT_EQ(::write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::lseek(in, 0, SEEK_SET);
  runAgentServer(in, out, MCPServer::Environment{dir / "mail.sqlite", Settings(dir / "settings.json")});
  std::string output;
  ::lseek(out, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  ::close(in);
  ::close(out);
  return output;
}

std::string pong(const std::string& id) { return "{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":{}}\n"; }

TEST(MCPLine, EveryRequestIsAnsweredOnceWithItsIdAsSent) {
  testing::TempDir dir("quillmere-mcp-line");
  const std::string sharingOff =
      "\"result\":{\"content\":[{\"text\":\"" + std::string(MCPServer::kSharingOffText) + "\",\"type\":\"text\"}],"
      "\"isError\":true}";
  struct Case {
    std::string line;
    std::string answer;  // empty: no answer
  };
  const std::vector<Case> cases = {
      // A byte order mark first, which the library skips.
      {kMark + "{\"id\":123456789012345678901234567890,\"method\":\"ping\"}", pong("123456789012345678901234567890")},
      {kMark + "{\"id\":1e400,\"method\":\"ping\"}", pong("1e400")},
      {kMark + " {\"method\":\"ping\",\"id\":-0.5e-400}", pong("-0.5e-400")},
      {kMark + "{\"id\":\"mark\",\"method\":\"ping\"}", pong("\"mark\"")},
      {kMark + kMark + "{\"id\":1,\"method\":\"ping\"}", ""},
      {" " + kMark + "{\"id\":1,\"method\":\"ping\"}", ""},
      {kMark + "[{\"id\":1,\"method\":\"ping\"}]", ""},
      // Numbers beyond a double elsewhere in the request.
      {"{\"id\":5,\"method\":\"ping\",\"params\":{\"limit\":1e400}}", pong("5")},
      {"{\"id\":6,\"method\":\"tools/call\",\"params\":{\"name\":\"list_unread\",\"arguments\":{\"limit\":-1E+400}}}",
       "{\"id\":6,\"jsonrpc\":\"2.0\"," + sharingOff + "}\n"},
      {"{\"id\":7,\"method\":\"ping\",\"x\":[1" + std::string(400, '0') + ",{\"y\":-9e999}]}", pong("7")},
      {"{\"id\":1e400,\"method\":\"nope\",\"params\":{\"limit\":1e400}}",
       "{\"error\":{\"code\":-32601,\"message\":\"Unknown method nope\"},\"id\":1e400,\"jsonrpc\":\"2.0\"}\n"},
      {"{\"id\":8,\"method\":1e400}",
       "{\"error\":{\"code\":-32601,\"message\":\"Unknown method \"},\"id\":8,\"jsonrpc\":\"2.0\"}\n"},
      {"{\"id\":[1e400, {\"a\":2e999}],\"method\":\"ping\"}", pong("[1e400, {\"a\":2e999}]")},
      {"{\"id\":\"1e400\",\"method\":\"ping\",\"s\":\"2e999\"}", pong("\"1e400\"")},
      // Bytes that are not UTF-8 read as U+FFFD: in a string, the method, a
      // string id, an overlong form, a character cut short at the line's end.
      {"{\"id\":12,\"method\":\"ping\",\"x\":\"a\xff b\"}", pong("12")},
      {"{\"id\":13,\"method\":\"pi\xffng\"}",
       "{\"error\":{\"code\":-32601,\"message\":\"Unknown method pi" + kReplacement + "ng\"},\"id\":13,\"jsonrpc\":\"2.0\"}\n"},
      {"{\"id\":\"a\xfe\",\"method\":\"ping\"}", pong("\"a" + kReplacement + "\"")},
      {"{\"id\":\"\xc0\xaf\",\"method\":\"ping\"}", pong("\"" + kReplacement + kReplacement + "\"")},
      {"{\"method\":\"ping\",\"id\":14,\"x\":\"\xe2\x82", ""},
      {"{\"method\":\"ping\",\"id\":15,\"x\":\"\xe2\x82\"}", pong("15")},
      {"{\"method\":\"ping\",\"id\":16}\xe2\x82", ""},
      // Escaped surrogates that are not half of a pair, which the JSON
      // grammar allows: U+FFFD in a query, a key, the method and any member,
      // the id as sent; a whole pair stays the character it spells.
      {"{\"id\":17,\"method\":\"tools/call\",\"params\":{\"name\":\"search_mail\","
       "\"arguments\":{\"query\":\"cake \\ud83d\"}}}",
       "{\"id\":17,\"jsonrpc\":\"2.0\"," + sharingOff + "}\n"},
      {"{\"id\":\"a\\ud83d\",\"method\":\"ping\"}", pong("\"a\\ud83d\"")},
      {"{\"id\":[\"\\uDE00\\uD83D\", {\"\\udbff\":1}],\"method\":\"ping\"}",
       pong("[\"\\uDE00\\uD83D\", {\"\\udbff\":1}]")},
      {"{\"id\":\"\\ud83d\\ude00\",\"method\":\"ping\"}", pong("\"\xF0\x9F\x98\x80\"")},
      {"{\"id\":18,\"\\ud83d\":\"x\",\"method\":\"ping\"}", pong("18")},
      {"{\"id\":19,\"method\":\"ping\\udc00\"}",
       "{\"error\":{\"code\":-32601,\"message\":\"Unknown method ping" + kReplacement + "\"},\"id\":19,\"jsonrpc\":\"2.0\"}\n"},
      {"{\"id\":20,\"method\":\"ping\",\"x\":[\"\\ud800\\ud800\",{\"y\":\"\\\\ud83d \\\"\\udfff\"}]}", pong("20")},
      {"{\"id\":21,\"method\":\"ping\",\"params\":{\"_meta\":{\"\\uD83D\":\"\\uDE00\"}}}", pong("21")},
      {"{\"\\ud83d\":1,\"method\":\"ping\"}", ""},
      {"{\"id\":22,\"method\":\"ping\",\"x\":\"\\ud83\"}", ""},
      // Still no message.
      {"{\"id\":9,\"method\":\"ping\",\"limit\":1e400", ""},
      {"{\"id\":10,\"method\":\"ping\",\"limit\":1e400x}", ""},
      {"{\"id\":11,\"method\":\"ping\",\"limit\":01e400}", ""},
      {"{\"method\":\"ping\",\"limit\":1e400}", ""},
      {"{\"id\":[1e400, x],\"method\":\"ping\"}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(answers(c.line + "\n", dir), c.answer) << c.line;
}

// What a lone escaped surrogate reads as: U+FFFD in place of the half, the
// rest of the string as it was; an escaped backslash before "u" is no escape.
TEST(MCPLine, LoneSurrogatesReadAsReplacementCharacters) {
  struct Case {
    std::string string;  // JSON text of a string
    std::string value;
  };
  const std::vector<Case> cases = {
      {"\"cake \\ud83d\"", "cake " + kReplacement},
      {"\"\\uDE00x\\ud83d\\ude00\"", kReplacement + "x\xF0\x9F\x98\x80"},
      {"\"\\ud83d\\u0041\"", kReplacement + "A"},
      {"\"\\\\ud83d\"", "\\ud83d"},
      {"\"\\\\\\ud83d\"", "\\" + kReplacement},
  };
  for (const auto& c : cases) {
    auto line = MCPLine::parse("{\"query\":" + c.string + "}");
    ASSERT_TRUE(line) << c.string;
    EXPECT_EQ(line->message["query"], c.value) << c.string;
    EXPECT_FALSE(line->idText) << c.string;
  }
}

// "limit" far beyond a double still asks for as many as there may be.
TEST(MCPLine, LimitsBeyondADoubleAreClamped) {
  struct Case {
    std::string limit;
    int size;
  };
  for (const auto& c : std::vector<Case>{{"1e400", 100}, {"-1e400", 1}, {"1" + std::string(320, '0'), 100}, {"1e-400", 1}}) {
    auto line = MCPLine::parse("{\"limit\":" + c.limit + "}");
    ASSERT_TRUE(line) << c.limit;
    EXPECT_EQ(MCPServer::listSize(line->message), c.size) << c.limit;
  }
}

}  // namespace
}  // namespace quillmere
