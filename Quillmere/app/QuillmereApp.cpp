#include "app/QuillmereApp.h"

#include <unistd.h>

#include <QApplication>
#include <QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "app/SingleInstance.h"
#include "desktop/FreedesktopNotifications.h"
#include "desktop/SearchIndex.h"
#include "desktop/SearchProvider.h"
#include "desktop/SystemDesktop.h"
#include "models/AppModel.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "views/design/DesignSystem.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

const Log& log() {
  static const Log log("org.quillmere.Quillmere", "app");
  return log;
}

}  // namespace

QuillmereApp::QuillmereApp(const AppModelOptions& modelOptions, LaunchSteps steps, bool showWindow,
                           QObject* parent)
    : QObject(parent), delegate_(std::move(steps)) {
  // The application lives on with its tray and settings when the main
  // window is closed; only Quit ends it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  delegate_.didFinishLaunching();
  model_ = std::make_unique<AppModel>(modelOptions);
  engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
  installDesignSystem(engine_);
  mainWindow_ = createWindow("MainWindow");
  if (mainWindow_) connect(mainWindow_, SIGNAL(settingsRequested()), this, SLOT(showSettings()));
  if (mainWindow_ && showWindow) showMainWindow();
}

QuillmereApp::~QuillmereApp() {
  delete settingsWindow_;
  delete mainWindow_;
}

QQuickWindow* QuillmereApp::createWindow(const char* component) {
  QQmlComponent loader(&engine_);
  loader.setData(QByteArray("import Quillmere\n") + component + " {}\n",
                 QUrl(QStringLiteral("qrc:/quillmere/app/") + QLatin1String(component) + QStringLiteral(".qml")));
  // Qt 6.4 crashes when asked to create from a component that failed to load.
  if (!loader.isReady()) {
    log().error("Couldn't load the %s: %s", component, qPrintable(loader.errorString()));
    return nullptr;
  }
  QObject* object = loader.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}});
  auto* window = qobject_cast<QQuickWindow*>(object);
  if (!window) {
    log().error("Couldn't create the %s: %s", component, qPrintable(loader.errorString()));
    delete object;
    return nullptr;
  }
  return window;
}

QQuickWindow* QuillmereApp::settingsWindow() {
  if (!settingsWindow_) settingsWindow_ = createWindow("SettingsWindow");
  return settingsWindow_;
}

void QuillmereApp::showMainWindow() {
  if (!mainWindow_) return;
  if (mainWindow_->visibility() == QWindow::Minimized) mainWindow_->showNormal();
  mainWindow_->show();
  mainWindow_->raise();
  mainWindow_->requestActivate();
}

void QuillmereApp::showSettings() {
  if (QQuickWindow* window = settingsWindow()) {
    window->show();
    window->raise();
    window->requestActivate();
  }
}

void QuillmereApp::handleMessage(const QByteArray& message) {
  if (message == SingleInstance::kRaise) showMainWindow();
}

int runApplication(int argc, char** argv, const LaunchOptions& options) {
  // Chromium's sandbox refuses to run as root; the message view has no
  // page scripts, so running it unsandboxed there is the lesser evil.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QtWebEngineQuick::initialize();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmere"));
  QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmere.Quillmere"));
  // The theme and motion follow the appearance and the desktop from here on.
  connectDesignSystem();

  // A demo runs beside a real Quillmere and never talks to it.
  std::unique_ptr<SingleInstance> instance;
  if (!options.demo) {
    instance = std::make_unique<SingleInstance>(SingleInstance::defaultSocketPath());
    if (instance->start() == SingleInstance::Role::secondary) return 0;
  }

  AppModelOptions modelOptions;
  modelOptions.demo = options.demo;
  modelOptions.desktop = std::make_shared<SystemDesktop>();
  modelOptions.notifications = std::make_shared<FreedesktopNotifications>();
  // The desktop's search index lives beside the mail database; a demo has
  // none, and leaves the search provider's bus name to the real instance.
  if (!options.demo) {
    try {
      std::filesystem::create_directories(Paths::applicationSupport());
      modelOptions.searchIndex = std::make_shared<SearchIndex>(Paths::applicationSupport() / SearchIndex::kFileName);
    } catch (const std::exception& error) {
      log().error("Couldn't open the search index: %s", error.what());
    }
  }
  QuillmereApp app(modelOptions, AppDelegate::standardSteps());
  if (instance) {
    QObject::connect(instance.get(), &SingleInstance::messageReceived, &app, &QuillmereApp::handleMessage);
  }
  std::unique_ptr<SearchProvider> searchProvider;
  if (modelOptions.searchIndex) {
    searchProvider = std::make_unique<SearchProvider>(
        modelOptions.searchIndex, [&app](const std::string& identifier) { app.model().openSearchResult(identifier); },
        [&app] { app.showMainWindow(); });
    if (!searchProvider->registerOn(QDBusConnection::sessionBus())) log().info("The desktop's search can't reach Quillmere.");
  }
  return QApplication::exec();
}

}  // namespace quillmere
