// The open conversation's suggested actions, replying from elsewhere, and
// Calendar and Reminders through a recording calendar store.
#include <gtest/gtest.h>

#include <mutex>

#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "models/base/Background.h"
#include "models/testing/AppModelComposerFixture.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

class FakeSystemModel : public SystemModel {
 public:
  std::string unavailableReason() const override { return reason; }
  Stream<std::string> respond(std::string, std::string) override {
    auto [stream, producer] = Stream<std::string>::make();
    producer.finish();
    return std::move(stream);
  }
  std::string reason;
};

// Records what it is asked to store, or refuses as told. Any thread.
class RecordingCalendar : public CalendarStore {
 public:
  // Chosen by a test before it acts: store records the request, notGranted and refuse throw the
  // two kinds of error the model reports differently.
  enum class Answer { store, notGranted, refuse };
  void addReminder(const Reminder& reminder) override {
    std::lock_guard guard(lock);
    // Runs before the push, so a refused request leaves no record. The throw releases the lock
    // through the guard.
    answer();
    reminders.push_back(reminder);
  }
  void addEvent(const Event& event) override {
    std::lock_guard guard(lock);
    answer();
    events.push_back(event);
  }
  void answer() const {
    if (mode == Answer::notGranted) throw NotGranted("no bus");
    if (mode == Answer::refuse) throw SaveError("The calendar is read-only.");
  }

  std::mutex lock;
  Answer mode = Answer::store;
  std::vector<Reminder> reminders;  // guarded by lock
  std::vector<Event> events;        // guarded by lock
};

// The fixture's now is Thursday 28 May 2026, 21:26:40 in London (BST).
class SuggestionsTest : public testing::AppModelComposerFixture {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that whatever it builds can already use the recorder.
    calendarStore = recorder;
    AppModelComposerFixture::SetUp();
  }

  // The conversation "t" with its messages open, the last one `last`.
  ThreadSummary openWith(const testing::TestMessage& last, bool withEarlier = true) {
    // The number of messages that open must wait for: one, or two with the earlier message from
    // Bea.
    size_t count = 1;
    if (withEarlier) {
      message(inbox, "t", {.fromName = "Bea", .fromEmail = "bea@example.org", .date = kNow - 600});
      ++count;
    }
    auto fields = last;
    // An unset date becomes a minute before now, which sorts after the earlier message's ten
    // minutes. A test that gives its own date keeps it.
    if (fields.date == testing::TestMessage{}.date) fields.date = kNow - 60;
    message(fields.folderID ? fields.folderID : inbox, "t", fields);
    EXPECT_TRUE(open("t", count));
    return *model->openThread();
  }

  std::vector<std::string> ids(const ThreadSummary& thread) {
    std::vector<std::string> result;
    for (const auto& action : model->suggestedActions(thread, engines())) result.push_back(action.id);
    return result;
  }
  MailAI::Engines engines() { return {*local, system}; }

  void setBody(std::int64_t row, const std::string& text, const std::string& html = "") {
    store().saveBody(row, text, html);
  }

  std::shared_ptr<RecordingCalendar> recorder = std::make_shared<RecordingCalendar>();
  FakeSystemModel system;
  // Declared before the manager, which takes its paths from it and so must also be destroyed
  // first.
  testing::TempDir aiDir{"quillmere-suggestions-ai"};
  std::unique_ptr<LocalAIManager> local = std::make_unique<LocalAIManager>(LocalAIManager::Environment{
      .settings = Settings(aiDir.path() / "settings.json"), .folder = aiDir.path() / "Models", .runnerThreads = 1});
};

TEST_F(SuggestionsTest, TheRowFollowsWhoWroteLastTheModelAndTheList) {
  system.reason = "This computer has no built-in AI.";
  // Someone else wrote last: reply and Reminders.
  auto thread = openWith({.fromEmail = "bea@example.org"});
  EXPECT_EQ(ids(thread), (std::vector<std::string>{"reply", "todo"}));
  // With a model the reply is drafted.
  system.reason = "";
  // Same conversation, new row: availability is asked on each call, so clearing the reason is
  // enough to turn reply into draft.
  EXPECT_EQ(ids(thread), (std::vector<std::string>{"draft", "todo"}));
  auto actions = model->suggestedActions(thread, engines());
  EXPECT_EQ(actions[0].title, "Draft a reply");
  EXPECT_TRUE(actions[0].isAI);
  EXPECT_EQ(actions[1].title, "Add to Reminders");
  EXPECT_EQ(actions[1].symbol, "checklist");
}

TEST_F(SuggestionsTest, OwnAddressesInAnyCaseAskForAFollowUpUntilOneIsSet) {
  for (const char* own : {"ME@example.com", "Alias@Example.org"}) {
    // Clears the previous pass's conversation, and each pass has its own thread key, so the
    // follow-up set in the first can't affect the second.
    model->setSelectedThreadID(std::nullopt);
    auto key = std::string("own-") + own;
    message(inbox, key, {.fromEmail = "bea@example.org", .date = kNow - 600});
    message(inbox, key, {.fromEmail = own, .date = kNow - 60});
    ASSERT_TRUE(open(key, 2)) << own;
    auto thread = *model->openThread();
    EXPECT_EQ(ids(thread), std::vector<std::string>{"remind"}) << own;
    // The only action is the reminder. Running it sets the follow-up, which then empties the row.
    model->suggestedActions(thread, engines())[0].run();
    EXPECT_TRUE(model->followUp(thread)) << own;
    EXPECT_TRUE(ids(thread).empty()) << own;
  }
}

TEST_F(SuggestionsTest, ListMailOffersToUnsubscribeAndDraftsAreNotTheLastMessage) {
  auto thread = openWith({.fromName = "Fold", .fromEmail = "news@fold.example",
                          .listUnsubscribe = "<https://fold.example/leave>"});
  // Newer than the list mail (10 seconds ago against 60) and from the user's own address. If
  // drafts counted, the row would offer a follow-up and no unsubscribing.
  message(drafts, "t", {.fromEmail = "me@example.com", .date = kNow - 10});
  ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 3; }));
  auto actions = model->suggestedActions(thread, engines());
  ASSERT_EQ(actions.back().id, "unsubscribe");
  EXPECT_EQ(actions.back().title, "Unsubscribe from Fold");
  EXPECT_EQ(actions.back().symbol, "hand.raised");
  actions.back().run();
  EXPECT_EQ(desktop->openedURLs, std::vector<std::string>{"https://fold.example/leave"});
  // The sender is remembered per account: account id, a bar, then the address.
  EXPECT_TRUE(model->unsubscribedSenders().contains("acct|news@fold.example"));
}

TEST_F(SuggestionsTest, MessagesNotYetLoadedGiveAReplyAndReminders) {
  message(inbox, "u", {.fromEmail = "bea@example.org", .listUnsubscribe = "<https://fold.example/leave>"});
  ASSERT_TRUE(waitUntil([&] { return !model->threads().empty(); }));
  system.reason = "off";
  // The thread is listed but not opened, so there is no last message: the row falls back to a
  // reply and a to-do, and the list header brings no unsubscribe action.
  EXPECT_EQ(ids(model->threads().front()), (std::vector<std::string>{"reply", "todo"}));
}

TEST_F(SuggestionsTest, ADateInTheLastMessageIsOfferedForCalendar) {
  // Now is Sunday 31 May 2026, 21:46 in London.
  auto thread = openWith({.subject = "Lunch", .fromEmail = "bea@example.org"});
  auto last = model->messages().back().id;
  // Two dates compete: 2 May is already past, so the expected suggestion is the later phrase,
  // tomorrow at 3pm, which becomes 29 May at 15:00.
  setBody(last, "Was 2 May 2026. See you tomorrow at 3pm?");
  ASSERT_TRUE(waitUntil([&] { return !model->messages().back().text.empty(); }));
  auto suggestion = model->eventSuggestion();
  ASSERT_TRUE(suggestion);
  EXPECT_TRUE(suggestion->hasTime);
  auto actions = model->suggestedActions(thread, engines());
  // Draft, calendar and to-do, in that order, which is why the calendar action is at index 1.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[1].id, "calendar");
  EXPECT_EQ(actions[1].title, "Add 29 May 2026, 15:00 to Calendar");
  EXPECT_EQ(actions[1].symbol, "calendar.badge.plus");

  actions[1].run();
  ASSERT_TRUE(waitUntil([&] { return model->toast() && model->toast()->symbol == "calendar"; }));
  EXPECT_EQ(model->toast()->message, "Added to Calendar for 29 May 2026, 15:00");
  // The store may be called from another thread, so its records are read under the lock.
  std::lock_guard guard(recorder->lock);
  ASSERT_EQ(recorder->events.size(), 1u);
  const auto& event = recorder->events[0];
  EXPECT_EQ(event.title, "Lunch");
  EXPECT_EQ(event.notes, "From Someone <bea@example.org>");
  EXPECT_EQ(event.allDay, std::nullopt);
  // A suggestion with a time becomes a one-hour event, 3600 seconds, with no all-day date.
  EXPECT_EQ(event.end.secondsSince(event.start), 3600);
}

TEST_F(SuggestionsTest, RemindersAndAllDayEventsCarryTheirParts) {
  // Empty subject and sender name force the fallbacks: the titles below are built from the address
  // instead. The conversation has this one message only.
  auto thread = openWith({.subject = "", .fromName = "", .fromEmail = "bea@example.org", .snippet = "Please send the forms"},
                         false);
  // The plain text is empty, so the date has to be found in the HTML, across the bold tag.
  setBody(model->messages().back().id, "", "<p>The deadline is <b>12 June</b>.</p>");
  ASSERT_TRUE(waitUntil([&] { return !model->messages().back().html.empty(); }));
  auto suggestion = model->eventSuggestion();
  ASSERT_TRUE(suggestion);
  EXPECT_FALSE(suggestion->hasTime);

  model->addToReminders(thread);
  ASSERT_TRUE(waitUntil([&] { return model->toast() && model->toast()->message == "Added to Reminders"; }));
  model->addToCalendar(thread, suggestion->date, false);
  // Waits for the calendar symbol, because the Reminders toast may still be up and would satisfy a
  // wait for just any toast.
  ASSERT_TRUE(waitUntil([&] { return model->toast() && model->toast()->symbol == "calendar"; }));
  EXPECT_EQ(model->toast()->message, "Added to Calendar for Friday, 12 June 2026");

  std::lock_guard guard(recorder->lock);
  ASSERT_EQ(recorder->reminders.size(), 1u);
  const auto& reminder = recorder->reminders[0];
  EXPECT_EQ(reminder.title, "Reply to bea@example.org");
  EXPECT_EQ(reminder.notes, "From bea@example.org <bea@example.org>\n\nPlease send the forms");
  // The due day comes from the message's 12 June. The year is filled in as 2026, and hour and
  // minute stay unset because no time was given.
  EXPECT_EQ(reminder.due, (CalendarStore::DayParts{2026, 6, 12, std::nullopt, std::nullopt}));
  ASSERT_EQ(recorder->events.size(), 1u);
  EXPECT_EQ(recorder->events[0].title, "With bea@example.org");
  EXPECT_EQ(recorder->events[0].allDay, (CalendarStore::DayParts{2026, 6, 12, std::nullopt, std::nullopt}));
}

TEST_F(SuggestionsTest, AnUnreachableOrRefusingServiceSaysSo) {
  auto thread = openWith({.fromEmail = "bea@example.org"});
  struct Case {
    RecordingCalendar::Answer mode;
    const char* reminders;
    const char* calendar;
  };
  const Case cases[] = {
      {RecordingCalendar::Answer::notGranted, "Quillmere couldn't reach Reminders on this computer.",
       "Quillmere couldn't reach Calendar on this computer."},
      {RecordingCalendar::Answer::refuse, "Couldn't add to Reminders: The calendar is read-only.",
       "Couldn't add to Calendar: The calendar is read-only."},
  };
  for (const auto& test : cases) {
    recorder->mode = test.mode;
    // The waits below accept any toast, so the one from the step before must go first.
    model->dismissToast();
    ::testing::internal::CaptureStderr();
    model->addToReminders(thread);
    const bool remindersToast = waitUntil([&] { return model->toast().has_value(); });
    // Ends the capture before the assertion, which would otherwise leave the test with stderr
    // still captured.
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(remindersToast);
    EXPECT_EQ(model->toast()->message, test.reminders);
    model->dismissToast();
    ::testing::internal::CaptureStderr();
    model->addToCalendar(thread, Date::fromUnix(kNow + 86400), true);
    const bool calendarToast = waitUntil([&] { return model->toast().has_value(); });
    log += ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(calendarToast);
    EXPECT_EQ(model->toast()->message, test.calendar);
    // A service that can't be reached is a warning; one that answered and refused is an error.
    EXPECT_EQ(model->toast()->tone,
              test.mode == RecordingCalendar::Answer::notGranted ? Tone::warning : Tone::danger);
    // Each failure's reason is in the log as well as on the toast.
    if (test.mode == RecordingCalendar::Answer::refuse) {
      EXPECT_NE(log.find("read-only"), std::string::npos) << log;
    }
  }
  std::lock_guard guard(recorder->lock);
  EXPECT_TRUE(recorder->reminders.empty());
}

TEST_F(SuggestionsTest, ReplyingFromElsewhereWaitsForTheMessages) {
  message(inbox, "r", {.subject = "Plans", .fromEmail = "bea@example.org"});
  ASSERT_TRUE(waitUntil([&] { return !model->threads().empty(); }));
  // The thread is only listed here, so reply must open it and wait for its messages before the
  // composer can appear.
  model->reply(model->threads().front());
  ASSERT_TRUE(waitUntil([&] { return model->composer().has_value(); }));
  EXPECT_EQ(model->composer()->subject, "Re: Plans");
}

}  // namespace
}  // namespace quillmere
