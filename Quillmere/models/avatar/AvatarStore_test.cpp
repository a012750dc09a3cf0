// The sender-picture store: keys and files, one look-up per key, the miss
// marker and its age, the setting, the address book first, and publishing
// on the main thread. The network is an HTTPS server and a DNS server on
// loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include <QFile>
#include <QFileInfo>

#include "desktop/ContactsSource.h"
#include "models/avatar/AvatarImage.h"
#include "models/avatar/AvatarStore.h"
#include "models/testing/AvatarTesting.h"
#include "platform/DNS.h"
#include "tests/support/DNSServer.h"
#include "tests/support/FileModes.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::HttpsServer;
using testing::TestCA;
using testing::encodedImage;
using Reply = HttpsServer::Reply;

constexpr const char* kAnnHash = "438c4c7afe600cdf1e455c369bec76dc970fc8ca463447c7b387a347f3c79331";

// An address book held in memory. The store's workers call photo(), so the lock guards the list of
// asks; the tests read that list unlocked, which holds only once settle() has seen the look-ups
// end. Repeats are kept, so its size counts the look-ups that reached the book.
class FakeContacts : public ContactsSource {
 public:
  std::optional<std::string> photo(const std::string& email) override {
    std::lock_guard guard(lock);
    asked.push_back(email);
    auto found = photos.find(email);
    return found == photos.end() ? std::nullopt : std::optional(found->second);
  }
  bool isAvailable() override { return true; }

  std::mutex lock;
  std::map<std::string, std::string> photos;
  std::vector<std::string> asked;
};

// Each test gets its own folder, servers, address book and clock. Stores are locals of the test
// bodies, so they are destroyed before the members their options point into.
class AvatarStoreTest : public ::testing::Test {
 protected:
  // The server's certificate comes from this authority, which therefore has to be trusted before a
  // store makes its first request.
  static void SetUpTestSuite() { TestCA::shared().trust(); }

  void SetUp() override {
    DNS::setServers({dns.address()});  // every name is unknown
  }
  void TearDown() override { DNS::setServers({}); }

  // A second store on the same folder plays the next run of the application: memory and tried keys
  // start empty while the files remain. The setting and the clock are read through the fixture, so
  // a test can change either after the store is made.
  std::unique_ptr<AvatarStore> makeStore(std::optional<std::filesystem::path> folder = std::nullopt) {
    AvatarStore::Options options;
    options.folder = folder.value_or(dir / "Avatars-v2");
    options.sources.faviconBase = server.url("");
    options.sources.gravatarBase = server.url("");
    options.sources.homePageBase = server.url("/site/");
    options.sources.requestTimeLimit = std::chrono::seconds(5);
    options.sources.dnsTimeLimit = std::chrono::seconds(1);
    options.contacts = &contacts;
    options.lookUpSenderPictures = [this] { return settingOn.load(); };
    options.now = [this] { return now; };
    return std::make_unique<AvatarStore>(std::move(options));
  }
  void route(const std::string& target, Reply reply) { routes.set(target, std::move(reply)); }
  // Lets the store's look-ups finish and their results reach the main thread.
  void settle(AvatarStore& store) {
    // The wait covers the workers alone; their results are queued for the main thread, so the
    // event loop has to run afterwards. A failed assertion here leaves settle() only, and the test
    // body goes on.
    ASSERT_TRUE(store.waitForLookups(20s));
    testing::processEventsFor(50ms);
  }
  std::filesystem::path file(const std::string& name) const { return dir / "Avatars-v2" / name; }

  testing::TempDir dir;
  HttpsServer server{TestCA::shared().localhost().certificateFile, TestCA::shared().localhost().keyFile};
  testing::Routes routes{server};
  testing::DNSServer dns;
  FakeContacts contacts;
  std::atomic<bool> settingOn{true};
  QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
};

TEST_F(AvatarStoreTest, KeysAndFileNames) {
  EXPECT_EQ(AvatarStore::key({"Ann Lee", "Ann.Lee@Example.ORG"}), "person:ann.lee@example.org");
  // Under the suffix co.uk the registrable domain is shop.co.uk, so the sub-domain is dropped;
  // localhost has none and gives no key.
  EXPECT_EQ(AvatarStore::key({"", "NoReply@Mail.Shop.co.uk"}), "brand:shop.co.uk");
  EXPECT_EQ(AvatarStore::key({"", "noreply@localhost"}), std::nullopt);
  EXPECT_EQ(AvatarStore::fileStem("person:a/b@x.org"), "person-a_b@x.org");
  EXPECT_EQ(AvatarStore::fileStem("brand:shop.co.uk"), "brand-shop.co.uk");
}

TEST_F(AvatarStoreTest, TwoAsksAtOnceMakeOneLookupAndThePictureIsPublished) {
  contacts.photos["ann@example.org"] = encodedImage(300, 300);
  auto store = makeStore();
  int revisions = 0;
  QObject::connect(store.get(), &AvatarStore::revisionChanged, [&] { ++revisions; });

  EXPECT_TRUE(store->image({"Ann", "ann@example.org"}).isNull());
  // The same key in other letter case, asked before the event loop has run: nothing is published
  // yet, and still no second look-up may start.
  EXPECT_TRUE(store->image({"", "ANN@example.org"}).isNull());
  settle(*store);

  EXPECT_EQ(contacts.asked, std::vector<std::string>{"ann@example.org"});
  EXPECT_EQ(store->revision(), 1);
  EXPECT_EQ(revisions, 1);
  const QImage picture = store->image({"", "Ann@Example.org"});
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(160, 160));
  EXPECT_EQ(store->picture("person:ann@example.org").size(), QSize(160, 160));
  EXPECT_TRUE(std::filesystem::exists(file("person-ann@example.org.png")));
  EXPECT_FALSE(std::filesystem::exists(file("person-ann@example.org.none")));
  EXPECT_TRUE(server.requests().empty()) << "the address book's photo needs no network";
}

TEST_F(AvatarStoreTest, MissMarkerIsWrittenAfterANetworkMissAndHonouredUntilItsAge) {
  auto store = makeStore();
  EXPECT_TRUE(store->image({"", "ann@example.org"}).isNull());
  settle(*store);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, std::string("/avatar/") + kAnnHash + "?d=404&s=160");
  const auto marker = file("person-ann@example.org.none");
  ASSERT_TRUE(std::filesystem::exists(marker));
  EXPECT_EQ(std::filesystem::file_size(marker), 0u);
  const QDateTime failedAt = QFileInfo(QString::fromStdString(marker.string())).lastModified();
  // The marker is dated by the store's own clock, and its age is measured from that date.
  EXPECT_EQ(failedAt, now);

  // The next run, one second short of three days: the address book only.
  now = now.addSecs(AvatarStore::kMissMarkerSeconds - 1);
  // The clock stands at 4 March 11:59:59, 259199 seconds after the marker's 1 March 12:00:00, so
  // the network is still held off.
  store = makeStore();
  store->image({"", "ann@example.org"});
  settle(*store);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(contacts.asked.size(), 2u);
  // A look-up held off by the marker must not renew its date, or frequent restarts would keep the
  // network off for ever.
  EXPECT_EQ(QFileInfo(QString::fromStdString(marker.string())).lastModified(), failedAt);

  // At three days the network is asked again, and finds a picture.
  route(std::string("/avatar/") + kAnnHash + "?d=404&s=160", Reply{200, {}, encodedImage(160, 160, "JPEG")});
  now = now.addSecs(1);
  // The age is now exactly 259200 seconds: the limit itself already counts as stale.
  store = makeStore();
  store->image({"", "ann@example.org"});
  settle(*store);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_FALSE(store->image({"", "ann@example.org"}).isNull());
}

// The folder and its files name the people the user writes to: they are the
// user's alone whatever the umask, as is a cache home the store had to make.
TEST_F(AvatarStoreTest, FolderPicturesAndMarkersArePrivate) {
  // Under this umask plain creation would give folders 0755 and files 0644, so 0700 and 0600 have
  // to come from the store itself.
  testing::ScopedUmask looseUmask(022);
  const auto cacheHome = dir / "fresh-cache";
  const auto folder = cacheHome / "Quillmere" / "Avatars-v2";
  route(std::string("/avatar/") + kAnnHash + "?d=404&s=160", Reply{200, {}, encodedImage(160, 160, "JPEG")});
  auto store = makeStore(folder);
  store->image({"", "ann@example.org"});
  store->image({"", "bob@example.org"});
  settle(*store);
  ASSERT_FALSE(store->image({"", "ann@example.org"}).isNull());
  for (const auto& made : {cacheHome, cacheHome / "Quillmere", folder}) {
    EXPECT_EQ(testing::fileMode(made), 0700) << made;
  }
  for (const char* name : {"person-ann@example.org.png", "person-bob@example.org.none"}) {
    EXPECT_EQ(testing::fileMode(folder / name), 0600) << name;
  }
}

TEST_F(AvatarStoreTest, WithTheSettingOffOnlyTheAddressBookIsAskedAndNoMarkerWritten) {
  settingOn = false;
  auto store = makeStore();
  store->image({"", "ann@example.org"});
  store->image({"", "noreply@brand.test"});
  settle(*store);
  std::sort(contacts.asked.begin(), contacts.asked.end());  // the workers ran side by side
  EXPECT_EQ(contacts.asked, (std::vector<std::string>{"ann@example.org", "noreply@brand.test"}));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(dns.queryCount(), 0);
  // A marker written now would go on holding the network off after the setting is turned on again.
  // is_empty() throws for a path that does not exist, so the check also needs the folder to have
  // been made.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "Avatars-v2"));
}

TEST_F(AvatarStoreTest, AnUnusableAddressBookPhotoEndsTheLookupWithoutNetwork) {
  contacts.photos["ann@example.org"] = "\x89PNG broken";
  auto store = makeStore();
  store->image({"", "ann@example.org"});
  settle(*store);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(store->image({"", "ann@example.org"}).isNull());
  EXPECT_EQ(store->revision(), 0);
  // The marker is left although no request was made; the setting is on here, unlike in the test
  // before.
  EXPECT_TRUE(std::filesystem::exists(file("person-ann@example.org.none")));
}

TEST_F(AvatarStoreTest, BrandPictureServesTheWholeRootDomain) {
  // The home page is asked for under brand.test, not news.brand.test, and its root-relative icon
  // link leads to /logo.png, not to a path below /site/.
  route("/site/brand.test/", Reply{200, {{"Content-Type", "text/html"}}, R"(<link rel="icon" href="/logo.png">)"});
  route("/logo.png", Reply{200, {{"Content-Type", "image/png"}}, encodedImage(256, 256, "PNG", /*logo=*/true)});
  auto store = makeStore();
  EXPECT_TRUE(store->image({"", "noreply@news.brand.test"}).isNull());
  settle(*store);
  // The address book is asked for the full address although the picture is kept under the domain,
  // which is why the second sender below needs no ask of its own.
  EXPECT_EQ(contacts.asked, std::vector<std::string>{"noreply@news.brand.test"});
  const QImage logo = store->image({"", "billing@brand.test"});
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.pixel(0, 0), qRgb(255, 255, 255)) << "a transparent logo is set on white";
  EXPECT_TRUE(std::filesystem::exists(file("brand-brand.test.png")));
  EXPECT_EQ(contacts.asked.size(), 1u);
}

TEST_F(AvatarStoreTest, BrokenPicturesAndBrandsWithoutADomainGiveNothing) {
  // A 200 reply whose body starts like a PNG but cannot be decoded counts as a miss, marker
  // included.
  route(std::string("/avatar/") + kAnnHash + "?d=404&s=160", Reply{200, {}, "\x89PNG\r\n\x1a\n broken"});
  auto store = makeStore();
  EXPECT_TRUE(store->image({"", "ann@example.org"}).isNull());
  EXPECT_TRUE(store->image({"", "noreply@localhost"}).isNull());
  settle(*store);
  EXPECT_EQ(contacts.asked, std::vector<std::string>{"ann@example.org"});
  EXPECT_TRUE(store->image({"", "ann@example.org"}).isNull());
  EXPECT_TRUE(std::filesystem::exists(file("person-ann@example.org.none")));
}

TEST_F(AvatarStoreTest, ForgettingAttemptsLooksUpOnlyKeysWithoutAPicture) {
  contacts.photos["ann@example.org"] = encodedImage(200, 200);
  auto store = makeStore();
  store->image({"", "ann@example.org"});
  store->image({"", "bob@example.org"});
  settle(*store);
  EXPECT_EQ(contacts.asked.size(), 2u);

  // Again without forgetting: nothing new is asked.
  store->image({"", "bob@example.org"});
  settle(*store);
  EXPECT_EQ(contacts.asked.size(), 2u);

  store->forgetAttempts();
  // Ann's picture survives the forgetting, so only Bob is asked for again: two asks become three.
  EXPECT_FALSE(store->image({"", "ann@example.org"}).isNull());
  store->image({"", "bob@example.org"});
  settle(*store);
  std::sort(contacts.asked.begin(), contacts.asked.end());  // the workers ran side by side
  EXPECT_EQ(contacts.asked, (std::vector<std::string>{"ann@example.org", "bob@example.org", "bob@example.org"}));

  // A new run reads the picture from disk without a look-up.
  store = makeStore();
  EXPECT_FALSE(store->image({"", "ann@example.org"}).isNull());
  settle(*store);
  EXPECT_EQ(contacts.asked.size(), 3u);
  // Reading a picture from disk happens within image() and raises no revision; only a looked-up
  // picture does.
  EXPECT_EQ(store->revision(), 0);
}

TEST_F(AvatarStoreTest, AMissingFileIsReadAgainOnlyOnceAPictureArrives) {
  settingOn = false;  // the address book alone, which has nothing for Bob
  auto store = makeStore();
  const Address bob{"", "bob@example.org"};
  EXPECT_TRUE(store->image(bob).isNull());
  settle(*store);

  // A file that appears by other means is not looked for at every ask...
  const auto png = AvatarImage::normalise(encodedImage(200, 200));
  ASSERT_TRUE(png);
  QFile written(QString::fromStdString(file("person-bob@example.org.png").string()));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write(png->data(), qint64(png->size()));
  written.close();
  // The first ask noted Bob's key as having no file, so the disk is not consulted here.
  EXPECT_TRUE(store->image(bob).isNull());

  // ...but once any picture arrives, which every avatar follows.
  contacts.photos["ann@example.org"] = encodedImage(200, 200);
  store->image({"", "ann@example.org"});
  settle(*store);
  ASSERT_EQ(store->revision(), 1);
  // The event loop has not run since this ask, so the picture can only come from the file: the new
  // revision emptied the note of missing files.
  EXPECT_FALSE(store->image(bob).isNull());
}

}  // namespace
}  // namespace quillmere
