/*
 * Checks what sending, undoing, editing and retrying leave behind in the store, the composer and
 * the toasts. Time passes only as far as a test advances the timers, and where a session's part
 * matters the test plays it by claiming or failing the outbox row in the store itself. Outbox rows
 * and follow-ups can be read right after a command, but the model's scheduled and failed lists are
 * refreshed later, so tests wait for those.
 */
#include <gtest/gtest.h>

#include "models/sidebar/OutboxCardsModel.h"
#include "models/testing/AppModelComposerFixture.h"

namespace quillmere {
namespace {

using testing::TestMessage;
using testing::waitUntil;

// Adds a ready draft, a direct look at the outbox and a way to make inserts fail to the shared
// composer fixture.
class AppModelSending : public testing::AppModelComposerFixture {
 protected:
  // The default recipients are one with a name and one without, so the toast has a name to show.
  // No From address is set, so the account's own address is used.
  ComposerDraft draft(std::string to = "Ann Lee <ann@x.org>, bob@x.org") {
    ComposerDraft made;
    made.title = "New message";
    made.accountID = "acct";
    made.to = std::move(to);
    made.subject = "Lunch";
    made.body = "Noon?";
    return made;
  }
  // Reads the store and not the model's lists, because a message merely waiting out its undo delay
  // is neither failed nor scheduled and appears in neither list.
  std::vector<OutboxItem> outbox() { return store().outbox(); }
  // Makes each later insert into the table abort, so the write reaches the model as an exception.
  // The trigger stays for the rest of the test. Reads, updates and deletes still work.
  void refuse(const char* table) {
    store().writer().write([&](sql::Connection& c) {
      c.run(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }
};

TEST_F(AppModelSending, SendNowWaitsOutTheUndoDelayAndUndoReopensTheSameDraft) {
  ComposerDraft sending = draft();
  sending.followUp = FollowUpOption::threeDays;
  sending.draftID = model->saveDraft(sending);
  ASSERT_TRUE(sending.draftID);
  // Opened first, so that the empty composer checked after the send shows that sending closed it.
  model->openComposer(sending);
  model->send(sending);

  ASSERT_EQ(outbox().size(), 1u);
  OutboxItem item = outbox()[0];
  // The undo delay here is 8 seconds, so a message sent at kNow is due at kNow + 8. It has no
  // scheduledFor, which is what keeps it out of the scheduled cards.
  EXPECT_EQ(item.sendAt, Date::fromUnix(kNow + 8));
  EXPECT_EQ(item.message.scheduledFor, std::nullopt);
  EXPECT_EQ(item.message.text, "Noon?");
  ASSERT_TRUE(item.message.messageID);
  // The follow-up makes the model choose the Message-ID before queueing, since the reminder is
  // stored under it. Its domain comes from the account's address.
  EXPECT_TRUE(item.message.messageID->ends_with("@example.com>")) << *item.message.messageID;
  ASSERT_EQ(model->followUps().size(), 1u);
  EXPECT_EQ(model->followUps()[0].messageID, *item.message.messageID);
  EXPECT_FALSE(model->composer());
  EXPECT_TRUE(store().dirtyDrafts("acct").empty());

  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Sending to Ann Lee");
  EXPECT_EQ(model->toast()->symbol, "paperplane.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  EXPECT_EQ(model->toast()->actionTitle, "Undo");
  // The toast lasts as long as the row waits, so Undo is offered for just that time.
  EXPECT_EQ(model->toast()->duration, 8);
  EXPECT_TRUE(model->toastIsProtected());

  // An ordinary toast waits behind it.
  model->showToast("Archived", "archivebox.fill", Tone::success);
  EXPECT_EQ(model->toast()->message, "Sending to Ann Lee");

  // A tenth of a second before the 8 seconds are over, Undo must still work.
  timers->advance(7.9);
  ASSERT_TRUE(model->toast());
  model->runToastAction();
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(model->followUps().empty());
  EXPECT_TRUE(store().followUps().empty());
  ASSERT_TRUE(model->composer());
  // Undo ends the protected toast, and the one that waited behind it takes its place.
  EXPECT_EQ(model->toast()->message, "Archived");

  // The same draft, stored again before the composer reopens: its id names
  // the draft that now holds the message, and saves update that one.
  ComposerDraft reopened = *model->composer();
  ASSERT_TRUE(reopened.draftID);
  EXPECT_NE(reopened.draftID, sending.draftID);  // Send removed the old one
  // The id is the one field meant to differ, so it is set back and the rest can be compared in one
  // go.
  reopened.draftID = sending.draftID;
  EXPECT_EQ(reopened, sending);
  auto drafts = store().dirtyDrafts("acct");
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].id, *model->composer()->draftID);
  EXPECT_EQ(drafts[0].message.text, "Noon?");
  // Saving again returns the same id and the count stays at one: the composer updates the stored
  // draft and adds no second one.
  EXPECT_EQ(model->saveDraft(*model->composer()), model->composer()->draftID);
  EXPECT_EQ(store().dirtyDrafts("acct").size(), 1u);
}

// What a stop right after each write of a send would leave: the message is
// queued or still a draft, never both, whether or not the draft had reached
// the server.
TEST_F(AppModelSending, NoWriteOfASendLeavesTheMessageAlsoADraft) {
  // An uploaded draft may need different handling when it is removed than one known only locally,
  // so both go through the same check.
  for (bool uploaded : {false, true}) {
    SCOPED_TRACE(uploaded ? "uploaded draft" : "local draft");
    ComposerDraft sending = draft();
    sending.draftID = model->saveDraft(sending);
    ASSERT_TRUE(sending.draftID);
    if (uploaded) store().markDraftUploaded(*sending.draftID, 7, 1);
    model->openComposer(sending);

    struct Written {
      std::int64_t queued, drafts;
    };
    std::vector<Written> commits;
    // Counts both tables after each commit, which gives the states a stop could leave on disk.
    // Drafts marked deleted are not counted.
    auto token = store().writer().addCommitObserver([&](const std::set<std::string>&) {
      commits.push_back(store().writer().read([](sql::Connection& c) {
        return Written{*c.int64("SELECT COUNT(*) FROM outbox"), *c.int64("SELECT COUNT(*) FROM draft WHERE deleted = 0")};
      }));
    });
    model->send(sending);
    // The observer writes into a vector local to this pass, so it must be gone before the pass
    // ends.
    store().writer().removeCommitObserver(token);

    ASSERT_FALSE(commits.empty());
    for (const auto& written : commits) EXPECT_FALSE(written.queued > 0 && written.drafts > 0);
    EXPECT_EQ(commits.back().queued, 1);
    EXPECT_EQ(commits.back().drafts, 0);
    // Both passes share one store, so the second needs empty tables for its counts to mean
    // anything.
    store().writer().write([](sql::Connection& c) {
      c.run("DELETE FROM outbox");
      c.run("DELETE FROM draft");
    });
  }
}

// With a delay of 5 seconds the toast is still there at 4.99 and gone at 5.01.
TEST_F(AppModelSending, TheSendToastLastsExactlyTheDelay) {
  model->setUndoSendDelay(5);
  model->send(draft());
  EXPECT_EQ(outbox()[0].sendAt, Date::fromUnix(kNow + 5));
  timers->advance(4.99);
  EXPECT_TRUE(model->toast());
  timers->advance(0.02);
  EXPECT_FALSE(model->toast());
  EXPECT_EQ(outbox().size(), 1u);  // the session sends it; nothing more here
}

TEST_F(AppModelSending, UndoAfterTheClaimIsTooLate) {
  model->send(draft());
  auto id = outbox()[0].id;
  // Stands in for the session: once a row is claimed, the store no longer gives it back, so Undo
  // finds nothing to reopen.
  ASSERT_TRUE(store().claimOutgoing(id, Date::fromUnix(kNow + 8)));
  model->runToastAction();
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Too late to undo: that one's already on its way.");
  EXPECT_EQ(model->toast()->symbol, "paperplane.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  EXPECT_FALSE(model->toast()->actionTitle);
  EXPECT_FALSE(model->composer());
  EXPECT_EQ(outbox().size(), 1u);

  // Editing a row a session is sending is refused the same way.
  model->editOutgoing(outbox()[0]);
  EXPECT_EQ(model->toast()->message, "Too late to change it: that one's already on its way.");
  EXPECT_FALSE(model->composer());
}

// The undo-send toast is protected, so the scheduled one is only offered and waits its turn
// instead of cutting the time for Undo short.
TEST_F(AppModelSending, SendingLaterIsOfferedBehindAnUndoSendToast) {
  model->send(draft("first@x.org"));
  Date later = Date::fromUnix(kNow + 3600);
  model->send(draft("second@x.org"), later);
  EXPECT_EQ(model->toast()->message, "Sending to first@x.org");
  ASSERT_TRUE(model->deferredToast());
  // kNow is 21:26 in the model's calendar, so 3600 seconds later reads 22:26 on the same day.
  EXPECT_EQ(model->deferredToast()->toast.message, "Scheduled for Today at 22:26");
  auto items = outbox();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].sendAt, later);
  EXPECT_EQ(items[1].message.scheduledFor, later);

  // The first toast's 8 seconds are over. The deferred one now starts its own 6 seconds, the
  // default duration, and is not protected.
  timers->advance(8);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Scheduled for Today at 22:26");
  EXPECT_EQ(model->toast()->symbol, "clock.fill");
  EXPECT_EQ(model->toast()->duration, 6);
  EXPECT_FALSE(model->toastIsProtected());
  // Each toast's Undo holds the id of its own row, so this takes back the second message and
  // leaves the first queued.
  model->runToastAction();
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(model->composer()->to, "second@x.org");

  // Sending now replaces an undo-send toast at once.
  model->setComposer(std::nullopt);
  model->send(draft("third@x.org"));
  // An undo-send toast is presented, not offered, so it replaces even a protected one. The third
  // message stays queued, but its Undo is gone.
  model->send(draft("fourth@x.org"));
  EXPECT_EQ(model->toast()->message, "Sending to fourth@x.org");
  EXPECT_FALSE(model->deferredToast());
}

// A recipient without a name is shown by address. Empty or unreadable text yields no recipient,
// and the general wording is used. The Cc address is set in each case and must not be named
// instead.
TEST_F(AppModelSending, TheToastNamesTheFirstRecipient) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ann Lee <ann@x.org>, bob@x.org", "Sending to Ann Lee"},
      {"bob@x.org, Ann <ann@x.org>", "Sending to bob@x.org"},
      {"", "Sending to recipient"},
      {"not an address", "Sending to recipient"},
  };
  for (const auto& [to, text] : cases) {
    ComposerDraft sending = draft(to);
    sending.cc = "cc@x.org";
    model->send(sending);
    EXPECT_EQ(model->toast()->message, text) << to;
  }
}

// The quote joins the plain text after a blank line. In the HTML it goes into a blockquote with
// its line break as a br tag and its markup escaped, so the quoted "> <b>" becomes "&gt;
// &lt;b&gt;" and shows as typed.
TEST_F(AppModelSending, AReplyStoresTheQuoteAsTextAndEscapedHTML) {
  ComposerDraft reply = draft();
  reply.quote = "On D, Ann wrote:\n> <b>";
  reply.html = "<div>Noon?</div>";
  reply.inReplyTo = "<m@x.org>";
  reply.repliedRowID = 5;
  reply.fromAddress = "alias@example.org";
  reply.followUp = FollowUpOption::oneDay;
  model->send(reply);
  auto message = outbox()[0].message;
  EXPECT_EQ(message.text, "Noon?\n\nOn D, Ann wrote:\n> <b>");
  EXPECT_EQ(message.html, "<div>Noon?</div><br><blockquote style=\"margin:0 0 0 .8ex;border-left:1px solid #ccc;"
                          "padding-left:1ex;color:#555\">On D, Ann wrote:<br>&gt; &lt;b&gt;</blockquote>");
  EXPECT_EQ(message.repliedMessageRowID, 5);
  EXPECT_EQ(message.fromAddress, "alias@example.org");
  // The Message-ID's domain is the From address's.
  ASSERT_TRUE(message.messageID);
  EXPECT_TRUE(message.messageID->ends_with("@example.org>")) << *message.messageID;
  // The reminder counts from the moment of sending, kNow, and not from the end of the undo delay.
  EXPECT_EQ(model->followUps()[0].remindAt, remindAt(FollowUpOption::oneDay, Date::fromUnix(kNow), model->calendar()));
}

// Only inserts into the outbox fail here. The reminder is written before that and in a write of
// its own, so it survives, and the composer keeps the draft unchanged.
TEST_F(AppModelSending, AFailedOutboxWriteKeepsTheComposerAndTheReminder) {
  ComposerDraft sending = draft();
  sending.followUp = FollowUpOption::oneWeek;
  model->openComposer(sending);
  refuse("outbox");
  model->send(sending);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Couldn't send that yet. Your message is still open, so nothing was lost.");
  EXPECT_EQ(model->toast()->symbol, "exclamationmark.triangle.fill");
  EXPECT_EQ(model->toast()->tone, Tone::danger);
  EXPECT_EQ(model->composer(), sending);
  EXPECT_EQ(model->followUps().size(), 1u);
}

TEST_F(AppModelSending, SendingAServerDraftMovesItToTrash) {
  auto serverDraft = message(drafts, "d", TestMessage{});
  ComposerDraft sending = draft();
  // With no local draft id, the outbox write has no draft to remove, so the server's copy is moved
  // to the trash separately.
  sending.editingRowID = serverDraft;
  model->send(sending);
  EXPECT_EQ(folderOf(serverDraft), trash);
}

// Undo reopens the first message while another is being written. The open one is saved before it
// is replaced, so neither text is lost.
TEST_F(AppModelSending, UndoSavesASecondComposerFirst) {
  ComposerDraft sending = draft();
  model->send(sending);
  model->newMessage();
  ComposerDraft second = *model->composer();
  registerSaving(second);
  second.body = "Other words";
  model->runToastAction();
  ASSERT_TRUE(model->composer());
  ComposerDraft reopened = *model->composer();
  EXPECT_TRUE(reopened.draftID);  // stored again as a draft
  // The message was sent without ever being saved, so the id given by Undo is cleared before the
  // comparison.
  reopened.draftID.reset();
  EXPECT_EQ(reopened, sending);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Saved your other message to Drafts.");
  // The other message and the withdrawn one.
  ASSERT_EQ(store().dirtyDrafts("acct").size(), 2u);
}

// Goes through the sidebar's card model, so the ids it hands out must lead back to the right
// outbox rows.
TEST_F(AppModelSending, EditingAndRetryingOutboxItems) {
  ComposerDraft later = draft();
  later.quote = "> old";
  later.html = "<p>Noon?</p>";
  later.fromAddress = "alias@example.org";
  later.attachments = {{"menu.pdf", "application/pdf", {1, 2, 3}}};
  model->send(later, Date::fromUnix(kNow + 86400));
  ASSERT_TRUE(waitUntil([&] { return model->scheduled().size() == 1; }));
  // The sidebar's cards reach these commands through their own model.
  OutboxCardsModel cards(model.get());
  ASSERT_EQ(cards.scheduled().size(), 1);
  QVariantMap row = cards.scheduled().at(0).toMap();
  // One day after kNow, so the card shows the full date with the same time of day.
  EXPECT_EQ(row["detail"].toString(), "29 May 2026, 21:26");

  cards.edit(row["id"].toLongLong());
  EXPECT_TRUE(outbox().empty());
  ASSERT_TRUE(model->composer());
  const ComposerDraft& edited = *model->composer();
  EXPECT_NE(edited.id, later.id);
  EXPECT_EQ(edited.title, "New message");
  // The stored text already has the quote joined to it, so the new composer gets both as body and
  // an empty quote. The HTML and the From address are not carried over, while the attachments are.
  EXPECT_EQ(edited.body, "Noon?\n\n> old");
  EXPECT_EQ(edited.quote, "");
  EXPECT_EQ(edited.html, std::nullopt);
  EXPECT_EQ(edited.fromAddress, std::nullopt);
  EXPECT_EQ(edited.attachments, later.attachments);
  EXPECT_EQ(edited.to, "Ann Lee <ann@x.org>, bob@x.org");

  // A failed item: retried, its error and attempts clear.
  auto id = store().enqueueOutgoing(Composer::storedMessage(draft()), Date::fromUnix(kNow));
  // Claims and then fails the row as a session would. The error text is what sorts it into the
  // failed list.
  ASSERT_TRUE(store().claimOutgoing(id, Date::fromUnix(kNow)));
  store().failOutgoing(id, "Mailbox full", std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return model->failedSends().size() == 1; }));
  EXPECT_EQ(model->failedSends()[0].error, "Mailbox full");
  cards.retry(id);
  // Retrying clears the error, which drops the card, but the row itself stays queued with its
  // attempts back at zero.
  ASSERT_TRUE(waitUntil([&] { return model->failedSends().empty(); }));
  auto items = outbox();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].error, "");
  EXPECT_EQ(items[0].attempts, 0);
  EXPECT_FALSE(model->toast() && model->toast()->message.starts_with("Too late"));

}

}  // namespace
}  // namespace quillmere
