// The composer's bottom bar: sending now or later with the recipients
// checked first, the send-later panel's state, the Write toggle, the From
// line, attachments and their chips, snippets and the follow-up reminder.
#include <QPointer>
#include <QVariantMap>

#include <chrono>

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "models/composer/ComposerAttachments.h"
#include "models/composer/ComposerFields.h"
#include "models/composer/ComposerView.h"
#include "desktop/FileChooser.h"
#include "models/composer/SendLater.h"
#include "models/reader/AttachmentTileText.h"

namespace quillmere {

namespace {

// The length goes along because a string_view need not end in a zero byte.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The panel shows and sends nothing sooner than a minute from now.
constexpr double kScheduleLead = 60;

// These names go out through followUpName and followUpChoices and come back through
// chooseFollowUp, which compares them exactly.
std::string_view followUpRaw(FollowUpOption option) {
  switch (option) {
    case FollowUpOption::oneDay: return "oneDay";
    case FollowUpOption::threeDays: return "threeDays";
    case FollowUpOption::oneWeek: return "oneWeek";
  }
  // Reached only by a value outside the enum. Without a default label in the switch, a compiler
  // can warn when an option is added but not named here.
  return "";
}

// followUpHelp puts the title in the middle of a sentence in lower case, "In 1 week" giving
// "Reminder in 1 week if nobody replies", so a new title has to read well there too.
std::string_view followUpTitle(FollowUpOption option) {
  switch (option) {
    case FollowUpOption::oneDay: return "In 1 day";
    case FollowUpOption::threeDays: return "In 3 days";
    case FollowUpOption::oneWeek: return "In 1 week";
  }
  return "";
}

}  // namespace

// ---- Sending ----

void ComposerView::send(std::optional<Date> at) {
  if (!app_) return;
  // The quick choices and the schedule panel send through here as well, so this one check covers
  // them all. On a problem the app isn't called, and the composer stays open with the focus in the
  // To field.
  if (auto problem = ComposerFields::recipientProblem(draft_.to, draft_.cc, draft_.bcc)) {
    setRecipientError(q(*problem));
    setFocus(QStringLiteral("to"));
    return;
  }
  // The HTML goes into the copy that is sent; draft_ stays without it.
  app_->send(draftWithHTML(), at);
}

void ComposerView::sendLater(const QString& choice) {
  // The qualifier is needed: inside this class the plain name finds the member function, not the
  // free one that parses the choice.
  auto parsed = quillmere::sendLater(choice.toStdString());
  if (!parsed || !app_) return;
  // The choice becomes a moment only now, so it counts from the click and not from when the
  // choices were listed.
  send(date(*parsed, app_->now(), app_->calendar()));
}

// ---- The send-later panel ----

void ComposerView::chooseSendTime() {
  if (!app_) return;
  // isSchedulableDay reckons from this moment, so the set of open days stays put while the panel
  // is shown. It is set before the panel appears, and each opening presets tomorrow morning
  // afresh.
  scheduleOpenedAt_ = app_->now();
  setCustomSendDate(date(SendLater::tomorrowMorning, scheduleOpenedAt_, app_->calendar()));
  setShowsSchedulePicker(true);
}

void ComposerView::scheduleChosenTime() {
  if (!app_) return;
  // Closed before sending, so a recipient problem found by send shows in the composer with the
  // panel out of the way.
  setShowsSchedulePicker(false);
  const Date earliest = app_->now().adding(kScheduleLead);
  // The chosen time may lie in the past, picked so or passed while the panel stood open. At 21:26
  // a choice of 09:00 today goes out at 21:27.
  send(customSendDate_ > earliest ? customSendDate_ : earliest);
}

void ComposerView::setShowsSchedulePicker(bool shows) {
  // Only a real change is signalled, so a handler that sets the same value back can't start a
  // loop.
  if (showsSchedulePicker_ == shows) return;
  showsSchedulePicker_ = shows;
  Q_EMIT showsSchedulePickerChanged();
}

void ComposerView::setCustomSendDate(Date date) {
  if (customSendDate_ == date) return;
  customSendDate_ = date;
  Q_EMIT customSendDateChanged();
}

// Replaces the date and keeps the time of day. A past day isn't refused here: moveScheduleDay asks
// isSchedulableDay first, and scheduleChosenTime raises a moment that is too early.
void ComposerView::setScheduleDay(int year, int month, int day) {
  if (!app_) return;
  WallTime time = wallTime(customSendDate_, app_->calendar());
  time.year = year;
  time.month = month;
  time.day = day;
  // When the parts give no moment, the earlier choice stands.
  if (auto moment = dateOf(time, app_->calendar())) setCustomSendDate(*moment);
}

void ComposerView::moveScheduleDay(int days) {
  if (!app_) return;
  namespace chrono = std::chrono;
  const WallTime time = wallTime(customSendDate_, app_->calendar());
  // Adding to a count of days carries over the ends of months and years: 29 May and 7 days is 5
  // June. No time zone takes part, so a clock change on the way can't shift the date.
  const chrono::year_month_day moved{chrono::sys_days{chrono::year{time.year} / time.month / time.day} +
                                     chrono::days{days}};
  const int year = static_cast<int>(moved.year());
  // A chrono month or day converts only to unsigned, hence the two casts.
  const int month = static_cast<int>(static_cast<unsigned>(moved.month()));
  const int day = static_cast<int>(static_cast<unsigned>(moved.day()));
  // A move into a closed day is dropped whole, not shortened to the first open day.
  if (isSchedulableDay(year, month, day)) setScheduleDay(year, month, day);
}

// The counterpart of setScheduleDay: the date stays, and a time already past is accepted until
// scheduleChosenTime raises it.
void ComposerView::setScheduleTime(int hour, int minute) {
  if (!app_) return;
  WallTime time = wallTime(customSendDate_, app_->calendar());
  time.hour = hour;
  time.minute = minute;
  if (auto moment = dateOf(time, app_->calendar())) setCustomSendDate(*moment);
}

bool ComposerView::isSchedulableDay(int year, int month, int day) const {
  if (!app_) return false;
  const WallTime earliest = wallTime(scheduleOpenedAt_.adding(kScheduleLead), app_->calendar());
  // A day is open when its last minute is. Opened at 21:26 on 28 May, 28 May 23:59 is late enough
  // and 27 May 23:59 isn't. Opened at 23:59:30, the earliest moment falls on the next day, and
  // today is closed.
  return WallTime{year, month, day, 23, 59} >= earliest;
}

// The five parts are worked out from customSendDate_ at each call, in the app's calendar, so they
// can't drift from the moment that is sent. Without an app they are 0.
int ComposerView::scheduleYear() const { return app_ ? wallTime(customSendDate_, app_->calendar()).year : 0; }
int ComposerView::scheduleMonth() const { return app_ ? wallTime(customSendDate_, app_->calendar()).month : 0; }
int ComposerView::scheduleDay() const { return app_ ? wallTime(customSendDate_, app_->calendar()).day : 0; }
int ComposerView::scheduleHour() const { return app_ ? wallTime(customSendDate_, app_->calendar()).hour : 0; }
int ComposerView::scheduleMinute() const { return app_ ? wallTime(customSendDate_, app_->calendar()).minute : 0; }

QString ComposerView::scheduleSummary() const {
  if (!app_) return {};
  return q(formatTimestamp(customSendDate_, app_->now(), app_->calendar()));
}

// "value" is the text sendLater parses back; "title" is for display only.
QVariantList ComposerView::laterChoices() const {
  QVariantList choices;
  for (SendLater choice : kAllSendLater)
    choices.append(QVariantMap{{QStringLiteral("value"), q(rawValue(choice))}, {QStringLiteral("title"), q(quillmere::title(choice))}});
  return choices;
}

// ---- The Write toggle and the From line ----

void ComposerView::toggleAIWriter() {
  setShowsAIBar(!showsAIBar_);
  // The setter has already changed the flag, so this is the new state: the focus moves when the
  // bar opens and is left alone when it closes.
  if (showsAIBar_) setFocus(QStringLiteral("ai"));
}

QString ComposerView::writeHelp() const {
  return showsAIBar_ ? QStringLiteral("Hide the AI writer")
                     : QStringLiteral("Write or change this message with AI, on your computer");
}

QString ComposerView::fromLine() const {
  // With several senders to choose from, the From menu takes this line's place.
  if (style_ != Style::full || !app_ || hasFromChoices()) return {};
  auto account = app_->account(draft_.accountID);
  return account ? QStringLiteral("From ") + q(account->address) : QString();
}

// ---- Attachments ----

void ComposerView::chooseAttachments() {
  // The answer may come after the composer has closed. A QPointer turns null when its object is
  // destroyed, where a captured this would dangle.
  QPointer<ComposerView> self(this);
  auto done = [self](FileChooser::Outcome outcome, std::vector<std::filesystem::path> files) {
    if (!self) return;
    // A cancelled choice matches neither branch: the draft and any earlier attachment error stay
    // as they are.
    if (outcome == FileChooser::Outcome::chosen) {
      self->attachPaths(files);
    } else if (outcome == FileChooser::Outcome::failed && self->app_) {
      self->app_->toasts().show(FileChooser::kCannotShow, "exclamationmark.triangle.fill", Tone::danger);
    }
  };
  FileChooser* chooser = FileChooser::shared();
  // With no chooser installed, the same callback reports the failure, so both cases show one
  // message.
  if (!chooser) return done(FileChooser::Outcome::failed, {});
  chooser->chooseFiles(QStringLiteral("Attach files"), {}, std::move(done));
}

void ComposerView::attachFiles(const QList<QUrl>& urls) {
  std::vector<std::filesystem::path> paths;
  // URLs that aren't local files are skipped without an error. The call below runs even when none
  // are left, which still clears the old error.
  for (const QUrl& url : urls)
    if (url.isLocalFile()) paths.emplace_back(url.toLocalFile().toStdString());
  attachPaths(paths);
}

// Both edit the draft's files in place: a copy of the list copied the bytes
// of every file already attached (up to 25 MB, and as long a stall).
void ComposerView::attachPaths(const std::vector<std::filesystem::path>& paths) {
  // Cleared first, so an error from an earlier pick doesn't outlive one that succeeds.
  setAttachmentError({});
  const size_t before = draft_.attachments.size();
  auto error = ComposerAttachments::attach(draft_.attachments, paths);
  // attach only appends, so a changed size means that something was added. One pick can both add
  // files and return an error; if all were refused, no change is announced.
  if (draft_.attachments.size() != before) onAttachmentCountChanged();
  if (error) setAttachmentError(q(*error));
}

void ComposerView::removeAttachment(int index) {
  // An index may be stale by the time it arrives, and erasing outside the list is undefined. After
  // a removal the later files move down by one.
  if (index < 0 || index >= attachmentCount()) return;
  draft_.attachments.erase(draft_.attachments.begin() + index);
  onAttachmentCountChanged();
}

// The chips keep the order of the draft's files, so a chip's position is the index
// removeAttachment takes.
QVariantList ComposerView::attachmentChips() const {
  QVariantList chips;
  for (const auto& file : draft_.attachments) {
    const QString name = q(file.filename);
    chips.append(QVariantMap{
        {QStringLiteral("filename"), name},
        {QStringLiteral("sizeText"), q(AttachmentTileText::byteCount(static_cast<std::int64_t>(file.data.size())))},
        {QStringLiteral("icon"), AttachmentTileText::iconName(file.filename)},
        {QStringLiteral("removeLabel"), QStringLiteral("Remove ") + name},
    });
  }
  return chips;
}

// ---- Snippets ----

void ComposerView::insertSnippet(const QString& id) {
  if (!app_) return;
  // An id that matches no snippet inserts nothing.
  for (const Snippet& snippet : app_->snippets())
    if (q(snippet.id.uuidString()) == id) return insertSnippet(snippet);
}

void ComposerView::insertSnippet(const Snippet& snippet) {
  if (!app_ || !editor_->document()) return;
  // Only the first To address fills the name placeholders; Cc and Bcc play no part. Without one,
  // the snippet gets an empty recipient and picks its own wording.
  auto recipients = Address::parseList(draft_.to);
  std::optional<Address> recipient;
  if (!recipients.empty()) recipient = recipients.front();
  // The draft's account may have been removed; the sender's name is then empty.
  auto account = app_->account(draft_.accountID);
  const std::string text =
      snippet.filled(recipient, account ? account->displayName : std::string(), app_->now(), app_->calendar());
  Q_EMIT bodyFocusRequested();
  editor_->insertText(q(text));
}

QVariantList ComposerView::snippetItems() const {
  QVariantList items;
  if (!app_) return items;
  for (const Snippet& snippet : app_->snippets())
    items.append(QVariantMap{{QStringLiteral("id"), q(snippet.id.uuidString())}, {QStringLiteral("name"), q(snippet.name)}});
  return items;
}

// ---- Follow-up ----

QString ComposerView::followUpName() const { return draft_.followUp ? q(followUpRaw(*draft_.followUp)) : QString(); }

// An empty option clears the reminder, while an unknown one leaves it as it was. Choosing the
// current option again doesn't switch it off.
void ComposerView::chooseFollowUp(const QString& option) {
  for (FollowUpOption candidate : kAllFollowUpOptions)
    if (q(followUpRaw(candidate)) == option) return setFollowUp(candidate);
  if (option.isEmpty()) setFollowUp(std::nullopt);
}

QString ComposerView::followUpHelp() const {
  if (!draft_.followUp) return QStringLiteral("Remind me if nobody replies");
  return QStringLiteral("Reminder ") + q(followUpTitle(*draft_.followUp)).toLower() +
         QStringLiteral(" if nobody replies");
}

QVariantList ComposerView::followUpChoices() const {
  QVariantList choices;
  // An empty optional equals no option, so without a reminder nothing is checked.
  for (FollowUpOption option : kAllFollowUpOptions)
    choices.append(QVariantMap{{QStringLiteral("value"), q(followUpRaw(option))},
                               {QStringLiteral("title"), q(followUpTitle(option))},
                               {QStringLiteral("checked"), draft_.followUp == option}});
  return choices;
}

}  // namespace quillmere
