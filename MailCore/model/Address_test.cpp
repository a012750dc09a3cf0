/*
 * Pins the text forms of an address and the exact results of reading typed lists, including
 * malformed ones, then checks that formatted addresses read back unchanged.
 */
#include "model/Address.h"

#include <gtest/gtest.h>

namespace quillmere {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Address,
// outside the unnamed one below.
void PrintTo(const Address& address, std::ostream* out) { *out << '{' << address.name << '|' << address.email << '}'; }

namespace {

TEST(Address, DisplayNameAndFormatted) {
  EXPECT_EQ((Address{"", "a@x.org"}).formatted(), "a@x.org");
  EXPECT_EQ((Address{"A", "a@x.org"}).formatted(), "A <a@x.org>");
  EXPECT_EQ((Address{"Doe, Jane", "j@x.org"}).formatted(), "Doe, Jane <j@x.org>");
  EXPECT_EQ((Address{"", "a@x.org"}).displayName(), "a@x.org");
  EXPECT_EQ((Address{" ", "a@x.org"}).displayName(), " ");
}

TEST(Address, ParseList) {
  struct Case {
    const char* text;
    std::vector<Address> expected;
  };
  const Case cases[] = {
      {"", {}},
      {" ,; ,;", {}},
      {"a@x.org", {{"", "a@x.org"}}},
      {"  Ann Lee  <ann@x.org>  ", {{"Ann Lee", "ann@x.org"}}},
      {"\"Doe, Jane\" <jane@x.org>", {{"Jane", "jane@x.org"}}},
      {"a@x.org; b@y.org", {{"", "a@x.org"}, {"", "b@y.org"}}},
      {"a@x.org\nb@y.org", {{"", "a@x.org"}, {"", "b@y.org"}}},
      {"a@x.org b@y.org", {{"", "a@x.org b@y.org"}}},
      {"a@x.org\r\nb@y.org", {{"", "a@x.org\r\nb@y.org"}}},
      {"<a@x.org> Bob <b@y.org>", {{"<a@x.org> Bob", "b@y.org"}}},
      {"Bob <b@y.org", {{"", "Bob <b@y.org"}}},
      {"Bob > <b@y.org", {{"", "Bob > <b@y.org"}}},
      {"Bob <not an address>, c@z.org", {{"", "c@z.org"}}},
      {"no at sign, c@z.org", {{"", "c@z.org"}}},
      {"\tTab\t<t@x.org>", {{"Tab\t", "t@x.org"}}},
      {"\xC2\xA0nbsp@x.org\xC2\xA0", {{"", "nbsp@x.org"}}},
      {"Bob < b@y.org > trailing", {{"Bob", "b@y.org"}}},
      {"B@Y.ORG, B@Y.ORG", {{"", "B@Y.ORG"}, {"", "B@Y.ORG"}}},
      {"bad \xFF <b@y.org>", {{"bad \xEF\xBF\xBD", "b@y.org"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Address::parseList(c.text), c.expected) << c.text;
}

TEST(Address, FormattedListsParseBack) {
  // Reading back works because these names hold no separator; formatted() adds no quotes, so a
  // name with a comma would be split.
  std::vector<Address> addresses{{"Ann Lee", "ann@x.org"}, {"", "b@y.org"}, {"Zoë 😀", "zoe@z.org"}};
  std::string joined;
  for (const auto& address : addresses) joined += (joined.empty() ? "" : ", ") + address.formatted();
  EXPECT_EQ(Address::parseList(joined), addresses);
}

}  // namespace
}  // namespace quillmere
