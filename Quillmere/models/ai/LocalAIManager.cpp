/*
 * Keeps the chosen model, the set of installed ones and the running downloads in step with the
 * models folder, and answers prompts through one cached runner. Finished downloads, imports and
 * deletions all end in refreshInstalled(), which rescans the folder and moves the choice when its
 * file is gone. generate() asks runnerFor() for a shared future, and its worker thread waits on
 * that while the model loads on another. The members belong to the main thread, so background work
 * comes back through queued calls that first check whether the manager still exists.
 */
#include "models/ai/LocalAIManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

#include "local-model/ChatFormat.h"
#include "local-model/LlamaRunner.h"
#include "local-model/LocalModelError.h"
#include "models/base/Background.h"
#include "desktop/FileChooser.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/SettingsWriter.h"

namespace quillmere {
namespace {

// Shared by the runner, which is created with this size, and by generate(), which caps the answer
// length below it.
constexpr std::uint32_t kContextSize = 4096;

const Log& log() {
  static const Log log(kApplicationID, "local-model");
  return log;
}

// Written off the main thread; a write that fails (a full disk, a
// read-only home) is logged, and the choice then holds for this run only.
void store(Settings& settings, std::string_view key, nlohmann::json value) {
  SettingsWriter::shared().set(settings.file(), std::string(key), std::move(value),
                               [](const std::string& key, const std::string& message) {
                                 log().error("Could not save %s: %s", key.c_str(), message.c_str());
                               });
}

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII.
std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// System messages come without a full stop: "Permission denied" becomes "Permission denied."
std::string sentenceOf(const std::error_code& error) { return error.message() + "."; }

}  // namespace

std::string LocalAIManager::rawValue(Engine engine) {
  switch (engine) {
    case Engine::automatic: return "automatic";
    case Engine::apple: return "apple";
    case Engine::local: return "local";
  }
  return "automatic";
}

// Comparing an empty optional with a text gives false, so an absent value falls through to
// automatic just as an unknown one does.
LocalAIManager::Engine LocalAIManager::engineFromRawValue(const std::optional<std::string>& text) {
  if (text == "apple") return Engine::apple;
  if (text == "local") return Engine::local;
  return Engine::automatic;
}

LocalAIManager::Environment LocalAIManager::Environment::standard() {
  Settings settings = Settings::standard();
  // Built before the settings are moved into the result below.
  auto catalog = LocalModels::catalog(LocalModels::Source::fromSettings(settings));
  return {.settings = std::move(settings),
          .folder = Paths::applicationSupport() / "Models",
          .catalog = std::move(catalog)};
}

LocalAIManager& LocalAIManager::shared() {
  // Never destroyed: downloads and loads may still run when the process ends.
  static LocalAIManager* manager = new LocalAIManager(Environment::standard());
  return *manager;
}

LocalAIManager::LocalAIManager(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment)) {
  // The members are set directly, not through the setters, so reading the choices neither writes
  // them back nor emits signals. They must be in place before refreshInstalled(), which compares
  // the active model with what it finds.
  activeModelID_ = environment_.settings.string("localModel");
  engine_ = engineFromRawValue(environment_.settings.string("aiEngine"));
  PrivateFiles::tryCreateFolder(folder());
  refreshInstalled();
  // A download cut short by quitting carries on without being asked.
  for (const auto& model : catalog()) {
    // A partial file beside an installed model is left alone; only a model that is still missing
    // is resumed.
    if (!installed_.contains(model.id) && std::filesystem::exists(partialOf(model))) download(model);
  }
}

LocalAIManager::~LocalAIManager() = default;

// The pointer leads into the catalog held by the environment, so it is valid as long as that
// vector is unchanged. An unknown id gives null.
const LocalModelSpec* LocalAIManager::entry(const std::string& id) const {
  for (const auto& model : catalog()) {
    if (model.id == id) return &model;
  }
  return nullptr;
}

void LocalAIManager::setEngine(Engine engine) {
  store(environment_.settings, "aiEngine", rawValue(engine));
  if (engine_ == engine) return;
  engine_ = engine;
  Q_EMIT engineChanged();
}

void LocalAIManager::setActiveModelID(std::optional<std::string> id) {
  store(environment_.settings, "localModel", id ? nlohmann::json(*id) : nlohmann::json());
  // Comes before the check for an unchanged id, so choosing the same model again also drops its
  // runner and the next request loads it afresh.
  forgetRunner();
  if (activeModelID_ == id) return;
  activeModelID_ = std::move(id);
  Q_EMIT activeModelIDChanged();
}

void LocalAIManager::setActiveModelIDText(const QString& id) {
  setActiveModelID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

// Empty when nothing is chosen, when the chosen file is not installed, or when the catalog has no
// such id. Callers get a copy, not a pointer into the catalog.
std::optional<LocalModelSpec> LocalAIManager::currentModel() const {
  if (!activeModelID_ || !installed_.contains(*activeModelID_)) return std::nullopt;
  const LocalModelSpec* model = entry(*activeModelID_);
  return model ? std::optional(*model) : std::nullopt;
}

// Scans in catalog order, and the first usable file becomes the fallback choice. With one, two and
// three in the catalog, files for two and three, and "one" chosen, the choice moves to "two". The
// installed set is updated before the choice, so listeners to the second signal already see the
// new set.
void LocalAIManager::refreshInstalled() {
  std::set<std::string> found;
  std::optional<std::string> first;
  for (const auto& model : catalog()) {
    if (!LocalModels::isUsableModelFile(fileOf(model), model.bytes)) continue;
    found.insert(model.id);
    if (!first) first = model.id;
  }
  if (found != installed_) {
    installed_ = std::move(found);
    Q_EMIT installedChanged();
  }
  if (!activeModelID_ || !installed_.contains(*activeModelID_)) {
    // Skipped when nothing is chosen and nothing is installed, which would otherwise store an
    // empty choice on each scan. A choice with no installed model to replace it is cleared.
    if (activeModelID_ || first) setActiveModelID(first);
  }
}

void LocalAIManager::setDownloadError(std::optional<std::string> sentence) {
  if (downloadError_ == sentence) return;
  downloadError_ = std::move(sentence);
  Q_EMIT downloadErrorChanged();
}

// A fraction adds or updates the entry and no fraction removes it. The signal is sent only when
// the map really changes: a repeated value, or the removal of an entry that is not there, returns
// early.
void LocalAIManager::setProgress(const std::string& id, std::optional<double> fraction) {
  if (fraction) {
    auto [at, added] = progress_.try_emplace(id, *fraction);
    if (!added && at->second == *fraction) return;
    at->second = *fraction;
  } else if (progress_.erase(id) == 0) {
    return;
  }
  Q_EMIT progressChanged();
}

void LocalAIManager::download(const LocalModelSpec& model) {
  if (downloads_.contains(model.id)) return;
  setDownloadError(std::nullopt);
  QPointer<LocalAIManager> guard(this);
  auto download = ModelDownload::make(
      model, partialOf(model), fileOf(model),
      [](std::function<void()> task) {
        // Queues the task on the application object's thread, so events reach the manager there
        // and never in the middle of another of its calls.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
      },
      [guard](ModelDownload& download, const ModelDownload::Event& event) {
        // An event can arrive after the manager is gone; the guard is null by then.
        if (guard) guard->report(download, event);
      },
      environment_.downloadOptions);
  // Registered before start(), because report() ignores a download that is not in this map.
  downloads_[model.id] = download;
  setProgress(model.id, download->initialFraction());
  download->start();
}

void LocalAIManager::report(ModelDownload& download, const ModelDownload::Event& event) {
  const LocalModelSpec& model = download.model();
  auto running = downloads_.find(model.id);
  // Events are queued, so one may arrive after its download was cancelled, or even after a new one
  // began for the same model. Comparing the objects, not just the id, keeps such a latecomer from
  // changing the newer download's state.
  if (running == downloads_.end() || running->second.get() != &download) return;
  using Kind = ModelDownload::Event::Kind;
  switch (event.kind) {
    case Kind::progress:
      setProgress(model.id, event.fraction);
      return;
    case Kind::failed:
      downloads_.erase(running);
      setProgress(model.id, std::nullopt);
      setDownloadError(event.sentence);
      return;
    case Kind::finished: {
      const std::string id = model.id;
      const std::string name = model.name;
      downloads_.erase(running);
      setProgress(id, std::nullopt);
      // The finished event alone does not count as installed: the scan checks the file, and one
      // that is no usable model leads to the error below.
      refreshInstalled();
      if (!installed_.contains(id)) {
        setDownloadError(name + " didn't download completely. Click Download to try again.");
      } else if (!activeModelID_) {
        setActiveModelID(id);
      }
      return;
    }
  }
}

void LocalAIManager::cancelDownload(const LocalModelSpec& model) {
  if (auto running = downloads_.find(model.id); running != downloads_.end()) {
    running->second->cancel();
    // Once the entry is gone, report() drops whatever this download still sends.
    downloads_.erase(running);
  }
  setProgress(model.id, std::nullopt);
  std::error_code ignored;
  // The error code form does not throw, and a missing partial file is no error, so this also works
  // when no download is running.
  std::filesystem::remove(partialOf(model), ignored);
}

// Forgets the runner first, then lets the scan settle the rest: if the file could not be removed,
// it is found again and the model stays listed as installed.
void LocalAIManager::deleteModel(const LocalModelSpec& model) {
  if (activeModelID_ == model.id) forgetRunner();
  std::error_code ignored;
  std::filesystem::remove(fileOf(model), ignored);
  refreshInstalled();
}

void LocalAIManager::importModels() {
  std::string names;
  for (const auto& model : catalog()) names += (names.empty() ? "" : ", ") + model.filename();
  // The user may answer long after this call returns, so the callback checks that the manager
  // still exists. A cancelled choice matches neither condition and changes nothing.
  auto done = [guard = QPointer<LocalAIManager>(this)](FileChooser::Outcome outcome,
                                                        std::vector<std::filesystem::path> files) {
    if (!guard) return;
    if (outcome == FileChooser::Outcome::chosen) guard->importFiles(files);
    if (outcome == FileChooser::Outcome::failed) guard->setDownloadError(FileChooser::kCannotShow);
  };
  FileChooser* chooser = environment_.chooser ? environment_.chooser : FileChooser::shared();
  if (!chooser) return done(FileChooser::Outcome::failed, {});
  // Glob patterns match case for case on some desktops: model files named
  // in capitals are offered too.
  chooser->chooseFiles(QString::fromStdString("Choose a model file: " + names),
                       {QStringLiteral("GGUF"), {QStringLiteral("*.gguf"), QStringLiteral("*.GGUF")}}, std::move(done));
}

// Each file is handled on its own, so a bad one does not hold up the others. There is one error
// sentence for the whole batch: it is cleared at the start, and a later failure replaces an
// earlier one.
void LocalAIManager::importFiles(const std::vector<std::filesystem::path>& files) {
  setDownloadError(std::nullopt);
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const LocalModelSpec* model = nullptr;
    for (const auto& candidate : catalog()) {
      // Case is ignored, so ONE-q4.GGUF matches one-Q4.gguf; the copy gets the catalog's spelling,
      // which is the name the scan looks for.
      if (lowercased(candidate.filename()) == lowercased(name)) model = &candidate;
    }
    if (!model) {
      setDownloadError(name + " isn't one of the models Quillmere runs.");
      continue;
    }
    if (!LocalModels::isUsableModelFile(file, model->bytes)) {
      setDownloadError(name + " looks incomplete or damaged.");
      continue;
    }
    const auto destination = fileOf(*model);
    std::error_code sourceError;
    std::error_code destinationError;
    // Resolves links and relative parts, so a file picked from the models folder itself is
    // recognised and skipped. If either path cannot be resolved, the file is simply copied.
    const auto source = std::filesystem::weakly_canonical(file, sourceError);
    if (!sourceError && source == std::filesystem::weakly_canonical(destination, destinationError) &&
        !destinationError) {
      continue;
    }
    // Copied under a temporary name first, so a failed copy never costs the
    // model already installed.
    const auto temporary = folder() / (model->filename() + ".import");
    std::error_code error;
    std::filesystem::copy_file(file, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) {
      try {
        PrivateFiles::narrowFile(temporary);  // the copy takes the source's mode
      } catch (const std::filesystem::filesystem_error& narrowing) {
        // Turned into an error code so that a failed change of mode goes through the same cleanup
        // and message as a failed copy or rename.
        error = narrowing.code();
      }
    }
    // Both names are in the same folder, so the rename replaces an older model in one step.
    if (!error) std::filesystem::rename(temporary, destination, error);
    if (error) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      setDownloadError("Couldn't add " + model->name + ": " + sentenceOf(error));
    }
  }
  refreshInstalled();
}

// Drops only the manager's references. A stream that is still generating holds its own and carries
// on, and a load under way is no longer recognised by loaded().
void LocalAIManager::forgetRunner() {
  runner_.reset();
  loading_.reset();
}

// Tries the cached runner first, then a load already under way for the same path, and only then
// starts a new load. The caller gets a future in each case, so it need not know which one applied.
LocalAIManager::RunnerFuture LocalAIManager::runnerFor(const std::filesystem::path& path) {
  if (runner_ && runner_->path() == path) {
    std::promise<std::shared_ptr<LlamaRunner>> ready;
    ready.set_value(runner_);
    return ready.get_future().share();
  }
  if (loading_ && loading_->path == path) return loading_->runner;

  auto promise = std::make_shared<std::promise<std::shared_ptr<LlamaRunner>>>();
  // The number tells two loads of the same path apart, as when the choice moves away and back
  // while the first is still running.
  Load load{.path = path, .number = ++loads_, .runner = promise->get_future().share()};
  loading_ = load;
  QPointer<LocalAIManager> guard(this);
  // A load that is no longer wanted finishes on its own (a load cannot be
  // cut short); whoever waits on its future keeps the result alive.
  Background::start([promise, load, guard, threads = environment_.runnerThreads] {
    std::shared_ptr<LlamaRunner> runner;
    try {
      runner = std::make_shared<LlamaRunner>(load.path, kContextSize, threads);
      promise->set_value(runner);
    } catch (...) {
      // Whoever waits on the future gets the exception, while runner stays null and tells loaded()
      // that there is nothing to keep.
      promise->set_exception(std::current_exception());
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, load, runner] {
          if (guard) guard->loaded(load, runner);
        },
        Qt::QueuedConnection);
  });
  return load.runner;
}

void LocalAIManager::loaded(const Load& load, const std::shared_ptr<LlamaRunner>& runner) {
  if (!loading_ || loading_->number != load.number) return;
  loading_.reset();
  auto model = currentModel();
  // The choice or the folder may have changed during the load, so the runner is cached only if its
  // file is still the current model's. After a failed load nothing is cached, and the next request
  // tries again.
  if (runner && model && fileOf(*model) == load.path) runner_ = runner;
}

Stream<std::string> LocalAIManager::generate(std::string instructions, std::string prompt, int maxTokens) {
  const auto model = currentModel();
  if (!model) {
    // The failure travels inside the stream, so callers handle a missing model and a failed load
    // in the same place.
    auto [stream, producer] = Stream<std::string>::make();
    producer.fail(std::make_exception_ptr(LocalModelError(LocalModelError::Kind::loadFailed)));
    return std::move(stream);
  }
  RunnerFuture runner = runnerFor(fileOf(*model));
  // The cap is 4096 - 8 = 4088: a request for 4000 stays as it is, 5000 becomes 4088 and a
  // negative number becomes 0.
  maxTokens = std::clamp(maxTokens, 0, static_cast<int>(kContextSize) - 8);
  // Captures values and the future but not the manager, since this runs on another thread and may
  // outlast it.
  return Stream<std::string>::run([runner, instructions = std::move(instructions), prompt = std::move(prompt),
                                   maxTokens](Stream<std::string>::Producer producer, std::stop_token stop) {
    std::shared_ptr<LlamaRunner> loaded = runner.get();  // a failed load fails the stream
    // The wait above cannot be interrupted, so a stop requested meanwhile is noticed here, before
    // any generating.
    if (stop.stop_requested()) return;
    loaded->generate(instructions, prompt, maxTokens, [&](const std::string& text) {
      // Checked before the yield so that no text follows a stop, and again after it because the
      // stop may come in between. Returning false ends the generation.
      if (stop.stop_requested()) return false;
      producer.yield(ChatFormat::tidyReply(text));
      return !stop.stop_requested();
    });
  });
}

// Follows the set's order, which sorts by id and not by catalog position: one, three, two.
QStringList LocalAIManager::installedList() const {
  QStringList ids;
  for (const auto& id : installed_) ids << QString::fromStdString(id);
  return ids;
}

QVariantMap LocalAIManager::progressMap() const {
  QVariantMap map;
  for (const auto& [id, fraction] : progress_) map.insert(QString::fromStdString(id), fraction);
  return map;
}

// An id that is not in the catalog is ignored, here and in the two methods below.
void LocalAIManager::download(const QString& id) {
  if (const auto* model = entry(id.toStdString())) download(*model);
}

void LocalAIManager::cancelDownload(const QString& id) {
  if (const auto* model = entry(id.toStdString())) cancelDownload(*model);
}

void LocalAIManager::deleteModel(const QString& id) {
  if (const auto* model = entry(id.toStdString())) deleteModel(*model);
}

}  // namespace quillmere
