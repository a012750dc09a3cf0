// The four tools over the fixture mailbox, called in-process.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "agent/MCPServer.h"
#include "base/Unicode.h"
#include "store/IncomingHeader.h"
#include "store/sql/BusyTimeout.h"
#include "tests/mcp/AgentFixture.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using nlohmann::json;
using testing::AgentFixture;

const Date kNow = Date::fromUnix(1741791600);  // 12 March 2025 15:00 UTC

// Runs the server over a database file that the test itself builds, with sharing already switched
// on. Replies go to a file in the same temporary directory and are read back after each call.
class MCPTools : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings(dir_ / "settings.json").set("mcpEnabled", true);
    output_ = ::open((dir_ / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Opened a second time rather than duplicated, because a duplicate would share the write
    // position and find nothing to read. With an offset of its own, input_ stands where the last
    // call stopped reading and sees just the new reply.
    input_ = ::open((dir_ / "output").c_str(), O_RDONLY | O_CLOEXEC);
  }
  void TearDown() override {
    ::close(output_);
    ::close(input_);
  }

  std::filesystem::path databasePath() const { return dir_ / "mail.sqlite"; }
  // The store is closed again on return, so the server later opens a finished file. The fixture's
  // base time is two days before the server's clock: 10 March 2025, 15:00 UTC.
  void buildFixture() {
    Store store(databasePath());
    AgentFixture::build(store, kNow.adding(-2 * 86400));
  }
  // Created at first use, so a test can prepare or replace the database beforehand. After
  // server_.reset() the next call starts a fresh server with no store open.
  MCPServer& server() {
    if (!server_) {
      server_ = std::make_unique<MCPServer>(
          output_, MCPServer::Environment{databasePath(), Settings(dir_ / "settings.json"), [] { return kNow; },
                                          [] { return Calendar("UTC", Calendar::kMonday, "en_US"); }});
    }
    return *server_;
  }

  // Calls the tool over the protocol, so the answer also passes serialisation.
  MCPServer::ToolResult call(const std::string& name, json arguments = json::object()) {
    server().handle({{"id", 1}, {"method", "tools/call"}, {"params", {{"name", name}, {"arguments", arguments}}}});
    std::string line;
    char buffer[65536];
    // Reading stops at the end of the file, which is the end of this reply since handle() has
    // already written it.
    for (ssize_t n; (n = ::read(input_, buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<size_t>(n));
    auto response = json::parse(line, nullptr, false);
    EXPECT_FALSE(response.is_discarded()) << line;
    // Indexing a discarded value would throw, so an unreadable reply is returned as an empty error
    // instead.
    if (response.is_discarded()) return {"", true};
    auto result = response["result"];
    return {result["content"][0]["text"].get<std::string>(), result["isError"].get<bool>()};
  }

  // Counts the conversations in a list answer by their "id: " lines. A match counts only at the
  // start of the text or after a line feed, so the same letters inside a subject line add nothing.
  static size_t rows(const std::string& text) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find("id: ", at)) != std::string::npos; at += 4) {
      if (at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
  }

  testing::TempDir dir_{"quillmere-mcp-tools"};
  int output_ = -1, input_ = -1;  // the server writes a file, so a long answer never blocks
  // Declared after dir_ so that the server goes before the directory holding its database.
  std::unique_ptr<MCPServer> server_;
};

TEST_F(MCPTools, ListSizesAndWrongArgumentTypes) {
  buildFixture();
  struct Case {
    json arguments;
    size_t rows;
  };
  // Four unread conversations: budget, report, newsletter... and the menu is read.
  std::vector<Case> cases = {
      {json::object(), 3},        {{{"limit", 0}}, 1},     {{{"limit", -5}}, 1},  {{{"limit", 2}}, 2},
      {{{"limit", 1000}}, 3},     {{{"limit", "1"}}, 3},   {{{"limit", 1.5}}, 3}, {{{"limit", true}}, 3},
      {{{"limit", json::array()}}, 3},
  };
  // Three unread conversations exist, so 20 and 100 both show three, while 0 and -5 become 1. The
  // string "1" giving three rows shows that it isn't converted to a number.
  for (const auto& c : cases) {
    auto result = call("list_unread", c.arguments);
    EXPECT_FALSE(result.isError) << result.text;
    EXPECT_EQ(rows(result.text), c.rows) << c.arguments.dump() << "\n" << result.text;
  }
  // An array where the arguments object belongs counts as no arguments.
  auto arrayArguments = call("search_mail", json::array({"budget"}));
  // The word in the array isn't taken as the query, so the search is refused for lack of one.
  EXPECT_EQ(arrayArguments.text, "Give a search query.");
  EXPECT_TRUE(arrayArguments.isError);
}

// The string "true" filters nothing, so the newsletter stays in the list. The boolean takes it out
// and leaves two of the three unread conversations.
TEST_F(MCPTools, PeopleOnlyTakesOnlyTheBooleanTrue) {
  buildFixture();
  auto everyone = call("list_unread", {{"people_only", "true"}});
  auto people = call("list_unread", {{"people_only", true}});
  EXPECT_NE(everyone.text.find(AgentFixture::kNewsletter), std::string::npos);
  EXPECT_EQ(people.text.find(AgentFixture::kNewsletter), std::string::npos);
  EXPECT_EQ(rows(people.text), 2u);
}

TEST_F(MCPTools, SearchTexts) {
  buildFixture();
  // A query of no letter or digit leaves nothing to search by, as an empty one.
  for (json query : {json(nullptr), json("   "), json("the mail"), json(42), json("from:"), json("\U0001F642"),
                     json("???"), json("\u2014"), json("\"!!\" ... from:\U0001F642 subject:-")}) {
    // The null case leaves the argument out altogether; the number 42 covers a query of the wrong
    // type. Both end as an empty text.
    json arguments = json::object();
    if (!query.is_null()) arguments["query"] = query;
    auto result = call("search_mail", arguments);
    EXPECT_EQ(result.text, "Give a search query.") << query.dump();
    EXPECT_TRUE(result.isError);
  }
  // The query is quoted back exactly as given, inner quotation marks included. Finding nothing is
  // a normal answer, not an error.
  auto nothing = call("search_mail", {{"query", "zebra \"quoted\""}});
  EXPECT_EQ(nothing.text, "Nothing matched \u201Czebra \"quoted\"\u201D.");
  EXPECT_FALSE(nothing.isError);

  // Beside a word or a filter, such an entry takes nothing away.
  for (const char* query : {"\U0001F642 budget", "??? is:unread", "\u2014 has:attachment"}) {
    // Checks only that the search is carried out rather than refused, not what it finds.
    auto result = call("search_mail", {{"query", query}});
    EXPECT_FALSE(result.isError) << query;
    EXPECT_NE(result.text, "Give a search query.") << query;
  }

  auto budget = call("search_mail", {{"query", "budget"}});
  EXPECT_FALSE(budget.isError);
  // Searching backwards from position 0 can match only there, so this tests how the text begins.
  EXPECT_EQ(budget.text.rfind(std::string("id: ") + AgentFixture::kBudget + "\n", 0), 0u) << budget.text;
  // The account label shows up because the fixture has more than one account; formatThreads omits
  // it for a single one.
  EXPECT_NE(budget.text.find(" \u00B7 account me@work.example"), std::string::npos) << budget.text;
}

TEST_F(MCPTools, ConversationIds) {
  buildFixture();
  struct Case {
    json id;
    std::string text;
  };
  // An id is split at its first bar. Without a bar, or with a value that isn't a string, it is no
  // id at all. "|" splits into two empty halves and is merely unknown. An extra "|more" stays part
  // of the second half, so it matches no conversation instead of being dropped. The last case
  // sends a key of one NUL byte.
  std::vector<Case> cases = {
      {"no bar here", "That isn't a conversation id. Use one from search_mail or list_unread."},
      {42, "That isn't a conversation id. Use one from search_mail or list_unread."},
      {json::array({"work", "budget-1@example.com"}), "That isn't a conversation id. Use one from search_mail or list_unread."},
      {"|", "No conversation has that id."},
      {std::string(AgentFixture::kBudget) + "|more", "No conversation has that id."},
      {std::string("work|") + std::string(1, '\0'), "No conversation has that id."},
  };
  for (const auto& c : cases) {
    auto result = call("read_thread", {{"id", c.id}});
    EXPECT_EQ(result.text, c.text) << c.id.dump();
    EXPECT_TRUE(result.isError);
  }
}

TEST_F(MCPTools, ConversationTextKeepsItsBudget) {
  buildFixture();
  auto result = call("read_thread", {{"id", AgentFixture::kReport}});
  ASSERT_FALSE(result.isError) << result.text;
  // The long body keeps 30,000 characters; the next keeps 500; the last was never fetched.
  // 30,000 characters: 6,000 times "abcd" and a thumb with a skin tone (one character of two code points).
  std::string kept;
  // Each round adds five characters made of six code points and twelve bytes, so 6,000 rounds make
  // 30,000 characters but 72,000 bytes. A limit counted in bytes or code points would cut
  // elsewhere, and a careless cut could part the thumb from its skin tone.
  for (int i = 0; i < 6000; ++i) kept += "abcd\U0001F44D\U0001F3FD";
  // Compared in full, so the separators, the header order and the narrow no-break space before AM
  // are fixed here too. The first body uses up the whole budget, which leaves the second the
  // minimum of 500 and still lets the third show its short notice.
  EXPECT_EQ(result.text,
            "From: Ben Ode <ben@example.com>\nTo: Sam Work <me@work.example>\nDate: March 5, 2025 at 8:00\u202FAM\n"
            "Subject: Long report\n\n" + kept +
            "\n\n-----\n\n"
            "From: Ben Ode <ben@example.com>\nTo: Sam Work <me@work.example>\nDate: March 5, 2025 at 9:00\u202FAM\n"
            "Subject: Re: Long report\n\n" + std::string(500, 'z') +
            "\n\n-----\n\n"
            "From: Ben Ode <ben@example.com>\nTo: \nDate: March 6, 2025 at 8:00\u202FAM\n"
            "Subject: Re: Long report\n\n(This message hasn't been downloaded yet. Open it in Quillmere.)");
  // Guards the test's own arithmetic: the expected text really is 30,000 characters by the same
  // counting the server uses.
  EXPECT_EQ(Unicode::characterCount(kept), 30000u);
}

TEST_F(MCPTools, HTMLOnlyAndInvalidUTF8Bodies) {
  buildFixture();
  auto dinner = call("read_thread", {{"id", AgentFixture::kDinner}});
  EXPECT_FALSE(dinner.isError);
  // The text follows directly on the blank line after the headers, so nothing else from the HTML
  // comes before it.
  EXPECT_NE(dinner.text.find("\n\nShall we meet at 8?"), std::string::npos) << dinner.text;

  auto menu = call("read_thread", {{"id", AgentFixture::kMenu}});
  EXPECT_FALSE(menu.isError);
  // Both the subject and the body hold invalid bytes. formatThread repairs just the body itself,
  // so the two checks cover different paths.
  EXPECT_NE(menu.text.find("Subject: Caf\uFFFD menu"), std::string::npos) << menu.text;
  EXPECT_NE(menu.text.find("Men\uFFFD of the day"), std::string::npos) << menu.text;
}

TEST_F(MCPTools, ReadsWhileTheApplicationWritesAndAfterItQuits) {
  // Held by pointer so that the test can close the application's store halfway through while the
  // server keeps running.
  auto application = std::make_unique<Store>(databasePath());
  AgentFixture::build(*application, kNow.adding(-2 * 86400));
  EXPECT_EQ(rows(call("list_unread").text), 3u);
  auto inbox = application->folders("home").front().id;
  // An empty type of its own, so the catch below swallows this deliberate exit and lets a real
  // error through.
  struct RollBack {};
  try {
    application->writer().write([&](sql::Connection& c) {
      c.run("UPDATE message SET seen = 1");
      // Inside the application's open write the server still reads, and
      // sees only what was committed.
      EXPECT_EQ(rows(call("list_unread").text), 3u);
      // Leaves the write by exception so that the update isn't committed. Had it been kept, the
      // three conversations would count as read and the later count of four would fail.
      throw RollBack{};
    });
  } catch (const RollBack&) {
  }
  auto header = testing::makeHeader(50, "late@example.com", "late@example.com", kNow.secondsSince1970, "Late news");
  testing::addMessage(*application, "home", inbox, header);
  // The three from before plus the new one: a server with its store already open sees what is
  // committed later.
  EXPECT_EQ(rows(call("list_unread").text), 4u);
  application.reset();  // the application quits: its WAL is checkpointed away
  EXPECT_EQ(rows(call("list_unread").text), 4u);
}

// Another process holding the database's lock costs a call one wait of
// the busy timeout, then the busy answer, rather than one wait for the
// connection's set-up and another for its first read; an open that failed so
// is tried again at the next call at the same cost, and the tools read once
// the lock is gone.
TEST_F(MCPTools, ALockedDatabaseCostsOneWaitPerCall) {
  buildFixture();
  // The busy timeout is shared by the whole process. A destructor puts it back even when an ASSERT
  // leaves the test early, so other tests don't inherit the two seconds.
  struct Restore {
    std::chrono::milliseconds timeout = sql::busyTimeout();
    ~Restore() { sql::setBusyTimeout(timeout); }
  } restore;
  // Well above a loaded machine's delays; two waits would take twice as long.
  const auto wait = std::chrono::seconds(2);
  sql::setBusyTimeout(wait);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(databasePath().c_str(), &holder), SQLITE_OK);
  // In WAL mode an exclusive transaction alone would still let readers in. The exclusive locking
  // mode, set before the first access, is what shuts out the server's connection as well.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(x);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(holder);
  // The second round shows that a failed open isn't remembered: the server tries again, waits
  // again and gives the same answer.
  for (const char* what : {"first open", "open tried again"}) {
    const auto started = std::chrono::steady_clock::now();
    auto result = call("list_unread");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.text, MCPServer::kBusyDatabaseText) << what;
    EXPECT_TRUE(result.isError) << what;
    // With a wait of 2 seconds the call must take at least 2 and less than 3. The lower bound
    // shows that it did wait; the upper one rules out a second wait, which would bring it to 4.
    EXPECT_GE(took, wait) << what;
    EXPECT_LT(took, wait * 3 / 2) << what;
    EXPECT_FALSE(server().hasOpenStore()) << what;
  }
  // Closing the connection rolls back its open transaction, so the table `held` is never stored
  // and the lock is gone for the call that follows.
  sqlite3_close(holder);
  EXPECT_FALSE(call("list_unread").isError);
  EXPECT_TRUE(server().hasOpenStore());
}

TEST_F(MCPTools, UnreadableDatabasesAnswerWithTheReason) {
  struct Case {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
    std::string text;  // what every answer starts with
  };
  // The two files fail at different stages. The older schema is a valid database that opens, so
  // the error comes from the tool's own query and carries the "Couldn't read mail" prefix. The
  // text file can't be opened as a database at all, so no tool runs.
  std::vector<Case> cases = {
      {"older schema",
       [](const std::filesystem::path& path) {
         auto db = sql::Database::openFile(path);
         db->write([](sql::Connection& c) {
           c.execute("CREATE TABLE account (id TEXT PRIMARY KEY, address TEXT);"
                     "CREATE TABLE message (id INTEGER PRIMARY KEY, accountId TEXT, threadKey TEXT, subject TEXT);");
         });
       },
       "Couldn't read mail: "},
      {"not a database",
       [](const std::filesystem::path& path) {
         std::filesystem::create_directories(path.parent_path());
         std::FILE* file = std::fopen(path.c_str(), "wb");
         std::fputs("this is not an SQLite file, just text that is long enough to be read as a header......", file);
         std::fclose(file);
       },
       MCPServer::kNoDatabaseText},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(databasePath());
    // A server keeps its store open between calls, so without a new one the second case would
    // still be answered from the first case's file.
    server_.reset();
    c.make(databasePath());
    // The arguments are valid on purpose: a query without a word or an id without a bar would be
    // refused before the store is read. The four calls share one server, so the later ones also
    // cover a server whose earlier call failed.
    for (auto [tool, arguments] : std::vector<std::pair<std::string, json>>{
             {"list_unread", json::object()},
             {"list_waiting", json::object()},
             {"search_mail", {{"query", "budget"}}},
             {"read_thread", {{"id", AgentFixture::kBudget}}}}) {
      auto result = call(tool, arguments);
      EXPECT_TRUE(result.isError) << c.name << " " << tool;
      // Only the beginning is compared, because the reason after the prefix comes from the
      // database error and differs between tools.
      EXPECT_EQ(result.text.rfind(c.text, 0), 0u) << c.name << " " << tool << ": " << result.text;
    }
  }
}

}  // namespace
}  // namespace quillmere
