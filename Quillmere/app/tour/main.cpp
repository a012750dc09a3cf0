// Starts the application as the executable does, offscreen, and saves each
// window in each state, light and dark: OUTDIR/app-<screen>-<light|dark>.png.
// The main window's states are set up on the demo mailbox (with folders and
// outbox items added) through the application model, as the views would.
//
//   quillmere_tour OUTDIR [NAME-FILTER]
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

#include "app/QuillmereApp.h"
#include "app/tour/Capture.h"
#include "app/tour/Tour.h"
#include "platform/Settings.h"
#include "tests/support/qt/QmlWarnings.h"
#include "views/web/WebEngineModule.h"

namespace tour = quillmere::tour;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  quillmere::WebEngineModule::prepareApplication();
  // A QML error or warning in any window fails the tour.
  int qmlProblems = 0;
  quillmere::testing::reportQmlProblems([&qmlProblems](const QString&) { ++qmlProblems; });
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [NAME-FILTER]\n", argv[0]);
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "Couldn't create %s\n", argv[1]);
    return 1;
  }
  const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

  // In this order: screens leave settings behind (the accent, the sidebar's
  // sections, the menu bar's tab, a sender left, the model files) that the
  // screens after them show.
  tour::Screens screens;
  for (auto family : {tour::startScreens, tour::settingsScreens, tour::sidebarScreens, tour::subscriptionsScreens,
                      tour::shellScreens, tour::menuScreens, tour::threadAssistantScreens, tour::composerScreens,
                      tour::accountsScreens, tour::listScreens, tour::paletteScreens, tour::readerScreens,
                      tour::assistantScreens, tour::todayScreens, tour::widthScreens, tour::mailboxScreens})
    tour::append(screens, family());

  bool ok = true;
  for (const tour::Screen& screen : screens) {
    if (!filter.isEmpty() && !QString::fromStdString(screen.name).contains(filter)) continue;
    // Each screen over a fresh model in a folder of its own.
    QDir data(QDir::temp().filePath(QStringLiteral("quillmere-tour-") + QString::fromStdString(screen.name)));
    data.removeRecursively();
    quillmere::AppModelOptions options;
    options.demo = screen.demo;
    options.directory = data.path().toStdString();
    options.textGeneration = screen.generation;
    auto app = std::make_unique<quillmere::QuillmereApp>(options, quillmere::LaunchSteps{});
    if (screen.prepare) {
      tour::awaitSnapshot(app->model());
      screen.prepare(app->model());
      tour::settle(40);  // rows that fade in have finished
    }
    QQuickWindow* window = screen.window(*app);
    ok = window && tour::save(window, out, QString::fromStdString(screen.name), screen.crop) && ok;
    // A screen's density and inbox split stay its own.
    quillmere::Settings::standard().remove("listDensity");
    quillmere::Settings::standard().remove("inboxSplit");
    app.reset();
    data.removeRecursively();
  }
  if (qmlProblems > 0) {
    std::fprintf(stderr, "%d QML errors or warnings (printed above)\n", qmlProblems);
    ok = false;
  }
  return ok ? 0 : 1;
}
