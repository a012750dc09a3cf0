#pragma once
// For tests: the application's language-model path over a generated tiny
// model, and an application model with one open conversation that uses it.

#include <filesystem>
#include <memory>
#include <string>

#include "local-model/testing/TinyModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "models/ai/TextGeneration.h"
#include "models/app/AppModel.h"
#include "store/BodyState.h"
#include "tests/support/StoreRows.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere::testing {

// A manager whose one catalog model, "Tiny", is `tiny` written into
// `dir`/Models, installed and chosen as the engine.
inline std::unique_ptr<LocalAIManager> tinyModelManager(const TinyModel& tiny, const std::filesystem::path& dir) {
  const auto folder = dir / "Models";
  std::filesystem::create_directories(folder);
  tiny.write(folder / "tiny.gguf");
  Settings settings(dir / "ai-settings.json");
  settings.set("aiEngine", LocalAIManager::rawValue(LocalAIManager::Engine::local));
  return std::make_unique<LocalAIManager>(LocalAIManager::Environment{
      .settings = settings,
      .folder = folder,
      .catalog = {{.id = "tiny", .name = "Tiny", .url = "https://example.invalid/p/r/resolve/main/tiny.gguf",
                   .bytes = static_cast<std::int64_t>(std::filesystem::file_size(folder / "tiny.gguf"))}},
      .runnerThreads = 1});
}

// An application model in `dir` whose text generation is MailAI's choice
// over `manager`, with the conversation "acct|a" of one message (body
// `body`) open once its messages have arrived (null when they do not).
inline std::unique_ptr<AppModel> modelWithOpenConversation(LocalAIManager& manager, const std::filesystem::path& dir,
                                                          const std::string& body) {
  AppModel::Options options;
  options.directory = dir;
  options.textGeneration =
      std::make_shared<MailAIGeneration>([&manager] { return MailAI::Engines{manager, SystemModel::platform()}; });
  auto model = std::make_unique<AppModel>(options);
  addTestAccount(*model->store(), "acct", "me@example.com");
  auto inbox = addTestFolder(*model->store(), "acct", "INBOX", FolderRole::inbox);
  auto row = addTestMessage(*model->store(), {.folderID = inbox, .threadKey = "a", .bodyState = BodyState::stored});
  model->store()->saveBody(row, body, "");
  model->reload(false);
  if (!waitUntil([&] { return model->threads().size() == 1; })) return nullptr;
  model->setSelectedThreadID("acct|a");
  if (!waitUntil([&] { return !model->messages().empty(); })) return nullptr;
  return model;
}

}  // namespace quillmere::testing
