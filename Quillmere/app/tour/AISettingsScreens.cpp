// The settings window's AI pane: no model, a download running, models in
// use, and a damaged model file.
#include "app/tour/Tour.h"

#include <QByteArray>
#include <QTcpServer>

#include <filesystem>
#include <fstream>

#include "models/ai/LocalAIManager.h"

namespace quillmere::tour {

namespace {

// The local models back to none: no file, no download, no error.
void resetModels() {
  auto& manager = LocalAIManager::shared();
  for (const auto& model : manager.catalog()) manager.cancelDownload(model);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(manager.folder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
  manager.importFiles({});
}

// A model file that passes the size and magic test without taking the disk:
// a sparse file `share` of the catalog's size.
void writeModelFile(const std::filesystem::path& file, std::int64_t bytes, double share = 1) {
  { std::ofstream(file, std::ios::binary) << "GGUF"; }
  std::error_code ignored;
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(static_cast<double>(bytes) * share), ignored);
}

QQuickWindow* aiInUse(QuillmereApp& app) {
  resetModels();
  auto& manager = LocalAIManager::shared();
  for (size_t i = 0; i < 2 && i < manager.catalog().size(); ++i)
    writeModelFile(manager.folder() / manager.catalog()[i].filename(), manager.catalog()[i].bytes);
  return settingsPane(app, "ai");
}

// A download a third done that stays running: the transfer goes through a
// proxy on loopback that takes the connection and never answers.
QQuickWindow* aiDownloading(QuillmereApp& app) {
  resetModels();
  static QTcpServer silentProxy;
  if (!silentProxy.isListening()) silentProxy.listen(QHostAddress::LocalHost);
  qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(silentProxy.serverPort()));
  auto& manager = LocalAIManager::shared();
  const auto& model = manager.catalog().at(1);
  writeModelFile(manager.folder() / (model.filename() + ".partial"), model.bytes, 0.37);
  QQuickWindow* window = settingsPane(app, "ai");
  manager.download(model);
  return window;
}

QQuickWindow* aiError(QuillmereApp& app) {
  resetModels();
  auto& manager = LocalAIManager::shared();
  const auto damaged = std::filesystem::temp_directory_path() / manager.catalog().front().filename();
  { std::ofstream(damaged, std::ios::binary) << "GGUF, then nothing of a model"; }
  manager.importFiles({damaged});
  std::filesystem::remove(damaged);
  return settingsPane(app, "ai");
}

}  // namespace

Screens aiSettingsScreens() {
  return {
      {"settings-ai", false, 0, {}, [](QuillmereApp& app) {
         resetModels();
         return settingsPane(app, "ai");
       }},
      {"settings-ai-downloading", false, 0, {}, aiDownloading},
      {"settings-ai-in-use", false, 0, {}, aiInUse},
      {"settings-ai-error", false, 0, {}, aiError},
  };
}

}  // namespace quillmere::tour
