/*
 * Builds all that the sidebar shows, from the account picker and mailbox rows to the account rows
 * and footer, as one State value, and passes clicks on to the application model. The connected
 * signals and the two disclosure toggles lead to refresh(), which makes a complete new State,
 * compares it with state_ and signals only the parts that differ. Commands mostly do not touch
 * state_ themselves: they change the application model, whose signals bring the result back. Only
 * markInboxRead() may have to wait, for which it keeps a connection in pendingMark_.
 */
#include "models/sidebar/SidebarModel.h"

#include <utility>

#include <QLocale>

#include "models/app/AppModel.h"
#include "models/commands/Commands.h"
#include "models/sidebar/SidebarSettings.h"
#include "text/SearchQuery.h"

namespace quillmere {

namespace {

// A mailbox not named here goes to the main list. The order within More is that of the Mailbox
// enum, not of this array.
constexpr Mailbox kMoreMailboxes[] = {Mailbox::archive, Mailbox::junk, Mailbox::trash};

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<int>(value.size())); }

bool isUnderMore(Mailbox mailbox) {
  return std::find(std::begin(kMoreMailboxes), std::end(kMoreMailboxes), mailbox) != std::end(kMoreMailboxes);
}

}  // namespace

// Zero and negative counts give an empty text. Digits are grouped by the default locale, so 1234
// reads "1,234" in US English.
QString countText(int count) { return count > 0 ? QLocale().toString(count) : QString(); }

SidebarModel::SidebarModel(QObject* parent) : QObject(parent) { refresh(); }

SidebarModel::SidebarModel(AppModel* app, QObject* parent) : QObject(parent) { setApp(app); }

void SidebarModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  // The waiting lambda of markInboxRead() reads app_, so if it stayed connected, a snapshot of the
  // old model could mark mail in the new one.
  disconnect(pendingMark_);
  app_ = app;
  if (app_) {
    // These are the signals for what refresh() reads; a value added there needs its signal here or
    // it goes stale.
    for (auto signal : {&AppModel::accountsChanged, &AppModel::accountFilterChanged, &AppModel::mailboxChanged,
                        &AppModel::folderChanged, &AppModel::searchTextChanged, &AppModel::showsAssistantChanged,
                        &AppModel::showsSubscriptionsChanged, &AppModel::countsChanged, &AppModel::isDemoChanged,
                        &AppModel::statusesChanged, &AppModel::statusLineChanged})
      connect(app_, signal, this, &SidebarModel::refresh);
  }
  Q_EMIT appChanged();
  refresh();
}

// A folder, the subscriptions, the assistant and a search each take the selection away, although
// mailbox() keeps its value beneath them.
bool SidebarModel::isMailboxSelected(Mailbox mailbox) const {
  if (!app_ || app_->mailbox() != mailbox || app_->folder() || app_->showsSubscriptions() || app_->showsAssistant())
    return false;
  // The parsed query decides, not the raw text: a text that parses to nothing leaves the mailbox
  // selected.
  return SearchQuery::parse(app_->searchText(), app_->now(), app_->calendar()).isEmpty();
}

// Works without an application model too, giving an unselected row with count 0, so the mailboxes
// are listed from the start.
QVariantMap SidebarModel::mailboxRow(Mailbox mailbox) const {
  const bool selected = isMailboxSelected(mailbox);
  const int count = app_ ? app_->count(mailbox) : 0;
  return {
      {QStringLiteral("mailbox"), text(rawValue(mailbox))},
      {QStringLiteral("title"), text(title(mailbox))},
      {QStringLiteral("symbol"), text(selected ? symbol(mailbox) : outlineSymbol(mailbox))},
      {QStringLiteral("starTinted"), isStarTinted(mailbox)},
      {QStringLiteral("isSelected"), selected},
      {QStringLiteral("count"), count},
      {QStringLiteral("countText"), countText(count)},
  };
}

QVariantList SidebarModel::accountRowsNow() const {
  QVariantList rows;
  if (!app_) return rows;
  const auto& accounts = app_->accounts();
  const auto& unread = app_->counts().inboxUnreadByAccount;
  for (const auto& account : accounts) {
    auto found = unread.find(account.id);
    const int count = found == unread.end() ? 0 : found->second;
    // A warning takes the place of the count. With 3 unread and no problem, countText is "3" and
    // the tooltip is the address; with a problem, countText is empty, the tooltip and
    // accessibleValue hold the warning, and `count` is still 3.
    const QString warning = QString::fromStdString(app_->problem(account.id).value_or(""));
    rows.append(QVariantMap{
        {QStringLiteral("id"), QString::fromStdString(account.id)},
        {QStringLiteral("name"), QString::fromStdString(account.name)},
        {QStringLiteral("address"), QString::fromStdString(account.address)},
        {QStringLiteral("provider"), text(rawValue(account.provider))},
        {QStringLiteral("colorIndex"), account.colorIndex},
        {QStringLiteral("showsDot"), accounts.size() >= 2},
        {QStringLiteral("isSelected"), app_->accountFilter() == account.id},
        {QStringLiteral("count"), count},
        {QStringLiteral("countText"), warning.isEmpty() ? countText(count) : QString()},
        {QStringLiteral("warning"), warning},
        {QStringLiteral("tooltip"), warning.isEmpty() ? QString::fromStdString(account.address) : warning},
        {QStringLiteral("accessibleValue"), !warning.isEmpty() ? warning : count > 0 ? QString::number(count) : QString()},
    });
  }
  return rows;
}

void SidebarModel::refresh() {
  State next;
  next.moreExpanded = SidebarSettings::moreExpanded();
  next.accountsExpanded = SidebarSettings::accountsExpanded();
  next.pickerTitle = QStringLiteral("All Accounts");
  next.footerTitle = QStringLiteral("Quillmere");
  next.footerEmail = QStringLiteral("?");
  // The empty id stands for no filter and is turned back into one by chooseAccount(). This entry
  // must be added before the filter below overwrites pickerTitle.
  next.accountChoices.append(QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("title"), next.pickerTitle}});
  if (app_) {
    if (const auto& filter = app_->accountFilter()) {
      // If the filtered account is not found, the title stays "All Accounts".
      if (auto account = app_->account(*filter)) next.pickerTitle = QString::fromStdString(account->name);
    }
    for (const auto& account : app_->accounts()) {
      next.accountChoices.append(QVariantMap{
          {QStringLiteral("id"), QString::fromStdString(account.id)},
          {QStringLiteral("title"), QString::fromStdString(account.name + "   " + account.address)},
      });
    }
    next.assistantSelected = app_->showsAssistant();
    next.subscriptionsSelected = app_->showsSubscriptions();
    next.hasAccounts = !app_->accounts().empty();
    next.isDemo = app_->isDemo();
    next.status = app_->statusLine().toVariant();
    // The footer shows the first account whatever the filter is. An empty displayName makes the
    // address the title and leaves footerName empty.
    if (!app_->accounts().empty()) {
      const Account& first = app_->accounts().front();
      next.footerName = QString::fromStdString(first.displayName);
      next.footerEmail = QString::fromStdString(first.address);
      next.footerTitle = QString::fromStdString(first.displayName.empty() ? first.address : first.displayName);
    }
  }
  // moreOpen is what is shown, moreExpanded what is stored. With More folded and Trash selected,
  // moreOpen is true and moreExpanded false, so More folds again once the selection leaves it.
  next.moreOpen = next.moreExpanded;
  for (Mailbox mailbox : EnumCases<Mailbox>::all) {
    QVariantMap row = mailboxRow(mailbox);
    if (isUnderMore(mailbox)) {
      if (row.value(QStringLiteral("isSelected")).toBool()) next.moreOpen = true;
      next.moreMailboxes.append(row);
    } else {
      next.mainMailboxes.append(row);
    }
  }
  next.accountRows = accountRowsNow();
  if (next == state_) return;
  // The new state is in place before the first signal, so a slot that reads another property never
  // gets a mix of old and new.
  const State last = std::exchange(state_, std::move(next));
  const State& now = state_;
  if (now.pickerTitle != last.pickerTitle || now.accountChoices != last.accountChoices) Q_EMIT pickerChanged();
  if (now.assistantSelected != last.assistantSelected) Q_EMIT assistantSelectedChanged();
  if (now.subscriptionsSelected != last.subscriptionsSelected) Q_EMIT subscriptionsSelectedChanged();
  if (now.mainMailboxes != last.mainMailboxes || now.moreMailboxes != last.moreMailboxes) Q_EMIT mailboxesChanged();
  if (now.moreExpanded != last.moreExpanded) Q_EMIT moreExpandedChanged();
  if (now.moreOpen != last.moreOpen) Q_EMIT moreOpenChanged();
  if (now.accountsExpanded != last.accountsExpanded) Q_EMIT accountsExpandedChanged();
  if (now.hasAccounts != last.hasAccounts) Q_EMIT hasAccountsChanged();
  // The list model is the exception: it takes its new rows only here, after the signals above have
  // gone out.
  if (now.accountRows != last.accountRows) {
    accountRows_->setRecords(now.accountRows);
    Q_EMIT accountRowsChanged();
  }
  if (now.isDemo != last.isDemo) Q_EMIT isDemoChanged();
  if (now.footerTitle != last.footerTitle || now.footerName != last.footerName || now.footerEmail != last.footerEmail)
    Q_EMIT footerChanged();
  if (now.status != last.status) Q_EMIT statusChanged();
  Q_EMIT changed();
}

// Clears everything that isMailboxSelected() checks besides the mailbox, since any of it left set
// would keep the clicked row unselected. An unknown name changes nothing.
void SidebarModel::selectMailbox(const QString& mailbox) {
  auto chosen = fromRawValue<Mailbox>(mailbox.toStdString());
  if (!app_ || !chosen) return;
  app_->setSearchText("");
  app_->setFolder(std::nullopt);
  app_->setShowsSubscriptions(false);
  app_->setShowsAssistant(false);
  app_->setMailbox(*chosen);
}

void SidebarModel::openAssistant() {
  if (app_) app_->setShowsAssistant(true);
}

void SidebarModel::openSubscriptions() {
  if (app_) app_->setShowsSubscriptions(true);
}

void SidebarModel::chooseAccount(const QString& accountID) {
  if (!app_) return;
  app_->setAccountFilter(accountID.isEmpty() ? std::nullopt : std::optional<std::string>(accountID.toStdString()));
}

// Unlike chooseAccount(), a second click on the same account clears the filter: with "acct"
// active, "acct" gives no filter and "work" switches to "work".
void SidebarModel::toggleAccount(const QString& accountID) {
  if (!app_) return;
  const std::string id = accountID.toStdString();
  app_->setAccountFilter(app_->accountFilter() == id ? std::nullopt : std::optional<std::string>(id));
}

void SidebarModel::markInboxRead() {
  if (!app_) return;
  // A repeated click replaces the waiting mark instead of adding a second one.
  disconnect(pendingMark_);
  // Must be read before the two setters below, which make both conditions false. An open folder
  // counts as switching even when the mailbox is already the inbox.
  const bool switching = app_->folder() || app_->mailbox() != Mailbox::inbox;
  app_->setFolder(std::nullopt);
  app_->setMailbox(Mailbox::inbox);
  if (!switching) {
    app_->markAllRead();
    return;
  }
  // The list on screen is still the previous one: mark once the inbox's
  // own list has been applied, unless the user has moved on meanwhile.
  pendingMark_ = connect(app_, &AppModel::snapshotApplied, this, [this] {
    // Disconnects on the first snapshot, so that later ones do not mark new mail as read.
    disconnect(pendingMark_);
    if (app_ && !app_->folder() && app_->mailbox() == Mailbox::inbox) app_->markAllRead();
  });
}

void SidebarModel::checkForNewMail() {
  if (app_) Commands::run(*app_, CommandCall::plain(CommandID::checkMail), std::nullopt);
}

void SidebarModel::addAccount() {
  if (app_) Commands::run(*app_, CommandCall::plain(CommandID::addAccount), std::nullopt);
}

void SidebarModel::newMessage() {
  if (app_) app_->newMessage();
}

// No connected signal reports a change of the settings, so refresh() has to be called here. While
// a mailbox under More is selected, this changes moreExpanded but moreOpen stays true.
void SidebarModel::toggleMoreExpanded() {
  SidebarSettings::setMoreExpanded(!SidebarSettings::moreExpanded());
  refresh();
}

void SidebarModel::toggleAccountsExpanded() {
  SidebarSettings::setAccountsExpanded(!SidebarSettings::accountsExpanded());
  refresh();
}

AppModel* SidebarModel::app() const { return app_; }

}  // namespace quillmere
