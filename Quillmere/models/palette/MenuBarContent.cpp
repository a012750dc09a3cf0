#include "models/palette/MenuBarContent.h"

#include <algorithm>

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "models/app/Mailbox.h"
#include "models/commands/Commands.h"
#include "platform/Settings.h"
#include "text/SignInCode.h"
#include "platform/SettingsWriter.h"

namespace quillmere {

namespace {

constexpr const char* kTabKey = "menuBarTab";

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string displayName(const Address& sender) { return sender.name.empty() ? sender.email : sender.name; }

}  // namespace

MenuBarContent::MenuBarContent(AppModel* model, QObject* parent) : QObject(parent), model_(model) {
  // Every input of the panel arrives with a snapshot or a status.
  for (auto signal : {&AppModel::latestUnreadChanged, &AppModel::latestUnreadPeopleChanged, &AppModel::countsChanged,
                      &AppModel::accountsChanged, &AppModel::statusLineChanged})
    connect(model, signal, this, &MenuBarContent::changed);
  connect(this, &MenuBarContent::changed, this, &MenuBarContent::refreshLists);
  refreshLists();
}

void MenuBarContent::refreshLists() {
  codes_->setRecords(codesValue());
  rows_->setRecords(rowsValue());
}

// ---- The rules ----

MenuBarContent::Tab MenuBarContent::parseTab(const std::string& stored) {
  if (stored == "updates") return Tab::updates;
  if (stored == "all") return Tab::all;
  return Tab::people;
}

std::string MenuBarContent::rawValue(Tab tab) {
  switch (tab) {
    case Tab::people: return "people";
    case Tab::updates: return "updates";
    case Tab::all: return "all";
  }
  return "people";
}

std::string MenuBarContent::title(Tab tab) {
  switch (tab) {
    case Tab::people: return "People";
    case Tab::updates: return "Updates";
    case Tab::all: return "All";
  }
  return "People";
}

std::vector<MenuBarContent::CodePair> MenuBarContent::codes(const std::vector<ThreadSummary>& latestUnread, Date now) {
  std::vector<CodePair> pairs;
  for (const auto& thread : latestUnread) {
    if (now.secondsSince(thread.date) >= kFreshCodeSeconds) continue;
    if (auto code = SignInCode::find(thread.subject, thread.snippet)) {
      pairs.push_back({thread, *code});
      if (pairs.size() == kMaxCodes) break;
    }
  }
  return pairs;
}

std::vector<ThreadSummary> MenuBarContent::threads(Tab tab, const std::vector<ThreadSummary>& latestUnread,
                                                   const std::set<std::string>& people,
                                                   const std::vector<CodePair>& codes) {
  std::vector<ThreadSummary> shown;
  for (const auto& thread : latestUnread) {
    const auto id = thread.id();
    if (std::any_of(codes.begin(), codes.end(), [&](const CodePair& pair) { return pair.thread.id() == id; }))
      continue;
    const bool fromPeople = people.count(id) > 0;
    if (tab == Tab::all || (tab == Tab::people) == fromPeople) shown.push_back(thread);
  }
  return shown;
}

int MenuBarContent::count(Tab tab, const MailboxCounts& counts, int totalInboxUnread) {
  if (tab == Tab::all) return totalInboxUnread;
  auto entry = counts.inboxUnreadByCategory.find(tab == Tab::people ? MailCategory::people : MailCategory::updates);
  return entry == counts.inboxUnreadByCategory.end() ? 0 : entry->second;
}

std::string MenuBarContent::subtitle(int people, int updates) {
  if (people == 0 && updates == 0) return "All caught up";
  std::vector<std::string> parts;
  if (people >= 1) parts.push_back(std::to_string(people) + " from people");
  if (updates >= 1) parts.push_back(std::to_string(updates) + " update" + (updates == 1 ? "" : "s"));
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : " \u00B7 ") + part;
  return text;
}

std::string MenuBarContent::countText(int count) { return count >= 1000 ? "999+" : std::to_string(count); }

// ---- For the view ----

MenuBarContent::Tab MenuBarContent::tab() const { return parseTab(Settings::standard().string(kTabKey, "people")); }

void MenuBarContent::selectTab(const QString& name) {
  SettingsWriter::shared().set(Settings::standard().file(), kTabKey, name.toStdString());
  Q_EMIT changed();
}

std::vector<MenuBarContent::CodePair> MenuBarContent::currentCodes() const {
  return codes(model_->latestUnread(), model_->now());
}

std::vector<ThreadSummary> MenuBarContent::currentThreads() const {
  return threads(tab(), model_->latestUnread(), model_->latestUnreadPeople(), currentCodes());
}

QVariantList MenuBarContent::tabsValue() const {
  QVariantList tabs;
  const Tab selected = tab();
  for (Tab each : {Tab::people, Tab::updates, Tab::all}) {
    int n = count(each, model_->counts(), model_->totalInboxUnread());
    tabs.append(QVariantMap{{"name", qs(rawValue(each))},
                            {"title", qs(title(each))},
                            {"countText", n >= 1 ? qs(countText(n)) : QString()},
                            {"selected", each == selected}});
  }
  return tabs;
}

QVariantMap MenuBarContent::rowValue(const ThreadSummary& thread) const {
  // Today and yesterday show only the time; any other day, a later one from
  // a sender with a wrong clock too, its date.
  const std::string date = formatListDate(thread.date, model_->now(), model_->calendar());
  int accountColor = -1;
  if (model_->accounts().size() > 1)
    if (auto account = model_->account(thread.accountID)) accountColor = account->colorIndex;
  return {{"id", qs(thread.id())},
          {"name", qs(displayName(thread.sender))},
          {"senderName", qs(thread.sender.name)},
          {"email", qs(thread.sender.email)},
          {"subject", thread.subject.empty() ? QStringLiteral("(no subject)") : qs(thread.subject)},
          {"snippet", qs(thread.snippet)},
          {"date", qs(date)},
          {"accountColor", accountColor}};
}

QVariantList MenuBarContent::codesValue() const {
  QVariantList codes;
  for (const auto& pair : currentCodes()) {
    const auto name = qs(displayName(pair.thread.sender));
    codes.append(QVariantMap{{"id", qs(pair.thread.id())},
                             {"name", name},
                             {"senderName", qs(pair.thread.sender.name)},
                             {"email", qs(pair.thread.sender.email)},
                             {"code", qs(pair.code)},
                             {"accessibleText", QStringLiteral("Sign-in code from %1: %2").arg(name, qs(pair.code))}});
  }
  return codes;
}

QVariantList MenuBarContent::rowsValue() const {
  QVariantList rows;
  auto threads = currentThreads();
  for (size_t i = 0; i < threads.size() && i < kMaxRows; ++i) rows.append(rowValue(threads[i]));
  return rows;
}

int MenuBarContent::moreCount() const {
  const int shown = static_cast<int>(std::min<size_t>(currentThreads().size(), kMaxRows));
  return std::max(0, count(tab(), model_->counts(), model_->totalInboxUnread()) - shown);
}

QString MenuBarContent::moreText() const { return QStringLiteral("%1 more in Quillmere").arg(moreCount()); }

QString MenuBarContent::subtitleText() const {
  return qs(subtitle(count(Tab::people, model_->counts(), 0), count(Tab::updates, model_->counts(), 0)));
}

QString MenuBarContent::emptyText() const {
  switch (tab()) {
    case Tab::updates: return QStringLiteral("No unread updates");
    case Tab::all: return QStringLiteral("All caught up");
    case Tab::people: break;
  }
  return QStringLiteral("No one\u2019s waiting on you");
}

QString MenuBarContent::emptySymbol() const {
  return tab() == Tab::updates ? QStringLiteral("tray") : QStringLiteral("checkmark.circle");
}

QVariantMap MenuBarContent::statusValue() const { return model_->statusLine().toVariant(); }

// ---- Commands ----

std::optional<ThreadSummary> MenuBarContent::find(const QString& id) const {
  const auto wanted = id.toStdString();
  for (const auto& thread : model_->latestUnread())
    if (thread.id() == wanted) return thread;
  return std::nullopt;
}

void MenuBarContent::checkForNewMail() { Commands::run(*model_, CommandCall::plain(CommandID::checkMail), std::nullopt); }

void MenuBarContent::newMessage() {
  Q_EMIT mainWindowRequested();
  model_->newMessage();
}

void MenuBarContent::openConversation(const QString& id) {
  auto thread = find(id);
  Q_EMIT mainWindowRequested();
  if (thread) model_->reveal(thread->accountID, thread->threadKey);
}

void MenuBarContent::archive(const QString& id) {
  if (auto thread = find(id)) Commands::run(*model_, CommandCall::plain(CommandID::archive), *thread);
}

void MenuBarContent::markRead(const QString& id) {
  if (auto thread = find(id); thread && thread->isUnread)
    Commands::run(*model_, CommandCall::plain(CommandID::toggleUnread), *thread);
}

void MenuBarContent::copyCode(const QString& id) {
  for (const auto& pair : currentCodes())
    if (qs(pair.thread.id()) == id) return Commands::run(*model_, CommandCall::copyCode(pair.code), pair.thread);
}

void MenuBarContent::showMore() {
  Q_EMIT mainWindowRequested();
  switch (tab()) {
    case Tab::people: model_->setInboxSplit(InboxSplit::people); break;
    case Tab::updates: model_->setInboxSplit(InboxSplit::updates); break;
    case Tab::all: break;
  }
}

void MenuBarContent::openMainWindow() { Q_EMIT mainWindowRequested(); }
void MenuBarContent::openSettings() { Q_EMIT settingsRequested(); }
void MenuBarContent::quit() { Q_EMIT quitRequested(); }

}  // namespace quillmere
