/*
 * Compares the hand-built address list with encodeJSON byte for byte, and checks which inputs make
 * it step aside.
 */
#include "model/PlainJSON.h"

#include <gtest/gtest.h>

#include "model/JSON.h"

namespace quillmere {
namespace {

// The shortcut must write the library's bytes, or step aside.
TEST(PlainJSONTest, AddressListsAreTheLibrarysTextOrNothing) {
  struct Case {
    std::vector<Address> addresses;
    bool plain;
  };
  // The plain cases include the empty list, both escaped characters and 0x7F, the last byte
  // accepted. The others put a bad byte in a name or an address.
  const Case cases[] = {
      {{}, true},
      {{{"Ann", "ann@x.org"}, {"", "bob@x.org"}}, true},
      {{{"\"Boss\" \\ Co", "b@x.org"}, {"~ {[(tilde)]} \x7f", "c@x.org"}}, true},
      {{{"Tab\there", "t@x.org"}}, false},
      {{{"Line\nbreak", "l@x.org"}}, false},
      {{{"M\xC3\xBCller", "m@x.org"}}, false},
      {{{"ok", "broken\xFF@x.org"}}, false},
  };
  for (const auto& c : cases) {
    auto plain = plainAddressListJSON(c.addresses);
    ASSERT_EQ(plain.has_value(), c.plain) << encodeJSON(c.addresses);
    if (plain) {
      EXPECT_EQ(*plain, encodeJSON(c.addresses));
    }
  }
}

}  // namespace
}  // namespace quillmere
