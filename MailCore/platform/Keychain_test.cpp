/*
 * Runs the Keychain functions against a live keyring session and checks results from two sides:
 * through Keychain itself, and by counting items directly with libsecret. The session is one
 * shared object, and some tests tell it to refuse calls, so they must turn that off again before
 * relying on the keyring. Stored items are mostly left behind, which is why each test uses account
 * names of its own. The last test needs no keyring and checks just the error text.
 */
#include "platform/Keychain.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <thread>
#include <vector>

#include "platform/Log.h"
#include "tests/support/KeyringSession.h"

namespace quillmere {
namespace {

using testing::KeyringSession;

class KeychainTest : public ::testing::Test {
 protected:
  // Obtains the shared session before the test makes its first keyring call.
  void SetUp() override { KeyringSession::shared(); }

  // Every item for the account, whatever else its attributes say.
  static int itemCount(const std::string& accountID) {
    // Created without free functions, so the table borrows its strings; accountID has to outlive
    // the search.
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kApplicationID));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(accountID.c_str()));
    // Passing no schema matches on the two attributes alone, and SECRET_SEARCH_ALL returns every
    // match where the default would stop at one. That is what lets a duplicate item show up in the
    // count.
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
    g_hash_table_unref(attributes);
    int count = static_cast<int>(g_list_length(items));
    // The list owns a reference to each item, so both the items and the list are released. An
    // empty result is a null list, which counts as 0.
    g_list_free_full(items, g_object_unref);
    return count;
  }
};

TEST_F(KeychainTest, StoringAgainReplacesTheOneItem) {
  Keychain::setPassword("first secret", "acct-replace");
  Keychain::setPassword("second secret", "acct-replace");
  EXPECT_EQ(Keychain::password("acct-replace"), "second secret");
  EXPECT_EQ(itemCount("acct-replace"), 1);
  // Another account's item is its own.
  Keychain::setPassword("other", "acct-replace-2");
  EXPECT_EQ(Keychain::password("acct-replace"), "second secret");
}

TEST_F(KeychainTest, SecretsComeBackByteForByteOrRepaired) {
  // Pairs of what is stored and what must be read back. Valid UTF-8, an empty secret and an
  // embedded null survive unchanged, while the two invalid bytes in the last case each become
  // U+FFFD, three bytes apiece.
  const std::pair<std::string, std::string> cases[] = {
      {"p\xc3\xa4ssw\xc3\xb6rd \xf0\x9f\x94\x91 \xe5\xaf\x86\xe7\xa0\x81", "p\xc3\xa4ssw\xc3\xb6rd \xf0\x9f\x94\x91 \xe5\xaf\x86\xe7\xa0\x81"},
      {"", ""},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"ab\xff\xfe", "ab\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& [stored, read] : cases) {
    Keychain::setPassword(stored, "acct-bytes");
    EXPECT_EQ(Keychain::password("acct-bytes"), read);
  }
}

TEST_F(KeychainTest, MissingAndDeletedItemsReadAsNone) {
  EXPECT_EQ(Keychain::password("acct-never-stored"), std::nullopt);
  // Deleting an item that does not exist is not an error.
  EXPECT_NO_THROW(Keychain::deletePassword("acct-never-stored"));

  Keychain::setPassword("secret", "acct-delete");
  Keychain::deletePassword("acct-delete");
  EXPECT_EQ(Keychain::password("acct-delete"), std::nullopt);
  EXPECT_EQ(itemCount("acct-delete"), 0);
}

TEST_F(KeychainTest, AFailedStoreKeepsTheWorkingSecret) {
  Keychain::setPassword("working secret", "acct-fail");
  // Stored while the keyring still accepts items, so there is something to delete once it refuses
  // new ones.
  Keychain::setPassword("doomed", "acct-fail-deleted");
  KeyringSession::shared().refuseNewItems(true);
  try {
    Keychain::setPassword("new secret", "acct-fail");
    ADD_FAILURE() << "the store did not fail";
  } catch (const KeychainError& error) {
    // The part between the parentheses is the keyring's own wording, so just the fixed start and
    // end are compared.
    EXPECT_TRUE(error.errorDescription().starts_with("The password could not be saved to your keyring ("))
        << error.errorDescription();
    EXPECT_TRUE(error.errorDescription().ends_with(")."));
    EXPECT_EQ(error.localizedDescription(), error.errorDescription());
    // The secret that failed to store must not appear in the error text.
    EXPECT_EQ(error.errorDescription().find("new secret"), std::string::npos);
  }
  // Both checks are needed: the old secret is still readable, and the failed attempt left no
  // second item.
  EXPECT_EQ(Keychain::password("acct-fail"), "working secret");
  EXPECT_EQ(itemCount("acct-fail"), 1);
  // Deleting still works meanwhile: storing by delete-then-add would have
  // lost the working secret here.
  Keychain::deletePassword("acct-fail-deleted");
  EXPECT_EQ(Keychain::password("acct-fail-deleted"), std::nullopt);

  KeyringSession::shared().refuseNewItems(false);
  Keychain::setPassword("new secret", "acct-fail");
  EXPECT_EQ(Keychain::password("acct-fail"), "new secret");
}

TEST_F(KeychainTest, AKeyringThatCannotBeReachedIsNotAMissingSecret) {
  using Outcome = Keychain::Lookup::Outcome;
  Keychain::setPassword("stored secret", "acct-unreachable");
  // A keyring that answers and has no such item is the contrast to the refusal that follows.
  EXPECT_EQ(Keychain::lookup("acct-never-stored").outcome, Outcome::missing);

  KeyringSession::shared().refuseEveryCall(true);
  const auto refused = Keychain::lookup("acct-unreachable");
  // Switched back before the checks, as the lookups further down need a keyring that answers.
  KeyringSession::shared().refuseEveryCall(false);
  EXPECT_EQ(refused.outcome, Outcome::unreachable);
  EXPECT_EQ(refused.secret, "");

  // Once it answers again, the secret is there.
  const auto found = Keychain::lookup("acct-unreachable");
  EXPECT_EQ(found.outcome, Outcome::found);
  EXPECT_EQ(found.secret, "stored secret");

  // A lookup stopped while it waits did not get an answer either.
  std::stop_source stopped;
  // Stopped before the lookup begins, so the outcome does not depend on timing. The secret is
  // stored, yet the result must be unreachable and not missing.
  stopped.request_stop();
  EXPECT_EQ(Keychain::lookup("acct-unreachable", stopped.get_token()).outcome, Outcome::unreachable);
}

TEST_F(KeychainTest, WorksFromSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock. The elements are read after all threads have been joined.
  std::vector<std::optional<std::string>> read(6);
  for (int i = 0; i < 6; ++i) {
    // The index is captured by value because the loop changes it while earlier threads are still
    // running.
    threads.emplace_back([i, &read] {
      const std::string account = "acct-thread-" + std::to_string(i);
      Keychain::setPassword("secret " + std::to_string(i), account);
      read[i] = Keychain::password(account);
      Keychain::deletePassword(account);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], "secret " + std::to_string(i));
}

TEST(KeychainErrorTest, DescribesTheStatus) {
  EXPECT_EQ(KeychainError(2, "Cannot create an item in a locked collection").errorDescription(),
            "The password could not be saved to your keyring (Cannot create an item in a locked collection).");
  EXPECT_EQ(KeychainError(-25299, std::nullopt).errorDescription(),
            "The password could not be saved to your keyring (code -25299).");
  // An empty message must give the same form as no message, not a pair of empty parentheses.
  EXPECT_EQ(KeychainError(7, "").errorDescription(), "The password could not be saved to your keyring (code 7).");
  EXPECT_EQ(KeychainError(7, "").status(), 7);
}

}  // namespace
}  // namespace quillmere
