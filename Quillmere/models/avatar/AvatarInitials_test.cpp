/*
 * Runs a table of names and addresses through avatarInitials, compares the results as Unicode
 * strings and prints the pair when one differs.
 */
#include <gtest/gtest.h>

#include "models/avatar/AvatarInitials.h"

namespace quillmere {
namespace {

TEST(AvatarInitialsTest, Table) {
  struct Case {
    const char* name;
    const char* email;
    const char* initials;
  };
  const Case cases[] = {
      {"Ann Lee", "ann@example.org", "AL"},
      {"ann lee-smith", "", "AL"},
      {"Cher", "cher@example.org", "C"},
      {"42 Labs", "hello@42labs.io", "L"},
      {"", "ann.lee@example.org", "AL"},
      {"", "ann@example.org", "AE"},
      {"", "_x-y@z.org", "XY"},
      {"1234 !!", "9@8.7", "?"},
      {"", "", "?"},
      {"  Élodie   Ünal  Third", "", "ÉÜ"},
      {"Андрей Петров", "", "АП"},
      {"李 小龙", "", "李小"},
      {"\xF0\x9D\x90\x80lpha Beta", "", "\xF0\x9D\x90\x80" "B"},  // a letter outside the basic plane stays whole
      {"😀 Smile", "", "S"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(avatarInitials(QString::fromUtf8(c.name), QString::fromUtf8(c.email)), QString::fromUtf8(c.initials))
        << c.name << " / " << c.email;
  }
}

}  // namespace
}  // namespace quillmere
