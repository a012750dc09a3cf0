// The Privacy pane: the picture cache cleared (only its own folder, twice,
// with or without XDG_CACHE_HOME), a miss looked up again afterwards, the
// picture switch, and the desktop-search switch over the model's index.
#include "models/settings/PrivacySettingsModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "desktop/SearchIndex.h"
#include "models/app/Preferences.h"
#include "models/app/SpotlightIndexer.h"
#include "models/avatar/AvatarStore.h"
#include "models/settings/SettingsBindings.h"
#include "models/testing/AppModelFixture.h"
#include "models/testing/AvatarTesting.h"
#include "platform/DNS.h"
#include "platform/Paths.h"
#include "tests/support/DNSServer.h"
#include "tests/support/FileModes.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;

// Runs the pane over a real picture store with local HTTPS and DNS servers behind it, so a test
// can tell a repeated look-up from a skipped one by counting server.requests().
class PrivacySettingsTest : public AppModelFixture {
 protected:
  static void SetUpTestSuite() { testing::TestCA::shared().trust(); }

  void SetUp() override {
    // The desktop-search test counts entries on this object directly, so the test and the model
    // have to share the one index.
    searchIndex = std::make_shared<SearchIndex>(std::nullopt);
    AppModelFixture::SetUp();
    DNS::setServers({dns.address()});
  }
  // The server list is static state of DNS and would outlast this fixture's own server, so it is
  // emptied again.
  void TearDown() override { DNS::setServers({}); }

  // A picture store in the application's own cache folder, whose network
  // is a server that has no pictures.
  std::unique_ptr<AvatarStore> makePictures() {
    AvatarStore::Options options;
    // The cache path is worked out at this call, so a test that changes XDG_CACHE_HOME must do so
    // before it makes the store.
    options.folder = Paths::caches() / "Avatars-v2";
    options.sources.faviconBase = server.url("");
    options.sources.gravatarBase = server.url("");
    options.sources.homePageBase = server.url("/site/");
    // Far below the 20 s that settle() allows, so a slow DNS answer alone does not use up the
    // wait.
    options.sources.dnsTimeLimit = 1s;
    return std::make_unique<AvatarStore>(std::move(options));
  }
  void settle(AvatarStore& pictures) {
    ASSERT_TRUE(pictures.waitForLookups(20s));
    // Gives events queued by the finished look-ups time to be delivered on this thread before the
    // test checks anything.
    testing::processEventsFor(50ms);
  }

  testing::HttpsServer server{testing::TestCA::shared().localhost().certificateFile,
                              testing::TestCA::shared().localhost().keyFile};
  // Built on the server, so it has to be declared after it.
  testing::Routes routes{server};
  testing::DNSServer dns;
  SettingsBindings bindings;
};

TEST_F(PrivacySettingsTest, ClearingEmptiesOnlyThePictureFolderAndLooksMissesUpAgain) {
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // Copied because setenv may invalidate the text getenv returned; afterwards the pointer only
  // tells whether the variable was set.
  const std::string before = saved ? saved : "";
  for (bool withCacheHome : {true, false}) {
    SCOPED_TRACE(withCacheHome);
    const auto cacheHome = withCacheHome ? home.home() / "cache-home" : home.home() / ".cache";
    if (withCacheHome) {
      setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    } else {
      unsetenv("XDG_CACHE_HOME");
    }
    ASSERT_EQ(Paths::caches(), cacheHome / "Quillmere");
    auto pictures = makePictures();
    const auto folder = cacheHome / "Quillmere" / "Avatars-v2";
    ASSERT_EQ(pictures->folder(), folder);
    // Beside the pictures: something of the application's that stays.
    std::filesystem::create_directories(cacheHome / "Quillmere" / "Other");
    std::ofstream(cacheHome / "Quillmere" / "Other" / "keep") << "x";

    // The server outlives both passes and keeps its requests, so counts are compared with this
    // starting point.
    const size_t asked = server.requests().size();
    pictures->image({"", "ann@example.org"});
    settle(*pictures);
    ASSERT_EQ(server.requests().size(), asked + 1);
    // The miss is now remembered twice: by this marker on disk and by the store's memory of what
    // it tried.
    ASSERT_TRUE(std::filesystem::exists(folder / "person-ann@example.org.none"));
    pictures->image({"", "ann@example.org"});  // tried in this run: not again
    settle(*pictures);
    ASSERT_EQ(server.requests().size(), asked + 1);

    PrivacySettingsModel pane(*pictures);
    {
      // Under this umask a folder made with default rights would get 0777 & ~022 = 0755, so the
      // 0700 below shows that the rights are set on purpose.
      testing::ScopedUmask looseUmask(022);
      pane.clearPictureCache();
    }
    EXPECT_TRUE(pane.cleared());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(testing::fileMode(folder), 0700);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(std::filesystem::exists(cacheHome / "Quillmere" / "Other" / "keep"));
    pane.clearPictureCache();  // again, on the empty folder
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(pane.cleared());

    pictures->image({"", "ann@example.org"});
    settle(*pictures);
    // One request before the clearing and one after it; had either the marker or the memory
    // survived, the count would have stayed at asked + 1.
    EXPECT_EQ(server.requests().size(), asked + 2);
  }
  // The last pass leaves the variable unset, which is already right if it was unset at the start.
  if (saved) setenv("XDG_CACHE_HOME", before.c_str(), 1);
}

TEST_F(PrivacySettingsTest, ThePictureSwitchStoresTheKeyAndForgetsWhatWasTried) {
  auto pictures = makePictures();
  pictures->image({"", "ann@example.org"});
  settle(*pictures);
  const size_t asked = server.requests().size();
  PrivacySettingsModel pane(*pictures);
  pane.setBindings(&bindings);
  pane.setLookUpSenderPictures(false);
  EXPECT_FALSE(Preferences::lookUpSenderPictures());
  // Ends switched on, so that the preference allows the look-up below.
  pane.setLookUpSenderPictures(true);
  EXPECT_TRUE(Preferences::lookUpSenderPictures());
  // The miss marker still holds the network off, but the sender is tried
  // again (the address book would be asked).
  std::filesystem::remove(pictures->folder() / "person-ann@example.org.none");
  pictures->image({"", "ann@example.org"});
  settle(*pictures);
  // The marker was removed by hand, so the extra request depends on the switch having made the
  // store forget its earlier try.
  EXPECT_EQ(server.requests().size(), asked + 1);
}

TEST_F(PrivacySettingsTest, DesktopSearchOffEmptiesTheIndexAndIsReadFromTheFile) {
  auto pictures = makePictures();
  PrivacySettingsModel pane(*pictures);
  pane.setApp(model.get());
  EXPECT_TRUE(pane.indexInSearch());  // absent
  searchIndex->index({{"acct|a|1", "acct"}, {"acct|b|2", "acct"}});
  // Makes sure the zero below comes from the switch and not from an index that was empty all
  // along.
  ASSERT_EQ(searchIndex->count(), 2u);
  pane.setIndexInSearch(false);
  EXPECT_EQ(searchIndex->count(), 0u);
  EXPECT_FALSE(pane.indexInSearch());

  // Only the Boolean false reads as off; the number 0 and the text "no" count as on. The value is
  // written past the pane, so a cached answer would fail here.
  for (const auto& [stored, shown] : std::vector<std::pair<nlohmann::json, bool>>{
           {true, true}, {false, false}, {0, true}, {"no", true}}) {
    setSetting("indexInSpotlight", stored);
    EXPECT_EQ(pane.indexInSearch(), shown) << stored.dump();
  }
}

TEST_F(PrivacySettingsTest, TheMailFolderIsShownInTheFileManager) {
  auto pictures = makePictures();
  PrivacySettingsModel pane(*pictures);
  pane.setApp(model.get());
  pane.showMailFolder();
  EXPECT_EQ(desktop->shownInFolder, std::vector<std::filesystem::path>{Paths::applicationSupport()});
}

}  // namespace
}  // namespace quillmere
