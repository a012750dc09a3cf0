/*
 * Runs the draft functions through a whole AppModel and checks the composer, the toast and what
 * the store holds afterwards. The fixture tests put accounts and messages into the store, wait
 * until the model has caught up, act, and then read the result. Text typed into a composer is
 * played by a local ComposerDraft, which either goes straight to saveDraft or is registered as the
 * open composer's save handler. The last test builds its own model in demo mode.
 */
#include <gtest/gtest.h>

#include "models/app/OpenPanes.h"
#include "models/commands/Commands.h"
#include "models/testing/AppModelComposerFixture.h"

namespace quillmere {
namespace {

using testing::TestMessage;
using testing::waitUntil;

class AppModelDrafts : public testing::AppModelComposerFixture {
 protected:
  // A message with a body, dated `ago` seconds before now.
  std::int64_t withBody(std::int64_t folder, const std::string& threadKey, TestMessage fields, const std::string& text) {
    // Replaces whatever date the caller set, so all messages made here are exactly one hour older
    // than kNow. `fields` is a copy, and the caller's message stays as it was.
    fields.date = kNow - 3600;
    auto row = message(folder, threadKey, fields);
    store().saveBody(row, text, "");
    return row;
  }
  std::vector<LocalDraft> localDrafts() { return store().dirtyDrafts("acct"); }
};

TEST_F(AppModelDrafts, NewMessageComesFromTheViewedDefaultOrFirstAccount) {
  Account second = testing::makeAccount("b", "b@example.com");
  second.signature = "B";
  store().saveAccount(second);
  // newMessage accepts a default account only if the model lists it, so the "b" cases need the
  // second account to have arrived.
  ASSERT_TRUE(waitUntil([&] { return model->accounts().size() == 2; }));
  ASSERT_EQ(model->accounts().front().id, "acct");
  struct Case {
    std::optional<std::string> viewed;
    nlohmann::json setting;
    std::string expected;
  };
  // With no viewed account the setting counts only when it names a known account: "b" gives b,
  // while "" and "gone" fall back to the first, acct. A viewed account wins over the setting, so
  // viewing b with the setting acct gives b.
  const std::vector<Case> cases = {
      {std::nullopt, nullptr, "acct"}, {std::nullopt, "", "acct"},  {std::nullopt, "b", "b"},
      {std::nullopt, "gone", "acct"}, {"b", "acct", "b"},           {"acct", "b", "acct"},
  };
  for (const auto& c : cases) {
    setSetting("defaultSendAccount", c.setting);
    model->setAccountFilter(c.viewed);
    model->newMessage();
    ASSERT_TRUE(model->composer());
    EXPECT_EQ(model->composer()->accountID, c.expected) << c.setting.dump();
  }
  ComposerDraft expected;
  // The id differs for each draft, so it is copied over; comparing the whole struct then also
  // shows that no other field was filled in. The last case viewed acct, hence its id and
  // signature.
  expected.id = model->composer()->id;
  expected.title = "New message";
  expected.accountID = "acct";
  expected.body = std::string("\n\n") + kSignature;
  EXPECT_EQ(*model->composer(), expected);
  EXPECT_EQ(model->signatureBlock("b"), "\n\nB");
  EXPECT_EQ(model->signatureBlock("none"), "");
}

TEST_F(AppModelDrafts, ReplyAndForwardBuildFromTheOpenConversation) {
  TestMessage first;
  first.messageID = "<first@x.org>";
  first.subject = "Plans";
  first.fromName = "Ann Lee";
  first.fromEmail = "ann@x.org";
  // The user's own address is in capitals here, and the reply to all must still leave it out, so
  // only Bo ends up in Cc.
  first.toJSON = R"([{"name":"Me","email":"ME@example.com"},{"name":"Bo","email":"bo@x.org"}])";
  auto firstRow = withBody(inbox, "t", first, "Shall we?\nSoon");
  TestMessage mine = first;
  mine.messageID = "<mine@x.org>";
  mine.fromEmail = "me@example.com";
  mine.toJSON = R"([{"name":"Ann","email":"ann@x.org"}])";
  withBody(sent, "t", mine, "Yes");
  ASSERT_TRUE(open("t", 2));

  model->reply(/*all=*/true);
  ASSERT_TRUE(model->composer());
  // A reference into the model's composer, not a copy: everything about the reply has to be
  // checked before forward() puts another draft in its place.
  const ComposerDraft& reply = *model->composer();
  EXPECT_EQ(reply.title, "Reply all");
  EXPECT_EQ(reply.to, "Ann Lee <ann@x.org>");
  EXPECT_EQ(reply.cc, "Bo <bo@x.org>");
  EXPECT_EQ(reply.subject, "Re: Plans");
  EXPECT_EQ(reply.body, std::string("\n\n") + kSignature);
  // The date in the shared medium-date, short-time form of the user's locale.
  EXPECT_EQ(reply.quote, "On 28 May 2026, 20:26, Ann Lee wrote:\n> Shall we?\n> Soon");
  EXPECT_EQ(reply.inReplyTo, "<first@x.org>");
  // The answered message's references come first and its own Message-ID is appended; `first` has
  // none to pass on, so one entry remains.
  EXPECT_EQ(reply.references, std::vector<std::string>{"<first@x.org>"});
  EXPECT_EQ(reply.repliedRowID, firstRow);
  EXPECT_EQ(reply.html, std::nullopt);

  // Unlike a reply, which passes over the user's own message to answer Ann's, a forward takes the
  // last message whoever wrote it, here "Yes".
  model->forward();
  const ComposerDraft& forward = *model->composer();
  EXPECT_EQ(forward.title, "Forward");
  EXPECT_EQ(forward.to, "");
  EXPECT_EQ(forward.subject, "Fwd: Plans");
  EXPECT_EQ(forward.quote,
            "---------- Forwarded message ----------\nFrom: Ann Lee <me@example.com>\nDate: 28 May 2026, 20:26\n"
            "Subject: Plans\nTo: Ann <ann@x.org>\n\nYes");
  EXPECT_EQ(forward.inReplyTo, std::nullopt);
  EXPECT_TRUE(forward.attachments.empty());
}

TEST_F(AppModelDrafts, ReplyingToAnEmptyMessageStillBuildsADraft) {
  TestMessage bare;
  bare.messageID = "";
  bare.subject = "";
  bare.fromName = "";
  bare.fromEmail = "";
  bare.toJSON = "[]";
  message(inbox, "bare", bare);
  ASSERT_TRUE(open("bare", 1));
  model->reply(false);
  ASSERT_TRUE(model->composer());
  EXPECT_EQ(model->composer()->subject, "Re: ");
  // An empty text still gives one quoted line, a bare "> ". Only the end is compared, as the start
  // holds the date and the sender.
  EXPECT_TRUE(model->composer()->quote.ends_with(" wrote:\n> "));
  model->forward();
  EXPECT_EQ(model->composer()->subject, "Fwd: ");
  model->reply(true);
  EXPECT_EQ(model->composer()->title, "Reply all");

  // Without an open conversation nothing happens.
  model->setComposer(std::nullopt);
  model->setSelectedThreadID(std::nullopt);
  model->reply(false);
  model->forward();
  EXPECT_FALSE(model->composer());
}

// A reply docks under the conversation it answers alone: once that one
// leaves the reader (e archives it and the next opens, j moves on, the
// selection is cleared) the reply is saved to Drafts and closed, as
// closing it does; a reply with nothing written closes unsaved.
TEST_F(AppModelDrafts, AReplyClosesSavedWhenItsConversationLeavesTheReader) {
  for (const char* key : {"a", "b", "c"}) message(inbox, key, {.subject = std::string("About ") + key});
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 3; }));
  struct Case {
    const char* name;
    bool writes;
    std::function<void()> leave;
    const char* toast;  // the toast shown last
  } cases[] = {
      {"e archives it", true,
       [&] { Commands::run(*model, CommandCall::plain(CommandID::archive), *model->openThread()); }, "Archived"},
      {"j moves on", true, [&] { model->moveSelection(1); }, "Saved to Drafts. Pick it up any time."},
      {"the selection cleared", true, [&] { model->setSelectedThreadID(std::nullopt); },
       "Saved to Drafts. Pick it up any time."},
      {"nothing written", false, [&] { model->moveSelection(1); }, nullptr},
  };
  // The cases share one store and run in order. Archiving uses up one of the three conversations,
  // which leaves two for the cases that move from the first to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->reload(false);
    ASSERT_TRUE(waitUntil([&] { return !model->threads().empty(); }));
    const ThreadSummary answered = model->threads().front();
    ASSERT_TRUE(open(answered.threadKey, 1));
    model->reply(false);
    ASSERT_TRUE(model->composer());
    ComposerDraft reply = *model->composer();
    EXPECT_EQ(reply.repliedThreadID, answered.id());
    EXPECT_TRUE(OpenPanes::hasInlineReply(*model));
    if (c.writes) {
      // The signature alone doesn't count as content, so a reply needs words of its own to be
      // saved; the "nothing written" case skips this and stores nothing.
      reply.body = "See you there." + reply.body;
      model->setComposer(reply);
    }
    registerSaving(reply);
    // Drafts saved by earlier cases are still there, so each case is measured against its own
    // start: the first goes from 0 to 1, the second from 1 to 2.
    const size_t draftsBefore = localDrafts().size();

    c.leave();
    ASSERT_TRUE(waitUntil([&] { return !model->openThread() || model->openThread()->id() != answered.id(); }));
    EXPECT_FALSE(model->composer()) << "the reply stayed under " << (model->openThread() ? model->openThread()->subject : "nothing");
    EXPECT_FALSE(OpenPanes::hasInlineReply(*model));
    EXPECT_EQ(localDrafts().size(), draftsBefore + (c.writes ? 1 : 0));
    // A null toast means no check, not that none is shown: one from an earlier case may still be
    // up.
    if (c.toast) {
      ASSERT_TRUE(model->toast());
      EXPECT_EQ(model->toast()->message.substr(0, std::string(c.toast).size()), c.toast);
    }
    // `reply` ends with this round, and the handler registered for it must not be called after
    // that. The id has to match the owner, or the registration would stay.
    model->unregisterComposerSave(reply.id);
  }
}

// The composer lives in the reader's place: opening one from the assistant
// or the subscriptions pane brings the reader back, so it opens in view.
TEST_F(AppModelDrafts, ANewMessageOpensInViewOverTheSidePanes) {
  for (bool assistant : {true, false}) {
    SCOPED_TRACE(assistant ? "assistant" : "subscriptions");
    // Starts each round without a composer, so the second round can't pass on the one the first
    // left open.
    model->setComposer(std::nullopt);
    if (assistant)
      model->setShowsAssistant(true);
    else
      model->setShowsSubscriptions(true);
    model->newMessage();
    ASSERT_TRUE(model->composer());
    EXPECT_FALSE(model->showsAssistant());
    EXPECT_FALSE(model->showsSubscriptions());
  }
}

TEST_F(AppModelDrafts, OpeningAnotherComposerSavesTheFirstThroughItsHandler) {
  model->newMessage();
  ComposerDraft first = *model->composer();
  // The handler works on this very variable: the body set further down is what gets stored, and
  // the new id is written back into first.draftID. It must therefore outlive the registration.
  registerSaving(first);

  // Empty: its handler stores nothing and nothing is said.
  model->newMessage();
  EXPECT_FALSE(model->toast());
  EXPECT_TRUE(localDrafts().empty());

  // Only the local draft gets the text, never the model's composer, so a stored "Dear Bo," can
  // only have come through the handler. The registration is still the first composer's, since
  // opening the second one didn't replace it.
  first.body = "Dear Bo,";
  model->newMessage();
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Saved your other message to Drafts.");
  EXPECT_EQ(model->toast()->symbol, "doc.fill");
  EXPECT_EQ(model->toast()->tone, Tone::neutral);
  ASSERT_EQ(localDrafts().size(), 1u);
  EXPECT_EQ(localDrafts()[0].message.text, "Dear Bo,");
  EXPECT_EQ(first.draftID, localDrafts()[0].id);

  // A composer going away clears only its own registration.
  model->unregisterComposerSave(UUID::random());
  EXPECT_EQ(model->drafts().saveOwner(), first.id);
  model->unregisterComposerSave(first.id);
  EXPECT_FALSE(model->drafts().saveHandler());
  EXPECT_EQ(model->drafts().saveOwner(), std::nullopt);
}

TEST_F(AppModelDrafts, SavingUpdatesOneDraftAndTrashesTheServerCopyOnce) {
  auto serverDraft = withBody(drafts, "d", TestMessage{}, "Old words");
  // editDraft asks the store only for a local draft of this row. There is none yet, so the
  // composer is filled from the fields set here.
  MessageDetail shown;
  shown.id = serverDraft;
  shown.accountID = "acct";
  shown.subject = "Subject";
  shown.to = {{"Me", "me@example.com"}};
  shown.text = "Old words";
  model->editDraft(shown);
  ASSERT_TRUE(model->composer());
  ComposerDraft draft = *model->composer();
  EXPECT_EQ(draft.title, "Draft");
  EXPECT_EQ(draft.to, "Me <me@example.com>");
  EXPECT_EQ(draft.body, "Old words");
  EXPECT_EQ(draft.editingRowID, serverDraft);
  EXPECT_EQ(draft.draftID, std::nullopt);

  auto id = model->saveDraft(draft);
  ASSERT_TRUE(id);
  // The first save has no draftID but does have an editingRowID, the one combination that sends
  // the server's copy to the trash.
  EXPECT_EQ(folderOf(serverDraft), trash);
  // Handing the id back makes the next save update the same draft, so there is still one draft,
  // now at revision 2. With draftID set, the trash step is skipped too.
  draft.draftID = id;
  draft.body = "New words";
  EXPECT_EQ(model->saveDraft(draft), id);
  ASSERT_EQ(localDrafts().size(), 1u);
  EXPECT_EQ(localDrafts()[0].revision, 2);
  EXPECT_EQ(localDrafts()[0].message.text, "New words");

  // Once uploaded, the same server message opens its local draft.
  store().markDraftUploaded(*id, 77, 2, std::nullopt);
  TestMessage uploaded;
  // The same uid that markDraftUploaded was given; it ties this message to the local draft.
  uploaded.uid = 77;
  auto uploadedRow = message(drafts, "d2", uploaded);
  MessageDetail again;
  again.id = uploadedRow;
  again.accountID = "acct";
  // `again` has no subject, recipients or text, so the words and the address checked below must
  // come from the local draft.
  model->editDraft(again);
  EXPECT_EQ(model->composer()->draftID, id);
  EXPECT_EQ(model->composer()->editingRowID, std::nullopt);
  EXPECT_EQ(model->composer()->body, "New words");
  EXPECT_EQ(model->composer()->to, "Me <me@example.com>");

  // Without content: the id unchanged and nothing stored.
  ComposerDraft empty;
  empty.accountID = "acct";
  empty.draftID = 99;
  // saveDraft returns before it reaches the store when there is no content, so 99 needn't be the
  // id of a stored draft.
  EXPECT_EQ(model->saveDraft(empty), 99);
}

TEST_F(AppModelDrafts, AFailedSaveGivesNoIdAndLeavesTheServerDraft) {
  auto serverDraft = message(drafts, "d", TestMessage{});
  // The trigger makes SQLite abort every insert into the draft table, so the failure comes from
  // the real write. saveDraft catches it and returns no id.
  store().writer().write([](sql::Connection& c) {
    c.run("CREATE TRIGGER refuse BEFORE INSERT ON draft BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  ComposerDraft draft;
  draft.accountID = "acct";
  draft.body = "Words";
  draft.editingRowID = serverDraft;
  EXPECT_EQ(model->saveDraft(draft), std::nullopt);
  EXPECT_EQ(folderOf(serverDraft), drafts);
  EXPECT_FALSE(model->toast());
}

TEST_F(AppModelDrafts, DiscardingDeletesTheLocalDraftAndTrashesTheServerOne) {
  auto serverDraft = message(drafts, "d", TestMessage{});
  ComposerDraft draft;
  draft.accountID = "acct";
  draft.body = "Words";
  draft.draftID = model->saveDraft(draft);
  // Set only after the save, which would otherwise have moved the server's copy to the trash
  // already. Now the discard has both copies to deal with.
  draft.editingRowID = serverDraft;
  model->openComposer(draft);
  model->discardDraft(draft);
  EXPECT_FALSE(model->composer());
  EXPECT_TRUE(localDrafts().empty());
  EXPECT_EQ(folderOf(serverDraft), trash);
  EXPECT_FALSE(model->toast());
}

// The issue seen: the Drafts count, the conversation and search kept an
// uploaded draft's synced copy for minutes after the discard.
TEST_F(AppModelDrafts, DiscardingAnUploadedDraftTakesItsCopyOutOfTheListAtOnce) {
  ComposerDraft draft;
  draft.accountID = "acct";
  draft.subject = "Plans";
  draft.body = "Words";
  draft.draftID = model->saveDraft(draft);
  ASSERT_TRUE(draft.draftID);
  // Uploaded, and the copy synced back into Drafts.
  message(drafts, "plans", {.uid = 40, .subject = "Plans"});
  store().markDraftUploaded(*draft.draftID, 40, 1);
  model->setMailbox(Mailbox::drafts);
  // Both the list and the count must show the copy first; otherwise their being empty later would
  // prove nothing.
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1 && model->countFor("drafts") == 1; }));
  model->setSearchText("Plans");
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1; }));

  model->openComposer(draft);
  // This draft has no editingRowID, so discardDraft moves no message to the trash itself; the
  // synced copy has to go with the store's deleteDraft.
  model->discardDraft(draft);
  // The store is asked directly and without waiting, as the copy must be gone when discardDraft
  // returns. The model's own list follows a little later and is waited for.
  EXPECT_TRUE(store().threads(model->threadQuery(), Date::fromUnix(kNow)).empty());
  EXPECT_TRUE(waitUntil([&] { return model->threads().empty(); }));
  model->setSearchText("");
  EXPECT_TRUE(waitUntil([&] { return model->threads().empty() && model->countFor("drafts") == 0; }));
}

TEST(AppModelDraftsDemo, SavingInDemoModeStoresNothing) {
  testing::ScopedHome home;
  AppModel::Options options;
  options.demo = true;
  options.directory = home.home() / "data";
  AppModel model(options);
  ASSERT_TRUE(waitUntil([&] { return !model.accounts().empty(); }));
  model.newMessage();
  ASSERT_TRUE(model.composer());
  ComposerDraft draft = *model.composer();
  draft.body = "Hello";
  // The body has content, so the missing id comes from demo mode: storesDrafts is checked before
  // anything else.
  EXPECT_EQ(model.saveDraft(draft), std::nullopt);
  EXPECT_TRUE(model.store()->dirtyDrafts(draft.accountID).empty());
  model.send(draft);
  ASSERT_TRUE(model.toast());
  EXPECT_EQ(model.toast()->message,
            "This is sample mail, so nothing was sent. Add your account to send for real.");
  EXPECT_EQ(model.toast()->tone, Tone::warning);
  // The refused send leaves the composer open, so the text isn't lost.
  EXPECT_TRUE(model.composer());
  EXPECT_TRUE(model.store()->outbox().empty());
}

}  // namespace
}  // namespace quillmere
