/*
 * Runs LocalAIManager against real files in a temporary folder, a local HTTPS server and a tiny
 * model that the runner really loads. The fixture builds a catalog of three entries that share the
 * same file content, and the tests install, serve or import that content before or after they make
 * a manager. Construction already scans the folder and resumes downloads, so whatever a test wants
 * found at the start must be on disk by then. Downloads and the caching of a runner finish through
 * the event loop and need waitUntil, while imports through the fake chooser are done when the call
 * returns.
 */
#include "models/ai/LocalAIManager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "local-model/LocalModelError.h"
#include "local-model/testing/TinyModel.h"
#include "desktop/FileChooser.h"
#include "tests/support/FileModes.h"
#include "tests/support/HeldReply.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::TinyModel;

std::string readFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Answers each chooser at once as the test says.
class FakeChooser : public FileChooser {
 public:
  // Calls done before returning, so importModels() has finished the whole import by the time it
  // comes back and the tests need no wait.
  void chooseFiles(const QString& title, const Filter& filter, Done done) override {
    lastTitle = title.toStdString();
    lastFilter = filter;
    done(outcome, files);
  }
  Outcome outcome = Outcome::chosen;
  std::vector<std::filesystem::path> files;
  std::string lastTitle;
  Filter lastFilter;
};

// A manager over a temporary models folder and settings file, with a catalog
// of three small "models" whose files tests write or serve.
class LocalAIManagerTest : public ::testing::Test {
 protected:
  LocalAIManagerTest() {
    testing::TestCA::shared().trust();
    TinyModel tiny;
    // Joined, the pieces read "* **Hi** there", raw Markdown that the manager is expected to tidy
    // to a bullet and plain text.
    tiny.scripts = {{.after = "\n", .reply = {"*", " **Hi**", " there"}}};
    tiny.write(dir_ / "tiny-source.gguf");
    model_ = readFile(dir_ / "tiny-source.gguf");
    std::filesystem::create_directories(folder());
    // One size serves all three entries, because the tests write and serve the same bytes under
    // each name.
    const auto bytes = static_cast<std::int64_t>(model_.size());
    for (const char* id : {"one", "two", "three"}) {
      // The last part of the URL is the file name the tests rely on, such as one-Q4.gguf.
      catalog_.push_back({.id = id,
                          .name = std::string("Model ") + id,
                          .summary = "",
                          .url = server_.url(std::string("/pub/") + id + "-GGUF/resolve/main/" + id + "-Q4.gguf"),
                          .bytes = bytes});
    }
  }

  // Each call runs the start sequence anew over the same folder and settings file, much as a
  // restart of the application would.
  std::unique_ptr<LocalAIManager> makeManager(FileChooser* chooser = nullptr) {
    return std::make_unique<LocalAIManager>(LocalAIManager::Environment{
        .settings = settings(), .folder = folder(), .catalog = catalog_, .runnerThreads = 1, .chooser = chooser});
  }

  // A new object on every call, so the checks do not look at the copy the manager holds.
  Settings settings() const { return Settings(dir_ / "settings.json"); }
  std::filesystem::path folder() const { return dir_ / "Models"; }
  std::filesystem::path fileOf(int index) const { return folder() / catalog_[index].filename(); }
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // function returns.
  void install(int index) const { std::ofstream(fileOf(index), std::ios::binary) << model_; }

  // Serves the tiny model as the host should: ranges honoured, digest sent.
  void serveHonestly() {
    writeDigest();
    server_.setHandler([this](const testing::RecordedRequest& request) {
      testing::HttpsServer::Reply reply;
      reply.headers = {{"X-Linked-Etag", digest_}};
      reply.body = model_;
      if (auto range = request.header("Range")) {
        // Skips the six characters of "bytes=". From "bytes=1200-" this leaves "1200-", and stoul
        // stops at the dash and gives 1200. The reply is then the rest of the model from that
        // offset, with status 206.
        const size_t start = std::stoul(range->substr(6));
        reply.status = 206;
        reply.body = model_.substr(start);
      }
      return reply;
    });
  }
  // The hash function reads a file, so the content is first written to one outside the models
  // folder.
  void writeDigest() {
    std::ofstream(dir_ / "digest", std::ios::binary) << model_;
    digest_ = LocalModels::sha256OfFile(dir_ / "digest");
  }

  // Each element is the whole reply so far, so the last one is the full answer. A stream that
  // fails throws out of next(), and one without elements gives an empty text.
  static std::string lastElement(Stream<std::string> stream) {
    std::string last;
    while (auto text = stream.next()) last = *text;
    return last;
  }

  testing::TempDir dir_{"quillmere-local-ai"};
  std::vector<LocalModelSpec> catalog_;
  std::string model_;
  std::string digest_;
  // Last: it stops before the members its handlers read go.
  testing::HttpsServer server_{testing::TestCA::shared().localhost().certificateFile,
                               testing::TestCA::shared().localhost().keyFile};
};

TEST_F(LocalAIManagerTest, StartsEmptyAndPersistsEveryChoice) {
  auto manager = makeManager();
  EXPECT_TRUE(manager->installed().empty());
  EXPECT_EQ(manager->activeModelID(), std::nullopt);
  EXPECT_EQ(manager->engine(), LocalAIManager::Engine::automatic);
  EXPECT_EQ(manager->currentModel(), std::nullopt);

  int engineSignals = 0;
  QObject::connect(manager.get(), &LocalAIManager::engineChanged, [&] { ++engineSignals; });
  manager->setEngine(LocalAIManager::Engine::automatic);
  EXPECT_EQ(settings().string("aiEngine"), "automatic");  // stored although unchanged
  EXPECT_EQ(engineSignals, 0);
  manager->setEngine(LocalAIManager::Engine::local);
  EXPECT_EQ(settings().string("aiEngine"), "local");
  EXPECT_EQ(engineSignals, 1);

  settings().set("aiEngine", "bogus");
  EXPECT_EQ(makeManager()->engine(), LocalAIManager::Engine::automatic);
}

TEST_F(LocalAIManagerTest, TheChoiceFollowsTheInstalledModels) {
  // A stored choice whose file was deleted gives way to the first installed model.
  settings().set("localModel", "one");
  // Placed before the manager is made, so that the scan in its constructor finds them.
  install(1);
  install(2);
  auto manager = makeManager();
  EXPECT_EQ(manager->installed(), (std::set<std::string>{"two", "three"}));
  // The set sorts "three" before "two", yet "two" is chosen: the fallback goes by catalog order.
  EXPECT_EQ(manager->activeModelID(), "two");
  EXPECT_EQ(settings().string("localModel"), "two");

  manager->setActiveModelID("three");
  manager->deleteModel(catalog_[2]);
  EXPECT_FALSE(std::filesystem::exists(fileOf(2)));
  EXPECT_EQ(manager->activeModelID(), "two");
  manager->deleteModel(catalog_[1]);
  // With no model left to move to, the choice is cleared in memory and stored as null.
  EXPECT_EQ(manager->activeModelID(), std::nullopt);
  EXPECT_EQ(settings().value("localModel"), nullptr);
}

TEST_F(LocalAIManagerTest, DownloadsInstallAndChooseTheModel) {
  serveHonestly();
  auto manager = makeManager();
  manager->download(catalog_[0]);
  manager->download(catalog_[0]);  // one download per model
  // The entry is made inside download() itself, so it is there before the event loop has run.
  EXPECT_EQ(manager->progress().count("one"), 1u);
  ASSERT_TRUE(testing::waitUntil([&] { return manager->installed().contains("one"); }));
  EXPECT_TRUE(manager->progress().empty());
  EXPECT_EQ(manager->activeModelID(), "one");
  EXPECT_EQ(manager->downloadError(), std::nullopt);
  // A single request shows that the second call started nothing.
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(readFile(fileOf(0)), model_);
}

// Models are kept as the user's own files whatever the umask: the folder,
// a download and an imported copy (whose source is readable by all).
TEST_F(LocalAIManagerTest, TheModelsFolderAndItsFilesArePrivate) {
  // Under this umask a new folder would get 0755 and a new file 0644, so the stricter modes
  // expected below must come from the code itself.
  testing::ScopedUmask looseUmask(022);
  // The fixture has already made the folder; without it the manager has to create its own.
  std::filesystem::remove_all(folder());
  serveHonestly();
  auto manager = makeManager();
  EXPECT_EQ(testing::fileMode(folder()), 0700);
  manager->download(catalog_[0]);
  ASSERT_TRUE(testing::waitUntil([&] { return manager->installed().contains("one"); }));
  EXPECT_EQ(testing::fileMode(fileOf(0)), 0600);

  std::filesystem::create_directories(dir_ / "picked");
  std::ofstream(dir_ / "picked" / "two-Q4.gguf", std::ios::binary) << model_;
  manager->importFiles({dir_ / "picked" / "two-Q4.gguf"});
  ASSERT_EQ(manager->downloadError(), std::nullopt);
  EXPECT_EQ(testing::fileMode(fileOf(1)), 0600);
}

TEST_F(LocalAIManagerTest, FailedDownloadsSaySo) {
  server_.setReply({.status = 500});
  auto manager = makeManager();
  manager->download(catalog_[0]);
  ASSERT_TRUE(testing::waitUntil([&] { return manager->downloadError().has_value(); }));
  EXPECT_EQ(manager->downloadError(), "The download server answered 500. Try again later.");
  EXPECT_TRUE(manager->progress().empty());

  // A finished file that is no model is not installed.
  std::ofstream(dir_ / "digest", std::ios::binary) << "GGU";
  // The digest matches the three bytes sent, so the download itself finishes and it is the
  // manager's scan that turns the file down.
  server_.setReply({.headers = {{"X-Linked-Etag", LocalModels::sha256OfFile(dir_ / "digest")}}, .body = "GGU"});
  manager->download(catalog_[0]);
  // Waits for the download to leave the map, not for an error. The error and the installed set are
  // settled in the same call on this thread, so both can be checked right after.
  ASSERT_TRUE(testing::waitUntil([&] { return manager->runningDownloads() == 0; }));
  EXPECT_EQ(manager->downloadError(), "Model one didn't download completely. Click Download to try again.");
  EXPECT_TRUE(manager->installed().empty());
}

TEST_F(LocalAIManagerTest, CancelLeavesNothingBehind) {
  testing::HeldReply held;
  // Sends 100 bytes but announces the full length, which keeps the download unfinished until the
  // reply is released.
  server_.setHandler(held.handler(model_.substr(0, 100), model_.size()));
  auto manager = makeManager();
  const auto partial = folder() / (catalog_[0].filename() + ".partial");
  manager->download(catalog_[0]);
  ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::file_size(partial) == 100; }));
  manager->cancelDownload(catalog_[0]);
  held.release();
  // Leaves time for late data or events from the cancelled download, which must neither bring the
  // file back nor report an error.
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_TRUE(manager->progress().empty());
  EXPECT_EQ(manager->downloadError(), std::nullopt);
}

TEST_F(LocalAIManagerTest, APartialFileResumesAtStart) {
  serveHonestly();
  const size_t half = model_.size() / 2;
  // Written before the manager exists, because unfinished downloads are picked up in its
  // constructor.
  std::ofstream(folder() / (catalog_[1].filename() + ".partial"), std::ios::binary) << model_.substr(0, half);
  auto manager = makeManager();
  // Its share on disk shows at once.
  ASSERT_EQ(manager->progress().count("two"), 1u);
  EXPECT_DOUBLE_EQ(manager->progress().at("two"), static_cast<double>(half) / model_.size());
  ASSERT_TRUE(testing::waitUntil([&] { return manager->installed().contains("two"); }));
  // The file holds bytes 0 to half - 1, so the request starts at half, the first one missing.
  EXPECT_EQ(server_.requests().at(0).header("Range"), "bytes=" + std::to_string(half) + "-");
  // Equal content shows that the second half was added to the first and did not replace it.
  EXPECT_EQ(readFile(fileOf(1)), model_);
}

TEST_F(LocalAIManagerTest, ImportsOnlyCatalogModelsInGoodShape) {
  std::filesystem::create_directories(dir_ / "picked");
  auto pick = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / "picked" / name, std::ios::binary) << bytes;
    return dir_ / "picked" / name;
  };
  FakeChooser chooser;
  auto manager = makeManager(&chooser);
  // The case differs from the catalog's one-Q4.gguf on purpose; the model must still be recognised
  // and stored under the catalog's spelling.
  chooser.files = {pick("ONE-q4.GGUF", model_)};
  manager->importModels();
  EXPECT_EQ(chooser.lastTitle, "Choose a model file: one-Q4.gguf, two-Q4.gguf, three-Q4.gguf");
  EXPECT_EQ(chooser.lastFilter.patterns, QStringList({"*.gguf", "*.GGUF"}));
  EXPECT_EQ(manager->installed(), std::set<std::string>{"one"});
  EXPECT_EQ(readFile(fileOf(0)), model_);
  EXPECT_EQ(manager->downloadError(), std::nullopt);

  struct Case {
    std::filesystem::path file;
    std::optional<std::string> error;
  };
  // The damaged file is as long as the real one and differs only within its first four bytes, so
  // its size cannot be what gives it away. The last case follows a failure and expects no error,
  // which shows that each import clears the sentence before it.
  const Case cases[] = {
      {pick("other.gguf", model_), "other.gguf isn't one of the models Quillmere runs."},
      {pick("two-Q4.gguf", "GGML" + model_.substr(4)), "two-Q4.gguf looks incomplete or damaged."},
      {fileOf(0), std::nullopt},  // already in place: nothing to copy
  };
  for (const Case& c : cases) {
    manager->importFiles({c.file});
    EXPECT_EQ(manager->downloadError(), c.error) << c.file;
    EXPECT_EQ(manager->installed(), std::set<std::string>{"one"});
    // Checked after every case: a refused file must not touch the model that is already installed.
    EXPECT_EQ(readFile(fileOf(0)), model_);
  }

  chooser.outcome = FileChooser::Outcome::cancelled;  // nothing changes
  manager->importModels();
  EXPECT_EQ(manager->downloadError(), std::nullopt);
}

// With no chooser to show (no portal and no in-app dialog, or none
// installed), Add from File says so instead of doing nothing.
TEST_F(LocalAIManagerTest, SaysSoWhenNoChooserCanBeShown) {
  FakeChooser chooser;
  chooser.outcome = FileChooser::Outcome::failed;
  auto manager = makeManager(&chooser);
  manager->importModels();
  EXPECT_EQ(manager->downloadError(), "Couldn't show a window to choose files.");

  // With no chooser given and none shared, the manager reports the failure itself without asking
  // anyone.
  FileChooser::installShared(nullptr);
  auto bare = makeManager();
  bare->importModels();
  EXPECT_EQ(bare->downloadError(), "Couldn't show a window to choose files.");

  // The one the application installs is asked when none is given.
  chooser.outcome = FileChooser::Outcome::cancelled;
  // The manager looks up the shared chooser when it is asked to import, so one installed after its
  // construction is still used.
  FileChooser::installShared(&chooser);
  bare->importModels();
  // The shared pointer leads to a local object, so it is taken back before the test ends and later
  // tests cannot reach it.
  FileChooser::installShared(nullptr);
  EXPECT_TRUE(chooser.lastTitle.starts_with("Choose a model file: "));
}

TEST_F(LocalAIManagerTest, GeneratesTidiedTextThroughOneLoadedRunner) {
  auto manager = makeManager();
  try {
    // generate() itself returns normally; the exception comes out when the stream is read.
    lastElement(manager->generate("Be brief.", "Hi", 50));
    ADD_FAILURE() << "no model, yet it answered";
  } catch (const LocalModelError& error) {
    EXPECT_EQ(error.kind(), LocalModelError::Kind::loadFailed);
  }

  install(0);
  // The file was added behind the manager's back, so it must rescan. That also makes "one" the
  // choice, as nothing was chosen before.
  manager->refreshInstalled();
  ASSERT_EQ(manager->activeModelID(), "one");
  // Two requests at once wait on one load; both get the whole tidied reply.
  auto first = manager->generate("Be brief.", "Hi", 50);
  auto second = manager->generate("Be brief.", "Hi", 50);
  std::string firstText;
  std::string secondText;
  // Both streams are read while the event loop stands still. This works because the load hands
  // over its result on its own thread and needs no queued call to wake the readers.
  std::thread reader([&] { firstText = lastElement(std::move(first)); });
  secondText = lastElement(std::move(second));
  reader.join();
  EXPECT_EQ(firstText, "\u2022 Hi there");
  EXPECT_EQ(secondText, "\u2022 Hi there");
  // Caching the runner does need a queued call, so the event loop has to run before it can be
  // seen. The count of one shows that the two requests shared a load.
  ASSERT_TRUE(testing::waitUntil([&] { return manager->loadsStarted() == 1 && manager->hasLoadedRunner(); }));

  // A choice made while a model loads leaves that runner uncached.
  install(1);
  manager->refreshInstalled();
  manager->setActiveModelID("two");
  auto waiting = manager->generate("", "Hi", 50);
  // Makes the manager forget the load it has just started for "two"; the waiting stream holds its
  // own future and still gets its answer.
  manager->setActiveModelID("one");
  EXPECT_EQ(lastElement(std::move(waiting)), "\u2022 Hi there");
  // Lets the queued report of that load arrive, which must be ignored because the manager no
  // longer waits for it.
  testing::processEventsFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(manager->hasLoadedRunner());
}

TEST_F(LocalAIManagerTest, CancellingTheStreamStopsTheGeneration) {
  TinyModel endless;
  endless.scripts = {{.after = "\n", .reply = {"a", "b"}}};
  endless.loop = true;
  endless.write(dir_ / "endless.gguf");
  // The size must fit this other file before the manager is made, or the scan would not be looking
  // for a file of this length.
  catalog_[0].bytes = static_cast<std::int64_t>(std::filesystem::file_size(dir_ / "endless.gguf"));
  std::filesystem::copy_file(dir_ / "endless.gguf", fileOf(0));
  auto manager = makeManager();
  // 4000 lies below the manager's cap of 4088 and is passed on unchanged, which leaves plenty to
  // generate when the cancel comes.
  auto stream = manager->generate("", "Hi", 4000);
  ASSERT_TRUE(stream.next().has_value());
  stream.cancel();
  // The cancelled stream ends without an exception.
  EXPECT_FALSE(stream.next().has_value());
}

}  // namespace
}  // namespace quillmere
