/*
 * Drives the form through its setters and buttons, with a store and model behind it and recording
 * fakes for the keyring, servers and sign-in. Time moves only when a test advances the shared
 * timers, and background work and its results wait in two queues until a test runs them. Identity
 * edits are followed through their delay into the store, while a server check ends in the fakes'
 * list of updates and never reaches the store. Tests of the static helpers need no editor and run
 * from tables.
 */
#include "models/settings/AccountEditorModel.h"

#include <gtest/gtest.h>

#include <deque>

#include <QLocale>

#include "engine/ConnectFailure.h"
#include "models/testing/AppModelFixture.h"
#include "models/testing/SetupFlowFakes.h"
#include "platform/Keychain.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::FakeMicrosoftSignIn;
using Kind = AccountEditorModel::CheckState::Kind;

TEST(AccountEditorAliases, Parsing) {
  struct Case {
    const char* input;
    std::vector<std::string> aliases;
  };
  const Case cases[] = {
      {"a@x.org b@y.org", {"a@x.org", "b@y.org"}},
      {"a@x.org\nb@y.org", {"a@x.org", "b@y.org"}},
      {"a@x.org,, word", {"a@x.org"}},
      {"word", {}},
      {"@", {"@"}},
      {"", {}},
      {" ,a@x.org,A@x.org, ", {"a@x.org", "A@x.org"}},  // kept as typed, duplicates too
      {"a@x.org\tb@y.org", {"a@x.org\tb@y.org"}},       // a tab splits nothing
  };
  for (const auto& c : cases) EXPECT_EQ(AccountEditorModel::parseAliases(c.input), c.aliases) << c.input;
}

TEST(AccountEditorServerFields, OnlyHostsPortsAndUserNameCount) {
  const Account stored = testing::makeAccount("a", "ann@example.com");
  struct Case {
    const char* what;
    std::function<void(Account&)> change;
    bool differs;
  };
  const Case cases[] = {
      {"IMAP port", [](Account& a) { a.imapPort = 143; }, true},
      {"SMTP port", [](Account& a) { a.smtpPort = 587; }, true},
      {"IMAP host", [](Account& a) { a.imapHost = "imap.other.org"; }, true},
      {"SMTP host", [](Account& a) { a.smtpHost = "smtp.other.org"; }, true},
      {"user name", [](Account& a) { a.username = "ann"; }, true},
      {"signature", [](Account& a) { a.signature = "Ann"; }, false},
      {"label", [](Account& a) { a.name = "Work"; }, false},
      {"aliases", [](Account& a) { a.aliases = {"x@y.org"}; }, false},
      {"security", [](Account& a) { a.imapSecurity = ConnectionSecurity::startTLS; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row keeps the changes from adding up: with one shared copy, the port
    // changed in the first row would make the signature row differ too.
    Account edited = stored;
    c.change(edited);
    EXPECT_EQ(AccountEditorModel::serversDiffer(edited, stored), c.differs) << c.what;
  }
}

TEST(AccountEditorTexts, FailuresOfATest) {
  struct Case {
    std::exception_ptr error;
    const char* text;
  };
  // The errors are wrapped without being thrown, as failureText takes the same exception pointer
  // that a background test hands back. Texts with a detail show it after a fixed lead, such as
  // "Couldn't reach " before the host.
  const Case cases[] = {
      {std::make_exception_ptr(ConnectFailure::unreachable("imap.example.org")), "Couldn't reach imap.example.org."},
      {std::make_exception_ptr(ConnectFailure::rejected()), "The server didn't accept the password."},
      {std::make_exception_ptr(ConnectFailure::sendingFailed("The server refused the sign-in.")),
       "Reading works, sending failed: The server refused the sign-in."},
      {std::make_exception_ptr(ConnectFailure::other("The folders couldn't be listed.")),
       "The folders couldn't be listed."},
      {std::make_exception_ptr(MicrosoftOAuth::Failure::expired("No sign-in is stored for this account.")),
       "Microsoft needs you to sign in again. No sign-in is stored for this account."},
      {std::make_exception_ptr(TimeoutError()), "The server took too long to answer."},
  };
  for (const auto& c : cases) EXPECT_EQ(AccountEditorModel::failureText(c.error), c.text);
}

// What the editor reaches outside its form, with both thread hops queued so
// that a test decides when a test runs and when its result comes back.
struct EditorFakes {
  // What the keyring look-up answers; reset it to stand for an account without a stored password.
  std::optional<std::string> stored = "stored-secret";
  std::exception_ptr failure;        // thrown by the test of the servers
  std::exception_ptr tokenFailure;   // thrown by the access-token step
  std::exception_ptr updateFailure;  // thrown by storing
  // One call of verify. The account is copied, so later typing in the form can't change what the
  // record says was tested.
  struct Tested {
    Account account;
    std::string secret;
  };
  // Holds refused tests as well as passed ones, because verify records before it throws.
  std::vector<Tested> tested;
  // Holds only updates that went through: a refused one throws before it is recorded.
  std::vector<std::pair<Account, std::optional<std::string>>> updated;
  // One record per sign-in started, shared with the fake session so that a test can still reach
  // its loginHint and its done callback.
  std::vector<std::shared_ptr<FakeMicrosoftSignIn::Record>> signIns;
  std::vector<std::string> remembered;
  std::deque<std::function<void()>> background, posted;

  // The lambdas capture this object by address and read its fields when called. A test can
  // therefore set a failure after the editor is made, but the fakes must outlive the editor and
  // stay where they are.
  AccountEditorModel::Environment environment() {
    AccountEditorModel::Environment environment;
    environment.background = [this](std::function<void()> work) { background.push_back(std::move(work)); };
    environment.post = [this](std::function<void()> task) { posted.push_back(std::move(task)); };
    environment.storedPassword = [this](const std::string&) { return stored; };
    environment.accessToken = [this](const Account&) -> std::string {
      if (tokenFailure) std::rethrow_exception(tokenFailure);
      return "access-token";
    };
    environment.verify = [this](const Account& account, const std::string& secret,
                                const std::function<void(ConnectStage)>&) {
      tested.push_back({account, secret});
      if (failure) std::rethrow_exception(failure);
    };
    environment.update = [this](AppModel&, const Account& account, const std::optional<std::string>& secret) {
      if (updateFailure) std::rethrow_exception(updateFailure);
      updated.emplace_back(account, secret);
    };
    environment.makeMicrosoftSignIn = [this] {
      signIns.push_back(std::make_shared<FakeMicrosoftSignIn::Record>());
      return std::make_unique<FakeMicrosoftSignIn>(signIns.back(),
                                                   [this](std::function<void()> task) { posted.push_back(task); });
    };
    environment.rememberTokens = [this](const MicrosoftOAuth::Tokens&, const std::string& accountID) {
      remembered.push_back(accountID);
    };
    return environment;
  }

  // Runs queued work and results until none is left.
  void runAll() {
    // Both queues are looked at again after each task, since a finished piece of work posts its
    // result and a result may start more work.
    while (!background.empty() || !posted.empty()) {
      // Background work goes first; a posted result runs only when no background work is waiting.
      auto& queue = background.empty() ? posted : background;
      // Taken out of its queue before it runs, so the queue holds only what is still to do while
      // the task appends to it.
      auto next = std::move(queue.front());
      queue.pop_front();
      next();
    }
  }
  void deliverSignIn(std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error = nullptr) {
    // The exchange empties the callback before calling it, so a second delivery to the same
    // session calls nothing. The queues are run even then.
    if (auto done = std::exchange(signIns.back()->done, nullptr)) done(std::move(tokens), error);
    runAll();
  }
};

class AccountEditorTest : public testing::AppModelFixture {
 protected:
  // The order matters: the store must be set up before its accounts are read, and the model must
  // hold them before front() is taken, which needs a list that isn't empty.
  void SetUp() override {
    AppModelFixture::SetUp();
    showStoredAccounts();
    editor = makeEditor(model->accounts().front());
  }
  // The model takes the stored accounts as its observation would.
  void showStoredAccounts() {
    Store::Snapshot snapshot;
    snapshot.accounts = store().accounts();
    model->apply(snapshot);
  }
  // Calls appeared() as the pane would; without it the editor neither parses aliases nor saves
  // identity edits. Tests of the time before that build the editor directly.
  std::unique_ptr<AccountEditorModel> makeEditor(const Account& account) {
    auto made = std::make_unique<AccountEditorModel>(model.get(), account, timers, fakes.environment());
    made->appeared();
    return made;
  }
  Account stored() {
    for (const Account& account : store().accounts())
      if (account.id == "acct") return account;
    // A missing account gives a default one, so the comparison in the test fails instead of the
    // helper.
    return {};
  }
  // Writes a field behind the editor's back, so that a later save shows.
  void storeBehindTheForm(const std::function<void(Account&)>& change) {
    // Reads the whole account and writes it back with one change, so the other fields keep what
    // the store holds now rather than what the form shows.
    Account account = stored();
    change(account);
    store().saveAccount(account);
  }
  // Records each state the result display passes through.
  void recordStates() {
    QObject::connect(editor.get(), &AccountEditorModel::changed, [this] {
      const std::string state = editor->checkStateName().toStdString();
      // The signal fires for every kind of change, so repeats of a state are folded into one
      // entry. The state at the time of connecting is not recorded by itself.
      if (states.empty() || states.back() != state) states.push_back(state);
    });
  }

  // Declared before the editor so that it is destroyed after it: the editor's environment points
  // into this object.
  EditorFakes fakes;
  std::unique_ptr<AccountEditorModel> editor;
  std::vector<std::string> states;
};

TEST_F(AccountEditorTest, ABurstOfTypingSavesOnceHalfASecondAfterTheLastKey) {
  for (const char* label : {"W", "Wo", "Wor", "Work"}) {
    editor->setName(label);
    // The keys fall at 0, 0.3, 0.6 and 0.9 s, each gap shorter than the 0.5 s delay, so each key
    // starts the wait again. A delay counted from the first key would have saved "Wo" at 0.5 s.
    timers->advance(0.3);
  }
  // The clock stands at 1.2 s, 0.3 s after "Work" was typed; the save is due at 1.4 s.
  EXPECT_EQ(stored().name, "acct");
  // Moves to 1.45 s, just past the due time.
  timers->advance(0.25);
  EXPECT_EQ(stored().name, "Work");
  EXPECT_EQ(model->accounts().front().name, "Work");
  // Nothing more follows the burst: a value stored meanwhile stays.
  storeBehindTheForm([](Account& a) { a.name = "Elsewhere"; });
  timers->advance(5);
  EXPECT_EQ(stored().name, "Elsewhere");
}

TEST_F(AccountEditorTest, RevertedEditsAndServerFieldsSaveNothing) {
  const Account before = model->accounts().front();
  editor->setDisplayName("Someone Else");
  timers->advance(0.2);
  editor->setDisplayName(QString::fromStdString(before.displayName));
  editor->setImapPort(143);
  // Without this a save of the reverted name would go unnoticed, as it would write the value
  // already stored. Now it would overwrite "Behind".
  storeBehindTheForm([](Account& a) { a.displayName = "Behind"; });
  timers->advance(2);
  EXPECT_EQ(stored().displayName, "Behind");
  EXPECT_EQ(stored().imapPort, before.imapPort);
  EXPECT_TRUE(editor->serversChanged());
  // The comparison is with the original account, so typing the old port back is enough to end the
  // change; no save is needed.
  editor->setImapPort(before.imapPort);
  EXPECT_FALSE(editor->serversChanged());
}

TEST_F(AccountEditorTest, AnEditorThatGoesAwayDropsItsSave) {
  editor->setSignature("Sent from the train");
  timers->advance(0.4);
  // Destroyed 0.4 s into the 0.5 s delay. The timers live on and pass the due time, but the
  // dropped handle leaves nothing to run.
  editor.reset();
  timers->advance(1);
  EXPECT_EQ(stored().signature, "");
}

// The database refuses the identity save (a trigger, as a full disk
// would): the form keeps what was typed and marks those fields as not
// saved, beside the failure toast, until a save works.
TEST_F(AccountEditorTest, ARefusedSaveKeepsTheTypedTextMarkedUntilASaveWorks) {
  using Field = AccountEditorModel::IdentityField;
  // The trigger aborts updates of account rows and leaves reads alone, so stored() still works
  // while saves are refused. Calls must alternate between true and false, as the trigger can be
  // created only once and dropped only while it exists.
  auto refuse = [&](bool refused) {
    store().writer().write([&](sql::Connection& c) {
      c.run(refused ? "CREATE TRIGGER refuse BEFORE UPDATE ON account BEGIN SELECT RAISE(ABORT, 'refused'); END"
                    : "DROP TRIGGER refuse");
    });
  };
  // Lists the marks in a fixed order, so the expected lists don't depend on which field was typed
  // first.
  auto marked = [&] {
    std::vector<Field> fields;
    for (Field field : {Field::kName, Field::kDisplayName, Field::kSignature, Field::kAliases})
      if (editor->isUnsaved(field)) fields.push_back(field);
    return fields;
  };
  const Account before = stored();
  int announced = 0;
  QObject::connect(editor.get(), &AccountEditorModel::changed, [&] { ++announced; });

  refuse(true);
  editor->setName("Work");
  editor->setSignature("Best, Ann");
  EXPECT_TRUE(marked().empty()) << "not refused yet, only waiting";
  timers->advance(0.6);
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Couldn't save the changes to this account.");
  // Compares the whole account: the refused save left neither of the two fields behind.
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(editor->name(), "Work");
  EXPECT_EQ(editor->signature(), "Best, Ann");
  EXPECT_EQ(marked(), (std::vector<Field>{Field::kName, Field::kSignature}));
  EXPECT_TRUE(editor->nameUnsaved() && editor->signatureUnsaved());
  EXPECT_FALSE(editor->displayNameUnsaved() || editor->aliasesUnsaved());
  EXPECT_GT(announced, 0);

  // The stored text typed back is no longer unsaved; another field typed
  // meanwhile is only waiting, until its own save is refused too.
  editor->setSignature(QString::fromStdString(before.signature));
  editor->setAliasInput("ann@home.org");
  EXPECT_EQ(marked(), std::vector<Field>{Field::kName});
  // This save carries both the label refused before and the new aliases. It is refused as a whole,
  // so both differ from the store and both are marked.
  timers->advance(0.6);
  EXPECT_EQ(marked(), (std::vector<Field>{Field::kName, Field::kAliases}));

  // The next save that works stores the form and clears every mark.
  refuse(false);
  // Only the display name is typed here, but the save it starts writes all identity fields, which
  // is how the label and aliases refused earlier get stored. Until then their marks stay.
  editor->setDisplayName("Ann Lee");
  EXPECT_EQ(marked(), (std::vector<Field>{Field::kName, Field::kAliases}));
  timers->advance(0.6);
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(stored().name, "Work");
  EXPECT_EQ(stored().displayName, "Ann Lee");
  EXPECT_EQ(stored().aliases, std::vector<std::string>{"ann@home.org"});
}

TEST_F(AccountEditorTest, AliasesParsedOnlyAfterAppearing) {
  Account account = model->accounts().front();
  account.aliases = {"old@example.com", "older@example.com"};
  // Built without makeEditor, which would call appeared(). The text changes before that, but the
  // two aliases of the account must survive, since the start value and anything set so early are
  // not parsed.
  AccountEditorModel fresh(model.get(), account, timers, fakes.environment());
  EXPECT_EQ(fresh.aliasInput(), "old@example.com, older@example.com");
  fresh.setAliasInput("before appearing");
  EXPECT_EQ(fresh.account().aliases, account.aliases);

  // Splits at the comma, the blank and the line feed; "word" holds no "@" and is dropped. Only the
  // stored list is reduced, while the field keeps the typed text so that it doesn't change under
  // the cursor.
  editor->setAliasInput("me@home.org, word\nme@work.org");
  timers->advance(0.6);
  EXPECT_EQ(stored().aliases, (std::vector<std::string>{"me@home.org", "me@work.org"}));
  EXPECT_EQ(editor->aliasInput(), "me@home.org, word\nme@work.org");  // as typed
}

TEST_F(AccountEditorTest, OversizedIdentityFieldsAreStoredWhole) {
  const std::string longText(100'000, 'x');
  std::string manyAliases;
  // Each alias ends in ", ", so the text ends in separators; the empty pieces after the last one
  // hold no "@" and the count stays at 1000.
  for (int i = 0; i < 1000; ++i) manyAliases += "alias" + std::to_string(i) + "@example.org, ";
  editor->setName(QString::fromStdString(longText));
  editor->setSignature(QString::fromStdString(longText));
  editor->setAliasInput(QString::fromStdString(manyAliases));
  timers->advance(0.6);
  EXPECT_EQ(stored().name.size(), longText.size());
  EXPECT_EQ(stored().signature.size(), longText.size());
  EXPECT_EQ(stored().aliases.size(), 1000u);
  EXPECT_EQ(stored().aliases.back(), "alias999@example.org");
}

TEST_F(AccountEditorTest, PortFieldsTakeWholeNumbersOfTheLocaleWithoutGrouping) {
  struct Case {
    const char* locale;
    const char* typed;
    int port;  // after typing, from 993
  };
  // "1,143" and "1.143" use the grouping sign of their own locale and are refused for that, while
  // blanks around a number are accepted. "9999999999" is a whole number but doesn't fit an int, so
  // the port stays at 993.
  const Case cases[] = {
      {"en_US", "143", 143},          {"en_US", " 587 ", 587},     {"en_US", "1,143", 993},
      {"de_DE", "1.143", 993},        {"en_US", "14a3", 993},      {"en_US", "", 993},
      {"en_US", "9999999999", 993},   {"en_US", "143.5", 993},     {"en_US", "-143", -143},
  };
  // Keeps the default locale, which is shared by the whole process, to put it back at the end. The
  // loop uses EXPECT, not ASSERT, so a failing row doesn't leave the test before that happens.
  const QLocale before;
  for (const auto& c : cases) {
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    // Starts each row from 993, so a refused text shows as an unchanged port and not as the result
    // of the row before.
    editor->setImapPort(993);
    editor->setImapPortText(QString::fromLatin1(c.typed));
    EXPECT_EQ(editor->account().imapPort, c.port) << c.locale << " " << c.typed;
  }
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  editor->setSmtpPort(10465);
  EXPECT_EQ(editor->smtpPortText(), "10465");  // no "10.465"
  QLocale::setDefault(before);
}

TEST_F(AccountEditorTest, HeaderAndSignInTexts) {
  EXPECT_EQ(editor->statusText(), "Connected");
  EXPECT_FALSE(editor->statusIsProblem());
  EXPECT_EQ(editor->passwordTitle(), "New password");
  EXPECT_EQ(editor->removalTitle(), "Remove me@example.com?");
  Account gmail = model->accounts().front();
  gmail.provider = Provider::gmail;
  EXPECT_EQ(makeEditor(gmail)->passwordTitle(), "New app password");
  EXPECT_TRUE(editor->showsSignaturePlaceholder());
  editor->setSignature("A");
  EXPECT_FALSE(editor->showsSignaturePlaceholder());

  Account microsoft = model->accounts().front();
  microsoft.authKind = AuthKind::microsoftOAuth;
  auto other = makeEditor(microsoft);
  // A Microsoft account has no password to type, so the setter leaves the field closed.
  other->setShowsPassword(true);
  EXPECT_FALSE(other->showsPassword());
  EXPECT_TRUE(other->signInFooter().contains("in your keyring"));
}

// ---- Checks and saving ----

TEST_F(AccountEditorTest, AMissingKeyringItemFailsAtOnceWithoutASpinner) {
  fakes.stored.reset();
  recordStates();
  editor->checkConnection();
  EXPECT_EQ(editor->check(), AccountEditorModel::CheckState::failed(AccountEditorModel::kNoStoredPassword));
  // No "checking" in between: the look-up comes before the check is started, and nothing was
  // queued.
  EXPECT_EQ(states, std::vector<std::string>{"failed"});
  EXPECT_TRUE(fakes.background.empty());
  // A new password to test needs no stored one.
  editor->setShowsPassword(true);
  editor->setNewPassword("typed");
  // The typed password replaces the stored one, so the empty keyring doesn't stop this check. It
  // stays in "checking" because its work is queued and not run.
  editor->checkAndSave();
  EXPECT_TRUE(editor->isChecking());
}

TEST_F(AccountEditorTest, ResultTextsOfCheckAndSave) {
  struct Case {
    bool save;
    std::exception_ptr failure;
    std::exception_ptr updateFailure;
    AccountEditorModel::CheckState result;
    size_t updates;
  };
  const Case cases[] = {
      {false, nullptr, nullptr, AccountEditorModel::CheckState::ok("Connection works"), 0},
      {true, nullptr, nullptr, AccountEditorModel::CheckState::ok("Connected and saved"), 1},
      {true, std::make_exception_ptr(ConnectFailure::unreachable("imap.test")),
       nullptr, AccountEditorModel::CheckState::failed("Couldn't reach imap.test."), 0},
      {true, std::make_exception_ptr(ConnectFailure::rejected()), nullptr,
       AccountEditorModel::CheckState::failed("The server didn't accept the password."), 0},
      {true, nullptr, std::make_exception_ptr(KeychainError(3, std::string("locked"))),
       AccountEditorModel::CheckState::failed("The password could not be saved to your keyring (locked)."), 0},
  };
  for (const auto& c : cases) {
    // Clears the records and failures of the previous row in place, so the address captured by the
    // environments stays the same.
    fakes = {};
    fakes.failure = c.failure;
    fakes.updateFailure = c.updateFailure;
    editor = makeEditor(model->accounts().front());
    editor->checkConnection(std::nullopt, c.save);
    EXPECT_EQ(editor->check().kind, Kind::checking);
    EXPECT_FALSE(editor->canCheck());
    // Had this second call not been ignored, two tests would be recorded below instead of one.
    editor->checkConnection(std::nullopt, c.save);  // ignored while one runs
    fakes.runAll();
    EXPECT_EQ(editor->check(), c.result) << c.result.text;
    EXPECT_EQ(fakes.tested.size(), 1u);
    ASSERT_EQ(fakes.tested.front().secret, "stored-secret");
    EXPECT_EQ(fakes.updated.size(), c.updates) << c.result.text;
    EXPECT_TRUE(editor->canCheck());
  }
}

TEST_F(AccountEditorTest, CheckAndSaveClosesThePasswordFieldOnlyOnSuccess) {
  editor->setShowsPassword(true);
  EXPECT_FALSE(editor->canCheckAndSave());
  editor->setNewPassword("wrong");
  fakes.failure = std::make_exception_ptr(ConnectFailure::rejected());
  editor->checkAndSave();
  // The password is still there; the running check alone turns the button off.
  EXPECT_FALSE(editor->canCheckAndSave());
  fakes.runAll();
  // A refused password stays in the open field so that it can be corrected.
  EXPECT_TRUE(editor->showsPassword());
  EXPECT_EQ(editor->newPassword(), "wrong");
  EXPECT_TRUE(fakes.updated.empty());

  fakes.failure = nullptr;
  editor->setNewPassword("right");
  editor->checkAndSave();
  fakes.runAll();
  EXPECT_EQ(fakes.tested.back().secret, "right");
  ASSERT_EQ(fakes.updated.size(), 1u);
  EXPECT_EQ(fakes.updated.front().second, "right");
  EXPECT_EQ(editor->check(), AccountEditorModel::CheckState::ok("Connected and saved"));
  EXPECT_FALSE(editor->showsPassword());
  EXPECT_EQ(editor->newPassword(), "");
}

TEST_F(AccountEditorTest, TheTestedServersAreSavedThoughTheFormChangedMeanwhile) {
  editor->setSmtpPortText("2525");
  EXPECT_TRUE(editor->canSaveServers());
  // Takes the copy to be tested now, with SMTP port 2525. What is typed next reaches the form but
  // not this test.
  editor->saveAndReconnect();
  // Typed while the test runs.
  editor->setSmtpPortText("2626");
  editor->setImapHost("imap.elsewhere.test");
  editor->setName("Work");
  fakes.runAll();
  EXPECT_EQ(fakes.tested.front().account.smtpPort, 2525);
  ASSERT_EQ(fakes.updated.size(), 1u);
  const Account& saved = fakes.updated.front().first;
  EXPECT_EQ(saved.smtpPort, 2525);
  EXPECT_EQ(saved.imapHost, "imap.test");
  // Unlike the hosts and ports, the label is taken from the form when the result arrives, since it
  // needs no test.
  EXPECT_EQ(saved.name, "Work");
  // The test used the stored password, but no new one was given, so none is passed on for storing.
  EXPECT_EQ(fakes.updated.front().second, std::nullopt);
  // The stored account comes back; the untested edits keep the button on.
  editor->setOriginal(saved);
  EXPECT_TRUE(editor->serversChanged());
  EXPECT_TRUE(editor->canSaveServers());
  editor->setSmtpPortText("2525");
  editor->setImapHost("imap.test");
  EXPECT_FALSE(editor->canSaveServers());
}

TEST_F(AccountEditorTest, AMicrosoftCheckTestsAFreshAccessToken) {
  Account microsoft = model->accounts().front();
  microsoft.authKind = AuthKind::microsoftOAuth;
  fakes.stored.reset();  // no keyring look-up stops a Microsoft account
  editor = makeEditor(microsoft);
  editor->checkConnection();
  fakes.runAll();
  EXPECT_EQ(fakes.tested.back().secret, "access-token");
  EXPECT_EQ(editor->check(), AccountEditorModel::CheckState::ok("Connection works"));

  fakes.tokenFailure = std::make_exception_ptr(MicrosoftOAuth::Failure::network("offline"));
  editor->checkConnection();
  fakes.runAll();
  EXPECT_EQ(editor->check(), AccountEditorModel::CheckState::failed("Couldn't reach Microsoft. offline"));
  // Still the one test from the first check: without a token the servers are never tried.
  EXPECT_EQ(fakes.tested.size(), 1u);
}

TEST_F(AccountEditorTest, SigningInAgain) {
  Account microsoft = model->accounts().front();
  microsoft.authKind = AuthKind::microsoftOAuth;
  // Written in mixed case to show that the hint and the messages keep this spelling, while the
  // comparison with the sign-in's address ignores case.
  microsoft.address = "Me@Example.com";
  editor = makeEditor(microsoft);
  MicrosoftOAuth::Tokens tokens;
  tokens.accessToken = "new-access";
  tokens.refreshToken = "new-refresh";

  // Another Microsoft account: nothing remembered, tested or stored.
  editor->signInAgain();
  EXPECT_EQ(fakes.signIns.back()->loginHint, "Me@Example.com");
  tokens.email = "someone@else.com";
  fakes.deliverSignIn(tokens);
  EXPECT_EQ(editor->check(),
            AccountEditorModel::CheckState::failed("You signed in as someone@else.com. Sign in as Me@Example.com."));
  EXPECT_TRUE(fakes.remembered.empty());
  EXPECT_TRUE(fakes.tested.empty());
  EXPECT_TRUE(fakes.updated.empty());

  // The window closed by the user: back to rest, buttons on again.
  editor->signInAgain();
  // An open sign-in counts as a running check, which keeps a second one from being started.
  EXPECT_FALSE(editor->canChangeSignIn());
  fakes.deliverSignIn(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled()));
  EXPECT_EQ(editor->check().kind, Kind::idle);
  EXPECT_TRUE(editor->canChangeSignIn());

  // A refusal shows Microsoft's words.
  editor->signInAgain();
  fakes.deliverSignIn(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::refused("Consent needed.")));
  EXPECT_EQ(editor->check(), AccountEditorModel::CheckState::failed("Consent needed."));

  // The account's own address (Microsoft writes it in lower case).
  editor->signInAgain();
  tokens.email = "me@example.com";
  fakes.deliverSignIn(tokens);
  // The servers are tested with the short-lived access token, while the refresh token is what gets
  // stored as the account's secret.
  EXPECT_EQ(fakes.tested.back().secret, "new-access");
  EXPECT_EQ(fakes.remembered, std::vector<std::string>{"acct"});
  ASSERT_EQ(fakes.updated.size(), 1u);
  EXPECT_EQ(fakes.updated.front().second, "new-refresh");
  EXPECT_EQ(editor->check(), AccountEditorModel::CheckState::ok("Signed in"));
}

TEST_F(AccountEditorTest, DemoModeDisablesChecksButIdentityStillSaves) {
  auto demo = std::make_unique<AppModel>([this] {
    AppModel::Options options;
    options.demo = true;
    // Shares the fixture's timers, so advancing them also drives the delay of the editor made over
    // this model.
    options.timers = timers;
    options.clock = timers->clock();
    return options;
  }());
  ASSERT_TRUE(testing::waitUntil([&] { return !demo->accounts().empty(); }));
  const Account sample = demo->accounts().front();
  // Hides the fixture's editor inside this test, and is declared after the demo model so that it
  // goes first.
  AccountEditorModel editor(demo.get(), sample, timers, fakes.environment());
  editor.appeared();
  editor.setImapPortText("143");
  EXPECT_EQ(editor.statusText(), "Sample account");
  EXPECT_FALSE(editor.canCheck());
  EXPECT_FALSE(editor.canSaveServers());
  EXPECT_FALSE(editor.canChangeSignIn());
  editor.setName("Renamed sample");
  timers->advance(0.6);
  // Read from the demo model, as the fixture's store is not the one behind it.
  EXPECT_EQ(demo->account(sample.id)->name, "Renamed sample");
  // Removal asks, and leaves the sample account where it is.
  editor.setConfirmsRemoval(true);
  editor.removeAccount();
  EXPECT_FALSE(editor.confirmsRemoval());
  EXPECT_TRUE(demo->account(sample.id).has_value());
}

}  // namespace
}  // namespace quillmere
