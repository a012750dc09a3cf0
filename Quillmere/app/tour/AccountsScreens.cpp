// The settings window's Accounts pane: the list with a warning, the empty
// state, the editor of each kind of account and each state of its checks,
// and removal.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

#include "app/QuillmereApp.h"
#include "engine/ConnectFailure.h"
#include "models/settings/AccountsSettingsModel.h"
#include "models/setup/MicrosoftSignIn.h"
#include "store/Store.h"

namespace quillmere::tour {

namespace {

// Three accounts of a mailbox in use: a work account that cannot sign in
// (no keyring answers in the tour's home, so it waits for one), a Gmail
// account and a Microsoft account, the last two without a session, so
// without a warning.
void sampleAccounts(AppModel& model) {
  Account work = Account::make("tour-work", "Northwind", "alex@northwindlabs.com", "Alex Morgan", Provider::imap, 0,
                               "imap.northwindlabs.com", 993, ConnectionSecurity::tls, "smtp.northwindlabs.com", 465,
                               ConnectionSecurity::tls, std::nullopt, AuthKind::password, "");
  // The engine starts while this is the only one of the three accounts in the store. The other two
  // are saved after it has started, which is what leaves them without a session, so saving all
  // three first would change what the list shows.
  model.store()->saveAccount(work);
  model.startEngine(model.store());
  // Signing in fails some time after the engine starts, so events are pumped, at most 20 ms a
  // pass, until the account reports its problem. After five seconds the wait ends quietly, and the
  // screen is then shown without the warning.
  for (QDeadlineTimer deadline(5000); !model.problem("tour-work") && !deadline.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  Account personal = Account::make("tour-personal", "", "alex.morgan@gmail.com", "Alex Morgan", Provider::gmail, 1,
                                   "imap.gmail.com", 993, ConnectionSecurity::tls, "smtp.gmail.com", 465,
                                   ConnectionSecurity::tls, std::nullopt, AuthKind::password,
                                   "Alex\nSent between trains");
  personal.aliases = {"alex@morgan.family", "hello@alexmorgan.studio"};
  model.store()->saveAccount(personal);
  Account outlook = MicrosoftSignIn::account(MicrosoftOAuth::Tokens{}, "alex.morgan@outlook.com",
                                                        "Alex Morgan", "Outlook");
  // Both are replaced before the save: the screens choose this account by its fixed id, and colour
  // 2 follows the 0 and 1 of the other two.
  outlook.id = "tour-outlook";
  outlook.colorIndex = 2;
  model.store()->saveAccount(outlook);
  awaitSnapshot(model);
}

// The Accounts pane with the account chosen, its form scrolled down to the
// section named (none: the top).
QQuickWindow* accountsPane(QuillmereApp& app, const char* accountID, const char* section = nullptr,
                           const std::function<void(AccountsSettingsModel&)>& arrange = {}) {
  QQuickWindow* window = settingsPane(app, "accounts");
  auto* pane = window ? window->findChild<AccountsSettingsModel*>() : nullptr;
  // With no window the result is null, and with no model in it the window comes back as it opened,
  // with nothing chosen, arranged or scrolled.
  if (!pane) return window;
  settle();
  // A null id leaves the choice to the pane, as the plain list and the empty state do.
  if (accountID) pane->select(QString::fromLatin1(accountID));
  settle(20);
  // Runs after the choice, because the callers' functions work on the editor of the account just
  // chosen, and before the scroll, because what they change can alter the form's height. The
  // settling on either side lets bindings and layout catch up.
  if (arrange) arrange(*pane);
  settle(20);
  if (section) {
    // A depth-first search through the visual children, held in a std::function so that it can
    // call itself. An item with the right name that is hidden is passed over and the search goes
    // on; null means nothing visible has the name.
    std::function<QQuickItem*(QQuickItem*, const QString&)> find = [&](QQuickItem* item, const QString& name) -> QQuickItem* {
      if (item->objectName() == name && item->isVisible()) return item;
      for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = find(child, name)) return found;
      return nullptr;
    };
    QQuickItem* form = find(window->contentItem(), QStringLiteral("accountEditorForm"));
    QQuickItem* target = find(window->contentItem(), QString::fromLatin1(section));
    if (form && target) {
      // Two things are called contentItem here: the form's is the flickable that scrolls, and the
      // flickable's own is the item that moves inside it.
      if (auto* flickable = form->property("contentItem").value<QQuickItem*>()) {
        // The furthest the form can scroll. Content 1400 high in a view of 600 gives 800, so a
        // section at 900 asks for 888 and gets 800. Content shorter than the view makes this
        // negative, and the outer max then brings the result to 0; std::clamp would not allow an
        // upper bound below the lower one.
        const double most = flickable->property("contentHeight").toDouble() - flickable->height();
        // Measured within the moving content, so the answer does not depend on how far the form is
        // scrolled already. The 12 leaves a little room above the section.
        const double y = target->mapToItem(flickable->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 12;
        flickable->setProperty("contentY", std::max(0.0, std::min(most, y)));
      }
    }
  }
  return window;
}

// An editor whose operations reach fake servers: `outcome` runs in place of
// the test of the servers; none leaves the check running.
void fakeServers(AccountsSettingsModel& pane, std::function<void()> outcome) {
  // Starts from the standard operations and replaces some, so an operation not named below keeps
  // its real behaviour.
  AccountEditorModel::Environment environment = AccountEditorModel::Environment::standard();
  // Gives the editor a password to check with, without asking a keyring.
  environment.storedPassword = [](const std::string&) { return std::optional<std::string>("secret"); };
  if (outcome) {
    // Runs the work at once on the calling thread, so the outcome is known when this returns and
    // no wait is needed. An exception from `outcome` passes through verify to the work that called
    // it.
    environment.background = [](std::function<void()> work) { work(); };
    environment.verify = [outcome](const Account&, const std::string&,
                                   const std::function<void(ConnectStage)>&) { outcome(); };
  } else {
    // The work is dropped unrun, so nothing ever reports an end and the check stays in progress
    // for as long as the screen is up.
    environment.background = [](std::function<void()>) {};
  }
  // Replaces the step that would apply the edited account, so the sample stays as it was saved.
  environment.update = [](AppModel&, const Account&, const std::optional<std::string>&) {};
  // Each caller installs this before it starts a save or a check, and asks the pane for its editor
  // again afterwards instead of keeping an earlier pointer.
  pane.setEditorEnvironment(environment);
}

}  // namespace

// An entry pairs a function that fills the model with one that opens the window. The functions
// given to accountsPane run inside it, between the choice of the account and the scroll, so they
// can count on an editor for that account.
Screens accountsScreens() {
  Screens screens;
  screens.push_back({"settings-accounts", false, 0, sampleAccounts,
                     [](QuillmereApp& app) { return accountsPane(app, nullptr); }});
  screens.push_back({"settings-accounts-empty", false, 0, {},
                     [](QuillmereApp& app) { return accountsPane(app, nullptr); }});
  screens.push_back({"settings-accounts-password", false, 0, sampleAccounts,
                     [](QuillmereApp& app) { return accountsPane(app, "tour-personal"); }});
  screens.push_back({"settings-accounts-microsoft", false, 0, sampleAccounts,
                     [](QuillmereApp& app) { return accountsPane(app, "tour-outlook", "signInSection"); }});
  screens.push_back({"settings-accounts-password-open", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "signInSection", [](AccountsSettingsModel& pane) {
                         pane.editor()->setShowsPassword(true);
                         pane.editor()->setNewPassword(QStringLiteral("abcd efgh ijkl mnop"));
                       });
                     }});
  screens.push_back({"settings-accounts-checking", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "serversSection", [](AccountsSettingsModel& pane) {
                         fakeServers(pane, {});
                         // 587 in place of the saved 465 gives the form a change to save.
                         pane.editor()->setSmtpPortText(QStringLiteral("587"));
                         pane.editor()->saveAndReconnect();
                       });
                     }});
  screens.push_back({"settings-accounts-success", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "serversSection", [](AccountsSettingsModel& pane) {
                         // An outcome that simply returns counts as servers that accepted the
                         // account.
                         fakeServers(pane, [] {});
                         pane.editor()->checkConnection();
                       });
                     }});
  screens.push_back({"settings-accounts-failure", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", "serversSection", [](AccountsSettingsModel& pane) {
                         fakeServers(pane, [] {
                           // The failure is thrown from inside the check, the way a real one would
                           // arrive, so the message takes the editor's own path to the screen.
                           throw ConnectFailure::sendingFailed(
                               "The server refused the sign-in: 535 5.7.8 Username and Password not accepted. "
                               "Learn more at https://support.google.com/mail/?p=BadCredentials");
                         });
                         pane.editor()->checkConnection();
                       });
                     }});
  // The database refused the identity save (a trigger, as a full disk
  // would): the typed label and signature stay, marked as not saved.
  screens.push_back({"settings-accounts-not-saved", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", nullptr, [&app](AccountsSettingsModel& pane) {
                         // Has to come after the sample accounts are saved and before the typing
                         // below. From here each UPDATE of an account row aborts with "refused",
                         // while reading still works. The trigger stays in the database, and
                         // creating it a second time in the same one would be an error.
                         app.model().store()->writer().write([](sql::Connection& c) {
                           c.run("CREATE TRIGGER refuse BEFORE UPDATE ON account "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
                         });
                         pane.editor()->setName(QStringLiteral("Personal"));
                         pane.editor()->setSignature(QStringLiteral("Alex\nSent from the train"));
                         // The delay is in seconds and the deadline in milliseconds: a delay of
                         // half a second would wait 800 ms. The extra 300 gives the save time to
                         // fail. The loop has no early exit and keeps pumping events, since the
                         // delayed save needs them to run.
                         const double wait = AccountEditorModel::kIdentityDelay * 1000 + 300;
                         for (QDeadlineTimer deadline(static_cast<qint64>(wait)); !deadline.hasExpired();)
                           QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                       });
                     }});
  screens.push_back({"settings-accounts-remove", false, 0, sampleAccounts, [](QuillmereApp& app) {
                       return accountsPane(app, "tour-personal", nullptr, [](AccountsSettingsModel& pane) {
                         // Only raises the question; nothing here answers it, so the account
                         // stays.
                         pane.editor()->setConfirmsRemoval(true);
                       });
                     }});
  return screens;
}

}  // namespace quillmere::tour
