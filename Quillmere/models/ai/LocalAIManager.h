#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "local-model/LocalModelSpec.h"
#include "local-model/ModelDownload.h"
#include "platform/Settings.h"
#include "platform/Stream.h"

namespace quillmere {

class FileChooser;
class LlamaRunner;

// Everything about local models on the application's side: the user's engine
// choice, which catalog models lie installed in the models folder and which
// one is chosen, running downloads with their progress and the last failure,
// imports, deletion, and the loaded runner of the chosen model, which it
// turns into text streams. The choices persist in the settings on every
// assignment. Main thread only; loading and generating run on threads of
// their own.
class LocalAIManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString engine READ engineText WRITE setEngineText NOTIFY engineChanged)
  Q_PROPERTY(QString activeModelID READ activeModelIDText WRITE setActiveModelIDText NOTIFY activeModelIDChanged)
  Q_PROPERTY(QStringList installed READ installedList NOTIFY installedChanged)
  Q_PROPERTY(QVariantMap progress READ progressMap NOTIFY progressChanged)
  Q_PROPERTY(QString downloadError READ downloadErrorText NOTIFY downloadErrorChanged)

 public:
  enum class Engine { automatic, apple, local };
  static std::string rawValue(Engine engine);
  // Absent or unknown texts read as automatic.
  static Engine engineFromRawValue(const std::optional<std::string>& text);

  // What a manager works with; standard() is the application's.
  struct Environment {
    Settings settings;
    std::filesystem::path folder;  // the models folder
    std::vector<LocalModelSpec> catalog;
    ModelDownload::Options downloadOptions;
    int runnerThreads = 0;  // 0: as many as suit this machine
    FileChooser* chooser = nullptr;  // asked by importModels(), not owned; none: FileChooser::shared()
    static Environment standard();
  };

  // The application's manager, created on first use; lives until the process ends.
  static LocalAIManager& shared();

  // Runs the start sequence: reads the choices, creates the folder, rescans
  // it and resumes unfinished downloads.
  explicit LocalAIManager(Environment environment, QObject* parent = nullptr);
  ~LocalAIManager() override;

  const std::vector<LocalModelSpec>& catalog() const { return environment_.catalog; }
  const std::filesystem::path& folder() const { return environment_.folder; }
  const std::map<std::string, double>& progress() const { return progress_; }
  const std::set<std::string>& installed() const { return installed_; }
  const std::optional<std::string>& downloadError() const { return downloadError_; }

  Engine engine() const { return engine_; }
  // Stores the choice under "aiEngine", also when unchanged.
  void setEngine(Engine engine);
  const std::optional<std::string>& activeModelID() const { return activeModelID_; }
  // Stores the choice under "localModel" (or removes it), also when
  // unchanged, and drops the loaded runner.
  void setActiveModelID(std::optional<std::string> id);
  // The chosen model when it is installed.
  std::optional<LocalModelSpec> currentModel() const;

  void refreshInstalled();
  // Starts or resumes the download of a catalog entry; a running one stays.
  void download(const LocalModelSpec& model);
  // Stops a download and deletes its partial file.
  void cancelDownload(const LocalModelSpec& model);
  // Deletes an installed model's file; the choice moves to another model.
  void deleteModel(const LocalModelSpec& model);
  // Asks the chooser for model files and imports the ones that are catalog
  // models; when no chooser can be shown, downloadError says so.
  Q_INVOKABLE void importModels();
  void importFiles(const std::vector<std::filesystem::path>& files);

  // A text stream of the current model's answer, every element the whole
  // tidied reply so far; fails with LocalModelError when there is no current
  // model or the model cannot run. Cancelling the stream stops the
  // generation at the next token. Read the stream off the main thread
  // (GeneratedText does): waiting for the model to load blocks.
  Stream<std::string> generate(std::string instructions, std::string prompt, int maxTokens);

  // For tests: downloads running, loads started so far, a runner cached.
  std::size_t runningDownloads() const { return downloads_.size(); }
  std::uint64_t loadsStarted() const { return loads_; }
  bool hasLoadedRunner() const { return runner_ != nullptr; }

  // For QML.
  QString engineText() const { return QString::fromStdString(rawValue(engine_)); }
  void setEngineText(const QString& text) { setEngine(engineFromRawValue(text.toStdString())); }
  QString activeModelIDText() const { return QString::fromStdString(activeModelID_.value_or("")); }
  void setActiveModelIDText(const QString& id);
  QStringList installedList() const;
  QVariantMap progressMap() const;
  QString downloadErrorText() const { return QString::fromStdString(downloadError_.value_or("")); }
  Q_INVOKABLE void download(const QString& id);
  Q_INVOKABLE void cancelDownload(const QString& id);
  Q_INVOKABLE void deleteModel(const QString& id);

 Q_SIGNALS:
  void engineChanged();
  void activeModelIDChanged();
  void installedChanged();
  void progressChanged();
  void downloadErrorChanged();

 private:
  using RunnerFuture = std::shared_future<std::shared_ptr<LlamaRunner>>;
  struct Load {
    std::filesystem::path path;
    std::uint64_t number = 0;
    RunnerFuture runner;
  };

  std::filesystem::path fileOf(const LocalModelSpec& model) const { return folder() / model.filename(); }
  std::filesystem::path partialOf(const LocalModelSpec& model) const {
    return folder() / (model.filename() + ".partial");
  }
  const LocalModelSpec* entry(const std::string& id) const;
  void setDownloadError(std::optional<std::string> sentence);
  void setProgress(const std::string& id, std::optional<double> fraction);
  void report(ModelDownload& download, const ModelDownload::Event& event);
  void forgetRunner();
  RunnerFuture runnerFor(const std::filesystem::path& path);
  void loaded(const Load& load, const std::shared_ptr<LlamaRunner>& runner);

  Environment environment_;
  Engine engine_ = Engine::automatic;
  std::optional<std::string> activeModelID_;
  std::set<std::string> installed_;
  std::map<std::string, double> progress_;
  std::optional<std::string> downloadError_;
  std::map<std::string, std::shared_ptr<ModelDownload>> downloads_;
  std::shared_ptr<LlamaRunner> runner_;
  std::optional<Load> loading_;
  std::uint64_t loads_ = 0;
};

}  // namespace quillmere
