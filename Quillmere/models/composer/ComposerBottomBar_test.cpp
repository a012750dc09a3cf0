/*
 * Drives a real ComposerView on the fixture's model, store and timers, and checks both what the
 * composer shows and what reaches the outbox or the saved drafts. A test builds a complete draft,
 * changes the part it is about and opens it, which hands the same draft to the model and to the
 * view and gives the editor a document. Expected times are reckoned from the fixture's kNow, so
 * they can be written out exactly. Two pieces of state reach beyond one test, the AI bar's setting
 * and the shared file chooser: the first is removed before each test, the second is reset by the
 * test that installs it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include <QTextDocument>

#include "models/base/DateTexts.h"
#include "models/composer/ComposerView.h"
#include "desktop/FileChooser.h"
#include "models/composer/SendLater.h"
#include "models/testing/AppModelComposerFixture.h"

namespace quillmere {
namespace {

class ComposerBottomBarTest : public testing::AppModelComposerFixture {
 protected:
  void SetUp() override {
    // The setting outlives a test, and WriteToggleAndFromLine turns it off; a later test that
    // expects the bar to be shown would fail without this.
    Settings::standard().remove(ComposerView::kShowsAIKey);
    AppModelComposerFixture::SetUp();
  }
  // Complete enough to send as it stands, so a refusal can only come from the part a test changed.
  ComposerDraft draft(std::string to = "Priya Shah <priya@example.com>") {
    ComposerDraft made;
    made.title = "New message";
    made.accountID = "acct";
    made.to = std::move(to);
    made.subject = "Numbers";
    made.body = "Here they are.";
    return made;
  }
  std::unique_ptr<ComposerView> open(ComposerDraft made, ComposerView::Style style = ComposerView::Style::full) {
    // The model gets its copy first; the next line moves the draft away.
    model->setComposer(made);
    auto view = std::make_unique<ComposerView>(model.get(), std::move(made), style, timers);
    // One document for each view, so an earlier view's text and undo steps stay out of a later
    // one's.
    documents.push_back(std::make_unique<QTextDocument>());
    view->editor()->setDocument(documents.back().get());
    return view;
  }
  std::vector<OutboxItem> outbox() { return store().outbox(); }
  Date now() const { return Date::fromUnix(kNow); }

  std::vector<std::unique_ptr<QTextDocument>> documents;  // outlive the views, whose editors show them
};

TEST_F(ComposerBottomBarTest, RecipientProblemsStayInTheComposer) {
  struct Case {
    std::string to, cc, bcc;
    QString error;
  };
  // A lone "Priya" counts as no recipient at all, while an incomplete entry beside a good address
  // is named in the error. Cc is checked too, and the spaces and tabs around "Bo" are left out of
  // the message.
  const Case cases[] = {
      {"", "", "", "Add at least one recipient."},
      {"Priya", "", "", "Add at least one recipient."},
      {"priya@example.com, Sam", "", "", "\u201CSam\u201D isn't a complete email address."},
      {"a@x.org", "\t Bo \t", "", "\u201CBo\u201D isn't a complete email address."},
  };
  for (const Case& c : cases) {
    ComposerDraft made = draft(c.to);
    made.cc = c.cc;
    made.bcc = c.bcc;
    auto view = open(made);
    // Starts the focus elsewhere, so that finding it in "to" proves send moved it.
    view->setFocus(QStringLiteral("subject"));
    view->send();
    EXPECT_EQ(view->recipientError(), c.error) << c.to;
    EXPECT_EQ(view->focus(), "to");
    EXPECT_TRUE(model->composer()) << "the composer stays open";
    EXPECT_FALSE(model->toast()) << "the model never heard of it";
    // The quick choice and the panel must meet the same check as the plain send; the empty outbox
    // below covers all three.
    view->sendLater(QStringLiteral("inAnHour"));
    view->chooseSendTime();
    view->scheduleChosenTime();
    EXPECT_FALSE(view->showsSchedulePicker()) << "the panel closes before the check";
    EXPECT_EQ(view->recipientError(), c.error);
    EXPECT_TRUE(outbox().empty());
  }
}

TEST_F(ComposerBottomBarTest, TheSentCopyCarriesTheHTMLAndTheViewsDraftDoesNot) {
  auto view = open(draft(""));
  view->setBcc(QStringLiteral("hidden@example.org"));  // Bcc alone is enough
  // Characters 0 to 4 of the body are "Here", the word looked for in bold below.
  view->editor()->select(0, 4);
  view->editor()->toggleBold();
  // Makes sure there is HTML to carry; otherwise its absence from the view's draft would prove
  // nothing.
  ASSERT_FALSE(view->editor()->html().isEmpty());
  view->send();
  EXPECT_TRUE(view->recipientError().isEmpty());
  EXPECT_FALSE(view->draft().html) << "the view's own draft is not changed";
  ASSERT_EQ(outbox().size(), 1u);
  ASSERT_TRUE(outbox()[0].message.html);
  EXPECT_NE(outbox()[0].message.html->find("<b>Here</b>"), std::string::npos) << *outbox()[0].message.html;
  // A message that was accepted closes the composer, unlike the refusals in the test above.
  EXPECT_FALSE(model->composer());
}

TEST_F(ComposerBottomBarTest, QuickChoicesQueueTheRowAtTheirTime) {
  const Calendar london = model->calendar();
  for (SendLater choice : kAllSendLater) {
    // Opened anew for each choice, since a successful send closes the composer.
    auto view = open(draft());
    view->sendLater(QString::fromUtf8(rawValue(choice).data()));
    ASSERT_EQ(outbox().size(), 1u) << rawValue(choice);
    EXPECT_EQ(outbox()[0].sendAt, date(choice, now(), london)) << rawValue(choice);
    // Empties the outbox, so that the next round again expects exactly one row.
    store().removeOutgoing(outbox()[0].id);
  }
  auto view = open(draft());
  // A name that parses to no choice must not fall back to sending now.
  view->sendLater(QStringLiteral("someday"));
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(model->composer());
}

TEST_F(ComposerBottomBarTest, TheSchedulePanel) {
  auto view = open(draft());
  view->chooseSendTime();
  ASSERT_TRUE(view->showsSchedulePicker());
  const Date tomorrow8 = date(SendLater::tomorrowMorning, now(), model->calendar());
  EXPECT_EQ(view->customSendDate(), tomorrow8);
  EXPECT_EQ(view->scheduleHour(), 8);
  EXPECT_EQ(view->scheduleMinute(), 0);
  EXPECT_EQ(view->scheduleSummary().toStdString(), formatTimestamp(tomorrow8, now(), model->calendar()));

  // 1,780,000,000 is 28 May 2026, 21:26 in London: today can be chosen, yesterday not.
  EXPECT_TRUE(view->isSchedulableDay(2026, 5, 28));
  EXPECT_TRUE(view->isSchedulableDay(2027, 1, 1));
  EXPECT_FALSE(view->isSchedulableDay(2026, 5, 27));
  EXPECT_FALSE(view->isSchedulableDay(2025, 12, 31));

  // The day and the time are set by separate calls, each keeping the other's half of the moment.
  view->setScheduleDay(2026, 6, 2);
  view->setScheduleTime(14, 45);
  EXPECT_EQ(view->customSendDate(), *dateOf({2026, 6, 2, 14, 45}, model->calendar()));
  // Cancel keeps the moment and the draft; the next opening presets again.
  view->setShowsSchedulePicker(false);
  EXPECT_EQ(view->scheduleDay(), 2);
  EXPECT_TRUE(outbox().empty());
  view->chooseSendTime();
  EXPECT_EQ(view->customSendDate(), tomorrow8);

  // The calendar by keys: across a month's and a year's end, never into a closed day.
  struct Move {
    int days;
    int year, month, day;
  };
  // Day 29 is the first after today, so one step back reaches the edge of the open days.
  view->setScheduleDay(2026, 5, 29);
  // From 29 May, 7 days lead to 5 June and back. One step back reaches today, 28 May; the next
  // step and the jump of 7 would land on closed days and change nothing. From 29 May again, 217
  // days reach 1 January 2027, and one step back is 31 December 2026.
  for (const Move& move : {Move{7, 2026, 6, 5}, Move{-7, 2026, 5, 29}, Move{-1, 2026, 5, 28}, Move{-1, 2026, 5, 28},
                           Move{-7, 2026, 5, 28}, Move{1, 2026, 5, 29}, Move{217, 2027, 1, 1}, Move{-1, 2026, 12, 31}}) {
    view->moveScheduleDay(move.days);
    EXPECT_EQ(std::tuple(view->scheduleYear(), view->scheduleMonth(), view->scheduleDay()),
              std::tuple(move.year, move.month, move.day))
        << move.days;
  }
  // The 217 days cross the end of London's summer time; moving by a fixed number of seconds would
  // have shifted the hour.
  EXPECT_EQ(view->scheduleHour(), 8) << "a day's move keeps the time";

  // A time already past today becomes a minute from now.
  view->setScheduleDay(2026, 5, 28);
  // 09:00 is more than twelve hours before the test's now of 21:26, and the panel still accepts
  // it; it is raised only on sending.
  view->setScheduleTime(9, 0);
  view->scheduleChosenTime();
  EXPECT_FALSE(view->showsSchedulePicker());
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(outbox()[0].sendAt, now().adding(60));
  // The queued row and the message inside it both carry the time, and the two must agree.
  EXPECT_EQ(outbox()[0].message.scheduledFor, now().adding(60));
}

TEST_F(ComposerBottomBarTest, SnippetsGoOverTheSelectionAsOneUndoStep) {
  auto view = open(draft());
  // Positions 10 to 13 of "Here they are.", the full stop left out.
  view->editor()->select(10, 13);  // "are"
  view->insertSnippet(Snippet{UUID::random(), "s", "{first_name} {nope}"});
  EXPECT_EQ(view->body(), "Here they Priya {nope}.") << "unknown placeholders stay as typed";
  // An empty selection at the start: the text is inserted and nothing is replaced.
  view->editor()->select(0, 0);
  view->insertSnippet(Snippet{UUID::random(), "s", "Hi,\n"});
  EXPECT_EQ(view->body(), "Hi,\nHere they Priya {nope}.");
  EXPECT_EQ(view->draft().body, view->body().toStdString());
  // The first undo takes back "Hi,\n" alone. The second takes back the inserted name and restores
  // "are" with it, so replacing a selection is one step and not a deletion followed by an
  // insertion.
  documents.back()->undo();
  EXPECT_EQ(view->body(), "Here they Priya {nope}.");
  documents.back()->undo();
  EXPECT_EQ(view->body(), "Here they are.");
}

TEST_F(ComposerBottomBarTest, SnippetNames) {
  struct Case {
    std::string to;
    std::string account;
    QString expected;
  };
  // Without a recipient both names become "there", and of two recipients only the first counts. A
  // bare address gives the part before the @ for both names, undivided at its dot. An account that
  // no longer exists leaves the sender's names empty, so only the slash between them remains.
  const Case cases[] = {
      {"", "acct", "Hi there (there) from Ann Me/Ann"},
      {"Priya Shah <priya@example.com>, Sam Lee <sam@example.com>", "acct",
       "Hi Priya (Priya Shah) from Ann Me/Ann"},
      {"jo.doe@example.com", "acct", "Hi jo.doe (jo.doe) from Ann Me/Ann"},
      {"Priya Shah <priya@example.com>", "removed", "Hi Priya (Priya Shah) from /"},
  };
  for (const Case& c : cases) {
    ComposerDraft made = draft(c.to);
    made.accountID = c.account;
    // An empty body lets the test compare the whole text with the filled snippet.
    made.body.clear();
    auto view = open(made);
    view->insertSnippet(Snippet{UUID::random(), "s", "Hi {first_name} ({name}) from {my_name}/{my_first_name}"});
    EXPECT_EQ(view->body(), c.expected) << c.to;
  }
  auto view = open(draft(""));
  view->setBody({});
  view->insertSnippet(Snippet{UUID::random(), "s", "{date}"});
  EXPECT_EQ(view->body(), "28 May 2026") << "the long date without its weekday";

  // Without the editor's document nothing happens.
  ComposerView bare(model.get(), draft(), ComposerView::Style::full, timers);
  // This view was made without open, so its editor has no document.
  bare.insertSnippet(Snippet{UUID::random(), "s", "lost"});
  EXPECT_EQ(bare.body(), "Here they are.");
}

TEST_F(ComposerBottomBarTest, SnippetsByIdAndTheMenusList) {
  model->setSnippets({Snippet{UUID::random(), "Thanks", "Thanks!"}, Snippet{UUID::random(), "Later", "Later."}});
  auto view = open(draft());
  const QVariantList items = view->snippetItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1].toMap()["name"], "Later");
  // Puts the cursor at the start, so the snippet goes in front of the text.
  view->editor()->select(0, 0);
  view->insertSnippet(items[1].toMap()["id"].toString());
  EXPECT_EQ(view->body(), "Later.Here they are.");
  // An unknown id must leave the body as the line above found it.
  view->insertSnippet(QStringLiteral("not-an-id"));
  EXPECT_EQ(view->body(), "Later.Here they are.");
}

TEST_F(ComposerBottomBarTest, TheFollowUpMenuInEachState) {
  auto view = open(draft());
  // Lets the save that follows opening run first; still pending, it would blur the count taken
  // next.
  timers->advance(2);  // the first save
  // The number of waiting timers before any choice. It must be the same after all the steps, which
  // shows that none of them scheduled a save.
  const size_t pending = timers->pendingDelays().size();
  struct Step {
    QString choose;
    QString followUp;
    QString help;
    int checked;  // index of the checked option, -1 for none
  };
  // The steps run on one view, each starting from the state the last one left. "threeDays" comes
  // twice to show that choosing it again keeps it, and the empty choice at the end shows that a
  // set reminder can be cleared.
  const Step steps[] = {
      {"", "", "Remind me if nobody replies", -1},
      {"oneWeek", "oneWeek", "Reminder in 1 week if nobody replies", 2},
      {"threeDays", "threeDays", "Reminder in 3 days if nobody replies", 1},
      {"threeDays", "threeDays", "Reminder in 3 days if nobody replies", 1},
      {"oneDay", "oneDay", "Reminder in 1 day if nobody replies", 0},
      {"", "", "Remind me if nobody replies", -1},
  };
  for (const Step& step : steps) {
    view->chooseFollowUp(step.choose);
    EXPECT_EQ(view->followUpName(), step.followUp);
    EXPECT_EQ(view->followUpHelp(), step.help);
    const QVariantList choices = view->followUpChoices();
    ASSERT_EQ(choices.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(choices[i].toMap()["checked"].toBool(), i == step.checked) << i;
  }
  EXPECT_EQ(view->followUpChoices()[1].toMap()["title"], "In 3 days");
  EXPECT_EQ(timers->pendingDelays().size(), pending) << "a reminder choice starts no save";

  // The last step cleared the reminder, so one is chosen again before sending.
  view->chooseFollowUp(QStringLiteral("oneWeek"));
  view->send();
  EXPECT_EQ(model->followUps().size(), 1u) << "sending from the open composer keeps it";
}

TEST_F(ComposerBottomBarTest, AttachingRemovingAndTheChips) {
  testing::TempDir dir;
  std::ofstream(dir / "empty.zzqx").close();
  std::ofstream(dir / "notes.txt") << "hello";
  auto view = open(draft());
  // An error left from before, which the next pick has to replace with its own.
  view->setAttachmentError(QStringLiteral("old error"));
  // The missing file stands between two good ones: it sets the error, and the file after it is
  // still attached.
  view->attachPaths({dir / "empty.zzqx", dir / "missing.pdf", dir / "notes.txt"});
  EXPECT_EQ(view->attachmentError(), "missing.pdf couldn't be read.");
  ASSERT_EQ(view->attachmentCount(), 2);
  const QVariantList chips = view->attachmentChips();
  // An empty file gets words of its own instead of "0 bytes", and its unknown extension gets the
  // general icon.
  EXPECT_EQ(chips[0].toMap()["sizeText"], "Zero KB");
  EXPECT_EQ(chips[0].toMap()["icon"], "application-octet-stream");
  EXPECT_EQ(chips[1].toMap()["filename"], "notes.txt");
  EXPECT_EQ(chips[1].toMap()["sizeText"], "5 bytes");
  EXPECT_EQ(chips[1].toMap()["removeLabel"], "Remove notes.txt");

  // The bytes already attached stay where they are as files come and go:
  // copied, a 25 MB draft stalled every pick and every removal.
  const std::uint8_t* held = view->draft().attachments[1].data.data();
  // A third file can make the list move to a larger block; the address of the bytes shows whether
  // their buffer was handed over or copied.
  view->attachFiles({QUrl::fromLocalFile(QString::fromStdString((dir / "notes.txt").string()))});
  EXPECT_TRUE(view->attachmentError().isEmpty()) << "a pick clears the old error first";
  EXPECT_EQ(view->attachmentCount(), 3);
  EXPECT_EQ(view->draft().attachments[1].data.data(), held) << "attaching copied the files already attached";

  view->removeAttachment(0);
  // Two files are left, so 3 and 99 lie past the end and -1 before the start. None of them may
  // remove anything.
  for (int stale : {3, -1, 99}) view->removeAttachment(stale);
  ASSERT_EQ(view->attachmentCount(), 2);
  // "notes.txt" has moved from place 1 to place 0, still with the buffer it had at the start.
  EXPECT_EQ(view->draft().attachments[0].filename, "notes.txt");
  EXPECT_EQ(view->draft().attachments[0].data.data(), held) << "removing one copied the others";
  // The save waits on a timer, so the draft has an id, and the store its two files, only after
  // this.
  timers->advance(2);
  ASSERT_TRUE(view->draft().draftID) << "a change of the count saves";
  EXPECT_EQ(store().dirtyDrafts("acct").at(0).message.attachments.size(), 2u);
}

// Answers each chooser as the test says, at once.
class AnsweringChooser : public FileChooser {
 public:
  // Calls done before returning, so the test can look at the outcome straight after
  // chooseAttachments.
  void chooseFiles(const QString& title, const Filter& filter, Done done) override {
    titles.push_back(title);
    EXPECT_TRUE(filter.patterns.isEmpty()) << "any file is attached";
    done(outcome, files);
  }
  Outcome outcome = Outcome::chosen;
  std::vector<std::filesystem::path> files;
  std::vector<QString> titles;
};

// The paperclip asks the installed chooser; one that cannot be shown, or
// none at all, says so, and a cancelled one changes nothing.
TEST_F(ComposerBottomBarTest, ThePaperclipAttachesWhatTheChooserGives) {
  testing::TempDir dir;
  std::ofstream(dir / "notes.txt") << "hello";
  AnsweringChooser chooser;
  chooser.files = {dir / "notes.txt"};
  FileChooser::installShared(&chooser);
  auto view = open(draft());
  struct Step {
    const char* name;
    FileChooser* installed;
    FileChooser::Outcome outcome;
    int attachments;
    const char* toast;  // "" for none
  };
  // All steps share one view: the first attaches a file, and the count of 1 in the others means
  // that nothing was added. In the last step no chooser is asked, so its outcome plays no part.
  const Step steps[] = {
      {"chosen", &chooser, FileChooser::Outcome::chosen, 1, ""},
      {"cancelled", &chooser, FileChooser::Outcome::cancelled, 1, ""},
      {"not shown", &chooser, FileChooser::Outcome::failed, 1, "Couldn't show a window to choose files."},
      {"no chooser", nullptr, FileChooser::Outcome::chosen, 1, "Couldn't show a window to choose files."},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Clears the toast of the step before, which would otherwise be taken for this one's.
    model->dismissToast();
    FileChooser::installShared(step.installed);
    chooser.outcome = step.outcome;
    view->chooseAttachments();
    EXPECT_EQ(view->attachmentCount(), step.attachments);
    EXPECT_EQ(model->toast() ? model->toast()->message : "", step.toast);
    if (model->toast()) {
      EXPECT_EQ(model->toast()->tone, Tone::danger);
    }
  }
  EXPECT_EQ(chooser.titles.front(), "Attach files");
  // The chooser is a local object; left installed, the shared pointer would dangle once the test
  // returns.
  FileChooser::installShared(nullptr);
}

TEST_F(ComposerBottomBarTest, WriteToggleAndFromLine) {
  auto view = open(draft());
  // The bar is shown by default, which holds here because SetUp removed the stored setting.
  ASSERT_TRUE(view->showsAIBar());
  EXPECT_EQ(view->writeHelp(), "Hide the AI writer");
  view->toggleAIWriter();
  EXPECT_FALSE(view->showsAIBar());
  EXPECT_FALSE(Settings::standard().boolean(ComposerView::kShowsAIKey, true)) << "every later composer too";
  EXPECT_EQ(view->writeHelp(), "Write or change this message with AI, on your computer");
  // Moves the focus away first, so that "ai" below can only come from reopening the bar.
  view->setFocus(QStringLiteral("subject"));
  view->toggleAIWriter();
  EXPECT_EQ(view->focus(), "ai");

  EXPECT_EQ(view->fromLine(), "") << "an alias gives a choice of sender: the From menu shows it";
  // Works on a copy, since only a save to the store changes the account.
  Account single = *model->account("acct");
  single.aliases.clear();
  store().saveAccount(single);
  // The model picks up the stored account some time after the save, so the test waits for it
  // before reading the line.
  ASSERT_TRUE(testing::waitUntil([&] { return model->account("acct")->aliases.empty(); }));
  EXPECT_EQ(view->fromLine(), "From me@example.com");
  // The account still has a single address; the docked style alone takes the line away.
  view->setStyle(ComposerView::Style::docked);
  EXPECT_EQ(view->fromLine(), "");
}

}  // namespace
}  // namespace quillmere
