/*
 * Tests the account value together with other model types: the raw values and display names of the
 * enums, the provider presets, thread summaries and the sync status. The account tests share one
 * helper that varies only the username; the others build their own values or walk a table of
 * cases.
 */
#include "model/Account.h"

#include <gtest/gtest.h>

#include "model/ProviderPreset.h"
#include "model/SyncStatus.h"
#include "model/ThreadSummary.h"

namespace quillmere {
namespace {

// The address has capitals, which lets the tests below tell a stored address from a lowercased
// one.
Account accountWith(std::optional<std::string> username) {
  return Account::make("id", "Home", "Ann@Example.com", "Ann", Provider::imap, 0, "imap.example.com", 993,
                       ConnectionSecurity::tls, "smtp.example.com", 465, ConnectionSecurity::tls, username,
                       AuthKind::password, "");
}

TEST(Account, MakeDefaultsTheUsernameToTheAddress) {
  EXPECT_EQ(accountWith(std::nullopt).username, "Ann@Example.com");
  EXPECT_EQ(accountWith("login").username, "login");
  EXPECT_EQ(accountWith("").username, "");
  EXPECT_TRUE(accountWith(std::nullopt).aliases.empty());
}

TEST(Account, SendingAddresses) {
  auto account = accountWith(std::nullopt);
  EXPECT_EQ(account.sendingAddresses(), std::vector<std::string>{"Ann@Example.com"});
  // Of five aliases three are kept. The first equals the address but for letter case and the
  // second is empty; the fourth differs by its leading space, and the repeated sales address
  // appears twice.
  account.aliases = {"ann@example.com", "", "sales@example.com", " ann@example.com", "sales@example.com"};
  EXPECT_EQ(account.sendingAddresses(),
            (std::vector<std::string>{"Ann@Example.com", "sales@example.com", " ann@example.com", "sales@example.com"}));
  // An empty address is still listed, so the result is one empty string, not an empty list.
  account.address = "";
  account.aliases = {};
  EXPECT_EQ(account.sendingAddresses(), std::vector<std::string>{""});
}

TEST(Account, FromAddressAndEquality) {
  auto account = accountWith(std::nullopt);
  EXPECT_EQ(account.fromAddress(), (Address{"Ann", "Ann@Example.com"}));
  auto other = account;
  other.signature = "x";
  EXPECT_NE(account, other);
}

TEST(Provider, RawValuesAndNames) {
  std::vector<std::string_view> names;
  for (auto provider : allCases<Provider>()) names.push_back(displayName(provider));
  // Names are collected in the order of allCases, so this pins the order of the providers as well
  // as their names; adding or moving a case makes it fail.
  EXPECT_EQ(names, (std::vector<std::string_view>{"Gmail", "iCloud", "Outlook", "Yahoo", "Fastmail", "Other (IMAP)"}));
  EXPECT_EQ(fromRawValue<Provider>("icloud"), Provider::icloud);
  // Raw values match exactly: the display name "iCloud" is not one, and a leading space is not
  // trimmed.
  EXPECT_FALSE(fromRawValue<Provider>("iCloud"));
  EXPECT_FALSE(fromRawValue<Provider>(" gmail"));
  EXPECT_EQ(fromRawValue<ConnectionSecurity>("startTLS"), ConnectionSecurity::startTLS);
  EXPECT_FALSE(fromRawValue<ConnectionSecurity>("starttls"));
  EXPECT_EQ(fromRawValue<AuthKind>("microsoftOAuth"), AuthKind::microsoftOAuth);
}

TEST(ProviderPreset, ProviderForAddress) {
  const std::pair<const char*, Provider> cases[] = {
      {"someone@gmail.com", Provider::gmail},
      {"Someone@GMail.COM", Provider::gmail},
      {"x@googlemail.com", Provider::gmail},
      {"x@me.com", Provider::icloud},
      {"x@hotmail.com", Provider::outlook},
      {"x@mail.outlook.com", Provider::imap},
      {"x@hotmail.co.uk", Provider::outlook},
      {"x@outlook.de", Provider::outlook},
      {"x@live.fr", Provider::outlook},
      {"x@yahoo.co.jp", Provider::yahoo},
      {"x@aol.com", Provider::yahoo},
      {"x@fastmail.fm", Provider::fastmail},
      {"x@gmail.de", Provider::imap},
      {"outlook", Provider::outlook},
      {"", Provider::imap},
      {"@", Provider::imap},
      {"@@@", Provider::imap},
      {"a@b@gmail.com", Provider::gmail},
      {"a@gmail.com@example.org", Provider::imap},
      {"x@company.example", Provider::imap},
      {"x@.yahoo.", Provider::yahoo},
  };
  for (auto [address, expected] : cases) EXPECT_EQ(ProviderPreset::provider(address), expected) << address;
}

TEST(ProviderPreset, Presets) {
  // The general provider has no preset, so a caller must be ready for an empty result.
  EXPECT_FALSE(ProviderPreset::preset(Provider::imap));
  auto outlook = ProviderPreset::preset(Provider::outlook);
  // ASSERT ends the test on an empty result, so the dereferences below have a value to read.
  ASSERT_TRUE(outlook);
  EXPECT_EQ(outlook->authKind, AuthKind::microsoftOAuth);
  EXPECT_FALSE(outlook->appPasswordURL);
  // Sign-in goes through OAuth here, so there is neither an app password page nor steps for one.
  EXPECT_TRUE(outlook->passwordSteps.empty());
  EXPECT_EQ(outlook->smtpPort, 587);

  auto gmail = ProviderPreset::preset(Provider::gmail);
  ASSERT_TRUE(gmail);
  EXPECT_EQ(gmail->smtpPort, 465);
  EXPECT_EQ(gmail->smtpSecurity, ConnectionSecurity::tls);
  EXPECT_TRUE(gmail->appPasswordURL->ends_with("/apppasswords"));
  // at() throws when the list is too short, which fails the test instead of reading past the end.
  EXPECT_EQ(gmail->passwordSteps.at(1), "Open the app passwords page and create one named “Quillmere”.");

  auto icloud = ProviderPreset::preset(Provider::icloud);
  EXPECT_EQ(icloud->smtpSecurity, ConnectionSecurity::startTLS);
  EXPECT_TRUE(icloud->appPasswordURL->ends_with("/account/manage"));
  EXPECT_EQ(ProviderPreset::preset(Provider::yahoo)->passwordSteps.at(1), "Choose “Generate app password” and name it “Quillmere”.");
  EXPECT_TRUE(ProviderPreset::preset(Provider::fastmail)->appPasswordURL->starts_with("https://"));
  for (auto provider : allCases<Provider>()) {
    // Providers without a preset are passed over; each one that has a preset must use 993, the
    // standard port for IMAP over TLS.
    if (auto preset = ProviderPreset::preset(provider)) {
      EXPECT_EQ(preset->imapPort, 993);
    }
  }
}

TEST(ThreadSummary, IdRecipientsAndAutomated) {
  ThreadSummary thread{.accountID = "acc|1", .threadKey = "<k@x> y", .sender = {"Shop", "noreply@shop.example"}};
  // The parts are joined by "|" without escaping: "acc|1" and "<k@x> y" give "acc|1|<k@x> y", so
  // an id cannot be split reliably at the first bar.
  EXPECT_EQ(thread.id(), "acc|1|<k@x> y");
  EXPECT_TRUE(thread.recipients().empty());
  EXPECT_TRUE(thread.isAutomated());
  // This entry lacks the email that an Address requires on reading; recipients() is expected to
  // answer with an empty list rather than throw.
  thread.recipientsJSON = "[{\"name\":\"A\"}]";
  EXPECT_TRUE(thread.recipients().empty());
  thread.recipientsJSON = "[{\"name\":\"A\",\"email\":\"a@x.org\"}]";
  EXPECT_EQ(thread.recipients(), (std::vector<Address>{{"A", "a@x.org"}}));
  // Only the sender changes here, which shows that the answer of isAutomated() follows the sender.
  thread.sender = {"Ann", "ann@gmail.com"};
  EXPECT_FALSE(thread.isAutomated());
}

TEST(SyncStatus, Equality) {
  EXPECT_EQ(SyncStatus::idle(), SyncStatus::idle());
  EXPECT_EQ(SyncStatus(), SyncStatus::idle());
  EXPECT_NE(SyncStatus::idle(), SyncStatus::syncing());
  // The text takes part in equality, and so does the state: "a" under offline differs from "a"
  // under authFailed.
  EXPECT_NE(SyncStatus::offline("a"), SyncStatus::offline("b"));
  EXPECT_EQ(SyncStatus::offline("a"), SyncStatus::offline("a"));
  EXPECT_NE(SyncStatus::offline("a"), SyncStatus::authFailed("a"));
}

}  // namespace
}  // namespace quillmere
