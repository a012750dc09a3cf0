#include "base/Sender.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(SenderTest, AutomatedSenders) {
  struct Case {
    const char* email;
    const char* listUnsubscribe;
    bool automated;
  };
  const Case cases[] = {
      // Any List-Unsubscribe value wins, even a blank one at a personal domain.
      {"friend@gmail.com", "<mailto:x@y>", true},
      {"friend@gmail.com", " ", true},
      // Whole local parts.
      {"no-reply@acme.com", "", true},
      {"no_reply@acme.com", "", true},
      {"do-not-reply@acme.com", "", true},
      {"info@acme.com", "", true},
      {"Hello@Acme.com", "", true},
      // One of its words.
      {"team+news@acme.com", "", true},
      {"billing.eu@acme.com", "", true},
      // The two prefixes.
      {"noreply123@acme.com", "", true},
      {"no-reply-7@acme.com", "", true},
      // Not automated.
      {"do_not_reply@acme.com", "", false},
      {"do.not.reply@acme.com", "", false},
      {"first.last@acme.com", "", false},
      {"newsy@acme.com", "", false},
      // Personal domains are people, whatever the local part.
      {"noreply@gmail.com", "", false},
      {"info@icloud.com", "", false},
      // No "@"; with two, the domain is everything after the first, so
      // "gmail.com@acme.com" is no personal domain.
      {"noreply", "", false},
      {"info@gmail.com@acme.com", "", true},
      {"jane@gmail.com", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sender::isAutomated(c.email, c.listUnsubscribe), c.automated) << c.email;
  }
}

TEST(SenderTest, RootDomain) {
  struct Case {
    const char* address;
    std::optional<std::string> root;
  };
  const Case cases[] = {
      {"x@a.b.c.d", "c.d"},
      {"x@a.b.co.uk", "b.co.uk"},
      {"x@co.uk", "co.uk"},
      {"x@localhost", std::nullopt},
      {"no-at-sign.com", std::nullopt},
      {"X@Mail.EXAMPLE.COM", "example.com"},
      {"<x@example.com>", "example.com"},
      {"x@example.com.", "example.com"},
      {"x@a..example.com", "example.com"},
      {"x@y@shop.com.au", "shop.com.au"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sender::rootDomain(c.address), c.root) << c.address;
  }
}

TEST(SenderTest, PersonalDomainsHaveTheListedCount) {
  EXPECT_EQ(Sender::personalDomains().size(), 24u);
  EXPECT_TRUE(Sender::personalDomains().count("gmail.com"));
}

TEST(SenderTest, Brands) {
  struct Case {
    const char* name;
    const char* email;
    bool brand;
  };
  const Case cases[] = {
      {"Anyone", "noreply@acme.com", true},       // automated
      {"Gmail", "someone@gmail.com", false},      // personal domain
      {"Acme Support", "jane@acme.com", true},    // name begins with the brand word
      {"A", "jane@acme.com", true},               // a beginning of the brand word
      {"ACME", "jane@mail.acme.com", true},
      {"Bob", "bob@acme.com", false},
      {"O", "jane@o2.com", false},                // brand word "o" is too short
      {"", "jane@acme.com", false},
      {"123 !!", "jane@acme.com", false},
      {"Acme", "jane", false},                    // no root domain
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sender::isBrand(c.name, c.email), c.brand) << c.name << " " << c.email;
  }
}

}  // namespace
}  // namespace quillmere
