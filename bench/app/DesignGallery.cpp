// Times the design gallery offscreen: creating and laying out each gallery
// screen until its first frame, and a full appearance switch (every token
// recoloured and the frame drawn again). Prints milliseconds, best of runs,
// in rounds with the load average beside each: the screens without symbols
// are the floor of the symbols screen's switch.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>

#include "bench/BenchTiming.h"
#include "views/design/DesignSystem.h"
#include "views/design/Theme.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);
  quillmere::Theme& theme = quillmere::Theme::instance();
  constexpr int kRuns = 5;

  constexpr int kRounds = 3;
  for (int round = 1; round <= kRounds; ++round) {
    std::printf("round %d (load average %s)\n", round, quillmere::bench::loadAverage().c_str());
    double totalCreate = 0, worstSwitch = 0;
    for (const QString& file : QDir(QStringLiteral(":/screens")).entryList({QStringLiteral("gallery-*.qml")})) {
      double bestCreate = 1e9, bestSwitch = 1e9;
      for (int run = 0; run < kRuns; ++run) {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        quillmere::installDesignSystem(engine);
        theme.setDark(false);
        QElapsedTimer timer;
        timer.start();
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl(QStringLiteral("qrc:/screens/") + file));
        view.show();
        view.grabWindow();
        bestCreate = std::min(bestCreate, timer.nsecsElapsed() / 1e6);

        timer.restart();
        theme.setDark(true);
        view.grabWindow();
        bestSwitch = std::min(bestSwitch, timer.nsecsElapsed() / 1e6);
      }
      std::printf("%-24s create and lay out %7.2f ms   appearance switch %6.2f ms\n", qPrintable(file.chopped(4)), bestCreate,
                  bestSwitch);
      totalCreate += bestCreate;
      worstSwitch = std::max(worstSwitch, bestSwitch);
    }
    std::printf("whole gallery: create and lay out %.2f ms (goal < 200); slowest appearance switch %.2f ms (goal < 16)\n",
                totalCreate, worstSwitch);
  }
  return 0;
}
