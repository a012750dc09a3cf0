// The AI pane over a local-model manager with a temporary folder and a
// catalog of tiny models served over loopback HTTPS: row states and the
// badge, progress texts, cancelling, imports, the rescan on showing and
// the status of the system's model.
#include "models/settings/AISettingsModel.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include <QSignalSpy>

#include "local-model/testing/TinyModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "models/app/AppModel.h"
#include "tests/support/HeldReply.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

// A system model whose presence and reason a test can change while the pane is using it. An empty
// reason makes the status ready.
class StandInSystemModel : public SystemModel {
 public:
  std::string reason;
  bool present = true;
  bool exists() const override { return present; }
  std::string unavailableReason() const override { return reason; }
  Stream<std::string> respond(std::string, std::string) override { return Stream<std::string>::make().first; }
};

// Builds a catalog of three models that share the same bytes and differ in id, name and address.
// The manager and the pane are left to makePane(), so that a test can first put files in the
// folder or set the server's reply.
class AISettingsTest : public ::testing::Test {
 protected:
  AISettingsTest() {
    // The server's certificate comes from the test authority, which must be trusted before a
    // download can connect over HTTPS.
    testing::TestCA::shared().trust();
    testing::TinyModel().write(dir_ / "tiny.gguf");
    std::ifstream in(dir_ / "tiny.gguf", std::ios::binary);
    // One copy of the bytes serves as the installed file, the server's reply and the source of the
    // catalog's size, so the three agree.
    model_.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::create_directories(folder());
    for (const char* id : {"one", "two", "three"})
      catalog_.push_back({.id = id,
                          .name = std::string("Model ") + id,
                          .summary = "A small model.",
                          .url = server_.url(std::string("/m/") + id + ".gguf"),
                          .bytes = static_cast<std::int64_t>(model_.size())});
  }

  // The pane keeps a reference to the manager, so the manager is made first.
  void makePane() {
    manager_ = std::make_unique<LocalAIManager>(LocalAIManager::Environment{
        .settings = Settings(dir_ / "settings.json"), .folder = folder(), .catalog = catalog_, .runnerThreads = 1});
    pane_ = std::make_unique<AISettingsModel>(*manager_, system_);
  }
  std::filesystem::path folder() const { return dir_ / "Models"; }
  std::filesystem::path fileOf(int index) const { return folder() / catalog_[index].filename(); }
  // Writes behind the manager's back: the file counts once a scan finds it, either when the
  // manager is made or through shown().
  void install(int index) const { std::ofstream(fileOf(index), std::ios::binary) << model_; }
  QVariantMap row(int index) const { return pane_->rows().at(index).toMap(); }
  // What each row shows: its state, and "*" when it carries the badge,
  // "+" when it offers "Use".
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) {
      auto shown = row(i);
      std::string state = shown["state"].toString().toStdString();
      if (shown["inUse"].toBool()) state += "*";
      // "showsUse" is true for models not installed too, so the mark is limited to installed rows.
      if (state == "installed" && shown["showsUse"].toBool()) state += "+";
      out.push_back(state);
    }
    return out;
  }

  // Members are destroyed in reverse order: the pane goes before the manager and the system model
  // it refers to, and the folder goes last.
  testing::TempDir dir_{"quillmere-ai-pane"};
  testing::HttpsServer server_{testing::TestCA::shared().localhost().certificateFile,
                               testing::TestCA::shared().localhost().keyFile};
  std::vector<LocalModelSpec> catalog_;
  std::string model_;
  StandInSystemModel system_;
  std::unique_ptr<LocalAIManager> manager_;
  std::unique_ptr<AISettingsModel> pane_;
};

using States = std::vector<std::string>;

TEST_F(AISettingsTest, RowsShowTheirStateAndTheBadgeMovesWhenTheModelInUseGoes) {
  install(0);
  install(1);
  makePane();
  // Nothing has been chosen yet, and of the two installed models the first in the catalog is in
  // use.
  EXPECT_EQ(states(), (States{"installed*", "installed+", "notInstalled"}));
  EXPECT_EQ(row(2)["size"].toString(), AISettingsModel::byteCountText(catalog_[2].bytes));
  QSignalSpy rows(pane_.get(), &AISettingsModel::rowsChanged);
  pane_->use("two");
  EXPECT_EQ(states(), (States{"installed+", "installed*", "notInstalled"}));
  // Removing the model in use hands the badge back to the one still installed.
  pane_->remove("two");
  EXPECT_EQ(states(), (States{"installed*", "notInstalled", "notInstalled"}));
  EXPECT_FALSE(std::filesystem::exists(fileOf(1)));
  // A lower bound, since one operation may change more than one of the properties that lead to
  // rowsChanged.
  EXPECT_GE(rows.count(), 2);
  pane_->remove("one");
  EXPECT_EQ(states(), (States{"notInstalled", "notInstalled", "notInstalled"}));
}

TEST_F(AISettingsTest, SizesAndProgressAsFileSizesAreWritten) {
  // 999 is the last count shown in bytes, 12'499 is 12.499 KB and rounds down to 12, and 3 GB
  // loses both its decimals and its point.
  const std::pair<std::int64_t, const char*> sizes[] = {
      {0, "0 bytes"},         {999, "999 bytes"},         {12'000, "12 KB"},         {12'499, "12 KB"},
      {806'100'000, "806.1 MB"}, {1'290'000'000, "1.29 GB"}, {3'000'000'000, "3 GB"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(AISettingsModel::byteCountText(bytes), text) << bytes;
  const std::pair<double, const char*> fractions[] = {
      {0, "0% of 1.29 GB"}, {0.999, "99% of 1.29 GB"}, {0.5, "50% of 1.29 GB"}, {1, "100% of 1.29 GB"},
      {std::nan(""), "0% of 1.29 GB"},
  };
  for (const auto& [fraction, text] : fractions)
    EXPECT_EQ(AISettingsModel::progressText(fraction, 1'290'000'000), text) << fraction;
}

TEST_F(AISettingsTest, ACancelledDownloadLeavesNothingAndTheNextStartsFromZero) {
  testing::HeldReply held;
  // The reply announces the full size but holds after 100 bytes, which keeps the download running
  // until release().
  server_.setHandler(held.handler(model_.substr(0, 100), model_.size()));
  makePane();
  const auto partial = folder() / (catalog_[0].filename() + ".partial");
  pane_->download("one");
  // No wait is needed: the row changes before download() returns.
  EXPECT_EQ(row(0)["state"], "downloading");
  ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(partial) && std::filesystem::file_size(partial) == 100; }));
  // Bytes on disk do not mean the progress has been reported, so the fraction is waited for
  // separately.
  ASSERT_TRUE(testing::waitUntil([&] { return row(0)["fraction"].toDouble() > 0; }));
  EXPECT_TRUE(row(0)["progressText"].toString().endsWith("% of " + AISettingsModel::byteCountText(catalog_[0].bytes)));
  pane_->cancel("one");
  held.release();
  // The rest of the reply is let go after the cancel, and events run for a while so that a late
  // write or progress report would show up in the checks below.
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(partial));
  EXPECT_EQ(row(0)["state"], "notInstalled");
  EXPECT_EQ(pane_->downloadError(), "");

  server_.setReply({.body = model_});
  pane_->download("one");
  // Three characters, with the space, tell "0% " from "10%".
  EXPECT_EQ(row(0)["progressText"].toString().left(3), "0% ");
  ASSERT_TRUE(testing::waitUntil([&] { return manager_->runningDownloads() == 0; }));
  ASSERT_EQ(server_.requests().size(), 2u);
  // Without a Range header the second request asks for the whole file rather than the part after
  // the first 100 bytes.
  EXPECT_FALSE(server_.requests()[1].header("Range").has_value());
}

TEST_F(AISettingsTest, OnlyTheLastImportErrorShows) {
  makePane();
  std::ofstream(dir_ / "other.gguf", std::ios::binary) << model_;
  // The first four bytes are swapped for others, so the size stays right and only the header is
  // wrong.
  std::ofstream(dir_ / "two.gguf", std::ios::binary) << "GGML" << model_.substr(4);
  // Both go in one call, and the error expected is that of the second file.
  manager_->importFiles({dir_ / "other.gguf", dir_ / "two.gguf"});
  EXPECT_EQ(pane_->downloadError(), "two.gguf looks incomplete or damaged.");
}

TEST_F(AISettingsTest, ShowingThePaneRescansTheFolderAndRefusesWhatIsNoModel) {
  makePane();
  std::ofstream(fileOf(0), std::ios::binary);  // 0 bytes
  // The right first four bytes and enough length are all this file has, yet the scan lists it as
  // installed: it does not read the contents through.
  std::ofstream(fileOf(1), std::ios::binary) << "GGUF" << std::string(model_.size(), 'x');
  std::filesystem::create_directories(fileOf(2));  // a folder named like a model
  pane_->shown();
  EXPECT_EQ(states(), (States{"notInstalled", "installed*", "notInstalled"}));

  // The model in use vanishes from the folder while another appears, and the rescan must both drop
  // the old row and move the badge.
  std::filesystem::remove(fileOf(1));
  install(0);
  pane_->shown();
  EXPECT_EQ(states(), (States{"installed*", "notInstalled", "notInstalled"}));
}

TEST_F(AISettingsTest, TheStatusDescribesTheSystemsModelWhateverTheEngine) {
  makePane();
  system_.reason = "This computer has no built-in AI.";
  // Index 2 picks the downloaded model, and the choice is saved at once. The status below still
  // gives the system model's reason.
  pane_->setEngineIndex(2);
  EXPECT_EQ(manager_->engine(), LocalAIManager::Engine::local);
  EXPECT_EQ(Settings(dir_ / "settings.json").string("aiEngine"), "local");
  EXPECT_FALSE(pane_->statusReady());
  EXPECT_EQ(pane_->statusText(), "This computer has no built-in AI.");
  // The pane holds a reference to system_ and asks it again on each read, so the change shows
  // without calling shown().
  system_.reason.clear();
  pane_->setEngineIndex(1);
  EXPECT_EQ(pane_->engineIndex(), 1);
  EXPECT_TRUE(pane_->statusReady());
  EXPECT_EQ(pane_->statusText(), "Built-in AI is ready on this computer.");
  EXPECT_EQ(AISettingsModel::engineOptions().size(), 3);
}

TEST_F(AISettingsTest, TheEngineFooterNamesBuiltInAIOnlyWhereTheComputerHasIt) {
  makePane();
  EXPECT_TRUE(pane_->engineFooter().contains("Built-in AI when this computer has it"));
  system_.present = false;
  EXPECT_FALSE(pane_->engineFooter().contains("Built-in AI"));
  EXPECT_TRUE(pane_->engineFooter().contains("downloaded model"));
  // The real system model reports none on the platform these tests run on.
  EXPECT_FALSE(SystemModel::platform().exists());
}

}  // namespace
}  // namespace quillmere
