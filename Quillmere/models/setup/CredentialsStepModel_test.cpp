/*
 * Drives a real SetupFlow over fake surroundings and checks what the two page models tell the user
 * at each point. The helper open() takes the flow from the address page to the credentials page,
 * and the tests then read the texts and card switches, which the models derive from the flow's
 * current state. Background work waits in the fakes until runAll(), so a test can look at a page
 * both before and after an attempt has run. Most expectations are full sentences, so rewording a
 * page means changing them here too.
 */
#include "models/setup/CredentialsStepModel.h"

#include <gtest/gtest.h>

#include "models/setup/ConnectingStepModel.h"
#include "models/testing/SetupFlowFakes.h"

namespace quillmere {
namespace {

using DiscoveredSettings = ServerDiscovery::Settings;
using Source = DiscoveredSettings::Source;

// A discovery result whose two hosts are fixed and whose ports and securities stay at their
// defaults, since the texts under test depend on the provider, service name, source, note and
// link.
DiscoveredSettings found(std::optional<Provider> provider, const char* serviceName, Source source,
               std::optional<std::string> note = std::nullopt, std::optional<std::string> passwordURL = std::nullopt) {
  DiscoveredSettings settings;
  settings.provider = provider;
  settings.serviceName = serviceName;
  settings.imapHost = "imap.found.example";
  settings.smtpHost = "smtp.found.example";
  settings.source = source;
  settings.note = std::move(note);
  settings.passwordURL = std::move(passwordURL);
  return settings;
}

class StepModelsTest : public ::testing::Test {
 protected:
  // The credentials page for `address`, with the tile of `provider` picked
  // when given, as the address page leaves it.
  void open(const QString& address, std::optional<Provider> provider = std::nullopt) {
    // Going back first lets one test call open() again and again on the same flow, as the case
    // table below does.
    flow.backToAddress();
    flow.setEmail(address);
    flow.emailChanged();
    // The tile is picked after the address change has been announced, so nothing the flow does for
    // a new address can undo the pick.
    if (provider) {
      flow.setProvider(*provider);
      flow.setProviderWasChosen(true);
    }
    flow.submitAddress();
    // Runs the work submitAddress() left with the fakes, so a lookup's result has arrived before
    // the step is checked.
    fakes.runAll();
    // A fatal assertion needs a function returning void and leaves only open(); the calling test
    // still carries on with its own expectations.
    ASSERT_EQ(flow.step(), SetupFlow::Step::credentials);
  }

  // The order of these members matters: the flow is built from the fakes' environment, so the
  // fakes must exist before it and are destroyed after it.
  testing::SetupFakes fakes;
  SetupFlow flow{SetupFlow::Step::address, fakes.environment()};
  CredentialsStepModel credentials;
  ConnectingStepModel connecting;
  void SetUp() override {
    credentials.setFlow(&flow);
    connecting.setFlow(&flow);
  }
};

TEST_F(StepModelsTest, CredentialsTextsFollowTheProviderAndDiscovery) {
  fakes.found["me@proton.example"] =
      found(std::nullopt, "Proton Mail", Source::mx, "Proton Mail works through Proton Mail Bridge.",
            "https://proton.me/mail/bridge");
  fakes.found["me@guess.example"] = found(std::nullopt, "guess.example", Source::guess, "Checked nothing.");
  fakes.found["me@workspace.example"] = found(Provider::gmail, "Google Workspace", Source::mx, "Hosted by Google.");
  struct Case {
    const char* what;
    QString address;
    std::optional<Provider> provider;
    QString title;
    QString lead;
    QString passwordLabel;
    QString placeholder;
    bool appPasswordCard;
    bool noteCard;
    QString noteTitle;
    QString noteLink;
    bool serversOpen;
  };
  const QString imapNothing =
      "Enter the password for me@nothing.example. Quillmere couldn't find this domain's servers, so check the server "
      "settings below with your email host.";
  // The blanks around the Gmail address check that they don't keep the provider from being
  // recognised. A guess, an empty result and the Proton Mail result open the server settings at
  // once; the cases with a known provider keep them closed.
  const Case cases[] = {
      {"Gmail", "  ann@gmail.com ", std::nullopt, "Connect Gmail",
       "Gmail asks mail apps to use an app password instead of your main one. Making one takes about a minute.",
       "App password", "xxxx xxxx xxxx xxxx", true, false, "", "", false},
      {"iCloud", "ann@icloud.com", std::nullopt, "Connect iCloud",
       "iCloud asks mail apps to use an app password instead of your main one. Making one takes about a minute.",
       "App password", "Password", true, false, "", "", false},
      {"Outlook", "ann@outlook.com", std::nullopt, "Sign in with Microsoft",
       "Outlook, Hotmail and Microsoft 365 connect through Microsoft's own sign-in page. You type your password there, "
       "never into Quillmere.",
       "App password", "Password", false, false, "", "", false},
      {"a guess", "me@guess.example", std::nullopt, "Connect guess.example",
       "Enter the password for me@guess.example. The server names below are a best guess; correct them if your host "
       "uses different ones.",
       "Password", "Password", false, true, "Best guess", "", true},
      {"nothing found", "me@nothing.example", std::nullopt, "Connect nothing.example", imapNothing, "Password",
       "Password", false, false, "", "", true},
      {"Proton Mail found", "me@proton.example", std::nullopt, "Connect Proton Mail",
       "Your mail is with Proton Mail. Enter the password for me@proton.example.", "Bridge password", "Password",
       false, true, "Found settings for Proton Mail", "Get Bridge", true},
      {"a known provider found by discovery", "me@workspace.example", std::nullopt, "Connect Google Workspace",
       "Google Workspace asks mail apps to use an app password instead of your main one. Making one takes about a "
       "minute.",
       "App password", "xxxx xxxx xxxx xxxx", true, true, "Found settings for Google Workspace", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.address, c.provider);
    EXPECT_EQ(credentials.title(), c.title);
    EXPECT_EQ(credentials.lead(), c.lead);
    EXPECT_EQ(credentials.passwordLabel(), c.passwordLabel);
    EXPECT_EQ(credentials.passwordPlaceholder(), c.placeholder);
    EXPECT_EQ(credentials.showsAppPasswordCard(), c.appPasswordCard);
    EXPECT_EQ(credentials.showsNoteCard(), c.noteCard);
    // Cases without a note card leave their note fields empty, and those fields are not compared.
    if (c.noteCard) {
      EXPECT_EQ(credentials.noteTitle(), c.noteTitle);
      // The guess flag has no column of its own: it must be true for the title "Best guess" and
      // false for one such as "Found settings for Proton Mail".
      EXPECT_EQ(credentials.noteIsGuess(), c.noteTitle == "Best guess");
      // An empty noteLink in the table means that there is no URL; the link text is looked at only
      // when there is one.
      EXPECT_EQ(credentials.noteURL().isEmpty() ? QString() : credentials.noteLinkText(), c.noteLink);
    }
    EXPECT_EQ(credentials.showsServersInitially(), c.serversOpen);
  }
}

TEST_F(StepModelsTest, AppPasswordCardNumbersTheStepsAndNamesTheLink) {
  open("ann@gmail.com");
  const QVariantList steps = credentials.appPasswordSteps();
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(steps.size(), 3);
  // Numbers start at one and are padded to two digits, so index 0 shows "01" and index 2 shows
  // "03".
  EXPECT_EQ(steps[0].toMap()["number"], "01");
  EXPECT_EQ(steps[2].toMap()["number"], "03");
  EXPECT_EQ(steps[2].toMap()["text"], "Paste the 16-character password below.");
  EXPECT_EQ(credentials.appPasswordLinkText(), "Open Gmail");
  EXPECT_EQ(credentials.appPasswordLinkTooltip(), "Opens myaccount.google.com in your browser");

  // A result naming another provider changes nothing for a built-in one.
  fakes.found["me@other.example"] = found(Provider::yahoo, "Yahoo Business", Source::mx, "Yahoo hosts this.");
  open("me@other.example", Provider::gmail);
  EXPECT_EQ(credentials.title(), "Connect Gmail");
  EXPECT_FALSE(credentials.showsNoteCard());
}

TEST_F(StepModelsTest, MailboxElsewhereNamesWhereTheMailLives) {
  struct Case {
    QVariantMap mailbox;
    QString text;
    QString button;
  };
  // Republishes the mailbox type and its setter, so the test can put the flow into this state
  // without going through a Microsoft sign-in.
  class Flow : public SetupFlow {
   public:
    using SetupFlow::MailboxElsewhere;
    using SetupFlow::setMailboxElsewhere;
    using SetupFlow::SetupFlow;
  };
  Flow elsewhere(SetupFlow::Step::credentials, fakes.environment());
  credentials.setFlow(&elsewhere);
  int changed = 0;
  QObject::connect(&credentials, &CredentialsStepModel::textsChanged, [&] { ++changed; });
  EXPECT_FALSE(credentials.showsMailboxElsewhere());

  elsewhere.setMailboxElsewhere(Flow::MailboxElsewhere{"ann@gmail.com", Provider::gmail});
  // One change of the mailbox must send the signal exactly once; the counter was connected before
  // the setter ran.
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(credentials.showsMailboxElsewhere());
  EXPECT_EQ(credentials.mailboxElsewhereText(),
            "You signed in to Microsoft as ann@gmail.com. Its mail lives at Gmail, not at Outlook. To read it, connect "
            "it there. To add an Outlook mailbox, sign in with your @outlook.com or @hotmail.com address.");
  EXPECT_EQ(credentials.mailboxElsewhereButton(), "Add ann@gmail.com as Gmail");

  // A plain IMAP mailbox has no provider name to show, so the text says "your own provider" and
  // the button says "an IMAP account".
  elsewhere.setMailboxElsewhere(Flow::MailboxElsewhere{"ann@own.example", Provider::imap});
  EXPECT_TRUE(credentials.mailboxElsewhereText().contains("Its mail lives at your own provider, not at Outlook."));
  EXPECT_EQ(credentials.mailboxElsewhereButton(), "Add ann@own.example as an IMAP account");
  EXPECT_EQ(credentials.microsoftSteps().last(), "You can sign out any time at account.microsoft.com.");
}

TEST_F(StepModelsTest, ConnectingTextsFollowTheAttempt) {
  // The title shows this address trimmed, while the rows show the host and username just as typed:
  // "Reaching " followed by "  imap.own.example " gives the three spaces expected below.
  open(" me@own.example ", Provider::imap);
  flow.setImapHost("  imap.own.example ");
  flow.setUsername(" me ");
  flow.setPassword("pw");
  // The fake check reports these two stages and then fails as rejected, which must mark the
  // sign-in row.
  fakes.stages = {ConnectStage::reaching, ConnectStage::signingIn};
  fakes.failure = std::make_exception_ptr(ConnectFailure::rejected());
  flow.connect(fakes.addAccount());
  auto titles = [&] {
    QStringList list;
    for (const QVariant& row : connecting.rows()) list << row.toMap()["title"].toString();
    return list;
  };
  auto states = [&] {
    QStringList list;
    for (const QVariant& row : connecting.rows()) list << row.toMap()["stateText"].toString();
    return list;
  };
  // Nothing has run in the background yet. connect() itself set the first stage, which is why the
  // first row is already in progress.
  EXPECT_EQ(titles(), (QStringList{"Reaching   imap.own.example ", "Signing in as  me ", "Finding your folders",
                                   "Checking outgoing mail"}));
  EXPECT_EQ(connecting.title(), "Connecting me@own.example");
  EXPECT_EQ(connecting.lead(), "This usually takes a few seconds.");
  EXPECT_EQ(states(), (QStringList{"In progress", "Waiting", "Waiting", "Waiting"}));

  int changed = 0;
  QObject::connect(&connecting, &ConnectingStepModel::changed, [&] { ++changed; });
  fakes.runAll();
  // How many signals an attempt sends is left open; only their absence would be wrong.
  EXPECT_GT(changed, 0);
  EXPECT_EQ(connecting.title(), "Not connected yet");
  EXPECT_EQ(connecting.lead(), "Nothing was saved. Fix the step below and try again.");
  // Rows before the failed stage count as done and rows after it stay waiting, because the attempt
  // never got to them.
  EXPECT_EQ(states(), (QStringList{"Done", "Failed", "Waiting", "Waiting"}));

  // Try again tests with the password for a password account...
  fakes.failure = nullptr;
  // A null application model is enough, since the attempt is started but never run as far as
  // storing the account.
  connecting.tryAgain(nullptr);
  EXPECT_EQ(connecting.title(), "Connecting me@own.example");
  EXPECT_TRUE(fakes.signIns.empty());
  // ...and opens Microsoft's sign-in for Outlook.
  flow.editDetails();
  flow.setProvider(Provider::outlook);
  connecting.tryAgain(nullptr);
  EXPECT_EQ(fakes.signIns.size(), 1u);
}

}  // namespace
}  // namespace quillmere
