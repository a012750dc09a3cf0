#include "app/QuillmereApp.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include "agent/AgentKind.h"
#include "app/DemoHome.h"
#include "platform/AtomicFile.h"
#include "platform/FreedMemory.h"
#include "platform/HeapAhead.h"
#include "app/SingleInstance.h"
#include "app/WebEngineTypeNotices.h"
#include "app/WindowDrawing.h"
#include "app/TrayIcon.h"
#include "desktop/EvolutionServices.h"
#include "desktop/FreedesktopNotifications.h"
#include "desktop/SearchIndex.h"
#include "desktop/SearchProvider.h"
#include "desktop/SystemDesktop.h"
#include "editor/EditorController.h"
#include "editor/TextFormattingCommands.h"
#include "models/app/AppModel.h"
#include "models/commands/NotificationCommands.h"
#include "models/app/Updater.h"
#include "models/base/Background.h"
#include "models/base/Quitting.h"
#include "models/palette/MenuBarContent.h"
#include "models/palette/MenuCommands.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"
#include "platform/SettingsWriter.h"
#include "views/InstallViews.h"
#include "views/design/DesignSystem.h"
#include "views/design/ImagePlugins.h"
#include "views/design/Theme.h"
#include "views/root/HeldKeys.h"
#include "views/root/ReservedKeys.h"
#include "views/web/WebEngineModule.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

const Log& log() {
  static const Log log("org.quillmere.Quillmere", "app");
  return log;
}

// The web view's warm-up starts the web engine on the main thread, which
// takes over half a second: it waits for the person to pause this long, so
// that no key or click of theirs waits on it.
constexpr std::chrono::milliseconds kWarmUpAfterQuiet{2000};
// The warm-up returns before the engine has made its first views; what the
// start freed is handed back once it has.
constexpr std::chrono::milliseconds kEngineStarted{1000};
// What the main thread allocates from here to the first frame with rows:
// the application, the views' objects, the models' first lists.
constexpr std::size_t kStartHeap = 14 << 20;
// The work no first frame shows waits for that frame at most this long.
constexpr std::chrono::seconds kLongestUnseenHold{10};

// Quitting has no teardown: what must survive is already in the database
// (each write one transaction, kept or rolled back as a whole), the settings
// file, the keyring and the user's folders, so the process ends as if it
// were stopped. Taking the windows, the models and the sessions down would
// wait on the render thread, on threads reading streams, and on servers (a
// fetch, an SMTP reply): seconds, for nothing kept. What the engine was
// doing is taken up at the next start; a send cut off is looked for in the
// Sent folder, never sent again.
[[noreturn]] void leaveAfterQuit(int status, std::unique_ptr<SingleInstance>& instance, std::optional<DemoHome>& demoHome) {
  // Settings still on their way to the file land while the log can say if they don't.
  if (SettingsWriter* writer = SettingsWriter::sharedIfMade()) writer->flushAll();
  instance.reset();  // the next launch finds no socket to try
  demoHome.reset();
  std::fflush(nullptr);
  std::_Exit(status);
}

// A message over the window that has the keyboard, closed by OK or Escape.
// Not QMessageBox's static functions: their exec() turns a second event
// loop inside the menu item's handler, under views that may go away
// meanwhile, and the menu that asked never hears back until the box closes.
void showMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::ApplicationModal);
  box->winId();
  if (QWindow* over = QGuiApplication::focusWindow()) box->windowHandle()->setTransientParent(over);
  box->show();
}

}  // namespace

QuillmereApp::QuillmereApp(const AppModelOptions& modelOptions, LaunchSteps steps, bool showWindow,
                           QObject* parent)
    : QObject(parent), delegate_(deferWarmUp(std::move(steps))) {
  // The application lives on with its tray and settings when the main
  // window is closed; only Quit ends it.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // The address book's libraries wait for the first frame.
  EvolutionServices::holdLoading();
  delegate_.didFinishLaunching();
  // While the model opens the store, so that the first window's images find them loaded.
  loadImagePluginsAhead();
  model_ = std::make_unique<AppModel>(modelOptions);
  // As the address book's libraries: the brief and the desktop search's
  // indexing draw nothing the first frame shows.
  model_->holdUnseenWork();
  NotificationCommands::attach(*model_);
  menuBarContent_ = new MenuBarContent(model_.get(), this);
  connect(menuBarContent_, &MenuBarContent::mainWindowRequested, this, [this] {
    if (menuBarWindow_) menuBarWindow_->hide();
    showMainWindow();
  });
  connect(menuBarContent_, &MenuBarContent::settingsRequested, this, &QuillmereApp::showSettings);
  connect(menuBarContent_, &MenuBarContent::quitRequested, this, &QuillmereApp::quit);
  menuCommands_ = new MenuCommands(model_.get(), this);
  menuCommands_->setFormatting(&editor::TextFormattingCommands::instance());
  connect(menuCommands_, &MenuCommands::settingsRequested, this, &QuillmereApp::showSettings);
  connect(menuCommands_, &MenuCommands::quitRequested, this, &QuillmereApp::quit);
  connect(menuCommands_, &MenuCommands::aboutRequested, this, [] {
    showMessageBox(QMessageBox::NoIcon, QStringLiteral("About Quillmere"),
                   QStringLiteral("Quillmere %1\nMail with a local model's help.").arg(QStringLiteral(QUILLMERE_VERSION)));
  });
  auto showUpdateCheck = [](const QString& text) {
    showMessageBox(QMessageBox::Information, QStringLiteral("Check for Updates"), text);
  };
  connect(menuCommands_, &MenuCommands::updateCheckRequested, this, showUpdateCheck);
  connect(&Updater::shared(), &Updater::userCheckAnswered, this, showUpdateCheck);
  ColorPanel::installShared(&colorPanel_);
  FileChooser::installShared(&fileChooser_);
  engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
  installViews(engine_);
  installSignInWindows(&engine_);
  mainWindow_ = createWindow("MainWindow", {{QStringLiteral("commands"), QVariant::fromValue<QObject*>(menuCommands_)}});
  if (mainWindow_) connect(mainWindow_, SIGNAL(settingsRequested()), this, SLOT(showSettings()));
  // The palette's key wins over text fields in the main window.
  if (mainWindow_) ReservedKeys::install(mainWindow_);
  // The key that opens an editor never types into it.
  HeldKeys::install(this);
  if (mainWindow_ && showWindow) showMainWindow();
  scheduleWarmUp(mainWindow_ && showWindow);
  if (mainWindow_ && showWindow) {
    auto release = [this] {
      if (!quitting_) model_->releaseUnseenWork();
    };
    connect(mainWindow_, &QQuickWindow::frameSwapped, this, [release] {
      EvolutionServices::releaseLoading();
      release();
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // A window shown but never exposed draws no frame: the brief and the
    // index still come, as late as a slow first frame would let them.
    QTimer::singleShot(kLongestUnseenHold, this, release);
  } else {
    EvolutionServices::releaseLoading();
    model_->releaseUnseenWork();
  }
  loadViewTypesOnceShown();
}

void QuillmereApp::loadViewTypesOnceShown() {
  if (!mainWindow_) return;
  // The views the first frame left out, which a person with mail may open
  // at any moment: after the main window's first frame with mail, whether
  // that is the start's, the one after the set-up, or the first once a
  // start hidden to the tray shows the window. A new user's welcome page
  // opens neither.
  auto* watch = new QObject(this);
  auto check = [this, watch] {
    if (model_->phase() != AppModel::Phase::main || !mainWindow_->isVisible()) return;
    delete watch;  // no further checks
    connect(mainWindow_, &QQuickWindow::frameSwapped, this, [this] {
      if (!quitting_) loadViewTypesAhead(engine_, this);
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  };
  connect(mainWindow_, &QWindow::visibleChanged, watch, check);
  connect(model_.get(), &AppModel::phaseChanged, watch, check);
  check();
}

void QuillmereApp::quit() {
  if (quitting_) return;
  quitting_ = true;
  // Nothing the start still has to do (the web engine's warm-up, the views
  // loaded ahead) begins from here on.
  warmUpTimer_.stop();
  warmUp_ = nullptr;
  Quitting::shared().announce();
  Q_EMIT leaving();
  // Without a handler that ends the process (tests), the event loop ends.
  QCoreApplication::quit();
}

LaunchSteps QuillmereApp::deferWarmUp(LaunchSteps steps) {
  warmUp_ = std::move(steps.prewarmWebView);
  if (warmUp_) steps.prewarmWebView = [this] { warmUpDue_ = true; };
  return steps;
}

void QuillmereApp::scheduleWarmUp(bool windowShown) {
  if (!warmUpDue_) return;
  warmUpDue_ = false;
  warmUpTimer_.setSingleShot(true);
  warmUpTimer_.setInterval(kWarmUpAfterQuiet);
  trimAfterStart_.setSingleShot(true);
  trimAfterStart_.setInterval(kEngineStarted);
  connect(&trimAfterStart_, &QTimer::timeout, this, [] { returnFreedMemory(); });
  auto waitForQuiet = [this] {
    QCoreApplication::instance()->installEventFilter(this);
    warmUpTimer_.start();
  };
  connect(&warmUpTimer_, &QTimer::timeout, this, [this, waitForQuiet] {
    QCoreApplication::instance()->removeEventFilter(this);
    // The welcome and set-up pages show no message, and the engine's side
    // in this process is a quarter of its memory: a new user's engine
    // starts once there is mail to open.
    if (model_->phase() != AppModel::Phase::main) {
      returnFreedMemory();
      connect(model_.get(), &AppModel::phaseChanged, this, waitForQuiet,
              static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
      return;
    }
    if (auto step = std::exchange(warmUp_, nullptr)) step();
    trimAfterStart_.start();
  });
  if (windowShown) {
    connect(mainWindow_, &QQuickWindow::frameSwapped, this, waitForQuiet,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  } else {
    QTimer::singleShot(0, this, waitForQuiet);
  }
}

bool QuillmereApp::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      warmUpTimer_.start();  // the person is busy: later
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

QuillmereApp::~QuillmereApp() {
  EvolutionServices::releaseLoading();  // no look-up waits on a frame that will not come
  if (FileChooser::shared() == &fileChooser_) FileChooser::installShared(nullptr);
  delete menuBarWindow_;
  if (settingsWindow_) settingsWindow_->disconnect(this);
  delete settingsWindow_;
  delete mainWindow_;
}

void QuillmereApp::startTray() {
  if (tray_) return;
  tray_ = new TrayIcon(model_.get(), this);
  auto followTheme = [this] { tray_->setColor(Theme::instance().primaryText()); };
  connect(&Theme::instance(), &Theme::colorsChanged, tray_, followTheme);
  followTheme();
  connect(tray_, &TrayIcon::panelRequested, this, &QuillmereApp::showMenuBarWindow);
}

QQuickWindow* QuillmereApp::createWindow(const char* component, QVariantMap properties) {
  QQmlComponent loader(&engine_);
  loader.setData(QByteArray("import Quillmere\n") + component + " {}\n",
                 QUrl(QStringLiteral("qrc:/quillmere/app/") + QLatin1String(component) + QStringLiteral(".qml")));
  // Qt 6.4 crashes when asked to create from a component that failed to load.
  if (!loader.isReady()) {
    log().error("Couldn't load the %s: %s", component, qPrintable(loader.errorString()));
    return nullptr;
  }
  properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get()));
  QObject* object = loader.createWithInitialProperties(properties);
  auto* window = qobject_cast<QQuickWindow*>(object);
  if (!window) {
    log().error("Couldn't create the %s: %s", component, qPrintable(loader.errorString()));
    delete object;
    return nullptr;
  }
  return window;
}

QQuickWindow* QuillmereApp::settingsWindow() {
  if (!settingsWindow_) {
    settingsWindow_ = createWindow("SettingsWindow");
    if (settingsWindow_) {
      QQuickWindow* window = settingsWindow_;
      connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
        if (visible) return;
        if (settingsWindow_ == window) settingsWindow_ = nullptr;
        window->deleteLater();
      });
    }
  }
  return settingsWindow_;
}

void QuillmereApp::showMainWindow() {
  if (!mainWindow_) return;
  reportFirstFrame();
  if (mainWindow_->visibility() == QWindow::Minimized) mainWindow_->showNormal();
  mainWindow_->show();
  mainWindow_->raise();
  mainWindow_->requestActivate();
}

// The start-up benchmarks measure process start to the main window's first
// painted frame, and to the first one whose conversation list shows rows;
// they ask for these lines on standard output, which carries nothing else
// in the windowed mode.
void QuillmereApp::reportFirstFrame() {
  static bool asked = qEnvironmentVariableIsSet("QUILLMERE_REPORT_FIRST_FRAME");
  if (!asked) return;
  asked = false;
  // afterAnimating comes on the main thread once the frame's items are laid
  // out; the render thread (or the main one) then takes them in, draws and
  // swaps that frame, before the next frame's items are taken in.
  auto rowsLaidOut = std::make_shared<std::atomic_bool>(false);
  auto rowsTakenIn = std::make_shared<std::atomic_bool>(false);
  auto watch = std::make_shared<QMetaObject::Connection>();
  *watch = connect(mainWindow_, &QQuickWindow::afterAnimating, this, [this, rowsLaidOut, watch] {
    if (!listShowsRows(mainWindow_->contentItem())) return;
    rowsLaidOut->store(true);
    disconnect(*watch);
  });
  connect(mainWindow_, &QQuickWindow::afterSynchronizing, this, [rowsLaidOut, rowsTakenIn] {
    if (rowsLaidOut->load()) rowsTakenIn->store(true);
  }, Qt::DirectConnection);
  connect(mainWindow_, &QQuickWindow::frameSwapped, this, [rowsTakenIn] {
    static std::atomic_flag reported, rowsReported;
    if (!reported.test_and_set()) std::fputs("first frame\n", stdout);
    if (rowsTakenIn->load() && !rowsReported.test_and_set()) std::fputs("rows painted\n", stdout);
    std::fflush(stdout);
  }, Qt::DirectConnection);
}

bool QuillmereApp::listShowsRows(QQuickItem* item) {
  if (!item || !item->isVisible()) return false;
  if (item->objectName() == QLatin1String("threadTable")) {
    QQuickItem* top = nullptr;
    QMetaObject::invokeMethod(item, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, top), Q_ARG(int, 0));
    return top && top->isVisible();
  }
  const auto children = item->childItems();
  return std::any_of(children.begin(), children.end(), [](QQuickItem* child) { return listShowsRows(child); });
}

QQuickWindow* QuillmereApp::menuBarWindow() {
  if (!menuBarWindow_) menuBarWindow_ = createWindow("MenuBarWindow", {{QStringLiteral("content"), QVariant::fromValue<QObject*>(menuBarContent_)}});
  return menuBarWindow_;
}

void QuillmereApp::showMenuBarWindow(QPoint at) {
  QQuickWindow* window = menuBarWindow();
  if (!window) return;
  // Below the item (or the pointer), kept inside the screen it is on.
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect room = screen->availableGeometry();
  const int x = std::clamp(at.x() - window->width() / 2, room.left(), std::max(room.left(), room.right() - window->width()));
  const int y = std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - window->height()));
  window->setPosition(x, y);
  window->show();
  window->raise();
  window->requestActivate();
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
  mapHeapAhead(kStartHeap);
  // A demo reads and writes none of the user's files: its own homes, made
  // before Qt or anything else looks them up, gone when it quits.
  std::optional<DemoHome> demoHome;
  if (options.demo) {
    try {
      demoHome.emplace();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "Quillmere couldn't start the demo: %s\n", error.what());
      return 1;
    }
  }
  // Chromium's sandbox refuses to run as root; the message view has no
  // page scripts, so running it unsandboxed there is the lesser evil.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // Qt keeps the compiled QML of the views in the cache folder and makes the
  // folders on its way under the user's umask; made here first, they are
  // the user's alone (as is a cache home this makes).
  PrivateFiles::tryCreateFolder(Paths::caches() / "qmlcache");
  WebEngineModule::prepareApplication();
  prepareWindowDrawing(chooseWindowDrawing(currentDrawingEnvironment()));
  dropWebEngineTypeNotices();
  QApplication application(argc, argv);
  finishWindowDrawing();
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
  // What earlier runs left behind: the folders of demos that were killed,
  // the copies of settings files whose writes were killed (the next write
  // may be far off), and a profile an earlier build (or a looser umask) left
  // open to others.
  Background::start([profile = std::vector{Paths::caches(), Paths::applicationSupport(),
                                           Paths::settingsFile().parent_path()}](std::stop_token stop) {
    DemoHome::removeLeftovers();
    AtomicFile::removeStaleTemporaries(Paths::settingsFile());
    const auto agents = AgentEnvironment::standard();
    for (AgentKind kind : agent::allKinds()) AtomicFile::removeStaleTemporaries(agent::settingsFileURL(kind, agents));
    for (const auto& folder : profile) PrivateFiles::narrowTree(folder, stop);
  });

  AppModelOptions modelOptions;
  modelOptions.demo = options.demo;
  modelOptions.desktop = std::make_shared<SystemDesktop>();
  modelOptions.notifications = std::make_shared<FreedesktopNotifications>();
  modelOptions.calendarStore = EvolutionServices::calendar();
  // The desktop's search index lives beside the mail database; a demo has
  // none, and leaves the search provider's bus name to the real instance.
  if (!options.demo) {
    try {
      PrivateFiles::createFolder(Paths::applicationSupport());
      modelOptions.searchIndex = std::make_shared<SearchIndex>(Paths::applicationSupport() / SearchIndex::kFileName);
    } catch (const std::exception& error) {
      log().error("Couldn't open the search index: %s", error.what());
    }
  }
  QuillmereApp app(modelOptions, AppDelegate::standardSteps());
  QObject::connect(&app, &QuillmereApp::leaving, [&instance, &demoHome] { leaveAfterQuit(0, instance, demoHome); });
  // Any other end of the event loop writes what a quit writes.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &app, [] { Quitting::shared().announce(); });
  app.startTray();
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
  const int status = QApplication::exec();
  leaveAfterQuit(status, instance, demoHome);
}

}  // namespace quillmere
