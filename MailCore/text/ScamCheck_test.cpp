/*
 * Checks the warnings for pairs of name and address, and the address search they rely on. A table
 * holds the exact sentence for each pair, or its absence, so a change in wording, limits or order
 * of the checks shows up there. Further tests cover the edges of a brand word, ill-formed UTF-8
 * and a very long name. The last one compares firstAddress with an ICU regular expression on
 * random text, which ties the hand-written scan to the pattern it stands for.
 */
#include "text/ScamCheck.h"

#include <gtest/gtest.h>

#include <random>

#include "text/Regex.h"

namespace quillmere {
namespace {

TEST(ScamCheck, Warnings) {
  // An absent expected value means that no warning may appear; otherwise the whole sentence must
  // match.
  struct Case {
    const char* name;
    const char* email;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      // No registrable domain: never a warning.
      {"PayPal", "service@paypal", std::nullopt},
      {"PayPal", "nobody", std::nullopt},
      // An address in the name.
      {"Ann <ann@example.com>", "ann@example.com", std::nullopt},
      {"ANN@EXAMPLE.COM", "Ann@Example.com", std::nullopt},
      {"Billing billing@Bank-Secure.com", "x@evil.example", "The name shows billing@bank-secure.com, but this was sent from x@evil.example."},
      {"help@mail.example.com", "ann@example.com", std::nullopt},
      // Look-alike domains.
      {"", "service@paypa1.com", "This comes from paypa1.com, which looks like paypal.com but isn't."},
      {"Account team", "service@paypai.com", std::nullopt},
      {"PayPal", "service@paypai.com", "This comes from paypai.com, which looks like paypal.com but isn't."},
      {"Microsoft", "x@rnicrosoft.com", "This comes from rnicrosoft.com, which looks like microsoft.com but isn't."},
      {"Netflix", "x@netfl1x-billing.com", "This says it's from Netflix, but it was sent from netfl1x-billing.com."},
      {"Apple", "x@appie.com", "This comes from appie.com, which looks like apple.com but isn't."},
      {"Apple", "x@apple-id-verify.com", "This says it's from Apple, but it was sent from apple-id-verify.com."},
      {"Coinbase", "x@conbse.com", "This comes from conbse.com, which looks like coinbase.com but isn't."},
      {"", "x@c0inbas3.com", "This comes from c0inbas3.com, which looks like coinbase.com but isn't."},
      {"", "x@amaz0n.de", "This comes from amaz0n.de, which looks like amazon.com but isn't."},
      // Same first label, another ending: not a look-alike, but the claimed brand.
      {"PayPal", "service@paypal.de", "This says it's from Paypal, but it was sent from paypal.de."},
      // Claimed brands.
      {"PayPal", "service@paypal.com", std::nullopt},
      {"PayPal", "service@mail.paypal.com", std::nullopt},
      {"PayPal", "someone@gmail.com", "This says it's from Paypal, but it was sent from a personal gmail.com address."},
      {"PayPal Service", "x@company.example", "This says it's from Paypal, but it was sent from company.example."},
      {"Invoice reminder from your PayPal account", "x@company.example", std::nullopt},
      {"Bank of America Alerts", "x@company.example", "This says it's from Bank Of America, but it was sent from company.example."},
      {"IRS", "x@gmail.com", "This says it's from Irs, but it was sent from a personal gmail.com address."},
      {"Chase", "chase.miller@outlook.com", "This says it's from Chase, but it was sent from a personal outlook.com address."},
      {"Upsilon", "x@company.example", std::nullopt},
      {"Groups UPS", "x@company.example", std::nullopt},
      {"Apple Support", "x@icloud.com", std::nullopt},
      {"Google", "x@youtube.com", std::nullopt},
      {"", "x@company.example", std::nullopt},
      {"Ann Lee", "ann@gmail.com", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ScamCheck::warning(c.name, c.email), c.expected) << c.name << " / " << c.email;
}

TEST(ScamCheck, BrandWordsStandApartFromLettersOnly) {
  // Digits and punctuation do not join a brand word; accented letters do.
  EXPECT_TRUE(ScamCheck::warning("paypal2", "x@gmail.com"));
  // The brackets are not letters, so the word stands apart on both sides.
  EXPECT_TRUE(ScamCheck::warning("(PayPal)", "x@gmail.com"));
  EXPECT_FALSE(ScamCheck::warning("paypalé", "x@gmail.com"));
  // The combining accent belongs to the "e" before it, so the search for the preceding character
  // steps over the mark and finds a letter.
  EXPECT_FALSE(ScamCheck::warning("e\u0301paypal", "x@gmail.com"));
}

TEST(ScamCheck, HostileInputNeverCrashes) {
  // Only the absence of an exception is checked here, not the result.
  EXPECT_NO_THROW(ScamCheck::warning("\xFF\xFE paypal", "\xC3@\xFF.com"));
  // The invalid byte after the brand does not count as a letter, so the brand is still named.
  EXPECT_EQ(ScamCheck::warning("PayPal\xFF", "x@gmail.com"), "This says it's from Paypal, but it was sent from a personal gmail.com address.");
  // A long run of local-part characters before an "@" with no domain is the costly case for
  // backtracking: retrying from each start would take about 45 billion steps, while the scan walks
  // back over the run once.
  std::string longName(300000, 'a');
  longName += "@";
  EXPECT_EQ(ScamCheck::warning(longName, "x@company.example"), std::nullopt);
}

TEST(ScamCheckFirstAddress, AgreesWithThePatternOnRandomText) {
  auto pattern = Regex::compile("[a-z0-9._%+-]+@[a-z0-9.-]+\\.[a-z]{2,}");
  ASSERT_TRUE(pattern);
  // "@" and "." are repeated so that near-addresses come up often; the space and the "Z" belong to
  // no class of the pattern and break runs.
  const char alphabet[] = "ab1.-_+%@ .x@@Z";
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths run from 0 to 15, so the empty text is tried as well.
    size_t length = random() % 16;
    // sizeof counts the closing NUL of the literal; subtracting one keeps it out of the texts.
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof(alphabet) - 1)];
    UErrorCode status = U_ZERO_ERROR;
    auto unicode = Unicode::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(unicode, status));
    std::optional<std::string> expected;
    if (matcher->find(status)) expected = Unicode::toUTF8(matcher->group(status));
    auto found = ScamCheck::firstAddress(text);
    // Two absent values compare equal, so agreeing that there is no address passes too. The
    // assertion stops at the first difference and prints its text.
    ASSERT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, expected) << "text: " << text;
  }
}

}  // namespace
}  // namespace quillmere
