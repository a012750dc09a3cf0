/*
 * Drives a setup flow through connection attempts and checks the account it builds, the secret it
 * sends, the stage rows, the failure wording and what remains after a cancel. In the fixture tests
 * the form is brought to the credentials step, edited through setters and connected, while the
 * fakes hold the resulting tasks until runNext or runAll releases them, so a test can stop between
 * two reports. The cases of a table share one flow and one set of fakes, so each case has to set
 * what it depends on and drain what it leaves queued. The last test uses the standard environment
 * with its own verify function instead, and holds a real worker at a gate.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

#include "models/setup/SetupFlow.h"
#include "models/testing/SetupFlowFakes.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using Step = SetupFlow::Step;
using State = SetupFlow::StageState;
using DiscoveredSettings = ServerDiscovery::Settings;
using enum ConnectStage;

// Opens the Microsoft-only state that the Microsoft path sets.
class Flow : public SetupFlow {
 public:
  using SetupFlow::SetupFlow;
  using SetupFlow::setMicrosoftIsPersonal;
};

// Googletest builds a new fixture for each TEST_F, so state carries over between the cases of one
// table but not between tests.
class SetupAttemptTest : public ::testing::Test {
 protected:
  // The credentials step for an address, as the address step leaves it.
  void fillFor(const QString& address, Provider provider) {
    // Going back first lets this run from whatever step the previous case ended on, such as
    // connecting or done. The provider and address must be in place before submitAddress, and
    // runAll then finishes the tasks that submitting queued. A failed ASSERT here returns from
    // this helper only; the calling test carries on.
    flow.backToAddress();
    flow.setProvider(provider);
    flow.setProviderWasChosen(true);
    flow.setEmail(address);
    flow.submitAddress();
    fakes.runAll();
    ASSERT_EQ(flow.step(), Step::credentials);
  }
  // The states come in the order of kAllConnectStages, and the expected rows in StageRows are
  // written in that order: reaching, signingIn, folders, sending.
  std::vector<State> rows() const {
    std::vector<State> states;
    for (ConnectStage stage : kAllConnectStages) states.push_back(flow.stageState(stage));
    return states;
  }

  // The fakes must be declared before the flow: members are built in declaration order and the
  // flow takes its environment from them. Destruction runs in reverse, so the flow goes first.
  testing::SetupFakes fakes;
  Flow flow{Step::address, fakes.environment()};
};

// Calls makeAccount straight from the form, with no connection attempt, so only the conversion
// from typed text to account fields is under test.
TEST_F(SetupAttemptTest, MakeAccountReadsPortsAndTrims) {
  struct Case {
    QString port;
    int imapPort;
    int smtpPort;
  };
  // Text that doesn't read as an int falls back to 993 for IMAP and 465 for SMTP. A sign is
  // accepted ("+993" gives 993), but spaces, full-width digits, hex and a doubled sign are not.
  // 99999999999 doesn't fit a 32-bit int, so it falls back too, while 99999 and -1 do fit and come
  // through unchanged.
  const Case ports[] = {
      {"", 993, 465},     {"abc", 993, 465}, {"+993", 993, 993},   {"1143", 1143, 1143},      {"99999", 99999, 99999},
      {"-1", -1, -1},     {"9 9 3", 993, 465}, {" 993", 993, 465}, {"９９３", 993, 465},       {"0x3e1", 993, 465},
      {"99999999999", 993, 465}, {"++1", 993, 465},
  };
  fillFor("me@own.example", Provider::imap);
  for (const auto& c : ports) {
    SCOPED_TRACE(c.port.toStdString());
    // Both sides get the same text, so one row shows the two different fallbacks: "abc" gives 993
    // here and 465 for SMTP.
    flow.setImapPort(c.port);
    flow.setSmtpPort(c.port);
    Account account = flow.makeAccount();
    EXPECT_EQ(account.imapPort, c.imapPort);
    EXPECT_EQ(account.smtpPort, c.smtpPort);
  }

  // Each field gets different whitespace around it, because the trimming differs by field: the
  // address loses line breaks as well, the label keeps even its spaces.
  flow.setEmail(" \tme@own.example\r\n");
  flow.setDisplayName("  Ann Example\t");
  flow.setLabel("  Work ");
  flow.setImapHost("\t imap.own.example  ");
  flow.setSmtpHost(" smtp.own.example\t");
  flow.setUsername("  me ");
  Account account = flow.makeAccount();
  EXPECT_EQ(account.address, "me@own.example");
  EXPECT_EQ(account.displayName, "Ann Example");
  EXPECT_EQ(account.name, "  Work ");  // as typed
  EXPECT_EQ(account.imapHost, "imap.own.example");
  EXPECT_EQ(account.smtpHost, "smtp.own.example");
  EXPECT_EQ(account.username, "me");
  EXPECT_EQ(account.provider, Provider::imap);
  EXPECT_EQ(account.authKind, AuthKind::password);
  EXPECT_EQ(account.colorIndex, 0);
  EXPECT_TRUE(account.signature.empty());
  EXPECT_TRUE(account.aliases.empty());
  // Only spaces and tabs go from the servers: a line break inside stays and
  // fails the connection rather than reaching another host.
  flow.setImapHost("imap.own.example\n");
  EXPECT_EQ(flow.makeAccount().imapHost, "imap.own.example\n");

  // An empty label is replaced by the provider's display name, so the account still gets a name.
  flow.setLabel("");
  EXPECT_EQ(flow.makeAccount().name, "Other (IMAP)");

  // The pattern is an upper-case version 4 UUID: the third group starts with 4 and the fourth with
  // 8, 9, A or B.
  QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  // A set drops duplicates, so 20 entries after 20 calls show that makeAccount gives a new id each
  // time, even from an unchanged form.
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    std::string id = flow.makeAccount().id;
    EXPECT_TRUE(uuid.match(QString::fromStdString(id)).hasMatch()) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 20u);
}

// The expected order of precedence is: a local host gets plain; otherwise non-plain discovered
// security applies while the host is still the discovered one; otherwise a provider preset or the
// port decides. IMAP and SMTP are worked out separately, so one side can be plain while the other
// is tls.
TEST_F(SetupAttemptTest, SecurityIsDecidedPerSide) {
  // The discovered values are the opposite of what the ports alone would give: 993 would mean tls
  // and 2525 would mean startTLS. A result of startTLS for IMAP and tls for SMTP can therefore
  // only come from discovery.
  DiscoveredSettings found;
  found.imapHost = "imap.own.example";
  found.imapPort = 993;
  found.imapSecurity = ConnectionSecurity::startTLS;
  found.smtpHost = "smtp.own.example";
  found.smtpPort = 2525;
  found.smtpSecurity = ConnectionSecurity::tls;
  // Plain from discovery isn't accepted for a remote host. The ports decide instead, so 993 gives
  // tls and 2525 gives startTLS.
  DiscoveredSettings foundPlain = found;
  foundPlain.imapSecurity = ConnectionSecurity::plain;
  foundPlain.smtpSecurity = ConnectionSecurity::plain;
  // Here discovery says startTLS and tls for localhost, yet plain is expected on both sides: being
  // local outranks what was discovered.
  DiscoveredSettings foundLocal = found;
  foundLocal.imapHost = "localhost";
  foundLocal.smtpHost = "localhost";

  using enum ConnectionSecurity;
  struct Case {
    const char* what;
    Provider provider;
    std::optional<DiscoveredSettings> discovered;
    QString imapHost, imapPort, smtpHost, smtpPort;
    ConnectionSecurity imap, smtp;
  };
  const Case cases[] = {
      {"ports: 993 and 465", Provider::imap, {}, "imap.own.example", "993", "smtp.own.example", "465", tls, tls},
      {"ports: 143 and 587", Provider::imap, {}, "imap.own.example", "143", "smtp.own.example", "587", startTLS,
       startTLS},
      {"ports: any other", Provider::imap, {}, "imap.own.example", "1993", "smtp.own.example", "25", tls, startTLS},
      {"local bridge", Provider::imap, {}, "127.0.0.1", "1143", "127.0.0.1", "1025", plain, plain},
      {"local bridge by name", Provider::imap, {}, "localhost", "993", " localhost ", "465", plain, plain},
      {"local bridge over IPv6", Provider::imap, {}, "::1", "143", "::1", "587", plain, plain},
      {"local IMAP, remote SMTP", Provider::imap, {}, "localhost", "1143", "smtp.own.example", "465", plain, tls},
      {"remote IMAP, local SMTP", Provider::imap, {}, "imap.own.example", "143", "127.0.0.1", "1025", startTLS,
       plain},
      {"discovered, same servers", Provider::imap, found, "imap.own.example", "993", "smtp.own.example", "2525",
       startTLS, tls},
      {"discovered, other ports", Provider::imap, found, "imap.own.example", "143", "smtp.own.example", "465",
       startTLS, tls},
      {"discovered, other hosts", Provider::imap, found, "mail.own.example", "993", "out.own.example", "2525", tls,
       startTLS},
      {"discovered plain for a remote host", Provider::imap, foundPlain, "imap.own.example", "993",
       "smtp.own.example", "2525", tls, startTLS},
      {"discovered for a local host", Provider::imap, foundLocal, "localhost", "993", "localhost", "2525", plain,
       plain},
      {"preset SMTP security", Provider::icloud, {}, "imap.mail.me.com", "993", "smtp.mail.me.com", "465", tls,
       startTLS},
      {"preset SMTP plain refused for a remote host", Provider::gmail, {}, "imap.gmail.com", "993",
       "smtp.gmail.com", "587", tls, tls},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that settings found for an earlier case can't be discovered again
    // for the same address. The new entry has to be there before fillFor submits the address.
    fakes.found.clear();
    if (c.discovered) fakes.found["me@own.example"] = *c.discovered;
    fillFor("me@own.example", c.provider);
    if (c.discovered) {
      // Discovery runs for Other (IMAP) only.
      flow.backToAddress();
      flow.setEmail("me@own.example");
      flow.emailChanged();
      flow.submitAddress();
      fakes.runAll();
      // Confirms that the flow really holds the discovered settings. Without this, a case could
      // pass on the port rule alone, as "discovered, other ports" would: 143 gives startTLS and
      // 465 gives tls anyway.
      ASSERT_EQ(flow.discovered(), c.discovered);
    }
    // The form is filled after discovery has finished, so these values are the ones makeAccount
    // compares with the discovered hosts.
    flow.setImapHost(c.imapHost);
    flow.setImapPort(c.imapPort);
    flow.setSmtpHost(c.smtpHost);
    flow.setSmtpPort(c.smtpPort);
    Account account = flow.makeAccount();
    EXPECT_EQ(account.imapSecurity, c.imap);
    EXPECT_EQ(account.smtpSecurity, c.smtp);
  }
}

// Gmail passwords lose all whitespace before they are sent, inner and non-breaking spaces
// included; the Yahoo and Other (IMAP) cases go out exactly as typed. The check for an empty
// password looks at the result: three spaces are refused for Gmail but two spaces are sent for
// Yahoo.
TEST_F(SetupAttemptTest, PasswordAsSentAndTheEmptyPasswordTexts) {
  struct Case {
    Provider provider;
    QString password;
    std::optional<std::string> sent;  // none: refused before the test
    QString error;
  };
  const QString appPassword = "Paste the app password you just created.";
  const Case cases[] = {
      {Provider::gmail, "abcd efgh ijkl mnop", "abcdefghijklmnop", ""},
      {Provider::gmail, " ab\tcd\nef\u00A0gh ", "abcdefgh", ""},
      {Provider::gmail, "   ", std::nullopt, appPassword},
      {Provider::yahoo, "  ", "  ", ""},
      {Provider::imap, " pass word ", " pass word ", ""},
      {Provider::imap, "", std::nullopt, "Enter the password for this mailbox."},
      {Provider::icloud, "", std::nullopt, appPassword},
      {Provider::fastmail, "", std::nullopt, appPassword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.toStdString());
    fillFor("me@own.example", c.provider);
    // Emptied for each case so that the size shows whether this attempt reached the test at all.
    // The added list isn't emptied, which is why its last entry is the one compared below.
    fakes.verified.clear();
    flow.setPassword(c.password);
    flow.connect(fakes.addAccount());
    fakes.runAll();
    // Stripping applies to the copy that is sent; the form keeps what was typed, whether or not
    // the attempt was refused.
    EXPECT_EQ(flow.password(), c.password);
    if (c.sent) {
      ASSERT_EQ(fakes.verified.size(), 1u);
      EXPECT_EQ(fakes.verified[0].secret, *c.sent);
      EXPECT_EQ(fakes.added.back().secret, *c.sent);
      EXPECT_FALSE(flow.passwordError());
    } else {
      // A refused password stops connect before verify is called, and the flow stays on the
      // credentials step with the error set.
      EXPECT_TRUE(fakes.verified.empty());
      EXPECT_EQ(flow.step(), Step::credentials);
      EXPECT_EQ(flow.passwordError(), c.error);
    }
  }
}

// Each case replays a list of stage reports, stops after a number of tasks and compares the four
// rows. A stage becomes done when a later one is reported, and a failure marks one row failed
// while the rows after it stay waiting.
TEST_F(SetupAttemptTest, StageRows) {
  struct Case {
    const char* what;
    std::vector<ConnectStage> reported;
    std::exception_ptr failure;
    // Each report is one task. With 3 run, reaching, signingIn and folders have arrived, so the
    // first two are done and folders is active. With 0 run, connect alone has already made
    // reaching active.
    size_t steps;  // main-thread tasks to run; SIZE_MAX for all
    std::vector<State> rows;
  };
  using enum SetupFlow::StageState;
  auto unreachable = std::make_exception_ptr(ConnectFailure::unreachable("imap.own.example"));
  auto rejected = std::make_exception_ptr(ConnectFailure::rejected());
  auto sendingFailed = std::make_exception_ptr(ConnectFailure::sendingFailed("Connection refused."));
  auto listing = std::make_exception_ptr(ConnectFailure::other("The folder list was cut off."));
  auto plainError = std::make_exception_ptr(std::runtime_error("disk on fire"));
  const Case cases[] = {
      {"just started", {reaching, signingIn, folders, sending}, nullptr, 0, {active, waiting, waiting, waiting}},
      {"listing folders", {reaching, signingIn, folders, sending}, nullptr, 3, {done, done, active, waiting}},
      {"passed", {reaching, signingIn, folders, sending}, nullptr, SIZE_MAX, {done, done, done, done}},
      {"unreachable", {reaching}, unreachable, SIZE_MAX, {failed, waiting, waiting, waiting}},
      {"rejected", {reaching, signingIn}, rejected, SIZE_MAX, {done, failed, waiting, waiting}},
      {"sending refused", {reaching, signingIn, folders, sending}, sendingFailed, SIZE_MAX,
       {done, done, done, failed}},
      {"listing failed", {reaching, signingIn, folders}, listing, SIZE_MAX, {done, done, failed, waiting}},
      {"any other error at signing in", {reaching, signingIn}, plainError, SIZE_MAX,
       {done, failed, waiting, waiting}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fillFor("me@own.example", Provider::imap);
    flow.setPassword("pw");
    fakes.stages = c.reported;
    fakes.failure = c.failure;
    flow.connect(fakes.addAccount());
    EXPECT_EQ(flow.step(), Step::connecting);
    // runNext returns false once nothing is queued, which is what ends the loop for SIZE_MAX.
    for (size_t i = 0; i < c.steps && fakes.runNext(); ++i) {
    }
    EXPECT_EQ(rows(), c.rows);
    // Cases that stop early still have reports and a result queued. They are run here so that they
    // don't spill into the next case.
    fakes.runAll();
  }
  // The last case ended with a failed row, so four waiting rows here show that going back to the
  // form clears the attempt.
  flow.editDetails();
  EXPECT_EQ(rows(), std::vector<State>(4, waiting));
}

// Calls fail directly with a chosen error after a chosen stage. The kind of failure comes first:
// unreachable belongs to reaching even when sending was the last stage reported, rejected to
// signingIn and sendingFailed to sending. Any other error takes the stage reached, or folders when
// there is none. A standard exception keeps its message, and a thrown value such as 42 gets a
// general text.
TEST_F(SetupAttemptTest, FailRecordsTheStage) {
  struct Case {
    std::optional<ConnectStage> reached;
    std::exception_ptr error;
    ConnectFailure failure;
    ConnectStage failedStage;
  };
  const Case cases[] = {
      {sending, std::make_exception_ptr(ConnectFailure::unreachable("h")), ConnectFailure::unreachable("h"),
       reaching},
      {reaching, std::make_exception_ptr(ConnectFailure::rejected()), ConnectFailure::rejected(), signingIn},
      {reaching, std::make_exception_ptr(ConnectFailure::sendingFailed("d")), ConnectFailure::sendingFailed("d"),
       sending},
      {signingIn, std::make_exception_ptr(ConnectFailure::other("d")), ConnectFailure::other("d"), signingIn},
      {std::nullopt, std::make_exception_ptr(ConnectFailure::other("d")), ConnectFailure::other("d"), folders},
      {signingIn, std::make_exception_ptr(std::runtime_error("odd")), ConnectFailure::other("odd"), signingIn},
      {std::nullopt, std::make_exception_ptr(42), ConnectFailure::other("Something went wrong."), folders},
  };
  for (const auto& c : cases) {
    fillFor("me@own.example", Provider::imap);
    flow.setPassword("pw");
    fakes.stages = c.reached ? std::vector{*c.reached} : std::vector<ConnectStage>{};
    // This error only keeps the attempt from passing. It waits in the queue behind the stage
    // report while fail is called by hand.
    fakes.failure = std::make_exception_ptr(std::runtime_error("held"));
    flow.connect(fakes.addAccount());
    // With a stage in the list, this task delivers that stage. With an empty list it delivers the
    // held error, and editDetails then clears that failure again.
    fakes.runNext();
    if (!c.reached) flow.editDetails();  // no stage recorded
    flow.fail(c.error);
    EXPECT_EQ(flow.failure(), c.failure) << c.failure.what();
    EXPECT_EQ(flow.failedStage(), c.failedStage) << c.failure.what();
    // Delivers the held error after the checks, so it can't replace the failure under test.
    fakes.runAll();
  }
}

// No connection is made here: fail is called on a filled form, and the text is built from the
// provider, the failure kind and, where needed, the address, the SMTP host or the personal flag.
TEST_F(SetupAttemptTest, FailureText) {
  const QString checkAgain = "Check the username and password, then try again. Nothing has been saved.";
  struct Case {
    Provider provider;
    bool personal;
    ConnectFailure failure;
    QString title;
    QString advice;
  };
  const Case cases[] = {
      {Provider::gmail, true, ConnectFailure::unreachable("imap.gmail.com"), "Couldn't reach imap.gmail.com",
       "Check your internet connection. If you typed the server name yourself, check it for typos."},
      {Provider::outlook, true, ConnectFailure::sendingFailed("SmtpClientAuthentication is disabled"),
       "Reading works, sending doesn't yet",
       "Microsoft refused sending from mail apps for this mailbox (SmtpClientAuthentication is disabled). Work and "
       "school accounts need “Authenticated SMTP” turned on by an admin in Microsoft 365."},
      {Provider::imap, true, ConnectFailure::sendingFailed("The server closed the connection."),
       "Reading works, sending doesn't yet",
       "The outgoing server ( Smtp.Own.Example ) refused the connection: The server closed the connection. Check "
       "the SMTP server and port."},
      {Provider::yahoo, true, ConnectFailure::other("The folder list was cut off."), "The connection didn't finish",
       "The folder list was cut off."},
      {Provider::outlook, false, ConnectFailure::rejected(), "Microsoft didn't let Quillmere read this mailbox",
       "For a work or school account, IMAP may be turned off for your mailbox, or your organisation may need to "
       "approve Quillmere. Ask your IT admin."},
      {Provider::outlook, true, ConnectFailure::rejected(), "Microsoft didn't open this mailbox",
       "The sign-in worked, but Outlook.com didn't let Quillmere into me%1@own.example. Make sure you can read this "
       "mailbox at outlook.live.com, then try again."},
      {Provider::icloud, true, ConnectFailure::rejected(), "Apple didn't accept that password",
       "Use an app-specific password from your Apple Account page, not your Apple Account password."},
      {Provider::gmail, true, ConnectFailure::rejected(), "Google didn't accept that password",
       "Use the 16-character app password, not your Google account password. App passwords need 2-Step "
       "Verification to be on."},
      {Provider::yahoo, true, ConnectFailure::rejected(), "Yahoo didn't accept that password", checkAgain},
      {Provider::fastmail, true, ConnectFailure::rejected(), "Fastmail didn't accept that password", checkAgain},
      {Provider::imap, true, ConnectFailure::rejected(), "The server didn't accept that password", checkAgain},
  };
  // Before any failure there is no text at all, and the title reads as an empty string.
  EXPECT_FALSE(flow.failureText());
  EXPECT_TRUE(flow.failureTitle().isEmpty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    fillFor(" me%1@own.example ", c.provider);
    flow.setSmtpHost(" Smtp.Own.Example ");
    flow.setMicrosoftIsPersonal(c.personal);
    flow.fail(std::make_exception_ptr(c.failure));
    auto text = flow.failureText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->title, c.title);
    EXPECT_EQ(text->advice, c.advice);
    // The property must give the same advice as failureText, since it is read by name rather than
    // through the method.
    EXPECT_EQ(flow.property("failureAdvice").toString(), c.advice);
  }
}

// Runs four ways of leaving an attempt, each with a passing and a failing result still queued,
// eight runs in all.
TEST_F(SetupAttemptTest, ReportsAndResultsAfterCancelChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(SetupFlow&)> cancel;
    Step step;
  };
  const Case cases[] = {
      {"Cancel", [](SetupFlow& f) { f.editDetails(); }, Step::credentials},
      {"Back", [](SetupFlow& f) { f.goBack(Step::address); }, Step::address},
      {"Add another account", [](SetupFlow& f) { f.backToAddress(); }, Step::address},
      {"the view went away", [](SetupFlow& f) { f.cancelAttempt(); }, Step::connecting},
  };
  for (bool failing : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (failing ? ", failing" : ", passing"));
      fillFor("me@own.example", Provider::imap);
      flow.setPassword("pw");
      fakes.failure = failing ? std::make_exception_ptr(ConnectFailure::rejected()) : nullptr;
      flow.connect(fakes.addAccount());
      fakes.runNext();  // reaching
      c.cancel(flow);
      // Read after the cancel, not before, because leaving may itself change the stage. What
      // matters is that the tasks run next don't change it any more.
      std::optional<ConnectStage> stage = flow.stage();
      fakes.runAll();
      EXPECT_EQ(flow.step(), c.step);
      EXPECT_EQ(flow.stage(), stage);
      EXPECT_FALSE(flow.failure());
      // The list isn't cleared between runs, so an account added by any earlier run would show up
      // here as well.
      EXPECT_TRUE(fakes.added.empty());
    }
  }
}

TEST_F(SetupAttemptTest, AccountIsAddedOnlyAfterTheTestPasses) {
  fillFor("me@own.example", Provider::imap);
  flow.setPassword("pw");
  flow.setLabel("Mine");
  flow.connect(fakes.addAccount());
  // The test has already been called when connect returns; its reports and result are what wait in
  // the queue.
  ASSERT_EQ(fakes.verified.size(), 1u);
  // Runs everything but the last task. The stage reports must not add the account, however far
  // they have come; the remaining task carries the result and does.
  while (fakes.waiting() > 1) {
    fakes.runNext();
    EXPECT_TRUE(fakes.added.empty());
  }
  fakes.runNext();
  ASSERT_EQ(fakes.added.size(), 1u);
  EXPECT_EQ(fakes.added[0].account, fakes.verified[0].account);
  EXPECT_EQ(fakes.added[0].account.name, "Mine");
  EXPECT_EQ(fakes.added[0].secret, "pw");
  EXPECT_EQ(flow.step(), Step::done);

  // A test that fails adds nothing and stays on the connecting step.
  fakes.added.clear();
  fillFor("me@own.example", Provider::imap);
  flow.setPassword("pw");
  // The failure stays set in the fakes for later attempts until it is put back to null, as is done
  // before the retry below.
  fakes.failure = std::make_exception_ptr(ConnectFailure::rejected());
  flow.connect(fakes.addAccount());
  fakes.runAll();
  EXPECT_TRUE(fakes.added.empty());
  EXPECT_EQ(flow.step(), Step::connecting);

  // Storing that fails is recorded like a failed test, at the stage reached.
  fakes.failure = nullptr;
  // The test itself passes this time and the error comes from adding the account. All stages have
  // been reported by then, so the failure lands on sending.
  fakes.addFailure = std::make_exception_ptr(ConnectFailure::other("Quillmere could not open its mail database."));
  flow.connect(fakes.addAccount());  // "Try again" from the unchanged form
  fakes.runAll();
  EXPECT_EQ(flow.step(), Step::connecting);
  EXPECT_EQ(flow.failure(), ConnectFailure::other("Quillmere could not open its mail database."));
  EXPECT_EQ(flow.failedStage(), sending);
  EXPECT_EQ(flow.failureTitle(), "The connection didn't finish");

  // Editing keeps the form, password included.
  flow.editDetails();
  EXPECT_EQ(flow.step(), Step::credentials);
  EXPECT_EQ(flow.password(), "pw");
  EXPECT_FALSE(flow.failure());
  EXPECT_FALSE(flow.stage());
}

// A test that never returns on its own: cancelling and destroying the model
// return at once, and the worker's late report finds nobody.
TEST(SetupAttemptWorker, IsAbandonedNotJoined) {
  // Holds the worker inside verify until the test opens it. Both flags are read and written under
  // the lock, and the waits check them, so a notification sent before the other side waits isn't
  // lost.
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, open = false;
  };
  // Shared ownership, copied into the verify function, keeps the gate and the flag alive for as
  // long as the worker uses them, even if the test returns early.
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  auto environment = SetupFlow::Environment::standard();
  environment.verify = [gate, finished](const Account&, const std::string&,
                                        const std::function<void(ConnectStage)>& stage) {
    stage(ConnectStage::reaching);
    std::unique_lock lock(gate->lock);
    gate->entered = true;
    gate->changed.notify_all();
    gate->changed.wait(lock, [&] { return gate->open; });
    stage(ConnectStage::signingIn);
    finished->store(true);
  };
  int added = 0;
  {
    auto flow = std::make_unique<SetupFlow>(SetupFlow::Step::credentials, environment);
    flow->setEmail("me@own.example");
    flow->setPassword("pw");
    flow->connect([&](const Account&, const std::string&) { ++added; });
    {
      std::unique_lock lock(gate->lock);
      // Makes sure the worker is inside verify before anything is cancelled; otherwise the test
      // could cancel an attempt that had not yet started.
      gate->changed.wait(lock, [&] { return gate->entered; });
    }
    ASSERT_TRUE(testing::waitUntil([&] { return flow->stage() == ConnectStage::reaching; }));
    // The gate opens only after the flow is destroyed, so if this call or the destructor waited
    // for the worker, the test would hang here.
    flow->editDetails();
    EXPECT_EQ(flow->step(), SetupFlow::Step::credentials);
  }  // destroyed while the worker still waits
  {
    std::lock_guard lock(gate->lock);
    gate->open = true;
  }
  gate->changed.notify_all();
  // The flag is set after the signingIn report, so once it reads true the late report has been
  // made.
  ASSERT_TRUE(testing::waitUntil([&] { return finished->load(); }));
  // The flag is set just before verify returns, so the passing result may still be on its way.
  // Events are processed for a moment to give it time to arrive before the count is checked.
  testing::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_EQ(added, 0);
}

}  // namespace
}  // namespace quillmere
