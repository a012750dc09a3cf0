/*
 * Checks the parser of stored unsubscribe values and the reader of mail targets with tables of
 * inputs and expected results. The first test compares whole parsed values, so a target that
 * should be absent is checked as strictly as one that should be there. The second sends its URLs
 * through the parser before taking them apart, as a real value would go.
 */
#include "text/Unsubscribe.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using std::nullopt;
using Opt = std::optional<std::string>;

// The three expected targets stand in the order in which Unsubscribe declares its members, since
// the test builds the expected value from them by position.
struct ParseCase {
  const char* stored;
  Opt oneClick, web, mailto;
};

TEST(UnsubscribeTest, ParsesTheTargetsOfAStoredValue) {
  const ParseCase cases[] = {
      {"", nullopt, nullopt, nullopt},
      {"<mailto:leave@list.example>, <https://list.example/u?id=1>", nullopt, "https://list.example/u?id=1",
       "mailto:leave@list.example"},
      {"<mailto:leave@list.example>, <https://list.example/u?id=1>\n#one-click", "https://list.example/u?id=1",
       "https://list.example/u?id=1", "mailto:leave@list.example"},
      // A plain http target is a page to open, never a one-click target.
      {"<http://list.example/u>\n#one-click", nullopt, "http://list.example/u", nullopt},
      {"<http://a.example/u>, <https://b.example/u>\n#one-click", "https://b.example/u", "http://a.example/u",
       nullopt},
      {"<https://a.example/1>, <https://b.example/2>, <mailto:x@a.example>, <mailto:y@b.example>#one-click",
       "https://a.example/1", "https://a.example/1", "mailto:x@a.example"},
      // No brackets, spaces and folded lines around the targets.
      {"  mailto:leave@list.example ,\r\n\t https://list.example/u  ", nullopt, "https://list.example/u",
       "mailto:leave@list.example"},
      {"<HTTPS://List.Example/U>, <MAILTO:Leave@List.Example>#one-click", "HTTPS://List.Example/U",
       "HTTPS://List.Example/U", "MAILTO:Leave@List.Example"},
      // Not URLs, no scheme, schemes we do not use.
      {"<list.example/unsubscribe>, <leave@list.example>", nullopt, nullopt, nullopt},
      {"<javascript:alert(1)>, <ftp://list.example/u>, <data:text/html,hi>#one-click", nullopt, nullopt, nullopt},
      {"<https://list.example/a b>, <https://list.exa\xc3\xa9mple/>, <https://x.example/%zz>", nullopt, nullopt,
       nullopt},
      {"<https:no-host>, <https:///path>, <1https://x.example/>", nullopt, nullopt, nullopt},
      {"#one-click", nullopt, nullopt, nullopt},
      {",,, <>, < >", nullopt, nullopt, nullopt},
  };
  for (const auto& c : cases) {
    Unsubscribe parsed = Unsubscribe::parse(c.stored);
    // Member-by-member equality: an extra target fails the case just as a missing one does. The
    // stored text is printed to tell the cases apart.
    EXPECT_EQ(parsed, (Unsubscribe{c.oneClick, c.web, c.mailto})) << c.stored;
    EXPECT_EQ(parsed.isAvailable(), c.oneClick || c.web || c.mailto) << c.stored;
  }
}

TEST(UnsubscribeTest, MailtoPartsGiveTheAddressAndSubject) {
  using Parts = Unsubscribe::MailtoParts;
  // An absent expectation means that the parser accepts the target but mailtoParts refuses it.
  // "%FF" shows the difference: it is a well-formed escape, so the URL is kept, yet the decoded
  // byte is not UTF-8.
  const std::pair<const char*, std::optional<Parts>> cases[] = {
      {"mailto:leave@list.example", Parts{"leave@list.example", "unsubscribe"}},
      {"mailto:leave@list.example?SUBJECT=Remove%20me&body=please", Parts{"leave@list.example", "Remove me"}},
      {"mailto:leave@list.example?body=x&subject=first&subject=second", Parts{"leave@list.example", "first"}},
      {"mailto:leave@list.example?subject", Parts{"leave@list.example", "unsubscribe"}},
      {"mailto:leave%40list.example?subject=caf%C3%A9", Parts{"leave@list.example", "caf\xc3\xa9"}},
      {"mailto:leave@list.example?subject=a%0D%0ABcc:%20all@x.example", Parts{"leave@list.example", "a  Bcc: all@x.example"}},
      {"mailto:", nullopt},
      {"mailto:leave", nullopt},
      {"mailto:?subject=leave@list.example", nullopt},
      {"mailto:leave@list.example%0D%0ABcc:all@x.example", nullopt},
      {"mailto:leave@list.example?subject=%FF", nullopt},
  };
  for (const auto& [url, expected] : cases) {
    Unsubscribe target = Unsubscribe::parse(std::string("<") + url + ">");
    // Stops the test when the parser dropped the target. Without this, the cases that expect
    // nothing would pass for the wrong reason, as mailtoParts is also absent when there is no
    // target.
    ASSERT_TRUE(target.mailto) << url;
    EXPECT_EQ(target.mailtoParts(), expected) << url;
  }
  // A value that holds no mail target at all has no parts either.
  EXPECT_EQ(Unsubscribe{}.mailtoParts(), nullopt);
}

}  // namespace
}  // namespace quillmere
