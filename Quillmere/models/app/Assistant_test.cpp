/*
 * Checks how chat histories are written to a JSON file and read back, and how an Assistant takes
 * them over. One helper builds the chats; tests pass them through write and read in a temporary
 * folder and compare what comes back, while damaged files are written as plain text. The last test
 * takes Assistant objects through a missing, a good and an unreadable file, then saves over the
 * unreadable one.
 */
#include "models/app/Assistant.h"

#include <gtest/gtest.h>

#include <fstream>

#include "model/JSON.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

// The title doubles as the user's question. The source and the optional error go on the answer
// only, so turns[1] is the one to inspect for both.
AssistantChat chat(const char* title, double updated, std::optional<std::string> error = std::nullopt) {
  AssistantTurn question{UUID::random(), AssistantTurn::Role::user, title, {}, false, std::nullopt};
  ThreadSummary source;
  source.accountID = "acct";
  source.threadKey = "t1";
  source.subject = "Invoice";
  source.sender = Address{"Ann", "ann@example.com"};
  // The half second would be lost if dates were stored in whole seconds.
  source.date = Date::fromReferenceDate(800000000.5);
  source.recipientsJSON = "[]";
  AssistantTurn answer{UUID::random(), AssistantTurn::Role::assistant, "SUMMARY: fine", {source}, false, error};
  return AssistantChat{UUID::random(), title, Date::fromReferenceDate(updated), {question, answer}};
}

void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(AssistantHistory, ARoundTripKeepsEveryFieldAndLeavesOutAbsentErrors) {
  testing::TempDir dir;
  auto file = dir / "sub" / AssistantHistory::kFileName;
  std::vector<AssistantChat> chats = {chat("Where is my invoice?", 900), chat("Any codes?", 800, "The model stopped.")};
  {
    // This umask alone would leave a 0755 folder and a 0644 file, so the 0700 and 0600 expected
    // below have to come from write itself.
    testing::ScopedUmask looseUmask(022);
    AssistantHistory::write(file, chats);
  }
  // The chats quote the user's mail: the folder made for them is private too.
  EXPECT_EQ(testing::fileMode(dir / "sub"), 0700);
  EXPECT_EQ(testing::fileMode(file), 0600);
  auto read = AssistantHistory::read(file);
  ASSERT_TRUE(read);
  ASSERT_EQ(*read, chats);
  EXPECT_EQ((*read)[0].turns[1].sources, chats[0].turns[1].sources);  // not part of turn equality
  EXPECT_EQ((*read)[0].turns[1].role, AssistantTurn::Role::assistant);

  auto json = JSON::parse(std::ifstream(file));
  // An absent error has no key at all; a null value would fail here.
  EXPECT_FALSE(json[0]["turns"][1].contains("error"));
  EXPECT_EQ(json[1]["turns"][1]["error"], "The model stopped.");
  EXPECT_EQ(json[0]["updated"], 900);
  EXPECT_EQ(json[0]["id"], chats[0].id.uuidString());
  EXPECT_EQ(json[0]["turns"][0]["role"], "user");
}

TEST(AssistantHistory, WritesAtMostTwoHundredChats) {
  testing::TempDir dir;
  std::vector<AssistantChat> chats;
  // Times run from 1000 down to 800, so the list is already newest first and the chat dropped is
  // chats[200], the oldest.
  for (int i = 0; i < 201; ++i) chats.push_back(chat("q", 1000 - i));
  AssistantHistory::write(dir / "h.json", chats);
  auto read = AssistantHistory::read(dir / "h.json");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 200u);
  EXPECT_EQ(read->back(), chats[199]);
}

TEST(AssistantHistory, ReadsAllOrNothing) {
  testing::TempDir dir;
  std::string good = encodeJSON(std::vector<AssistantChat>{chat("q", 1)});
  // Changes the first match only. If the text doesn't occur, find returns npos and replace throws,
  // so a case can't quietly test the good file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", "[{\"id\":"},
      {"not an array", "{}"},
      {"a role other than user or assistant", replaced("\"role\":\"user\"", "\"role\":\"system\"")},
      {"a malformed id", replaced("\"id\":\"", "\"id\":\"X")},
      {"a missing title", replaced("\"title\":\"q\",", "")},
      {"a source without its subject", replaced("\"subject\":\"Invoice\",", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(dir / "h.json", c.text);
    EXPECT_FALSE(AssistantHistory::read(dir / "h.json"));
  }
  EXPECT_FALSE(AssistantHistory::read(dir / "missing.json"));
  // A valid empty list is a successful read, unlike the absent results above.
  writeText(dir / "h.json", "[]");
  EXPECT_EQ(AssistantHistory::read(dir / "h.json"), std::vector<AssistantChat>{});
}

TEST(Assistant, LoadingSortsNewestFirstAndRemembersAFailedRead) {
  testing::TempDir dir;
  auto file = dir / AssistantHistory::kFileName;
  Assistant assistant;
  assistant.loadHistory(file);  // missing: empty, and nothing failed
  EXPECT_EQ(assistant.historyURL(), file);
  EXPECT_TRUE(assistant.chats().empty());
  EXPECT_FALSE(assistant.historyReadFailed());

  // Written oldest first, so the order expected below has to come from loading.
  auto older = chat("older", 100), newer = chat("newer", 200);
  AssistantHistory::write(file, {older, newer});
  assistant.loadHistory(file);
  EXPECT_EQ(assistant.chats(), (std::vector<AssistantChat>{newer, older}));

  writeText(file, "garbage");
  Assistant damaged;
  damaged.loadHistory(file);
  EXPECT_TRUE(damaged.chats().empty());
  EXPECT_TRUE(damaged.historyReadFailed());
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garbage");  // left as it was
  // Saving replaces the unreadable file and clears the failed state.
  damaged.setChats({older});
  damaged.saveHistory();
  EXPECT_FALSE(damaged.historyReadFailed());
  EXPECT_EQ(AssistantHistory::read(file), std::vector<AssistantChat>{older});
}

}  // namespace
}  // namespace quillmere
