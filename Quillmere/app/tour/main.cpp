// Starts the application as the executable does, offscreen, and saves each
// window in each state, light and dark: OUTDIR/app-<screen>-<light|dark>.png.
//
//   quillmere_tour OUTDIR [NAME-FILTER]
#include <QApplication>
#include <QDir>
#include <QQuickWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "app/QuillmereApp.h"
#include "models/AppModel.h"
#include "views/design/Theme.h"

namespace {

using quillmere::QuillmereApp;

void settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool save(QQuickWindow* window, const QDir& out, const QString& screen) {
  bool ok = true;
  for (bool dark : {false, true}) {
    quillmere::Theme::instance().setDark(dark);
    settle();
    window->grabWindow();  // a first frame lays out and loads images
    settle();
    const QString file = out.filePath(QStringLiteral("app-") + screen + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    if (!window->grabWindow().save(file)) {
      std::fprintf(stderr, "Couldn't write %s\n", qPrintable(file));
      ok = false;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
  }
  return ok;
}

struct Screen {
  const char* name;
  bool demo;
  std::function<QQuickWindow*(QuillmereApp&)> window;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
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

  const Screen screens[] = {
      {"main-onboarding", false, [](QuillmereApp& app) { return app.mainWindow(); }},
      {"main-demo", true, [](QuillmereApp& app) { return app.mainWindow(); }},
      {"settings", false, [](QuillmereApp& app) { app.showSettings(); return app.settingsWindow(); }},
  };
  bool ok = true;
  for (const Screen& screen : screens) {
    if (!filter.isEmpty() && !QString::fromLatin1(screen.name).contains(filter)) continue;
    // Each screen over a fresh model in a folder of its own.
    QDir data(QDir::temp().filePath(QStringLiteral("quillmere-tour-") + QString::fromLatin1(screen.name)));
    data.removeRecursively();
    quillmere::AppModelOptions options;
    options.demo = screen.demo;
    options.directory = data.path().toStdString();
    auto app = std::make_unique<QuillmereApp>(options, quillmere::LaunchSteps{});
    QQuickWindow* window = screen.window(*app);
    ok = window && save(window, out, QString::fromLatin1(screen.name)) && ok;
    app.reset();
    data.removeRecursively();
  }
  return ok ? 0 : 1;
}
