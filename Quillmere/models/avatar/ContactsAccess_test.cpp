/*
 * Follows one sender through a store and the access control that share an address book. The book
 * is switched from silent to answering between two probes, and its count of photo asks shows
 * whether the store tried the sender again.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "desktop/ContactsSource.h"
#include "models/avatar/AvatarStore.h"
#include "models/avatar/ContactsAccess.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

class SwitchableContacts : public ContactsSource {
 public:
  std::optional<std::string> photo(const std::string&) override {
    ++asked;
    return std::nullopt;
  }
  bool isAvailable() override { return available.load(); }
  // Atomic, because workers read the switch and raise the count while the test thread uses both.
  std::atomic<bool> available{false};
  std::atomic<int> asked{0};
};

TEST(ContactsAccessTest, AllowAccessAsksAgainAndLetsSendersBeLookedUpAgain) {
  SwitchableContacts contacts;
  testing::TempDir dir;
  AvatarStore store(AvatarStore::Options{.folder = dir.path(), .sources = {}, .contacts = &contacts,
                                         .lookUpSenderPictures = [] { return false; }, .now = {}});
  store.image({"", "ann@example.org"});
  ASSERT_TRUE(testing::waitUntil([&] { return contacts.asked == 1; }));

  ContactsAccess access(contacts, store);
  // The first probe finds the status unchanged and emits nothing, so there is no signal to wait
  // for and the loop just runs a while.
  testing::processEventsFor(100ms);
  EXPECT_FALSE(access.isOn());
  EXPECT_EQ(access.title(), QStringLiteral("Allow Access…"));

  contacts.available = true;
  int checked = 0;
  QObject::connect(&access, &ContactsAccess::accessChecked, [&] { ++checked; });
  access.requestAccess();
  ASSERT_TRUE(testing::waitUntil([&] { return checked == 1; }));
  EXPECT_TRUE(access.isOn());
  EXPECT_EQ(access.title(), QStringLiteral("On"));

  // Without the forgotten attempts this key would count as tried and the count would stay at 1.
  store.image({"", "ann@example.org"});
  EXPECT_TRUE(testing::waitUntil([&] { return contacts.asked == 2; }));
}

}  // namespace
}  // namespace quillmere
