/*
 * Drives the assistant with a scripted engine, a fixed clock and a small test store, and checks
 * the transcript, the stored chats and the history file. A test asks, feeds or ends the scripted
 * reply through its handle, then pumps events until the answer changes, because replies arrive
 * asynchronously. Setting the engine's unavailable message makes ask() finish within the call
 * instead, which the history tests use to avoid waiting. The last test streams from a generated
 * tiny model through the local model manager.
 */
#include "models/app/Assistant.h"

#include <gtest/gtest.h>

#include <fstream>

#include "local-model/testing/TinyModel.h"
#include "models/app/AppModel.h"
#include "models/ai/AssistantChat.h"
#include "models/ai/LocalAIManager.h"
#include "models/testing/ScriptedGeneration.h"
#include "models/testing/TinyModelTesting.h"
#include "models/ai/SystemModel.h"
#include "models/ai/TextGeneration.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "tests/support/FileModes.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "text/AssistantAnswer.h"

namespace quillmere {
namespace {

using quillmere::testing::waitUntil;

// Unix seconds. The fixture's clock returns this and its messages are dated one and two hours
// earlier, so expected texts do not depend on the day the tests run.
constexpr double kNow = 1'800'000'000;

using quillmere::testing::ModelError;
using quillmere::testing::ScriptedGeneration;

// Holds a store with two conversations, one account, and an assistant joined to a scripted engine.
// The engine is shared with the assistant, so a test can still change its availability or steer
// its replies after the handover.
class AssistantTest : public ::testing::Test {
 protected:
  // The two messages differ on purpose: "dinner" is unread and from a person, "news" is read and
  // automated. That yields "1 unread here, 1 from people" and the item order the tests expect.
  AssistantTest() {
    quillmere::testing::addTestAccount(store, "a", "me@a.org");
    auto inbox = quillmere::testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
    quillmere::testing::addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "dinner", .subject = "Dinner on Friday",
                                               .fromName = "Anna", .fromEmail = "anna@x.org", .date = kNow - 3600});
    quillmere::testing::addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "news", .subject = "Weekly digest",
                                               .fromEmail = "news@shop.example", .date = kNow - 7200, .seen = true,
                                               .automated = true});
    assistant.setTextGeneration(generation);
    assistant.setClock([] { return Date::fromUnix(kNow); });
    assistant.setCalendar([] { return Calendar("UTC", Calendar::kMonday, "en_US"); });
    Account account;
    account.id = "a";
    account.name = "Work";
    account.address = "me@a.org";
    // The prompt takes the user's name from here; the account's own name, "Work", is not used for
    // it.
    account.displayName = "Sam Lee";
    accounts = {account};
  }

  void ask(std::string_view question) { assistant.ask(question, store, accounts); }
  // Needs a non-empty transcript. answerIs() checks for that itself, so it can be polled at any
  // moment.
  const Assistant::Turn& answer() const { return assistant.turns().back(); }
  bool answerIs(const std::string& text) const { return !assistant.turns().empty() && answer().text == text; }

  Store store{std::nullopt};
  std::vector<Account> accounts;
  std::shared_ptr<ScriptedGeneration> generation = std::make_shared<ScriptedGeneration>();
  Assistant assistant;
};

TEST_F(AssistantTest, BlankQuestionsAndQuestionsWhileWorkingChangeNothing) {
  assistant.setDraft("typed");
  ask(" \n\t ");
  EXPECT_TRUE(assistant.turns().empty());
  // A blank question returns before the draft is cleared, so what the user typed survives.
  EXPECT_EQ(assistant.draft(), "typed");
  EXPECT_FALSE(assistant.currentChatID());

  ask("  who are you?\n");
  ASSERT_EQ(assistant.turns().size(), 2u);
  EXPECT_EQ(assistant.turns()[0].text, "who are you?");
  EXPECT_EQ(assistant.turns()[0].role, Assistant::Turn::Role::user);
  EXPECT_TRUE(answer().isWorking);
  EXPECT_EQ(answer().text, "");
  // Both conversations are attached although the question names neither.
  EXPECT_EQ(answer().sources.size(), 2u);
  EXPECT_TRUE(assistant.currentChatID());
  EXPECT_EQ(assistant.draft(), "");
  EXPECT_EQ(generation->budgets, std::vector<int>{600});
  EXPECT_EQ(generation->instructions[0].rfind("You are the mail assistant inside Quillmere, the email app of Sam Lee. Today is ", 0), 0u);
  EXPECT_NE(generation->prompts[0].find("\n\nQuestion: who are you?"), std::string::npos);

  assistant.setDraft("again");
  ask("another");
  EXPECT_EQ(assistant.turns().size(), 2u);
  // Refused while an answer works, again before the draft is touched. An accepted question would
  // have emptied it.
  EXPECT_EQ(assistant.draft(), "again");

  // After the stop sequence the same question is accepted.
  assistant.stop();
  ask("another");
  // Stopping keeps the first question and its empty answer, so two turns become four.
  EXPECT_EQ(assistant.turns().size(), 4u);
}

TEST_F(AssistantTest, WithoutAnEngineTheBasicAnswerComesAtOnce) {
  generation->unavailable = "Download a model in Settings › AI to use AI on this computer.";
  UUID run = assistant.run();
  ask("What's new?");
  ASSERT_EQ(assistant.turns().size(), 2u);
  EXPECT_FALSE(answer().isWorking);
  // Only the dinner message is unread and from a person, so it is counted once in each figure and
  // comes first with a reason. The digest follows as "fyi" with an empty reason.
  EXPECT_EQ(answer().text,
            "SUMMARY: 1 unread here, 1 from people. For full answers, download a model in Settings › AI.\n"
            "1 | reply | Unread, from a person\n2 | fyi | ");
  // The basic answer returns before a run is renewed, so the identity is the one read before
  // asking.
  EXPECT_EQ(assistant.run(), run);
  EXPECT_FALSE(assistant.hasTask());
  EXPECT_TRUE(generation->replies.empty());
  ASSERT_EQ(assistant.chats().size(), 1u);
  EXPECT_EQ(assistant.chats()[0].title, "What's new?");

  // An assistant that was never given an engine takes the same path as one whose engine is
  // unavailable.
  Assistant offline;
  offline.ask("hi", store, accounts);
  EXPECT_FALSE(offline.turns().back().isWorking);
}

TEST_F(AssistantTest, ElementsReplaceTheTextAndTheEndFinishes) {
  ask("who are you");
  auto reply = generation->replies.at(0);
  for (const char* text : {"A", "AB", "ABC"}) {
    reply.yield(text);
    // Waiting after each element makes sure that every intermediate text was shown, not just the
    // last one.
    ASSERT_TRUE(waitUntil([&] { return answerIs(text); }));
  }
  EXPECT_TRUE(answer().isWorking);
  EXPECT_TRUE(assistant.hasTask());
  reply.finish();
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }));
  EXPECT_EQ(answer().text, "ABC");  // not about mail: left as written
  EXPECT_FALSE(assistant.hasTask());
  // No further wait is needed: end() clears the working flag and saves in one call on this thread.
  ASSERT_EQ(assistant.chats().size(), 1u);
  EXPECT_EQ(assistant.chats()[0].turns.back().text, "ABC");
}

TEST_F(AssistantTest, AnErrorAfterPartialTextKeepsTheText) {
  ask("who are you");
  auto reply = generation->replies.at(0);
  reply.yield("Par");
  reply.fail(std::make_exception_ptr(ModelError()));
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }));
  EXPECT_EQ(answer().text, "Par");
  // The error is kept beside the partial text, not in place of it, and the stored chat carries
  // both.
  EXPECT_EQ(answer().error, "The model file couldn't be opened.");
  EXPECT_EQ(assistant.chats().at(0).turns.back().error, "The model file couldn't be opened.");

  // A failed request about mail with no text shows the item lines under its error.
  ask("anything from Anna?");
  generation->replies.at(1).fail(std::make_exception_ptr(ModelError()));
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }));
  EXPECT_EQ(answer().error, "The model file couldn't be opened.");
  // The text was empty, so the result is the line break that end() puts before the items, followed
  // by the basic answer without its summary line.
  EXPECT_EQ(answer().text, "\n1 | reply | Unread, from a person\n2 | fyi | ");
}

TEST_F(AssistantTest, EmptyRepliesAndRepliesWithoutItems) {
  ask("who are you");
  generation->replies.at(0).finish();
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }));
  // An empty reply that ended without an error is replaced by the whole basic answer, summary
  // included, even for a question that is not about mail.
  EXPECT_EQ(answer().text.rfind("SUMMARY: 1 unread here, 1 from people.", 0), 0u);

  ask("Anything new in my inbox?");
  generation->replies.at(1).yield("SUMMARY: Anna wrote.");
  generation->replies.at(1).finish();
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }));
  // A reply about mail with no item line keeps its own summary and gains the basic answer's items.
  EXPECT_EQ(answer().text, "SUMMARY: Anna wrote.\n1 | reply | Unread, from a person\n2 | fyi | ");

  ask("Anything new in my inbox?");
  generation->replies.at(2).yield("SUMMARY: Anna wrote.\n1 | reply | Dinner");
  generation->replies.at(2).finish();
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }));
  // One item that parses is enough to leave the reply as the model wrote it.
  EXPECT_EQ(answer().text, "SUMMARY: Anna wrote.\n1 | reply | Dinner");
}

TEST_F(AssistantTest, StopKeepsThePartialAnswerAndDropsLateElements) {
  ask("who are you");
  auto reply = generation->replies.at(0);
  reply.yield("Partial");
  ASSERT_TRUE(waitUntil([&] { return answerIs("Partial"); }));
  // Copied before stopping, because run() returns a reference to the member that stop() renews.
  UUID run = assistant.run();
  assistant.stop();
  EXPECT_NE(assistant.run(), run);
  EXPECT_FALSE(assistant.hasTask());
  EXPECT_FALSE(answer().isWorking);
  EXPECT_EQ(assistant.chats().at(0).turns.back().text, "Partial");
  EXPECT_FALSE(reply.yield("Partial and late"));  // the stream was cancelled
  reply.finish();
  // The absence of a change cannot be waited for, so events are processed for a while to give a
  // late element its chance to arrive.
  quillmere::testing::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(answer().text, "Partial");
  EXPECT_EQ(answer().error, std::nullopt);
}

TEST_F(AssistantTest, NewChatOpenAndDeleteAbandonTheAnswer) {
  ask("who are you");
  generation->replies.at(0).yield("Old");
  ASSERT_TRUE(waitUntil([&] { return answerIs("Old"); }));
  // A copy of the id: newChat() clears the optional it is read from.
  auto first = *assistant.currentChatID();
  assistant.setDraft("typing");
  assistant.newChat();
  EXPECT_TRUE(assistant.turns().empty());
  EXPECT_EQ(assistant.draft(), "");
  EXPECT_FALSE(assistant.currentChatID());
  ASSERT_EQ(assistant.chats().size(), 1u);
  EXPECT_FALSE(assistant.chats()[0].turns.back().isWorking);
  EXPECT_EQ(assistant.chats()[0].turns.back().text, "Old");

  // Open the stored chat while another answer streams.
  ask("second chat");
  generation->replies.at(1).yield("Streaming");
  ASSERT_TRUE(waitUntil([&] { return answerIs("Streaming"); }));
  auto second = *assistant.currentChatID();
  // The argument comes from the list that open() rewrites. Storing the streaming chat puts it at
  // index 0 and moves this one to index 1, so the chat to show must be the copy taken at the call.
  assistant.open(assistant.chats()[0]);
  EXPECT_EQ(*assistant.currentChatID(), first);
  EXPECT_EQ(assistant.turns().back().text, "Old");
  ASSERT_EQ(assistant.chats().size(), 2u);
  EXPECT_EQ(assistant.chats()[0].id, second);
  EXPECT_EQ(assistant.chats()[0].turns.back().text, "Streaming");
  generation->replies.at(1).finish();
  quillmere::testing::processEventsFor(std::chrono::milliseconds(50));
  // The second reply ended after its chat was left; neither its text nor a basic answer may land
  // in the chat now shown.
  EXPECT_EQ(assistant.turns().back().text, "Old");

  // Deleting another chat leaves the transcript; deleting the one on screen empties it and keeps the draft.
  assistant.setDraft("kept");
  assistant.remove(second);
  // Only the stored entry went; the question and answer of the first chat are still on screen.
  EXPECT_EQ(assistant.turns().size(), 2u);
  EXPECT_EQ(assistant.chats().size(), 1u);
  ASSERT_EQ(assistant.chats()[0].id, first);
  assistant.remove(assistant.chats()[0].id);  // an id read from the list being rewritten
  EXPECT_TRUE(assistant.turns().empty());
  EXPECT_FALSE(assistant.currentChatID());
  EXPECT_EQ(assistant.draft(), "kept");

  ask("third");
  ask("ignored while working");
  assistant.deleteAll();
  EXPECT_TRUE(assistant.turns().empty());
  EXPECT_TRUE(assistant.chats().empty());
  // The third reply has index 2 because the question ignored while working started none. Deleting
  // everything cancelled its stream, so the element is refused.
  EXPECT_FALSE(generation->replies.at(2).yield("late"));
}

TEST_F(AssistantTest, SavingChats) {
  // No chat id: nothing is saved, even with turns.
  assistant.saveCurrentChat();
  EXPECT_TRUE(assistant.chats().empty());

  std::string longQuestion(100, 'q');
  ask(longQuestion);
  assistant.saveCurrentChat();  // while the answer works
  ASSERT_EQ(assistant.chats().size(), 1u);
  // The 100-character question is cut to its first 80 for the title.
  EXPECT_EQ(assistant.chats()[0].title, std::string(80, 'q'));
  EXPECT_FALSE(assistant.chats()[0].turns.back().isWorking);
  // Saving clears the working flag in the stored copy only, so the running answer goes on.
  EXPECT_TRUE(answer().isWorking);
  assistant.stop();
  // The save made by stop() replaces the entry with the same chat id instead of adding a second
  // one.
  EXPECT_EQ(assistant.chats().size(), 1u);

  assistant.newChat();
  ask("b");
  assistant.stop();
  ASSERT_EQ(assistant.chats().size(), 2u);
  EXPECT_EQ(assistant.chats()[0].title, "b");
  // Opening first stores "b" again, which leaves it in front. The explicit save that follows moves
  // the long question's chat to index 0, and the count stays at two.
  assistant.open(assistant.chats()[1]);
  assistant.saveCurrentChat();
  EXPECT_EQ(assistant.chats().size(), 2u);
  EXPECT_EQ(assistant.chats()[0].title, std::string(80, 'q'));
}

TEST_F(AssistantTest, HistoryFileFollowsEverySave) {
  quillmere::testing::TempDir dir;
  // The test does not create the inner folder, so the first save has to.
  auto file = dir.path() / "Quillmere" / "assistant-chats.json";
  assistant.loadHistory(file);
  EXPECT_TRUE(assistant.chats().empty());
  generation->unavailable = "none";
  ask("What's new?");
  auto stored = AssistantHistory::read(file);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, assistant.chats());

  Assistant restarted;
  restarted.loadHistory(file);
  EXPECT_EQ(restarted.chats(), assistant.chats());
  restarted.deleteAll();
  // Deleting everything writes an empty list, which reads back as a history with no chats rather
  // than as a failed read.
  EXPECT_EQ(AssistantHistory::read(file), std::vector<AssistantChat>{});
}

TEST_F(AssistantTest, AnUnreadableHistoryIsSetAsideBeforeTheNextSave) {
  quillmere::testing::TempDir dir;
  auto file = dir.path() / "assistant-chats.json";
  auto text = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // A "system" role, truncated JSON, a missing key; each set aside without
  // replacing the copy set aside before it.
  const std::string bads[] = {
      R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"t","updated":1,"turns":[{"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","role":"system","text":"","sources":[],"isWorking":false}]}])",
      "[{\"id\":",
      R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"t","turns":[]}])"};
  const char* asideNames[] = {"assistant-chats.json.unreadable", "assistant-chats.json.unreadable-2",
                              "assistant-chats.json.unreadable-3"};
  for (int i = 0; i < 3; ++i) {
    const std::string& bad = bads[i];
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is loaded.
    std::ofstream(file, std::ios::binary) << bad;
    Assistant fresh;
    fresh.loadHistory(file);
    EXPECT_TRUE(fresh.historyReadFailed());
    EXPECT_TRUE(fresh.chats().empty());
    // This assistant has no engine, so the answer, the setting aside and the save are all done
    // when the call returns.
    fresh.ask("What's new?", store, accounts);
    EXPECT_EQ(text(dir / asideNames[i]), bad);
    ASSERT_TRUE(AssistantHistory::read(file));
    EXPECT_EQ(AssistantHistory::read(file)->size(), 1u);
    // Later saves write the file and set nothing more aside.
    fresh.saveCurrentChat();
    auto files = std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator());
    // The pass with index i leaves i + 1 copies set aside plus the current history: two files
    // after the first pass, four after the third.
    EXPECT_EQ(files, i + 2);
  }
  // The first copy still holds its own bytes after two more files were set aside.
  EXPECT_EQ(text(dir / asideNames[0]), bads[0]);
}

TEST_F(AssistantTest, TheApplicationModelsAssistantReadsItsStoreAndKeepsItsFileToTheUser) {
  quillmere::testing::ScopedHome home;
  // With this mask an ordinarily created file could be read by others, so the 0600 expected below
  // shows that the mode is restricted on purpose.
  quillmere::testing::ScopedUmask umask(022);
  generation->unavailable = "none";
  // Both models get the same directory and differ only in the demo flag, so the missing history
  // file in the first case comes from demo mode.
  auto options = [&](bool demo) {
    AppModel::Options made;
    made.demo = demo;
    made.directory = home.home() / "data";
    made.clock = [] { return Date::fromUnix(kNow); };
    made.calendar = [] { return Calendar("UTC", Calendar::kMonday, "en_US"); };
    return made;
  };
  {
    // Demo mode: sample mail answers, and no history file appears.
    AppModel demo(options(true));
    demo.assistant()->setTextGeneration(generation);
    demo.assistant()->ask("What's new?", *demo.store(), demo.accounts());
    ASSERT_EQ(demo.assistant()->turns().size(), 2u);
    EXPECT_FALSE(demo.assistant()->turns().back().sources.empty());
    EXPECT_FALSE(demo.assistant()->turns().back().isWorking);
    // The chat is still kept in memory; demo mode only leaves out the file.
    EXPECT_EQ(demo.assistant()->chats().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(home.home() / "data" / AssistantHistory::kFileName));
  }
  AppModel model(options(false));
  model.assistant()->setTextGeneration(generation);
  model.assistant()->ask("What's new?", *model.store(), model.accounts());
  auto file = home.home() / "data" / AssistantHistory::kFileName;
  auto stored = AssistantHistory::read(file);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  // The time comes from the clock in the options, which shows that the model passes it on to its
  // assistant.
  EXPECT_EQ((*stored)[0].updated, Date::fromUnix(kNow));
  EXPECT_EQ(quillmere::testing::fileMode(file), 0600);
}

TEST_F(AssistantTest, WithoutAHistoryLocationNothingIsWritten) {
  quillmere::testing::TempDir dir;
  generation->unavailable = "none";
  ask("What's new?");
  // With no history location the save returns early, but the list of chats has been updated by
  // then.
  EXPECT_EQ(assistant.chats().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(AssistantTest, BadInputStillGivesAnAnswer) {
  generation->unavailable = "none";
  for (std::string question : {std::string(10'000, 'x'), std::string("\xFF\xFE invalid \xC3"), std::string("\r")}) {
    assistant.newChat();
    ask(question);
    // A lone carriage return is trimmed away like other white space, so the question counts as
    // empty and adds no turns.
    if (question == "\r") {
      EXPECT_TRUE(assistant.turns().empty());
      continue;
    }
    ASSERT_EQ(assistant.turns().size(), 2u);
    EXPECT_FALSE(answer().text.empty());
  }
  // Makes the engine available again. The questions before this were answered without it, so the
  // next reply is the first one started.
  generation->unavailable.reset();
  assistant.newChat();
  ask("Anything in my inbox?");
  std::string huge;
  while (huge.size() < 1'000'000) huge += "1 | reply | Anna and dinner on Friday\rmore text \xFF\n";
  generation->replies.back().yield(huge);
  generation->replies.back().finish();
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }, std::chrono::seconds(60)));
  // The lines hold items that parse, so nothing is appended, and the invalid bytes and carriage
  // returns come through unchanged.
  EXPECT_EQ(answer().text, huge);
}

TEST_F(AssistantTest, AnAnswerStreamsFromTheTinyModel) {
  // The application's path: MailAI picks the local model (this computer has
  // no system model), the manager loads the generated file and streams.
  quillmere::testing::TempDir dir;
  quillmere::testing::TinyModel model;
  model.scripts = {{.after = "\n", .reply = {"SUMMARY: Anna", " wrote", ".\n1 | reply | Dinner"}}};
  auto manager = quillmere::testing::tinyModelManager(model, dir.path());
  auto local = std::make_shared<MailAIGeneration>([&] { return MailAI::Engines{*manager, SystemModel::platform()}; });
  ASSERT_EQ(local->unavailableMessage(), std::nullopt);
  std::vector<std::string> seen;
  // Records the answer's text at each change, so the test can prove that a partial answer was
  // shown and not only the final one.
  QObject::connect(&assistant, &Assistant::turnsChanged, [&] {
    if (!assistant.turns().empty() && assistant.turns().back().role == Assistant::Turn::Role::assistant)
      seen.push_back(assistant.turns().back().text);
  });
  assistant.setTextGeneration(local);
  ask("Anything from Anna?");
  ASSERT_TRUE(waitUntil([&] { return !answer().isWorking; }, std::chrono::seconds(60)));
  EXPECT_EQ(answer().text, "SUMMARY: Anna wrote.\n1 | reply | Dinner");
  EXPECT_EQ(answer().error, std::nullopt);
  // The scripted pieces are joined as they come: "SUMMARY: Anna" and " wrote" give this text
  // before the last piece completes the reply.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "SUMMARY: Anna wrote"), seen.end());
  auto parsed = AssistantAnswer::parse(answer().text, answer().sources, Date::fromUnix(kNow));
  ASSERT_EQ(parsed.items.size(), 1u);
  // Item 1 refers to the first source of the answer, which is the dinner conversation.
  EXPECT_EQ(parsed.items[0].thread.threadKey, "dinner");
}

}  // namespace
}  // namespace quillmere
