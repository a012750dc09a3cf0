/*
 * Checks the setup flow's rules without a network: which addresses it accepts, how the provider
 * follows the address, what fills the server form, and what going back clears. Tests edit the flow
 * through its setters and then submit or connect. The work this starts waits in the fakes until
 * runNext or runAll lets it finish, so a test can inspect or disturb the flow in between. Lookup
 * answers are put in fakes.found beforehand; without one, the flow uses a preset or a guess.
 * Several tables reuse one flow and call backToAddress before each row.
 */
#include "models/setup/SetupFlow.h"

#include <gtest/gtest.h>

#include "models/testing/SetupFlowFakes.h"

namespace quillmere {
namespace {

using Step = SetupFlow::Step;
using DiscoveredSettings = ServerDiscovery::Settings;

// Spelled out here and not read from the flow, so a change to the wording users see makes
// AddressCheck fail.
constexpr const char* kAddressError = "Enter a full email address, like name@example.com.";

DiscoveredSettings corpSettings() {
  DiscoveredSettings settings;
  settings.serviceName = "Corp Mail";
  settings.imapHost = "imap.corp.example";
  settings.imapPort = 993;
  settings.smtpHost = "smtp.corp.example";
  settings.smtpPort = 587;
  settings.smtpSecurity = ConnectionSecurity::startTLS;
  settings.usesLocalPartAsUsername = true;
  settings.source = DiscoveredSettings::Source::autoconfig;
  return settings;
}

class SetupFlowTest : public ::testing::Test {
 protected:
  SetupFlow flow{Step::address, fakes.environment()};

  // Plays one edit in the field. setEmail changes the text; emailChanged is the edit event, which
  // updates the provider, clears an old message and stops a lookup for a different address. A test
  // that needs the change without the event calls setEmail alone.
  void type(const QString& address) {
    flow.setEmail(address);
    flow.emailChanged();
  }

  testing::SetupFakes fakes;
};

TEST_F(SetupFlowTest, AddressCheck) {
  struct Case {
    QString typed;
    bool accepted;
  };
  const Case cases[] = {
      {"alice@example.com", true},
      {"  alice@example.com \t", true},
      {"\nalice@example.com\r\n", true},
      {"alice@@example.com", true},
      {"@alice@example.com", true},
      {"alice@example.com@", true},
      {"ali ce@example.com", false},
      {"alice@exa mple.com", false},
      {"a@b@example.com", false},
      {"alice@example", false},
      {"alice", false},
      {"", false},
      {"@", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    flow.backToAddress();
    // The tile is set after backToAddress, which would forget it. A chosen tile is filled from its
    // preset, so an accepted address reaches credentials at once and lookedUp stays empty.
    flow.setProvider(Provider::gmail);
    flow.setProviderWasChosen(true);
    type(c.typed);
    flow.submitAddress();
    if (c.accepted) {
      EXPECT_EQ(flow.step(), Step::credentials);
      EXPECT_FALSE(flow.emailError());
      // The user name is the typed text less its outer whitespace, so "alice@@example.com" keeps
      // both @ signs.
      EXPECT_EQ(flow.username(), c.typed.trimmed());
    } else {
      EXPECT_EQ(flow.step(), Step::address);
      EXPECT_EQ(flow.emailError(), QString(kAddressError));
    }
  }
  EXPECT_TRUE(fakes.lookedUp.empty());
  // The next keystroke clears the message.
  type("alice@example.co");
  EXPECT_FALSE(flow.emailError());
}

TEST_F(SetupFlowTest, ProviderFollowsTheAddressUntilATileIsChosen) {
  struct Case {
    QString typed;
    Provider expected;
  };
  // The rows build on one flow, so their order counts. "al" comes first, while the provider is
  // still the initial gmail, and the gmail address follows an IMAP one, so that it has something
  // to change.
  const Case whileTyping[] = {
      {"al", Provider::gmail},  // no "@" yet: the first guess stays
      {"alice@icloud.com", Provider::icloud},
      {"alice@outlook.de", Provider::outlook},
      {"alice@example.org", Provider::imap},
      {"alice@gmail.com", Provider::gmail},
      {"alice@", Provider::imap},
  };
  for (const auto& c : whileTyping) {
    type(c.typed);
    EXPECT_EQ(flow.provider(), c.expected) << c.typed.toStdString();
  }
  flow.setProvider(Provider::fastmail);
  flow.setProviderWasChosen(true);
  type("bob@gmail.com");
  EXPECT_EQ(flow.provider(), Provider::fastmail);
  // Starting over forgets the tile, not the provider.
  flow.backToAddress();
  EXPECT_EQ(flow.provider(), Provider::fastmail);
  EXPECT_FALSE(flow.providerWasChosen());
  type("bob@yahoo.com");
  EXPECT_EQ(flow.provider(), Provider::yahoo);
}

TEST_F(SetupFlowTest, DiscoveryResultFillsTheFormWhenItArrives) {
  fakes.found["ann@corp.example"] = corpSettings();
  // The blanks around the address must not reach the lookup, which is asked for the trimmed form.
  type(" ann@corp.example ");
  ASSERT_EQ(flow.provider(), Provider::imap);
  flow.submitAddress();
  EXPECT_EQ(fakes.lookedUp, std::vector<std::string>{"ann@corp.example"});
  EXPECT_TRUE(flow.isDiscovering());
  EXPECT_EQ(flow.step(), Step::address);

  fakes.runAll();
  EXPECT_FALSE(flow.isDiscovering());
  EXPECT_EQ(flow.step(), Step::credentials);
  EXPECT_EQ(flow.discovered(), corpSettings());
  EXPECT_EQ(flow.imapHost(), "imap.corp.example");
  EXPECT_EQ(flow.imapPort(), "993");
  EXPECT_EQ(flow.smtpHost(), "smtp.corp.example");
  EXPECT_EQ(flow.smtpPort(), "587");
  EXPECT_EQ(flow.username(), "ann");
  EXPECT_EQ(flow.label(), "Corp Mail");
  EXPECT_EQ(flow.discoveredMap().value("source").toString(), "autoconfig");
}

TEST_F(SetupFlowTest, StaleDiscoveryResultsAreDropped) {
  fakes.found["ann@corp.example"] = corpSettings();
  struct Case {
    const char* what;
    std::function<void(SetupFlow&)> meanwhile;
    bool stopped;  // the lookup was told to stop
  };
  // The first three rows tell the lookup to stop. The last changes the text with no edit event, so
  // the lookup runs on, and the flow has to notice on arrival that the answer is for ann while the
  // field says bob.
  const Case cases[] = {
      {"address edited", [this](SetupFlow&) { type("ann@corp.exampl"); }, true},
      {"cancelled", [](SetupFlow& f) { f.cancelDiscovery(); }, true},
      {"back", [](SetupFlow& f) { f.goBack(Step::welcome); }, true},
      {"address changed without an edit event", [](SetupFlow& f) { f.setEmail("bob@corp.example"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    flow.backToAddress();
    type("ann@corp.example");
    flow.submitAddress();
    c.meanwhile(flow);
    fakes.runAll();
    // Tests for "not credentials" because the rows end on different steps: going back leads to
    // welcome, the others stay on address.
    EXPECT_NE(flow.step(), Step::credentials);
    EXPECT_FALSE(flow.isDiscovering());
    EXPECT_FALSE(flow.discovered());
    EXPECT_TRUE(flow.imapHost().isEmpty());
    EXPECT_EQ(fakes.lookupStops.back().stop_requested(), c.stopped);
  }
}

TEST_F(SetupFlowTest, OnlyTheLatestOfTwoLookupsCounts) {
  fakes.found["ann@corp.example"] = corpSettings();
  type("ann@corp.example");
  flow.submitAddress();
  // A different answer for the same address. Comparing addresses can't tell the two lookups apart,
  // so the flow must know which one is the latest.
  DiscoveredSettings other = corpSettings();
  other.serviceName = "Second";
  fakes.found["ann@corp.example"] = other;
  flow.submitAddress();  // Return pressed again while the first runs
  ASSERT_EQ(fakes.waiting(), 2u);
  EXPECT_TRUE(fakes.lookupStops.front().stop_requested());

  fakes.runNext();  // the first, outdated
  // The outdated answer must not end the search either, as the second lookup is still waiting.
  EXPECT_TRUE(flow.isDiscovering());
  EXPECT_EQ(flow.step(), Step::address);
  fakes.runNext();
  EXPECT_EQ(flow.label(), "Second");
  EXPECT_EQ(flow.step(), Step::credentials);
}

TEST_F(SetupFlowTest, RetypingTheSameAddressKeepsTheLookup) {
  type("ann@corp.example");
  flow.submitAddress();
  // This is an edit event, but the trimmed address is the same, so the lookup stays valid. No
  // answer is recorded for it here, and the form is filled from the guess.
  type("ann@corp.example  ");
  EXPECT_TRUE(flow.isDiscovering());
  fakes.runAll();
  EXPECT_EQ(flow.step(), Step::credentials);
}

TEST_F(SetupFlowTest, UnsupportedServiceStaysWithItsNote) {
  DiscoveredSettings unsupported = corpSettings();
  // The copy still carries complete server settings. The flag outweighs them: nothing is filled
  // in, and the note appears where the address error would.
  unsupported.isUnsupported = true;
  unsupported.note = "Hey mail can't be read by other apps.";
  fakes.found["me@hey.example"] = unsupported;
  type("me@hey.example");
  flow.submitAddress();
  fakes.runAll();
  EXPECT_EQ(flow.step(), Step::address);
  EXPECT_EQ(flow.emailError(), QString("Hey mail can't be read by other apps."));
  EXPECT_FALSE(flow.discovered());
  EXPECT_FALSE(flow.isDiscovering());
}

TEST_F(SetupFlowTest, FillingFromPresetDiscoveryOrGuess) {
  DiscoveredSettings hosted = corpSettings();
  hosted.provider = Provider::fastmail;
  hosted.serviceName = "Fastmail";
  hosted.smtpHost = "smtp.hosted.example";
  hosted.usesLocalPartAsUsername = false;
  fakes.found["me@hosted.example"] = hosted;

  struct Case {
    QString address;
    // Empty means that no tile is chosen and the address decides.
    std::optional<Provider> tile;
    Provider provider;
    QString imapHost, imapPort, smtpHost, smtpPort, username, label;
  };
  const Case cases[] = {
      {"me@gmail.com", {}, Provider::gmail, "imap.gmail.com", "993", "smtp.gmail.com", "465", "me@gmail.com",
       "Gmail"},
      {"me@nothing.example", {}, Provider::imap, "imap.nothing.example", "993", "smtp.nothing.example", "465",
       "me@nothing.example", "nothing.example"},
      // A hosted domain of a known service: that service's preset with the
      // discovered outgoing server.
      {"me@hosted.example", {}, Provider::fastmail, "imap.fastmail.com", "993", "smtp.hosted.example", "465",
       "me@hosted.example", "Fastmail"},
      // A chosen tile is filled from its preset without a lookup.
      {"me@own.example", Provider::icloud, Provider::icloud, "imap.mail.me.com", "993", "smtp.mail.me.com", "587",
       "me@own.example", "iCloud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    flow.backToAddress();
    if (c.tile) {
      flow.setProvider(*c.tile);
      flow.setProviderWasChosen(true);
    }
    type(c.address);
    flow.submitAddress();
    fakes.runAll();
    EXPECT_EQ(flow.step(), Step::credentials);
    EXPECT_EQ(flow.provider(), c.provider);
    EXPECT_EQ(flow.imapHost(), c.imapHost);
    EXPECT_EQ(flow.imapPort(), c.imapPort);
    EXPECT_EQ(flow.smtpHost(), c.smtpHost);
    EXPECT_EQ(flow.smtpPort(), c.smtpPort);
    EXPECT_EQ(flow.username(), c.username);
    EXPECT_EQ(flow.label(), c.label);
  }
}

TEST_F(SetupFlowTest, HandEditedServersSurviveForTheSameDomain) {
  type("me@own.example");
  flow.submitAddress();
  fakes.runAll();
  ASSERT_EQ(flow.imapHost(), "imap.own.example");
  // These four values differ from the guess, so a second submit that filled the form again would
  // be caught. They survive because the domain is still own.example.
  flow.setImapHost("mail.own.example");
  flow.setImapPort("143");
  flow.setSmtpHost("out.own.example");
  flow.setSmtpPort("587");
  flow.goBack(Step::address);
  flow.submitAddress();
  fakes.runAll();
  EXPECT_EQ(flow.imapHost(), "mail.own.example");
  EXPECT_EQ(flow.imapPort(), "143");
  EXPECT_EQ(flow.smtpHost(), "out.own.example");
  EXPECT_EQ(flow.smtpPort(), "587");

  // Now the domain changes, so the edited servers must give way to the guess for another.example.
  flow.goBack(Step::address);
  type("me@another.example");
  flow.submitAddress();
  fakes.runAll();
  EXPECT_EQ(flow.imapHost(), "imap.another.example");
  EXPECT_EQ(flow.imapPort(), "993");
  EXPECT_EQ(flow.smtpHost(), "smtp.another.example");
  EXPECT_EQ(flow.smtpPort(), "465");
}

TEST_F(SetupFlowTest, LabelRule) {
  fakes.found["me@corp.example"] = corpSettings();
  struct Case {
    QString address;
    QString typedLabel;
    QString expected;
  };
  // A label counts as automatic, and is replaced, when it is a provider's own label or the domain
  // of the address. So "iCloud" becomes own.example and "corp.example" becomes the discovered Corp
  // Mail, while old.example is neither and stays.
  const Case cases[] = {
      {"me@gmail.com", "", "Gmail"},
      {"me@gmail.com", "Work", "Work"},
      {"me@gmail.com", "Other (IMAP)", "Gmail"},  // another provider's automatic label
      {"me@own.example", "iCloud", "own.example"},
      {"me@own.example", "old.example", "old.example"},  // not this domain: the user's own
      {"me@own.example", "own.example", "own.example"},
      {"me@corp.example", "Corp Mail", "Corp Mail"},
      {"me@corp.example", "corp.example", "Corp Mail"},
      {"me@corp.example", "Team", "Team"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.address + " / " + c.typedLabel).toStdString());
    flow.backToAddress();
    type(c.address);
    // Set after backToAddress, which empties the label, and before submitting, which applies the
    // rule.
    flow.setLabel(c.typedLabel);
    flow.submitAddress();
    fakes.runAll();
    EXPECT_EQ(flow.label(), c.expected);
  }
}

TEST_F(SetupFlowTest, BackToAddressKeepsAndClears) {
  fakes.found["ann@corp.example"] = corpSettings();
  type("ann@corp.example");
  flow.submitAddress();
  fakes.runAll();
  flow.setPassword("secret");
  flow.setDisplayName("Ann");
  flow.setLabel("Work");
  // No tile was chosen on the way here, so the flag is set by hand; otherwise finding it false
  // later would prove nothing.
  flow.setProviderWasChosen(true);
  // A refused sign-in leaves a stage, a failure and a failed stage behind, which gives
  // backToAddress something to clear.
  fakes.failure = std::make_exception_ptr(ConnectFailure::rejected());
  flow.connect(fakes.addAccount());
  fakes.runAll();
  ASSERT_TRUE(flow.failure());
  int attempt = flow.attemptID();

  flow.backToAddress();
  EXPECT_EQ(flow.step(), Step::address);
  EXPECT_TRUE(flow.email().isEmpty());
  EXPECT_TRUE(flow.password().isEmpty());
  EXPECT_TRUE(flow.label().isEmpty());
  EXPECT_FALSE(flow.discovered());
  EXPECT_FALSE(flow.providerWasChosen());
  EXPECT_FALSE(flow.stage());
  EXPECT_FALSE(flow.failure());
  EXPECT_FALSE(flow.failedStage());
  EXPECT_GT(flow.attemptID(), attempt);
  // Kept: the next address overwrites what needs it.
  EXPECT_EQ(flow.provider(), Provider::imap);
  EXPECT_EQ(flow.displayName(), "Ann");
  EXPECT_EQ(flow.imapHost(), "imap.corp.example");
  EXPECT_EQ(flow.smtpPort(), "587");
  EXPECT_EQ(flow.username(), "ann");
}

TEST_F(SetupFlowTest, PropertiesNotifyOnlyOnChange) {
  int emails = 0, steps = 0, providers = 0;
  QObject::connect(&flow, &SetupFlow::emailTextChanged, [&] { ++emails; });
  QObject::connect(&flow, &SetupFlow::stepChanged, [&] { ++steps; });
  QObject::connect(&flow, &SetupFlow::providerChanged, [&] { ++providers; });
  // The second call repeats the value, so one signal is expected. The address matches the initial
  // gmail provider, so the edit events below change no provider.
  flow.setEmail("a@gmail.com");
  flow.setEmail("a@gmail.com");
  flow.emailChanged();
  flow.emailChanged();
  flow.setStep(Step::address);
  flow.setProperty("provider", "gmail");
  // An unknown name is ignored. Falling back to some other provider would show up in the count.
  flow.setProperty("provider", "nonsense");
  EXPECT_EQ(emails, 1);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(providers, 0);
  flow.setProperty("provider", "yahoo");
  EXPECT_EQ(providers, 1);
  EXPECT_EQ(flow.provider(), Provider::yahoo);
}

TEST_F(SetupFlowTest, DomainIsTheLastPiece) {
  // The domain is the last non-empty piece between @ signs, trimmed: " a@@b.example@ " gives
  // b.example. Text without an @ is its own last piece, and "@@" has no piece at all.
  const std::pair<QString, QString> cases[] = {
      {"a@b.example", "b.example"}, {" a@@b.example@ ", "b.example"}, {"plain", "plain"}, {"@@", ""}, {"", ""}};
  for (const auto& [address, domain] : cases) {
    flow.setEmail(address);
    EXPECT_EQ(flow.domain(), domain) << address.toStdString();
  }
}

}  // namespace
}  // namespace quillmere
