// Sender pictures from the desktop's address book: Evolution Data Server on
// a session bus of the test's own (its services are started by the bus),
// with a home folder of its own, so nothing of the user's is read.
#include <gtest/gtest.h>

#include <libebook/libebook.h>

#include <cstdlib>

#include "desktop/evolution/EvolutionContacts.h"
#include "models/avatar/AvatarStore.h"
#include "models/testing/AvatarTesting.h"
#include "tests/support/EvolutionBus.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// The session bus of the test's own, with the address book's services.
class AddressBookBus : public testing::EvolutionBus {
 public:
  // Adds a contact to the built-in address book; true when it was stored.
  static bool addContact(const char* name, const char* email, const std::string& photo) {
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) return false;
    ESource* source = e_source_registry_ref_builtin_address_book(registry);
    EClient* client = e_book_client_connect_sync(source, static_cast<guint32>(-1), nullptr, &error);
    bool stored = false;
    if (client) {
      EContact* contact = e_contact_new();
      e_contact_set(contact, E_CONTACT_FULL_NAME, name);
      e_contact_set(contact, E_CONTACT_EMAIL_1, email);
      if (!photo.empty()) {
        EContactPhoto* picture = e_contact_photo_new();
        picture->type = E_CONTACT_PHOTO_TYPE_INLINED;
        e_contact_photo_set_inlined(picture, reinterpret_cast<const guchar*>(photo.data()), photo.size());
        e_contact_photo_set_mime_type(picture, "image/png");
        e_contact_set(contact, E_CONTACT_PHOTO, picture);
        e_contact_photo_free(picture);
      }
      stored = e_book_client_add_contact_sync(E_BOOK_CLIENT(client), contact, E_BOOK_OPERATION_FLAG_NONE, nullptr,
                                              nullptr, &error);
      g_object_unref(contact);
      g_object_unref(client);
    }
    if (error) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
    g_object_unref(source);
    g_object_unref(registry);
    return stored;
  }
};

TEST(AvatarContactsTest, AContactsPhotoIsThePictureWithoutNetwork) {
  AddressBookBus bus;
  const std::string photo = testing::encodedImage(240, 240);
  ASSERT_TRUE(AddressBookBus::addContact("Bob Stone", "bob@example.org", ""));
  ASSERT_TRUE(AddressBookBus::addContact("Ann Lee", "ann@example.org", photo));

  EvolutionContacts contacts;
  EXPECT_TRUE(contacts.isAvailable());
  EXPECT_EQ(contacts.photo("ann@example.org"), photo);
  EXPECT_EQ(contacts.photo("bob@example.org"), std::nullopt);
  EXPECT_EQ(contacts.photo("nobody@example.org"), std::nullopt);

  // The store with pictures from the network switched off, and every
  // network source pointing at a closed port: only the address book answers.
  testing::TempDir cache;
  const std::string closed = "https://127.0.0.1:" + std::to_string(testing::unusedLoopbackPort());
  AvatarStore::Options options;
  options.folder = cache.path();
  options.sources = {closed, closed, closed + "/", 1s, 1s};
  options.contacts = &contacts;
  options.lookUpSenderPictures = [] { return false; };
  AvatarStore store(std::move(options));
  EXPECT_TRUE(store.image({"Ann Lee", "Ann@Example.org"}).isNull());
  EXPECT_TRUE(store.image({"Bob", "bob@example.org"}).isNull());
  ASSERT_TRUE(testing::waitUntil([&] { return store.revision() == 1; }, 30s));
  ASSERT_TRUE(store.waitForLookups(30s));
  EXPECT_EQ(store.image({"", "ann@example.org"}).size(), QSize(160, 160));
  EXPECT_TRUE(store.image({"", "bob@example.org"}).isNull());
  EXPECT_FALSE(std::filesystem::exists(cache / "person-bob@example.org.none"));
}

TEST(AvatarContactsTest, WithoutAnAddressBookNothingIsFoundAtOnce) {
  testing::TempDir dir;
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
  EvolutionContacts contacts;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(contacts.isAvailable());
  EXPECT_EQ(contacts.photo("ann@example.org"), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace quillmere
