// SetupFlow's Microsoft path with a fake sign-in window, test, token cache
// and hand-over.
#include <gtest/gtest.h>

#include "engine/ConnectFailure.h"
#include "models/setup/SetupFlow.h"
#include "models/testing/SetupFlowFakes.h"

namespace quillmere {
namespace {

using Step = SetupFlow::Step;
using Failure = MicrosoftOAuth::Failure;

// The two token strings differ so that a test can tell which one goes to the connection test and
// which one is handed over. Without an email, the flow has to keep the typed address.
MicrosoftOAuth::Tokens tokens(std::optional<std::string> email, bool personal) {
  MicrosoftOAuth::Tokens tokens;
  tokens.accessToken = "access-token";
  tokens.refreshToken = "refresh-token";
  tokens.email = std::move(email);
  tokens.isPersonal = personal;
  return tokens;
}

class SetupMicrosoftTest : public ::testing::Test {
 protected:
  // Brings the flow to the credentials step with Outlook chosen. The address and name carry outer
  // whitespace, so tests can see where it is trimmed, as in the login hint and the account, and
  // where it stays, as in the email field.
  void SetUp() override {
    flow.setProvider(Provider::outlook);
    flow.setProviderWasChosen(true);
    flow.setEmail("  typed@outlook.com \n");
    flow.setDisplayName(" Ann Example\t");
    flow.submitAddress();
    fakes.runAll();
    ASSERT_EQ(flow.step(), Step::credentials);
  }
  void press() { flow.signInWithMicrosoft(fakes.addAccount()); }

  // Declared before flow, whose initialiser uses it, and so also destroyed after it.
  testing::SetupFakes fakes;
  SetupFlow flow{Step::address, fakes.environment()};
};

TEST_F(SetupMicrosoftTest, ASecondPressWhileTheWindowIsOpenIsIgnored) {
  press();
  press();
  ASSERT_EQ(fakes.signIns.size(), 1u);
  EXPECT_EQ(fakes.signIns[0]->loginHint, "typed@outlook.com");
  EXPECT_TRUE(flow.isSigningInWithMicrosoft());
  EXPECT_EQ(flow.step(), Step::credentials);
}

TEST_F(SetupMicrosoftTest, ClosingTheWindowIsSilentAndTheButtonOpensANewOne) {
  flow.setPassword("");
  press();
  // Closing the window arrives as an exception like other sign-in errors, but this one must not
  // produce a message.
  fakes.deliverSignIn(std::nullopt, std::make_exception_ptr(Failure::cancelled()));
  fakes.runAll();
  EXPECT_FALSE(flow.isSigningInWithMicrosoft());
  EXPECT_FALSE(flow.passwordError());
  EXPECT_EQ(flow.step(), Step::credentials);
  press();
  EXPECT_EQ(fakes.signIns.size(), 2u);
  EXPECT_TRUE(flow.isSigningInWithMicrosoft());
}

TEST_F(SetupMicrosoftTest, OtherSignInErrorsShowUnderThePassword) {
  struct Case {
    std::exception_ptr error;
    QString shown;
  };
  // A network error gets a sentence naming Microsoft in front of its text; a refusal is shown as
  // it is.
  const Case cases[] = {
      {std::make_exception_ptr(Failure::network("The host is down.")),
       "Couldn't reach Microsoft. The host is down."},
      {std::make_exception_ptr(Failure::refused("The sign-in window couldn't open.")),
       "The sign-in window couldn't open."},
      {std::make_exception_ptr(Failure::refused(MicrosoftOAuth::kMismatchMessage)), MicrosoftOAuth::kMismatchMessage},
  };
  // The rows share one flow with no reset between them, so each error must also leave the button
  // usable for the next press.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    press();
    fakes.deliverSignIn(std::nullopt, c.error);
    fakes.runAll();
    EXPECT_EQ(flow.passwordError(), c.shown);
    EXPECT_FALSE(flow.isSigningInWithMicrosoft());
    EXPECT_EQ(flow.step(), Step::credentials);
    EXPECT_TRUE(fakes.verified.empty());
  }
  press();  // a new sign-in clears the old message
  EXPECT_FALSE(flow.passwordError());
}

TEST_F(SetupMicrosoftTest, SignedInAccountsAreTestedAndHandedOver) {
  struct Case {
    const char* what;
    std::optional<std::string> email;
    bool personal;
    std::string address;
    std::string smtpHost;
  };
  // Personal and work accounts get different SMTP hosts. The last row's tokens carry no address,
  // so the typed one is used.
  const Case cases[] = {
      {"personal Outlook.com", "ann@outlook.com", true, "ann@outlook.com", "smtp-mail.outlook.com"},
      {"work account on a company domain", "ann@contoso.com", false, "ann@contoso.com", "smtp.office365.com"},
      {"tokens without an address", std::nullopt, true, "typed@outlook.com", "smtp-mail.outlook.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fakes collect across rows, so they are emptied for the size checks to hold. The address
    // is typed again because the previous sign-in replaced it.
    fakes.verified.clear();
    fakes.added.clear();
    fakes.remembered.clear();
    flow.editDetails();
    flow.setEmail("typed@outlook.com");
    press();
    fakes.deliverSignIn(tokens(c.email, c.personal));
    // Checked before any queued work runs: the arrival of the tokens alone closes the sign-in,
    // moves the step and replaces the address.
    EXPECT_EQ(flow.step(), Step::connecting);
    EXPECT_EQ(flow.stage(), ConnectStage::reaching);
    EXPECT_FALSE(flow.isSigningInWithMicrosoft());
    EXPECT_EQ(flow.email().toStdString(), c.address);
    fakes.runAll();

    ASSERT_EQ(fakes.verified.size(), 1u);
    // The connection test signs in with the access token, while the hand-over further down carries
    // the refresh token, which can obtain new access tokens later.
    EXPECT_EQ(fakes.verified[0].secret, "access-token");
    const Account& tested = fakes.verified[0].account;
    EXPECT_EQ(tested.address, c.address);
    EXPECT_EQ(tested.username, c.address);
    EXPECT_EQ(tested.smtpHost, c.smtpHost);
    EXPECT_EQ(tested.displayName, "Ann Example");
    EXPECT_EQ(tested.name, "Outlook");
    // The token is cached under the ID of the tested account. The account handed over must have
    // the same ID, or the cached token would belong to no account.
    EXPECT_EQ(fakes.remembered, std::vector<std::string>{tested.id});
    ASSERT_EQ(fakes.added.size(), 1u);
    EXPECT_EQ(fakes.added[0].account.id, tested.id);
    EXPECT_EQ(fakes.added[0].secret, "refresh-token");
    EXPECT_EQ(flow.step(), Step::done);
    EXPECT_TRUE(flow.mailboxElsewhereMap().isEmpty());
  }
  EXPECT_TRUE(fakes.forgotten.empty());
}

TEST_F(SetupMicrosoftTest, APersonalAccountWithMailElsewhereIsNotAdded) {
  press();
  // The Microsoft account is personal but its address is at Gmail, so the flow records where the
  // mail is and stops before testing or caching.
  fakes.deliverSignIn(tokens("ann@gmail.com", true));
  fakes.runAll();
  EXPECT_EQ(flow.mailboxElsewhereMap(),
            (QVariantMap{{"address", "ann@gmail.com"}, {"provider", "gmail"}}));
  EXPECT_TRUE(flow.microsoftIsPersonal());
  EXPECT_EQ(flow.step(), Step::credentials);
  EXPECT_EQ(flow.email(), "  typed@outlook.com \n") << "the typed address stays until the user moves on";
  EXPECT_TRUE(fakes.verified.empty());
  EXPECT_TRUE(fakes.remembered.empty());
  EXPECT_FALSE(flow.passwordError());

  // Moves on as if the recorded provider's tile had been chosen, and fills the form from its
  // preset. This uses up the record, which is why the second call does nothing.
  flow.useMailboxElsewhere();
  EXPECT_EQ(flow.email(), "ann@gmail.com");
  EXPECT_EQ(flow.provider(), Provider::gmail);
  EXPECT_TRUE(flow.providerWasChosen());
  EXPECT_TRUE(flow.mailboxElsewhereMap().isEmpty());
  EXPECT_EQ(flow.step(), Step::credentials);
  EXPECT_EQ(flow.imapHost(), "imap.gmail.com");

  flow.useMailboxElsewhere();  // nothing recorded: nothing happens
  EXPECT_EQ(flow.provider(), Provider::gmail);
}

TEST_F(SetupMicrosoftTest, AFailedTestGivesMicrosoftsAdvice) {
  fakes.failure = std::make_exception_ptr(ConnectFailure::rejected());
  press();
  fakes.deliverSignIn(tokens("ann@contoso.com", false));
  fakes.runAll();
  EXPECT_EQ(flow.failureTitle(), "Microsoft didn't let Quillmere read this mailbox");
  EXPECT_EQ(flow.failedStage(), ConnectStage::signingIn);
  EXPECT_TRUE(fakes.remembered.empty());
  EXPECT_TRUE(fakes.added.empty());

  // The connection test passes now and adding the account fails instead, so the advice is that
  // error's own text. The press comes straight from the connecting step, without going back first.
  fakes.failure = nullptr;
  fakes.addFailure = std::make_exception_ptr(ConnectFailure::other("The database is full."));
  press();
  fakes.deliverSignIn(tokens("ann@contoso.com", false));
  fakes.runAll();
  EXPECT_EQ(flow.failureAdvice(), "The database is full.");
  EXPECT_EQ(flow.step(), Step::connecting);
}

TEST_F(SetupMicrosoftTest, CancellingWithdrawsWhatTheAttemptCached) {
  // Cancelled while the window is open: the window closes, nothing else.
  press();
  flow.editDetails();
  EXPECT_TRUE(fakes.signIns[0]->cancelled);
  EXPECT_FALSE(flow.isSigningInWithMicrosoft());
  fakes.runAll();
  EXPECT_FALSE(flow.passwordError());

  // Cancelled while the test runs: its result is dropped.
  press();
  fakes.deliverSignIn(tokens("ann@outlook.com", true));
  // Runs one queued step, so that the cancel lands in the middle of the test.
  fakes.runNext();  // reaching
  flow.editDetails();
  fakes.runAll();
  EXPECT_TRUE(fakes.remembered.empty());
  EXPECT_TRUE(fakes.added.empty());
  EXPECT_EQ(flow.step(), Step::credentials);

  // Cancelled after the test passed and the token was cached: withdrawn.
  press();
  fakes.deliverSignIn(tokens("ann@outlook.com", true));
  // Goes one step at a time to stop after the token is cached and before the account is added. If
  // the queue runs dry first, runNext returns false and the ASSERT reports it.
  while (fakes.remembered.empty() && fakes.runNext()) {
  }
  ASSERT_EQ(fakes.remembered.size(), 1u);
  flow.cancelAttempt();
  fakes.runAll();
  // The same ID must be forgotten, so that no token stays cached for an account that wasn't added.
  EXPECT_EQ(fakes.forgotten, fakes.remembered);
  EXPECT_TRUE(fakes.added.empty());
}

TEST_F(SetupMicrosoftTest, TokensForACancelledSignInAreDropped) {
  press();
  auto record = fakes.signIns[0];
  // Copied before cancelling, so the callback can still be called whatever cancelling does to the
  // record.
  auto done = record->done;
  flow.cancelAttempt();
  fakes.runAll();
  ASSERT_TRUE(done);
  done(tokens("ann@outlook.com", true), nullptr);  // arrives anyway
  fakes.runAll();
  EXPECT_EQ(flow.step(), Step::credentials);
  EXPECT_TRUE(fakes.verified.empty());
}

}  // namespace
}  // namespace quillmere
