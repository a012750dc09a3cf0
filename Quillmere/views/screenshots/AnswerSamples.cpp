/*
 * Turns a fixed table of conversations and a canned answer text into one assistant turn, and hands
 * it to the view model that the screens draw. Setting the name rebuilds the whole turn: the table
 * becomes the source list, dated back from the current time, and the name picks the text, the
 * error or the working state. The numbers in the answer texts are positions in that table, so the
 * two must change together. The archived keys are kept beside the view model and applied again
 * after every new turn, so a screen may set both properties in either order.
 */
#include "AnswerSamples.h"

#include <QtQml/qqml.h>

#include <vector>

namespace quillmere {

namespace {

struct Conversation {
  const char* key;
  const char* name;
  const char* email;
  const char* subject;
  double minutesAgo;
  bool unread;
};

// Numbered from 1 in this order, as the model sees them.
const Conversation kConversations[] = {
    {"priya", "Priya Shah", "priya@northwindlabs.com", "Q4 roadmap: can you review section 3?", 40, true},
    {"vercel", "Vercel", "security@vercel.com", "Your sign-in code is 482 913", 4, true},
    {"marcus", "Marcus Lee", "marcus@northwindlabs.com", "Onboarding copy, final draft", 190, false},
    {"elena", "Elena Rossi", "elena.rossi@example.com", "Lease renewal: the new terms", 1500, true},
    {"fold", "The Fold", "hello@thefold.news", "Issue 212: The quiet web", 300, false},
    {"figma", "Figma", "no-reply@figma.com", "New comments on Checkout flow", 95, true},
    {"linear", "Linear", "notifications@linear.app", "ATL-1043 Search results flicker while typing", 2900, false},
    {"stripe", "Stripe", "receipts@stripe.com", "Your receipt from Figma #2291-4417", 3000, false},
    {"github", "GitHub", "noreply@github.com", "[GitHub] A new public key was added", 4400, false},
};

// Both the bracketed numbers and the first column count from 1 in kConversations: 4 is Elena's
// lease, not Marcus. Inserting or reordering a conversation there shifts what these rows describe.
constexpr const char* kAnswer =
    "SUMMARY: Two things need you today: Priya wants your review of **section 3** before Thursday's call [1], and "
    "the lease renewal needs your signature [4]. Your Vercel sign-in code is still live [2]. The rest is "
    "*newsletters and notifications* [5][6].\n"
    "1 | reply | Wants your review of section 3 before Thursday's board call.\n"
    "2 | urgent | Sign-in code for your dashboard.\n"
    "4 | urgent | Sign and return the renewal by Friday; the rent rises by 3 %.\n"
    "3 | read | The final welcome emails, worth a skim before they ship.\n"
    "5 | promo | This week: the quiet web, and why small sites are back.\n"
    "6 | fyi | Two new comments on Checkout flow.\n"
    "7 | fyi |\n"
    "8 | fyi | Receipt for $45.00.\n"
    "9 | fyi |";

// The rows start at 5 because setName attaches all nine sources to this text too, so 5 is still
// The Fold and 9 is still GitHub.
constexpr const char* kUpdates =
    "SUMMARY: Nothing needs you; five updates and newsletters came in [5][6].\n"
    "5 | promo | This week: the quiet web, and why small sites are back.\n"
    "6 | fyi | Two new comments on Checkout flow.\n"
    "7 | fyi |\n"
    "8 | fyi | Receipt for $45.00.\n"
    "9 | fyi |";

}  // namespace

// The view model is a child of this object, which deletes it; that is why a raw pointer is enough.
AnswerSample::AnswerSample(QObject* parent) : QObject(parent), answer_(new AnswerViewModel(this)) {}

void AnswerSample::registerType() { qmlRegisterType<AnswerSample>("QuillmereScreens", 1, 0, "AnswerSample"); }

void AnswerSample::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  const Date now = Date::now();
  AssistantTurn turn{.id = UUID::random(), .role = AssistantTurn::Role::assistant};
  for (const auto& c : kConversations) {
    // The offset is in seconds and negative to go back: 40 minutes gives -2400. All dates derive
    // from one clock reading, so the gaps between them are exact.
    turn.sources.push_back(ThreadSummary{.accountID = "demo", .threadKey = c.key, .subject = c.subject,
                                         .sender = {c.name, c.email}, .date = now.adding(-60 * c.minutesAgo),
                                         .messageCount = 1, .isUnread = c.unread});
  }
  if (name == QLatin1String("working")) {
    turn.isWorking = true;
  } else if (name == QLatin1String("failed")) {
    // The text breaks off mid-sentence and has no rows, to match an answer cut short by the error
    // below.
    turn.text = "SUMMARY: Priya wants your review of section 3 [1], and the lease renewal";
    turn.error = "The model stopped before it finished. Try asking again.";
  } else if (name == QLatin1String("updates")) {
    turn.text = kUpdates;
  } else {
    // Any name not matched above lands here, not just "answer".
    turn.text = kAnswer;
  }
  answer_->setIsLatest(true);
  answer_->setTurn(turn);
  // This has to follow setTurn so that it acts on the new turn. The prefix repeats the accountID
  // given to the sources, so "priya" becomes "demo|priya".
  for (const QString& key : archived_) answer_->archive(QStringLiteral("demo|") + key);
  Q_EMIT changed();
}

void AnswerSample::setArchived(const QStringList& keys) {
  if (keys == archived_) return;
  archived_ = keys;
  for (const QString& key : keys) answer_->archive(QStringLiteral("demo|") + key);
  Q_EMIT changed();
}

}  // namespace quillmere
