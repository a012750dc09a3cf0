#include "views/web/WebEngineModule.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <filesystem>
#include <system_error>

#include "platform/Log.h"

namespace quillmere {
namespace {

const Log& log() {
  static const Log instance(kApplicationID, "web");
  return instance;
}

WebEngineModule* installedModule = nullptr;
bool loadTried = false;

// The module's lines, through this side's Log.
void writeModuleLine(const char* category, const char* line) {
  Log(kApplicationID, category).error("%s", line);
}

WebEngineModule* loadModule() {
  // Too late to share Qt Quick's contexts: the engine would warn and draw nothing.
  if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
    log().error("Quillmere wasn't set up for its web engine before it started; message bodies stay hidden");
    return nullptr;
  }
  // Beside the executable, as the application module is: never from a
  // search path or the working folder.
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    log().error("Quillmere couldn't find its own program file: %s; message bodies stay hidden",
                error.message().c_str());
    return nullptr;
  }
  const auto path = self.parent_path() / WebEngineModule::kLibrary;
  // Local: the module's own copies of our code never stand in for ours.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    log().error("Quillmere couldn't load its web engine (%s); message bodies stay hidden", ::dlerror());
    return nullptr;
  }
  auto entry = reinterpret_cast<WebEngineModule::Entry>(::dlsym(handle, WebEngineModule::kEntry));
  WebEngineModule* module = entry ? entry(writeModuleLine) : nullptr;
  if (!module) log().error("Quillmere's web engine module is damaged; message bodies stay hidden");
  return module;  // the library stays loaded for the life of the process
}

}  // namespace

void WebEngineModule::prepareApplication() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

WebEngineModule* WebEngineModule::shared() {
  if (!installedModule && !loadTried) {
    loadTried = true;
    installedModule = loadModule();
  }
  return installedModule;
}

void WebEngineModule::install(WebEngineModule* module) { installedModule = module; }

void installSignInWindows(QQmlEngine* engine) {
  MicrosoftSignIn::setStandardWindow([engine = QPointer<QQmlEngine>(engine)](
                                         const QUrl& url, const QString& scheme, SignInWebWindow::Completion completion)
                                         -> std::unique_ptr<SignInWebWindow> {
    WebEngineModule* module = WebEngineModule::shared();
    if (!engine || !module) return nullptr;
    return module->openSignInWindow(engine, url, scheme, std::move(completion));
  });
}

}  // namespace quillmere
